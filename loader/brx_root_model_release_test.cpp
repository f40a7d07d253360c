// Releasing a root model frees its whole tree: every model, and every line, array, string and error
// made while loading it, also when the tree holds cycles, MPD sections and sub-files that failed.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "loader/brx_model_testing.h"
#include "loader/brx_root_model.h"
#include "loader/live_allocations_testing.h"

namespace {

const char kMain[] =
    "0 A tree that holds every kind of trouble the loader must survive\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n"
    "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 self.dat\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 mpd.ldr\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 missing.dat\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 folder.dat\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 main.ldr\n";

using TreeReleaseTest = ModelTreeTest;

TEST_F(TreeReleaseTest, ReleasingATreeWithCyclesSectionsAndFailuresFreesEverything) {
  Write("a.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n");
  Write("b.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 c.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\n");
  Write("c.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n");
  Write("self.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 self.dat\n");
  Write("mpd.ldr",
        "0 FILE mpd.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 one.ldr\n"
        "0 FILE one.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 two.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n"
        "0 FILE two.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 one.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 nowhere.dat\n"
        "0 FILE one.ldr\n0 A second section of the same name\n");
  folder.makeFolder("folder.dat");
  Write("main.ldr", kMain);

  int32_t alive = 0;
  auto loadAndRelease = [&alive] {
    BRXRootModel* tree = new BRXRootModel();
    EXPECT_TRUE(tree->load("main.ldr"));
    alive = BRXModel::getModelCount();
    tree->release();
  };
  // The first load settles what the process keeps for good: the library directory and the folder
  // listings of the letter-case search.
  loadAndRelease();
  const std::string firstErrors = postedLoadErrors();
  clearPostedLoadErrors();
  const std::size_t before = liveAllocations();

  loadAndRelease();
  EXPECT_EQ(0, BRXModel::getModelCount());
  EXPECT_EQ(before, liveAllocations()) << "allocations left alive by a released tree";

  // The tree was the troubled one it was meant to be.
  EXPECT_EQ(firstErrors, postedLoadErrors());
  for (const char* failure : {"missing.dat", "folder.dat", "gone.dat", "nowhere.dat", "already loaded"}) {
    EXPECT_NE(std::string::npos, postedLoadErrors().find(failure)) << failure;
  }
  // The root, a, b, c, self, stud and its low-resolution form, mpd, one, two and main.ldr as a sub-file.
  EXPECT_EQ(11, alive);
}

}  // namespace
