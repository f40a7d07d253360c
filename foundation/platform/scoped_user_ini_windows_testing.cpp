#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "foundation/platform/scoped_user_ini_testing.h"

namespace {

// A bare file name makes the private-profile reader look in the Windows folder, and nowhere else.
std::string windowsIniPath() {
  char folder[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return std::string();
  return std::string(folder) + "\\ldraw.ini";
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  // The reader caches the files it has read; three nulls make it read them again.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, "ldraw.ini");
}

}  // namespace

struct ScopedUserIni::Place {
  Place() : path(windowsIniPath()) {
    std::ifstream file(path, std::ios::binary);
    existed = file.is_open();
    if (existed) before.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::string path;
  bool existed = false;
  std::string before;
};

ScopedUserIni::ScopedUserIni(const std::string&) : place_(new Place()) {}

ScopedUserIni::~ScopedUserIni() {
  if (place_->existed) {
    writeFile(place_->path, place_->before);
  } else {
    std::remove(place_->path.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, "ldraw.ini");
  }
}

void ScopedUserIni::write(const std::string& text) { writeFile(place_->path, text); }
