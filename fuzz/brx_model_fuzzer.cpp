// Loads arbitrary bytes as a model file with its whole tree, in a small library of its own, and
// checks that releasing the tree frees every model. Built with -DKNOBFLIP_FUZZ=ON (clang); see
// `.ci/fuzz brx_model_fuzzer` for a run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/platform/scoped_environment_testing.h"
#include "loader/brx_load_error_tally_testing.h"
#include "loader/brx_root_model.h"

namespace fs = std::filesystem;

namespace {

// Files the input can refer to: primitives and parts, a reference cycle, an MPD file and a stud
// with its low-resolution variant.
const char* const kFiles[][2] = {
    {"ldraw/p/stud.dat", "0 Stud\n0 BFC CERTIFY CCW\n4 16 1 0 1 -1 0 1 -1 0 -1 1 0 -1\n"},
    {"ldraw/p/stu2.dat", "0 Stud Low Resolution\n2 24 0 0 0 1 0 0\n"},
    {"ldraw/parts/3001.dat",
     "0 Brick  2 x  4\n0 LDRAW_ORG Part UPDATE 2004-01\n0 BFC CERTIFY\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 "
     "s\\3001s01.dat\n"
     "0 BFC INVERTNEXT\n1 16 10 0 0 1 0 0 0 -1 0 0 0 1 STUD.DAT\n"},
    {"ldraw/parts/s/3001s01.dat", "0 ~Brick  2 x  4 without Front Face\n3 16 0 0 0 1 0 0 0 1 0\n"},
    {"ldraw/models/a.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\n"},
    {"ldraw/models/b.ldr", "1 4 0 0 0 -1 0 0 0 1 0 0 0 1 A.LDR\n"},
    {"work/pack.mpd",
     "0 FILE pack.mpd\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 inner.ldr\n0 FILE inner.ldr\n0 BFC CW\n"
     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 input.ldr\n"},
};

fs::path gFolder;

void removeFolder() {
  std::error_code error;
  fs::remove_all(gFolder, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (fs::temp_directory_path() / "knobflip-fuzz-XXXXXX").string();
  if (mkdtemp(&folder[0]) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  gFolder = folder;
  std::atexit(removeFolder);
  for (const auto& file : kFiles) {
    const fs::path path = gFolder / file[0];
    fs::create_directories(path.parent_path());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fputs(file[1], out) < 0 || std::fclose(out) != 0) {
      std::perror(path.c_str());
      std::abort();
    }
  }
  setEnvironmentVariable("LDRAWDIR", (gFolder / "ldraw").c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Entered here rather than at the start: a process that only starts parallel jobs stays in its
  // own folder, where the jobs' logs go.
  static const bool entered = (fs::current_path(gFolder / "work"), true);
  (void)entered;
  // Errors are posted to a handler, as in the tool, so that building and delivering them is fuzzed too.
  static BRXLoadErrorTally errors;
  std::FILE* out = std::fopen("input.ldr", "wb");
  if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
    std::perror("input.ldr");
    std::abort();
  }
  const int32_t modelsBefore = BRXModel::getModelCount();
  BRXRootModel* root = new BRXRootModel();
  root->load("input.ldr");
  root->release();
  if (BRXModel::getModelCount() != modelsBefore) {
    std::fprintf(stderr, "%d models left alive after the tree was released\n",
                 static_cast<int>(BRXModel::getModelCount() - modelsBefore));
    std::abort();
  }
  return 0;
}
