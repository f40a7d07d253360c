#include "app/model_folder_copies.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "app/native_path.h"
#include "foundation/ascii_case.h"
#include "foundation/platform/platform.h"
#include "loader/brx_model.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The parts of NAME between its separators, empty ones and "." left out: they name no folder.
std::vector<std::string> partsOf(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::string part = name.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::size_t depthOf(const std::string& folder) { return std::count(folder.begin(), folder.end(), '/'); }

}  // namespace

ModelFolderCopies::ModelFolderCopies(std::string modelFolder)
    : modelFolder(toNativeSeparators(modelFolder.c_str())) {}

bool ModelFolderCopies::holds(BRXModel* model) {
  const char* name = model->getName();
  if (!model->isFromLibrary() || name == nullptr || name[0] == '\0') return false;
  // Absolute on either system: from the root, or from a drive.
  if (isSeparator(name[0]) || name[1] == ':') return false;
  const std::vector<std::string> parts = partsOf(name);
  return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

bool ModelFolderCopies::place(const std::string& copyName, bool makeFolders, std::string* path) {
  const std::vector<std::string> parts = partsOf(copyName);
  std::string relative;
  // Where a folder cannot be entered, what follows is named as written, and is not on disk.
  bool onTheWay = true;
  int failure = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string name = onTheWay ? onDisk(relative, parts[i]) : parts[i];
    if (last) {
      // Named so from now on, in whatever letter case later copies give it.
      if (onTheWay) noteEntry(relative, name);
      relative += name;
    } else {
      relative += name + "/";
      if (onTheWay && !enter(relative, makeFolders)) {
        onTheWay = false;
        // A folder that is missing, or is something else, holds no copy to delete either: a link in
        // its place is never followed to what it leads to.
        if (makeFolders || errno == ENOENT || errno == ENOTDIR) failure = errno;
      }
    }
  }
  *path = pathOf(relative);
  errno = failure;
  return failure == 0;
}

void ModelFolderCopies::removeEmptyFolders() {
  std::vector<std::string> folders(removable.begin(), removable.end());
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return depthOf(a) > depthOf(b); });
  for (const std::string& folder : folders) platform::removeEmptyFolder(pathOf(folder).c_str());
  removable.clear();
}

ModelFolderCopies::Entries& ModelFolderCopies::entriesOf(const std::string& folder) {
  auto found = listings.find(folder);
  if (found != listings.end()) return found->second;
  std::vector<std::string> names;
  // A folder that cannot be listed is taken as it is named: only exact names are found there.
  platform::listFolder(folder.empty() ? pathOf(".").c_str() : pathOf(folder).c_str(), &names);
  std::sort(names.begin(), names.end());
  Entries entries;
  for (const std::string& name : names) entries[lowerAscii(name)].push_back(name);
  return listings.emplace(folder, std::move(entries)).first->second;
}

std::string ModelFolderCopies::onDisk(const std::string& folder, const std::string& name) {
  const Entries& entries = entriesOf(folder);
  const auto found = entries.find(lowerAscii(name));
  if (found == entries.end()) return name;
  const std::vector<std::string>& spellings = found->second;
  // The name itself wins where the folder holds it in more than one spelling.
  return std::find(spellings.begin(), spellings.end(), name) != spellings.end() ? name : spellings.front();
}

void ModelFolderCopies::noteEntry(const std::string& folder, const std::string& name) {
  std::vector<std::string>& spellings = entriesOf(folder)[lowerAscii(name)];
  if (std::find(spellings.begin(), spellings.end(), name) == spellings.end()) spellings.push_back(name);
}

std::string ModelFolderCopies::pathOf(const std::string& relative) const {
  std::string path = relative;
  // A link in a folder's place is asked about itself, not followed as a trailing '/' would have it.
  if (!path.empty() && path.back() == '/') path.pop_back();
  return modelFolder + toNativeSeparators(path.c_str());
}

bool ModelFolderCopies::enter(const std::string& folder, bool make) {
  if (entered.count(folder) != 0) return true;
  const std::string path = pathOf(folder);
  switch (platform::folderEntry(path.c_str())) {
    case platform::FolderEntry::kFolder:
      entered.insert(folder);
      if (!make) removable.insert(folder);
      return true;
    case platform::FolderEntry::kInTheWay:
      errno = ENOTDIR;
      return false;
    case platform::FolderEntry::kUnknown:
      return false;
    case platform::FolderEntry::kNothing:
      break;
  }
  if (!make) {
    errno = ENOENT;
    return false;
  }
  if (!platform::makeFolder(path.c_str())) {
    // Made meanwhile by another run: used, and left to it.
    if (errno != EEXIST || platform::folderEntry(path.c_str()) != platform::FolderEntry::kFolder) {
      if (errno == EEXIST) errno = ENOTDIR;
      return false;
    }
  } else {
    removable.insert(folder);
    listings.emplace(folder, Entries());
  }
  entered.insert(folder);
  const std::size_t slash = folder.find_last_of('/', folder.size() - 2);
  const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  const std::string name = folder.substr(parent.size(), folder.size() - parent.size() - 1);
  noteEntry(parent, name);
  return true;
}
