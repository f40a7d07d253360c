// The sub-file search and the sub-model cache.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/ascii_case.h"
#include "foundation/dictionary.h"
#include "foundation/platform/platform.h"
#include "foundation/string_utils.h"
#include "loader/brx_model.h"
#include "loader/brx_sub_file_search.h"

namespace {

const char kLowResKeyPrefix[] = "BRX-LOWRES:";

// The loader keeps paths with '/' between their parts, however they were written.
void useForwardSlashes(std::string* path) { std::replace(path->begin(), path->end(), '\\', '/'); }

}  // namespace

bool BRXModel::hasLowResVariant(const char* name) { return startsWithNoCase(name, "stud"); }

BRXModel* BRXModel::findSubModel(const char* subName, bool lowRes) {
  Dictionary* cache = getSubModelCache();
  subFileUnreadable = false;
  subFileKnownMissing = false;
  if (subName == nullptr || cache == nullptr) {
    return nullptr;
  }
  // Where sections belong to their file, a section of this file answers before any other model.
  if (!lowRes && wantsSectionsPerFile()) {
    if (BRXModel* section = findOwnSection(subName)) {
      return section;
    }
  }
  // Asked for every reference, this answers at once.
  if (lowRes && !hasLowResVariant(subName)) {
    return nullptr;
  }
  std::string searchName = subName;
  useForwardSlashes(&searchName);
  std::string lowResKey;
  if (lowRes) {
    searchName[3] = '2';
    lowResKey = kLowResKeyPrefix + searchName;
  }
  const std::string& key = lowRes ? lowResKey : searchName;
  if (BRXModel* cached = static_cast<BRXModel*>(cache->objectForKey(key))) {
    return cached;
  }
  if (nestingDepth >= kMaxNestingDepth) {
    raiseFatalError(BRXErrorGeneral, "Sub-file %s is nested more than %d levels deep: not loaded.",
                    searchName.c_str(), static_cast<int>(kMaxNestingDepth));
    return nullptr;
  }
  // The folder listings do not change while the tree loads: a name that no candidate answered
  // answers no better later. One that is there but unreadable is searched again, to report it.
  std::unordered_set<std::string>* missing = getMissingSubFiles();
  const std::string missingKey = lowerAscii(key);
  if (missing != nullptr && missing->count(missingKey) != 0) {
    subFileKnownMissing = true;
    return nullptr;
  }
  // Kept off the stack: this frame is repeated for every level of nesting.
  std::string path(kTextBufferSize, '\0');
  platform::FileFacts facts;
  std::FILE* file = openSubFile(searchName.c_str(), &path[0], &facts);
  if (file == nullptr) {
    if (missing != nullptr && !subFileUnreadable) {
      missing->insert(missingKey);
      subFileKnownMissing = true;
    }
    return nullptr;
  }
  path.resize(std::strlen(path.c_str()));
  useForwardSlashes(&path);
  BRXModel* model = new BRXModel();
  model->setFilename(path.c_str());
  model->nestingDepth = nestingDepth + 1;
  model->fromLibrary = foundInLibrary;
  BRXModel* result = registerSubModel(model, key.c_str(), file, &facts) ? model : nullptr;
  foundInParts = false;
  foundInLibrary = false;
  return result;
}

std::FILE* BRXModel::openSubFile(const char* subName, char* path, platform::FileFacts* facts) {
  BRXSubFilePlace place;
  std::FILE* file = openFirstSubFileCandidate(libraryDirectory(), subName, path, kTextBufferSize, &place,
                                              getWorkingDirectory(), facts);
  subFileUnreadable = place == BRXSubFileUnreadable;
  if (subFileUnreadable) {
    const int reason = errno;
    std::string found = path;
    useForwardSlashes(&found);
    raiseUnreadableFile(found.c_str(), "Could not open the file", reason);
  }
  if (place == BRXSubFileInParts) {
    foundInParts = true;
  }
  foundInLibrary = place == BRXSubFileInP || place == BRXSubFileInParts || place == BRXSubFileInModels;
  return file;
}

bool BRXModel::registerSubModel(BRXModel* model, const char* key, std::FILE* file,
                                const platform::FileFacts* facts) {
  Dictionary* cache = getSubModelCache();
  if (cache == nullptr) {
    if (file != nullptr) {
      std::fclose(file);
    }
    model->release();
    return false;
  }
  // Registered before loading, so that a file referring back to itself gets this model.
  cache->setObjectForKey(model, key);
  TypedObjectArray<BRXModel>* treeModels = getTreeModels();
  if (treeModels != nullptr) {
    treeModels->addObject(model);
  }
  model->release();
  model->rootModel = rootModel;
  if (foundInParts) {
    model->part = true;
  }
  if (file == nullptr || model->loadFromFile(file, facts)) {
    model->setName(key);
    return true;
  }
  // Its lines may hold models that refer back to it; emptied, it can no longer keep a cycle alive.
  model->releaseLines();
  if (treeModels != nullptr) {
    treeModels->removeObjectIdenticalTo(model);
  }
  cache->removeObjectForKey(key);
  return false;
}
