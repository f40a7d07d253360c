#ifndef KNOBFLIP_FOUNDATION_PLATFORM_FRESH_FOLDER_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_FRESH_FOLDER_TESTING_H

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

/// Creates a new, empty folder in the system's temporary folder, named PREFIX and a random number,
/// and returns its path as the system names it (no links); "" when none can be made.
inline std::string makeFreshFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return std::string();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / (prefix + std::to_string(random()));
    if (fs::create_directory(candidate, error)) return fs::canonical(candidate, error).u8string();
  }
  return std::string();
}

#endif
