// Loads every file of a library's parts and p folders once as a root model, the way the tool loads a
// file named on its command line, and prints how many load errors of each type were posted, the
// loads that failed and any models left alive afterwards. Not run by ctest:
//   tar -xJf ../shared/ldraw-complete.tar.xz -C /tmp/sweep && build/tools/brx_library_sweep /tmp/sweep/ldraw
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/platform/scoped_environment_testing.h"
#include "loader/brx_load_error_tally_testing.h"
#include "loader/brx_root_model.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> filesBelow(const fs::path& library) {
  std::vector<fs::path> files;
  for (const char* folder : {"parts", "p"}) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(library / folder, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file()) files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  const fs::path library = fs::absolute(argv[1]);
  setEnvironmentVariable("LDRAWDIR", library.string().c_str());
  std::error_code error;
  if (!fs::equivalent(library, BRXModel::libraryDirectory(), error)) {
    std::fprintf(stderr, "%s is no LDraw library (it needs parts and p folders)\n", argv[1]);
    return 2;
  }
  static BRXLoadErrorTally errors;

  const auto start = std::chrono::steady_clock::now();
  const std::vector<fs::path> files = filesBelow(library);
  int failedLoads = 0;
  int leakingLoads = 0;
  for (const fs::path& file : files) {
    fs::current_path(file.parent_path());
    const int32_t modelsBefore = BRXModel::getModelCount();
    BRXRootModel* root = new BRXRootModel();
    if (!root->load(file.filename().string().c_str())) {
      ++failedLoads;
      std::printf("Failed to load %s\n", file.string().c_str());
    }
    root->release();
    if (BRXModel::getModelCount() != modelsBefore) {
      ++leakingLoads;
      std::printf("Models left alive after %s\n", file.string().c_str());
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  std::printf("%zu files loaded in %.1f s: %d failed, %d left models alive\n", files.size(), elapsed.count(),
              failedLoads, leakingLoads);
  std::printf("%lld load errors:\n", static_cast<long long>(errors.total));
  for (const auto& [type, count] : errors.countsByType) {
    std::printf("  %s: %lld\n", type.c_str(), static_cast<long long>(count));
  }
  return failedLoads == 0 && leakingLoads == 0 ? 0 : 1;
}
