#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/platform/platform.h"
#include "foundation/platform/platform_testing.h"
#include "foundation/platform/scoped_environment_testing.h"

namespace {

using PosixPlatformTest = PlatformTest;

TEST_F(PosixPlatformTest, DefaultLibraryDirectoriesStartInTheHomeFolder) {
  const ScopedEnvironment home("HOME", root_.c_str());
  // The list is built once per process, so HOME must be set before the first call; a call made
  // earlier under another HOME would fail this test.
  const char* const* directories = platform::defaultLibraryDirectories();
  ASSERT_NE(nullptr, directories[0]);
  EXPECT_EQ(root_ + "/ldraw", directories[0]);
  ASSERT_NE(nullptr, directories[1]);
  EXPECT_STREQ("/usr/share/ldraw", directories[1]);
  EXPECT_EQ(nullptr, directories[2]);
}

TEST_F(PosixPlatformTest, MakeAbsoluteJoinsTheWorkingDirectory) {
  const struct {
    const char* path;
    std::string expected;
  } rows[] = {
      {"ldraw", root_ + "/ldraw"},
      {"../ldraw/", root_ + "/../ldraw/"},
      {"", root_},
      {"/usr/share/ldraw", "/usr/share/ldraw"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(row.expected, Absolute(row.path));
  }
  EXPECT_EQ("(refused) unchanged", Absolute("ldraw", 16));
  // The path has 16 characters and needs a 17th byte for its terminator.
  EXPECT_EQ("(refused) unchanged", Absolute("/usr/share/ldraw", 16));
}

TEST_F(PosixPlatformTest, UseNativeSeparatorsLeavesPosixPathsAlone) {
  char path[] = "models/sub\\part.dat";
  platform::useNativeSeparators(path);
  EXPECT_STREQ("models/sub\\part.dat", path);
}

TEST_F(PosixPlatformTest, TemporaryBesideIsHiddenWithTheModeOfANewFile) {
  Write("models/car.kfs", "old");
  const mode_t mask = umask(022);
  char temporary[1024];
  std::FILE* file = platform::createTemporaryBeside("models/car.kfs", temporary, sizeof temporary);
  umask(mask);
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  platform::forgetTemporary();
  EXPECT_EQ("models/.car.kfs.", std::string(temporary).substr(0, 16));
  struct stat status;
  ASSERT_EQ(0, stat(temporary, &status));
  // Readable by others like any file the tool writes, not only by its owner.
  EXPECT_EQ(0644u, status.st_mode & 0777);
}

// A link counts as what it leads to; one that leads to nothing or round in a loop is there all the
// same, and no regular file.
TEST_F(PosixPlatformTest, PathKindFollowsLinks) {
  Write("models/car.ldr", "0 car\n");
  const struct {
    const char* link;
    const char* target;
    platform::PathKind kind;
  } rows[] = {
      {"models/file.kfs", "car.ldr", platform::PathKind::kRegularFile},
      {"models/folder.kfs", ".", platform::PathKind::kOther},
      {"models/dangling.kfs", "none.ldr", platform::PathKind::kOther},
      {"models/loop.kfs", "loop.kfs", platform::PathKind::kOther},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.link);
    ASSERT_EQ(0, symlink(row.target, row.link));
    EXPECT_EQ(row.kind, platform::pathKind(row.link));
  }
  // Relies on the dangling link made in the loop: as a folder on the way it must be followed, so
  // even lstat finds nothing.
  EXPECT_EQ(platform::PathKind::kNothing, platform::pathKind("models/dangling.kfs/car.kfs"));
}

// Where a folder is wanted, a link is in the way whatever it leads to: it is never followed.
TEST_F(PosixPlatformTest, FolderEntryDoesNotFollowLinks) {
  Write("models/car.ldr", "0 car\n");
  for (const char* target : {".", "car.ldr", "none"}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(0, symlink(target, "models/s"));
    EXPECT_EQ(platform::FolderEntry::kInTheWay, platform::folderEntry("models/s"));
    ASSERT_EQ(0, unlink("models/s"));
  }
}

// A move over a link replaces the link, never what it leads to, and leaves nothing else behind.
TEST_F(PosixPlatformTest, ReplaceFileReplacesALinkAndNotItsTarget) {
  Write("models/car.ldr", "0 car\n");
  for (const char* target : {"car.ldr", "."}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(0, symlink(target, "models/car.kfs"));
    Write("models/new", "new");
    ASSERT_TRUE(platform::replaceFile("models/new", "models/car.kfs"));
    struct stat status;
    ASSERT_EQ(0, lstat("models/car.kfs", &status));
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ("new", Read("models/car.kfs"));
    EXPECT_EQ("0 car\n", Read("models/car.ldr"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/models")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"car.kfs", "car.ldr"}), names);
    ASSERT_EQ(0, unlink("models/car.kfs"));
  }
}

}  // namespace
