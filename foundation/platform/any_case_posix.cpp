// Opening files and entering folders whose names are written in another letter case than on disk:
// LDraw models name their sub-files in any case, while a library on Linux is stored in lower case.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/platform/ascii_case.h"
#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

/// The entries of one folder as read once, ordered by lower-cased name and then byte order, so
/// that the names differing only in letter case sit together, the first in byte order first.
class FolderListing {
 public:
  explicit FolderListing(const std::string& folder) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = readdir(directory)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      entries_.push_back({lowerAscii(entry->d_name), entry->d_name});
    }
    closedir(directory);
    std::sort(entries_.begin(), entries_.end());
  }

  /// The entry NAME itself when the folder holds it, else the first entry in byte order that
  /// matches it ignoring ASCII letter case; null when none does.
  const std::string* find(const std::string& name) const {
    const Entry key{lowerAscii(name), std::string()};
    const std::string* first = nullptr;
    for (auto it = std::lower_bound(entries_.begin(), entries_.end(), key);
         it != entries_.end() && it->lowered == key.lowered; ++it) {
      if (it->name == name) return &it->name;
      if (first == nullptr) first = &it->name;
    }
    return first;
  }

 private:
  struct Entry {
    std::string lowered;
    std::string name;
    bool operator<(const Entry& other) const {
      return lowered != other.lowered ? lowered < other.lowered : name < other.name;
    }
  };
  std::vector<Entry> entries_;
};

/// The listing of the folder at the absolute path FOLDER, read from disk on the first request.
const FolderListing& listingOf(const std::string& folder) {
  // Keyed by absolute path because the working directory changes between the files of one run.
  static std::unordered_map<std::string, FolderListing> listings;
  auto it = listings.find(folder);
  if (it == listings.end()) it = listings.emplace(folder, FolderListing(folder)).first;
  return it->second;
}

/// BASE (absolute, or empty when PREFIX is absolute) joined with PREFIX, with runs of '/' and a
/// trailing '/' dropped so that one folder written in several ways is listed once.
std::string folderKey(const std::string& base, const std::string& prefix) {
  const std::string joined = base + "/" + prefix;
  std::string key;
  for (char c : joined) {
    if (c != '/' || key.empty() || key.back() != '/') key.push_back(c);
  }
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

/// Appends to RESOLVED, a path relative to BASE (absolute, or empty when RESOLVED is absolute),
/// the entry of that folder that matches COMPONENT. Returns false when there is none.
bool appendOnDiskName(const std::string& base, const std::string& component, std::string* resolved) {
  if (component.empty() || component == "." || component == "..") {
    resolved->append(component);
    return true;
  }
  const std::string* entry = listingOf(folderKey(base, *resolved)).find(component);
  if (entry != nullptr) {
    resolved->append(*entry);
    return true;
  }
  // An entry made after its folder was listed is still found under its exact name.
  resolved->append(component);
  return access(resolved->c_str(), F_OK) == 0;
}

/// Rewrites PATH into RESOLVED with every component in the letter case found on disk. Returns
/// false when a component matches nothing in its folder.
bool resolveAnyCase(const char* path, std::string* resolved) {
  std::string base;
  if (path[0] != '/') {
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) == nullptr) return false;
    base = directory;
  }
  resolved->clear();
  for (const char* start = path; *start != '\0';) {
    const char* end = std::strchr(start, '/');
    if (end == nullptr) end = start + std::strlen(start);
    if (!appendOnDiskName(base, std::string(start, end), resolved)) return false;
    if (*end == '/') resolved->push_back(*end++);
    start = end;
  }
  return true;
}

}  // namespace

bool changeDirectoryAnyCase(const char* path) {
  if (path == nullptr) return false;
  if (chdir(path) == 0) return true;
  std::string resolved;
  return resolveAnyCase(path, &resolved) && chdir(resolved.c_str()) == 0;
}

std::FILE* openAnyCase(const char* path, const char* mode, char* found, std::size_t size) {
  // A case-insensitive match has the length of PATH, so a PATH that does not fit never will.
  if (path == nullptr || mode == nullptr || std::strlen(path) >= size) return nullptr;
  std::FILE* file = std::fopen(path, mode);
  std::string resolved = path;
  if (file == nullptr && resolveAnyCase(path, &resolved)) file = std::fopen(resolved.c_str(), mode);
  if (file != nullptr) copyBounded(resolved, found, size);
  return file;
}

}  // namespace platform
