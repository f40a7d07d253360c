#include <cstdio>
#include <fstream>

#include "foundation/platform/scoped_environment_testing.h"
#include "foundation/platform/scoped_user_ini_testing.h"

// The reader follows XDG_CONFIG_HOME, so the file can live in the test's own folder.
struct ScopedUserIni::Place {
  explicit Place(const std::string& folder)
      : configuration("XDG_CONFIG_HOME", folder.c_str()), path(folder + "/ldraw.ini") {}
  ~Place() { std::remove(path.c_str()); }

  ScopedEnvironment configuration;
  std::string path;
};

ScopedUserIni::ScopedUserIni(const std::string& folder) : place_(new Place(folder)) {}

ScopedUserIni::~ScopedUserIni() = default;

void ScopedUserIni::write(const std::string& text) {
  std::ofstream(place_->path, std::ios::binary | std::ios::trunc) << text;
}
