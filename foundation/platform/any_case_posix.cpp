// Opening files and entering folders whose names are written in another letter case than on disk:
// LDraw models name their sub-files in any case, while a library on Linux is stored in lower case.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/ascii_case.h"
#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

/// LOWERED against NAME in lower case, byte by byte as unsigned values, as std::string orders.
int compareLowered(const std::string& lowered, std::string_view name) {
  const std::size_t common = std::min(lowered.size(), name.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char left = static_cast<unsigned char>(lowered[i]);
    const unsigned char right = static_cast<unsigned char>(lowerAscii(name[i]));
    if (left != right) return left < right ? -1 : 1;
  }
  return lowered.size() < name.size() ? -1 : lowered.size() > name.size() ? 1 : 0;
}

/// The entries of one folder as read once, ordered by lower-cased name and then byte order, so
/// that the names differing only in letter case sit together, the first in byte order first.
class FolderListing {
 public:
  explicit FolderListing(const std::string& folder) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    // readdir tells its end from a failure only by errno.
    errno = 0;
    while (const dirent* entry = readdir(directory)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        entries_.push_back({lowerAscii(entry->d_name), entry->d_name});
      }
      errno = 0;
    }
    complete_ = errno == 0;
    closedir(directory);
    std::sort(entries_.begin(), entries_.end());
  }

  /// Whether the folder was read to its end, so that a name missing here is missing on disk
  /// (as the folder stood then).
  bool isComplete() const { return complete_; }

  /// The entry NAME itself when the folder holds it, else the first entry in byte order that
  /// matches it ignoring ASCII letter case; null when none does.
  const std::string* find(std::string_view name) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                               [](const Entry& entry, std::string_view wanted) {
                                 return compareLowered(entry.lowered, wanted) < 0;
                               });
    const std::string* first = nullptr;
    for (; it != entries_.end() && compareLowered(it->lowered, name) == 0; ++it) {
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
  bool complete_ = false;
};

/// The listing of the folder at the absolute path FOLDER, read from disk on the first request.
const FolderListing& listingOf(const std::string& folder) {
  // Keyed by absolute path because the working directory changes between the files of one run.
  static std::unordered_map<std::string, FolderListing> listings;
  auto it = listings.find(folder);
  if (it == listings.end()) it = listings.emplace(folder, FolderListing(folder)).first;
  return it->second;
}

/// Appends COMPONENT to FOLDER, an absolute path without runs of '/' or a trailing '/', so that one
/// folder written in several ways is listed once.
void enterFolder(std::string_view component, std::string* folder) {
  if (component.empty()) return;
  if (folder->size() > 1) folder->push_back('/');
  folder->append(component);
}

/// What the folder listings make of a path.
enum class Match {
  kFound,     // every component names an entry of its folder
  kAbsent,    // a component matches nothing in its folder
  kUnlisted,  // a folder on the way could not be listed, and nothing but the listings was asked
};

/// The entry of FOLDER (absolute) that COMPONENT names, into ONDISK; dot components and the empty
/// one between two '/' stand for themselves.
Match listedEntry(const std::string& folder, std::string_view component, std::string_view* onDisk) {
  *onDisk = component;
  if (component.empty() || component == "." || component == "..") return Match::kFound;
  const FolderListing& listing = listingOf(folder);
  const std::string* entry = listing.find(component);
  if (entry == nullptr) return listing.isComplete() ? Match::kAbsent : Match::kUnlisted;
  *onDisk = *entry;
  return Match::kFound;
}

/// Appends PATH to RESOLVED with every component in the letter case found on disk, entering each
/// in FOLDER, where PATH starts. A component that its folder's listing lacks is looked for on disk
/// under its exact name when PROBE is set, since it may have been made after the listing;
/// otherwise the listings alone answer.
Match matchComponents(std::string_view path, bool probe, std::string* folder, std::string* resolved) {
  // Whether RESOLVED still spells PATH exactly: a caller that probes has tried PATH itself, so
  // where its last component is not listed either, it is not there.
  bool asWritten = true;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    std::string_view onDisk;
    const Match match = listedEntry(*folder, component, &onDisk);
    if (match != Match::kFound) {
      if (!probe) return match;
      if ((asWritten && last) || access((*resolved + std::string(component)).c_str(), F_OK) != 0) {
        return Match::kAbsent;
      }
    }
    asWritten = asWritten && onDisk == component;
    resolved->append(onDisk);
    enterFolder(onDisk, folder);
    if (last) break;
    resolved->push_back('/');
    path.remove_prefix(slash + 1);
  }
  return Match::kFound;
}

/// The folder that PATH starts from: the working directory (WORKINGDIRECTORY when the caller knows
/// it, else as the system reports it), or "/" for an absolute PATH.
bool startFolder(const char* path, const char* workingDirectory, std::string* folder) {
  if (path[0] == '/') {
    *folder = "/";
    return true;
  }
  if (workingDirectory != nullptr) {
    *folder = workingDirectory;
    return true;
  }
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return false;
  *folder = directory;
  return true;
}

/// Rewrites PATH into RESOLVED with every component in the letter case found on disk, as
/// matchComponents matches them.
Match resolveAnyCase(const char* path, bool probe, std::string* resolved) {
  std::string folder;
  if (!startFolder(path, nullptr, &folder)) return probe ? Match::kAbsent : Match::kUnlisted;
  resolved->clear();
  return matchComponents(path, probe, &folder, resolved);
}

/// How the folders of a path, all that comes before its last component, match the listings.
struct ListedFolders {
  Match match;
  std::string resolved;
  // The folder of the last component.
  std::string folder;
};

/// resolveAnyCase by the listings alone. As they do not change, the folders before the last
/// component are matched once for each way of writing them and each folder they start from.
Match resolveListed(const char* path, const char* workingDirectory, std::string* resolved) {
  // Keyed by the folder that the path starts from, then the folders as written.
  std::string key;
  if (!startFolder(path, workingDirectory, &key)) return Match::kUnlisted;
  const std::size_t startLength = key.size();
  const char* slash = std::strrchr(path, '/');
  const std::string_view leading(path, slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1);
  key.push_back('\0');
  key.append(leading);
  static std::unordered_map<std::string, ListedFolders> matched;
  auto it = matched.find(key);
  if (it == matched.end()) {
    ListedFolders folders{Match::kFound, std::string(), key.substr(0, startLength)};
    folders.match = leading.empty() ? Match::kFound
                                    : matchComponents(leading.substr(0, leading.size() - 1), false,
                                                      &folders.folder, &folders.resolved);
    if (!leading.empty()) folders.resolved.push_back('/');
    it = matched.emplace(std::move(key), std::move(folders)).first;
  }
  const ListedFolders& folders = it->second;
  if (folders.match != Match::kFound) return folders.match;
  std::string_view onDisk;
  const Match match = listedEntry(folders.folder, path + leading.size(), &onDisk);
  resolved->reserve(folders.resolved.size() + onDisk.size());
  resolved->assign(folders.resolved);
  resolved->append(onDisk);
  return match;
}

}  // namespace

bool changeDirectoryAnyCase(const char* path) {
  if (path == nullptr) return false;
  if (chdir(path) == 0) return true;
  std::string resolved;
  return resolveAnyCase(path, true, &resolved) == Match::kFound && chdir(resolved.c_str()) == 0;
}

std::FILE* openAnyCase(const char* path, char* found, std::size_t size, FileFacts* facts) {
  // A case-insensitive match has the length of PATH, so a PATH that does not fit never will.
  if (path == nullptr || std::strlen(path) >= size) return nullptr;
  std::FILE* file = openRegularFile(path, facts);
  // Any other reason than a missing entry means that PATH is there as written, also as something
  // that is no regular file.
  if (file != nullptr || (errno != ENOENT && errno != ENOTDIR)) {
    copyBounded(path, std::strlen(path), found, size);
    return file;
  }
  // Something that is there but is no regular file is refused as it is written.
  if (errno == kNotARegularFile) return nullptr;
  std::string resolved;
  if (resolveAnyCase(path, true, &resolved) != Match::kFound) {
    errno = ENOENT;
    return nullptr;
  }
  file = openRegularFile(resolved.c_str(), facts);
  copyBounded(resolved, found, size);
  return file;
}

std::FILE* openListedAnyCase(const char* path, char* found, std::size_t size, FileFacts* facts) {
  return openListedAnyCaseFrom(nullptr, path, found, size, facts);
}

std::FILE* openListedAnyCaseFrom(const char* workingDirectory, const char* path, char* found, std::size_t size,
                                 FileFacts* facts) {
  if (path == nullptr || std::strlen(path) >= size) return nullptr;
  std::string resolved;
  switch (resolveListed(path, workingDirectory, &resolved)) {
    case Match::kAbsent:
      errno = ENOENT;
      return nullptr;
    case Match::kUnlisted:
      return openAnyCase(path, found, size, facts);
    case Match::kFound:
      break;
  }
  std::FILE* file = openRegularFile(resolved.c_str(), facts);
  copyBounded(resolved, found, size);
  return file;
}

}  // namespace platform
