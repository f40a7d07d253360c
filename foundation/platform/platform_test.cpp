/*
 * Checks the platform functions against real files and the real working directory, with
 * expectations that hold for both the POSIX and the Windows implementation. The fixture gives each
 * test a fresh folder as working directory, so the relative paths here resolve inside it. Tests of
 * temporaries also share one process-wide note of the pending file: createTemporaryBeside sets it,
 * and forgetTemporary or removePendingTemporary clears it. A test that made a temporary has to
 * clear the note before it ends, or the next creation in the same process is refused.
 */
#include "foundation/platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/platform/platform_testing.h"

namespace {

namespace fs = std::filesystem;

TEST_F(PlatformTest, CurrentDirectoryFailsWhenItDoesNotFit) {
  char small[4] = "abc";
  EXPECT_FALSE(platform::currentDirectory(small, sizeof small));
  char exact[PATH_MAX];
  // The size passed is the tightest that works, the path plus its terminator: a root of 20
  // characters needs 21. The array itself is larger, so the limit tested is the argument and not
  // the storage.
  ASSERT_TRUE(platform::currentDirectory(exact, root_.size() + 1));
  EXPECT_EQ(root_, exact);
}

// One ldraw.ini means the same to the reader of every system.
TEST_F(PlatformTest, IniRulesFollowThePrivateProfileReader) {
  // An empty expected value stands for a lookup that yields nothing. Quotes come off once at most:
  // the eight characters ""/lib"" become the six of "/lib" with its inner pair kept.
  const struct {
    const char* name;
    const char* ini;
    const char* expected;
  } rows[] = {
      {"plain", "[LDraw]\nBaseDirectory=/lib\n", "/lib"},
      {"names ignore case, blanks dropped", "  [ lDRAW ]  \n\t basedirectory \t= /my lib \t\n", "/my lib"},
      {"line feeds of either kind", "[LDraw]\r\nBaseDirectory=/lib\r\nOther=x\r\n", "/lib"},
      {"last line without feed", "[LDraw]\nBaseDirectory=/lib", "/lib"},
      {"one pair of quotes removed", "[LDraw]\nBaseDirectory = \" /lib \"\n", " /lib "},
      {"only one pair", "[LDraw]\nBaseDirectory=\"\"/lib\"\"\n", "\"/lib\""},
      {"unbalanced quote kept", "[LDraw]\nBaseDirectory=\"/lib\n", "\"/lib"},
      {"equals sign in the value", "[LDraw]\nBaseDirectory=/a=b\n", "/a=b"},
      {"comment lines", "; [LDraw]\n[LDraw]\n  ;BaseDirectory=/no\nBaseDirectory=/yes\n", "/yes"},
      {"first key wins", "[LDraw]\nBaseDirectory=/first\nBASEDIRECTORY=/second\n", "/first"},
      {"other sections skipped",
       "BaseDirectory=/none\n[Other]\nBaseDirectory=/no\n[LDraw]\nBaseDirectory=/yes\n", "/yes"},
      {"key of the next section", "[LDraw]\nOther=1\n[Other]\nBaseDirectory=/no\n", ""},
      {"first section wins", "[LDraw]\nOther=1\n[LDraw]\nBaseDirectory=/second\n", ""},
      {"similar names", "[LDraw2]\nBaseDirectory=/no\n[LDraw]\nBaseDirectory2=/no\nBase Directory=/no\n", ""},
      {"empty value", "[LDraw]\nBaseDirectory=\nBaseDirectory=/later\n", ""},
      {"byte order mark", "\xEF\xBB\xBF[LDraw]\nBaseDirectory=/lib\n", "/lib"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteUserIni(row.ini);
    // The buffer starts with other text, so a row that expects nothing passes only if the reader
    // empties it as well as returning 0.
    char buffer[1024] = "unchanged";
    EXPECT_EQ(std::strlen(row.expected), platform::readIniLibraryDirectory(buffer, sizeof buffer));
    EXPECT_STREQ(row.expected, buffer);
  }
}

TEST_F(PlatformTest, IniValueTooLongForTheBufferIsRejected) {
  WriteUserIni("[LDraw]\nBaseDirectory=/ldraw\n");
  // The value /ldraw has six characters and needs seven bytes with its terminator. A size of 6
  // must therefore give 0 and an empty string, not a shortened path, while 7 just fits.
  char buffer[7] = "xxxxxx";
  EXPECT_EQ(0u, platform::readIniLibraryDirectory(buffer, 6));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(6u, platform::readIniLibraryDirectory(buffer, 7));
  EXPECT_STREQ("/ldraw", buffer);
}

TEST_F(PlatformTest, IsSameFileComparesTheFileNotTheName) {
  Write("models/car.ldr", "car");
  // Both files hold the same bytes, so a comparison by content would wrongly call them the same.
  Write("models/car.kfs", "car");
  // A hard link is a second name for one file: the paths differ but the file's identity does not.
  fs::create_hard_link("models/car.ldr", "linked.ldr");
  EXPECT_TRUE(platform::isSameFile("models/car.ldr", (root_ + "/models/../models/car.ldr").c_str()));
  EXPECT_TRUE(platform::isSameFile("models/car.ldr", "linked.ldr"));
  EXPECT_FALSE(platform::isSameFile("models/car.ldr", "models/car.kfs"));
  EXPECT_FALSE(platform::isSameFile("models/car.ldr", "models/none.ldr"));
  // Equal names are not enough: without a file there is no identity to compare.
  EXPECT_FALSE(platform::isSameFile("models/none.ldr", "models/none.ldr"));
}

TEST_F(PlatformTest, TemporaryBesideReplacesTheTarget) {
  Write("models/car.kfs", "old");
  char temporary[1024];
  std::FILE* file = platform::createTemporaryBeside("models/car.kfs", temporary, sizeof temporary);
  ASSERT_NE(nullptr, file);
  // The temporary has to share the target's folder, because a rename cannot cross file systems.
  EXPECT_EQ(fs::path("models"), fs::path(temporary).parent_path());
  std::fputs("new", file);
  // Closing flushes the buffered text, so it has to come before the move; until the move the
  // target still reads as before.
  std::fclose(file);
  EXPECT_EQ("old", Read("models/car.kfs"));
  ASSERT_TRUE(platform::replaceFile(temporary, "models/car.kfs"));
  platform::forgetTemporary();
  EXPECT_EQ("new", Read("models/car.kfs"));
  EXPECT_FALSE(fs::exists(temporary));
  // The first move used up the source name, so a repeated one has nothing to move and must leave
  // the target alone.
  EXPECT_FALSE(platform::replaceFile(temporary, "models/car.kfs"));
}

TEST_F(PlatformTest, ReplaceFileFailsOverAFolderAndSaysWhy) {
  Write("car.kfs/inside", "");
  Write("new", "new");
  errno = 0;
  EXPECT_FALSE(platform::replaceFile("new", "car.kfs"));
  // Only a nonzero code is asked for, since the systems report different reasons for a folder in
  // the way.
  EXPECT_NE(0, errno);
  // Where names are exchanged, the folder has already moved when removing it fails. The source is
  // back under its own name only if the exchange was undone.
  EXPECT_EQ("new", Read("new"));
  EXPECT_TRUE(fs::exists("car.kfs/inside"));
}

// The temporary made last is what an interruption removes, also while it is still being written,
// until it is forgotten; later runs find it by its name.
TEST_F(PlatformTest, PendingTemporaryIsRemovedUntilForgotten) {
  // This is here for the folder it creates: a temporary is not made in a folder that does not
  // exist.
  Write("models/car.ldr", "");
  char temporary[1024];
  std::FILE* file = platform::createTemporaryBeside("models/car.kfs", temporary, sizeof temporary);
  ASSERT_NE(nullptr, file);
  std::fputs("partial", file);
  EXPECT_EQ(std::vector<std::string>{temporary}, platform::temporariesBeside("models/car.kfs"));
  EXPECT_TRUE(platform::temporariesBeside("models/car.ldr").empty());
  platform::removePendingTemporary();
  // The stream outlives the removal of its file and still has to be closed. Windows may keep the
  // name until the last handle closes, so the check for the file comes after this.
  std::fclose(file);
  EXPECT_FALSE(fs::exists(temporary));

  // The removal also cleared the note, which is why a second temporary can be made now.
  file = platform::createTemporaryBeside("models/car.kfs", temporary, sizeof temporary);
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  platform::forgetTemporary();
  platform::removePendingTemporary();
  EXPECT_TRUE(fs::exists(temporary));
}

// One temporary is pending at a time: while it is, no other is made, none is left behind by the
// attempt, and the pending one is still the one removed; once it is, the next one is made.
TEST_F(PlatformTest, NoOtherTemporaryIsMadeWhileOneIsPending) {
  Write("models/car.ldr", "");
  char temporary[1024];
  std::FILE* file = platform::createTemporaryBeside("models/car.kfs", temporary, sizeof temporary);
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  char other[1024];
  // The second path has a different target, which shows that the limit is one per process and not
  // one per target.
  for (const char* path : {"models/car.kfs", "models/car.kf2"}) {
    SCOPED_TRACE(path);
    // Cleared in each round, so that the code left by the first refusal cannot pass for that of
    // the second.
    errno = 0;
    EXPECT_EQ(nullptr, platform::createTemporaryBeside(path, other, sizeof other));
    EXPECT_EQ(EBUSY, errno);
  }
  EXPECT_EQ(std::vector<std::string>{temporary}, platform::temporariesBeside("models/car.kfs"));
  EXPECT_TRUE(platform::temporariesBeside("models/car.kf2").empty());
  platform::removePendingTemporary();
  EXPECT_FALSE(fs::exists(temporary));

  file = platform::createTemporaryBeside("models/car.kf2", other, sizeof other);
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  platform::forgetTemporary();
  EXPECT_EQ(std::vector<std::string>{other}, platform::temporariesBeside("models/car.kf2"));
}

// A temporary that is being written is held as in use until it is forgotten, also once its stream is
// closed: a removal of leftovers passes it over. One that no run holds is removed.
TEST_F(PlatformTest, LeftoverTemporaryIsRemovedOnlyWhenNoRunHoldsIt) {
  Write("models/car.ldr", "");
  char temporary[1024];
  std::FILE* file = platform::createTemporaryBeside("models/car.kfs", temporary, sizeof temporary);
  ASSERT_NE(nullptr, file);
  errno = 0;
  EXPECT_FALSE(platform::removeLeftoverTemporary(temporary));
  EXPECT_EQ(platform::kTemporaryInUse, errno);
  // On Windows a second handle, kept from creation until the temporary is forgotten, still marks
  // the file as in use after this close.
  std::fclose(file);
  EXPECT_FALSE(platform::removeLeftoverTemporary(temporary));
  EXPECT_EQ(platform::kTemporaryInUse, errno);
  EXPECT_TRUE(fs::exists(temporary));
  platform::forgetTemporary();
  EXPECT_TRUE(platform::removeLeftoverTemporary(temporary));
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_FALSE(platform::removeLeftoverTemporary(temporary));
  EXPECT_EQ(ENOENT, errno);
}

// Folders are made and removed only as asked: a folder that holds anything stays, and what stands
// where a folder is wanted is told apart from a folder.
TEST_F(PlatformTest, FoldersAreMadeListedAndRemovedWhenEmpty) {
  EXPECT_EQ(platform::FolderEntry::kNothing, platform::folderEntry("s"));
  ASSERT_TRUE(platform::makeFolder("s"));
  EXPECT_FALSE(platform::makeFolder("s"));
  EXPECT_EQ(EEXIST, errno);
  EXPECT_EQ(platform::FolderEntry::kFolder, platform::folderEntry("s"));
  Write("s/48/ring.kf2", "");
  Write("s/Brick.kf2", "");
  // Names are appended to the list, so it has to start empty.
  std::vector<std::string> names;
  EXPECT_TRUE(platform::listFolder("s", &names));
  // The order of a listing is up to the file system. Only direct entries appear: 48 is listed, the
  // file inside it is not.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"48", "Brick.kf2"}), names);
  EXPECT_EQ(platform::FolderEntry::kInTheWay, platform::folderEntry("s/Brick.kf2"));
  EXPECT_FALSE(platform::removeEmptyFolder("s"));
  fs::remove("s/48/ring.kf2");
  EXPECT_TRUE(platform::removeEmptyFolder("s/48"));
  // A missing folder is a failure, not an empty listing.
  EXPECT_FALSE(platform::listFolder("s/48", &names));
  EXPECT_FALSE(platform::makeFolder("s/Brick.kf2/x"));
}

// Only a regular file opens for reading; what a path leads to is told without opening it.
TEST_F(PlatformTest, OnlyRegularFilesOpen) {
  Write("models/car.ldr", "0 car\n");
  std::FILE* file = platform::openRegularFile("models/car.ldr");
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  errno = 0;
  // POSIX can open a folder for reading and refuses it after asking what it is; Windows fails the
  // open and then looks at the attributes. Both must end in the same code.
  EXPECT_EQ(nullptr, platform::openRegularFile("models"));
  EXPECT_EQ(platform::kNotARegularFile, errno);
  EXPECT_STREQ("it is not a regular file", platform::describeError(errno));
  EXPECT_EQ(nullptr, platform::openRegularFile("models/none.ldr"));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(platform::PathKind::kRegularFile, platform::pathKind("models/car.ldr"));
  EXPECT_EQ(platform::PathKind::kOther, platform::pathKind("models"));
  EXPECT_EQ(platform::PathKind::kNothing, platform::pathKind("models/none.ldr"));
  // A missing parent folder counts as nothing there, just as a missing file does.
  EXPECT_EQ(platform::PathKind::kNothing, platform::pathKind("none/none.ldr"));
  EXPECT_FALSE(platform::removeFile("models"));
  EXPECT_TRUE(fs::is_directory("models"));
  EXPECT_TRUE(platform::removeFile("models/car.ldr"));
  EXPECT_FALSE(fs::exists("models/car.ldr"));
}

TEST_F(PlatformTest, TemporaryBesideFailsCleanly) {
  char temporary[1024];
  EXPECT_EQ(nullptr, platform::createTemporaryBeside("none/car.kfs", temporary, sizeof temporary));
  // Eight bytes hold car.kfs and its terminator exactly, which leaves no room for what a
  // temporary's name adds.
  char small[8];
  EXPECT_EQ(nullptr, platform::createTemporaryBeside("car.kfs", small, sizeof small));
  // Neither refusal may leave a file behind, nor create the missing folder.
  EXPECT_TRUE(fs::is_empty(root_));
}

}  // namespace
