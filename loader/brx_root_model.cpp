#include "loader/brx_root_model.h"

#include <cstdio>

#include "foundation/arena.h"
#include "foundation/dictionary.h"
#include "foundation/platform/platform.h"
#include "foundation/string_utils.h"
#include "loader/brx_color.h"

BRXRootModel::BRXRootModel()
    : BRXModel(),
      subModelCache(nullptr),
      treeModels(nullptr),
      lineArena(nullptr),
      lowResStuds(false),
      blackEdges(false),
      sectionsPerFile(false),
      incomplete(false),
      loading(false),
      geometryChecked(true) {
  rootModel = this;
}

BRXRootModel::BRXRootModel(const BRXRootModel& source)
    : BRXModel(source),
      subModelCache(retainObject(source.subModelCache)),
      treeModels(nullptr),
      lineArena(nullptr),
      lowResStuds(source.lowResStuds),
      blackEdges(source.blackEdges),
      sectionsPerFile(source.sectionsPerFile),
      incomplete(source.incomplete),
      loading(false),
      geometryChecked(source.geometryChecked) {}

RefObject* BRXRootModel::copy() {
  if (copying) {
    return nullptr;
  }
  copying = true;
  BRXRootModel* result = new BRXRootModel(*this);
  copying = false;
  return result;
}

void BRXRootModel::dealloc() {
  releaseCache();
  if (treeModels != nullptr) {
    // Models of the tree may hold each other around a cycle of references; emptying every one of
    // them first lets each go as soon as nothing else holds it.
    for (uint32_t i = 0; i < treeModels->getCount(); ++i) {
      BRXModel* model = treeModels->objectAtIndex(i);
      model->releaseLines();
    }
    treeModels->release();
    treeModels = nullptr;
  }
  // The lines still held elsewhere keep the arena.
  releaseObject(lineArena);
  lineArena = nullptr;
  BRXModel::dealloc();
}

bool BRXRootModel::load(const char* path) {
  setFilename(path);
  if (*libraryDirectory() == '\0') {
    raiseFatalError(BRXErrorGeneral, "Could not find LDraw directory.");
    return false;
  }
  platform::FileFacts facts;
  std::FILE* file = platform::openRegularFile(path, &facts);
  rootModel = this;
  if (file == nullptr) {
    raiseFatalError(BRXErrorFileNotFound, "Could not find main model file.");
    return false;
  }
  // Asked once for the whole tree: the sub-files named as given are searched from here, and the
  // working directory does not change while the tree loads.
  char directory[kTextBufferSize];
  workingDirectory = platform::currentDirectory(directory, sizeof directory) ? directory : "";
  loading = true;
  const bool loaded = loadFromFile(file, &facts);
  loading = false;
  missingSubFiles.clear();
  workingDirectory.clear();
  releaseCache();
  releaseUnheldTreeModels();
  return loaded;
}

void BRXRootModel::print() {
  std::printf("Model Count: %d\n", static_cast<int>(modelCount));
  print(0);
}

void BRXRootModel::releaseCache() {
  releaseObject(subModelCache);
  subModelCache = nullptr;
}

void BRXRootModel::releaseUnheldTreeModels() {
  if (treeModels == nullptr) {
    return;
  }
  // A model that only this list holds is referred to by no line: it goes now, as it would have
  // with the cache. Freeing one can leave another held by the list alone, so repeat until none is.
  bool freedAny = true;
  while (freedAny) {
    freedAny = false;
    for (uint32_t i = treeModels->getCount(); i-- > 0;) {
      if (treeModels->objectAtIndex(i)->getRetainCount() == 1) {
        treeModels->removeObjectAtIndex(static_cast<int32_t>(i));
        freedAny = true;
      }
    }
  }
}
