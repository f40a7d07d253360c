#ifndef KNOBFLIP_FOUNDATION_PLATFORM_FRESH_FOLDER_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_FRESH_FOLDER_TESTING_H

#include <filesystem>
#include <random>
#include <string>

/// Creates a new, empty folder named PREFIX and a random number in the system's temporary folder
/// and returns its path as the system names it (no links). Throws when none can be created.
inline std::string makeFreshFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::random_device random;
  fs::path folder;
  do {
    folder = fs::temp_directory_path() / (prefix + std::to_string(random()));
  } while (!fs::create_directory(folder));
  return fs::canonical(folder).string();
}

#endif
