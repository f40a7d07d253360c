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

// The reader caches the files it has read; three nulls make it read them again.
void forgetReadFiles() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, "ldraw.ini"); }

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  forgetReadFiles();
}

}  // namespace

struct ScopedUserIni::Place {
  // Test programs run side by side, each test in a process of its own: a named mutex keeps their
  // stand-ins from meeting in the one Windows folder.
  Place() : lock(CreateMutexA(nullptr, FALSE, "knobflip-tests-user-ldraw-ini")), path(windowsIniPath()) {
    if (lock != nullptr) WaitForSingleObject(lock, INFINITE);
    std::ifstream file(path, std::ios::binary);
    existed = file.is_open();
    if (existed) {
      before.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      file.close();
      std::remove(path.c_str());
    }
    forgetReadFiles();
  }

  ~Place() {
    if (existed) {
      writeFile(path, before);
    } else {
      std::remove(path.c_str());
      forgetReadFiles();
    }
    if (lock != nullptr) {
      ReleaseMutex(lock);
      CloseHandle(lock);
    }
  }

  HANDLE lock;
  std::string path;
  bool existed = false;
  std::string before;
};

ScopedUserIni::ScopedUserIni(const std::string&) : place_(new Place()) {}

ScopedUserIni::~ScopedUserIni() = default;

void ScopedUserIni::write(const std::string& text) { writeFile(place_->path, text); }
