// Loads one model tree many times, as the tool loads a file named on its command line, and prints
// the time of the first load and the median of all. Not run by ctest:
//   LDRAWDIR=../shared/ldraw build/tools/brx_model_benchmark ../shared/ldraw/models/car.ldr 200
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "loader/brx_load_error_tally_testing.h"
#include "loader/brx_root_model.h"

namespace {

struct TimedLoad {
  double milliseconds;
  bool loaded;
  int32_t models;
};

TimedLoad loadOnce(const std::string& name) {
  const auto start = std::chrono::steady_clock::now();
  BRXRootModel* root = new BRXRootModel();
  const bool loaded = root->load(name.c_str());
  const int32_t models = BRXModel::getModelCount();
  root->release();
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), loaded, models};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 2 ? std::atoi(argv[2]) : 100;
  if (argc < 2 || argc > 3 || runs < 1) {
    std::fprintf(stderr, "usage: %s MODEL [RUNS]\n", argv[0]);
    return 2;
  }
  // Like the tool: the file is loaded by its name from inside its own folder.
  const std::filesystem::path model = std::filesystem::absolute(argv[1]);
  std::filesystem::current_path(model.parent_path());
  static BRXLoadErrorTally errors;

  std::vector<double> times;
  TimedLoad load{};
  for (int i = 0; i < runs; i++) {
    load = loadOnce(model.filename().string());
    if (!load.loaded) {
      std::fprintf(stderr, "Failed to load %s\n", argv[1]);
      return 1;
    }
    times.push_back(load.milliseconds);
  }
  const double first = times.front();
  std::sort(times.begin(), times.end());
  const double median = times.size() % 2 == 1 ? times[times.size() / 2]
                                              : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  std::printf("%s: %d models, %lld load errors per load\n", argv[1], static_cast<int>(load.models),
              static_cast<long long>(errors.total / runs));
  std::printf("first load %.3f ms, median of %d loads %.3f ms\n", first, runs, median);
  return 0;
}
