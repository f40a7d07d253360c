#include <gtest/gtest.h>

#include <string>

#include "foundation/platform/platform.h"
#include "foundation/platform/platform_testing.h"

namespace {

// Finding files and folders whatever their letter case, as the system names them.
using AnyCaseTest = PlatformTest;

TEST_F(AnyCaseTest, OpenAnyCaseFindsTheOnDiskLetterCase) {
  Write("lib/parts/s/3001s01.dat", "sub-part");
  Write("lib/p/stud.dat", "stud");
  Write("MODELS/Car.LDR", "car");
  // Three folders that differ only in letter case.
  Write("DIR/x.dat", "upper");
  Write("Dir/x.dat", "mixed");
  Write("dir/x.dat", "lower");
  const struct {
    const char* name;
    std::string path;
    std::string expected;
  } rows[] = {
      {"exact", "lib/p/stud.dat", "lib/p/stud.dat stud"},
      {"nested", "LIB/PARTS/S/3001S01.DAT", "lib/parts/s/3001s01.dat sub-part"},
      {"upper-case folder on disk", "models/car.ldr", "MODELS/Car.LDR car"},
      {"absolute", root_ + "/Lib/P/Stud.dat", root_ + "/lib/p/stud.dat stud"},
      {"dot components kept", "./LIB//P/../p/STUD.DAT", "./lib//p/../p/stud.dat stud"},
      {"exact folder preferred", "dir/X.DAT", "dir/x.dat lower"},
      {"exact folder preferred, mixed", "Dir/X.DAT", "Dir/x.dat mixed"},
      {"first in byte order", "dIR/X.DAT", "DIR/x.dat upper"},
      {"missing file", "lib/parts/3002.dat", "(none) unchanged"},
      {"missing folder", "LIB/MODELS/car.ldr", "(none) unchanged"},
      {"a file used as a folder", "lib/p/stud.dat/x", "(none) unchanged"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Open(row.path));
  }
}

TEST_F(AnyCaseTest, OpenAnyCaseFailsWhenTheFoundPathDoesNotFit) {
  Write("p/stud.dat", "stud");
  EXPECT_EQ("(none) unchanged", Open("P/STUD.DAT", 10));
  EXPECT_EQ("(none) unchanged", Open("p/stud.dat", 10));
  EXPECT_EQ("p/stud.dat stud", Open("P/STUD.DAT", 11));
}

TEST_F(AnyCaseTest, OpenAnyCaseListsEachFolderOnce) {
  Write("p/Stud.dat", "stud");
  EXPECT_EQ("p/Stud.dat stud", Open("p/stud.dat"));
  // Created after the folder was listed: found as written, since that is tried first, but not
  // in another case, since the listing is not read again.
  Write("p/Stu2.dat", "low");
  EXPECT_EQ("p/Stu2.dat low", Open("p/Stu2.dat"));
  EXPECT_EQ("(none) unchanged", Open("p/stu2.dat"));
  // A folder made after the listing of its parent is still entered by its exact name.
  Write("p/new/Deep.dat", "deep");
  EXPECT_EQ("p/new/Deep.dat deep", Open("p/new/DEEP.DAT"));
  EXPECT_EQ("(none) unchanged", Open("p/NEW/Deep.dat"));
  // The same folder reached from another working directory shares that listing.
  ASSERT_TRUE(platform::changeDirectory("p"));
  EXPECT_EQ("(none) unchanged", Open("STU2.DAT"));
  EXPECT_EQ("Stud.dat stud", Open("STUD.DAT"));
}

// The sub-file search asks the listings first: what they lack is not tried on disk at all.
TEST_F(AnyCaseTest, OpenListedAnyCaseAnswersFromTheListingsAlone) {
  Write("lib/p/Stud.dat", "stud");
  Write("dir/x.dat", "lower");
  Write("DIR/x.dat", "upper");
  const struct {
    const char* name;
    std::string path;
    std::string expected;
  } rows[] = {
      {"exact", "lib/p/Stud.dat", "lib/p/Stud.dat stud"},
      {"other case", "LIB/P/STUD.DAT", "lib/p/Stud.dat stud"},
      {"absolute", root_ + "/Lib/p/stud.dat", root_ + "/lib/p/Stud.dat stud"},
      {"exact folder preferred", "DIR/X.DAT", "DIR/x.dat upper"},
      {"missing file", "lib/p/stu2.dat", "(none) unchanged"},
      {"missing folder", "lib/MODELS/stud.dat", "(none) unchanged"},
      {"too long", "lib/p/stud.dat" + std::string(1024, 'x'), "(none) unchanged"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Open(row.path, 1024, platform::openListedAnyCase));
  }
  // Made after their folders were listed: not found, not even as written.
  Write("lib/p/Stu2.dat", "low");
  Write("lib/p/new/deep.dat", "deep");
  EXPECT_EQ("(none) unchanged", Open("lib/p/Stu2.dat", 1024, platform::openListedAnyCase));
  EXPECT_EQ("(none) unchanged", Open("lib/p/new/deep.dat", 1024, platform::openListedAnyCase));
  EXPECT_EQ("lib/p/Stu2.dat low", Open("lib/p/Stu2.dat"));
}

TEST_F(AnyCaseTest, ChangeDirectoryAnyCaseEntersTheOnDiskFolder) {
  Write("LDraw/parts/s/x.dat", "");
  ASSERT_TRUE(platform::changeDirectoryAnyCase("ldraw/PARTS"));
  EXPECT_EQ(root_ + "/LDraw/parts", WorkingDirectory());
  ASSERT_TRUE(platform::changeDirectoryAnyCase("S"));
  EXPECT_EQ(root_ + "/LDraw/parts/s", WorkingDirectory());
  ASSERT_TRUE(platform::changeDirectoryAnyCase((root_ + "/LDRAW").c_str()));
  EXPECT_EQ(root_ + "/LDraw", WorkingDirectory());
  EXPECT_FALSE(platform::changeDirectoryAnyCase("P"));
  EXPECT_FALSE(platform::changeDirectoryAnyCase("parts/s/x.dat"));
  EXPECT_EQ(root_ + "/LDraw", WorkingDirectory());
}

}  // namespace
