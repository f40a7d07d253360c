#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/platform/platform.h"
#include "foundation/platform/platform_testing.h"
#include "foundation/platform/scoped_exclusive_hold_testing.h"

namespace {

using WindowsPlatformTest = PlatformTest;

namespace fs = std::filesystem;

TEST_F(WindowsPlatformTest, DefaultLibraryDirectoryIsOnDriveC) {
  const char* const* directories = platform::defaultLibraryDirectories();
  ASSERT_NE(nullptr, directories[0]);
  EXPECT_STREQ("C:\\LDRAW", directories[0]);
  EXPECT_EQ(nullptr, directories[1]);
}

TEST_F(WindowsPlatformTest, MakeAbsoluteResolvesAgainstTheWorkingDirectory) {
  const std::string parent = fs::path(root_).parent_path().string();
  const std::string drive = root_.substr(0, 2);
  const struct {
    const char* path;
    std::string expected;
  } rows[] = {
      {"ldraw", root_ + "\\ldraw"},
      {"../ldraw/", parent + "\\ldraw\\"},
      {"models/./car.ldr", root_ + "\\models\\car.ldr"},
      {"\\ldraw", drive + "\\ldraw"},
      // Fully qualified paths are taken as they are written.
      {"C:\\LDRAW", "C:\\LDRAW"},
      {"D:/ldraw/../LDraw", "D:/ldraw/../LDraw"},
      {"\\\\server\\share/ldraw", "\\\\server\\share/ldraw"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(row.expected, Absolute(row.path));
  }
  EXPECT_EQ("(refused) unchanged", Absolute("ldraw", 16));
  EXPECT_EQ("(refused) unchanged", Absolute("C:\\Users\\me\\LDraw", 16));
}

TEST_F(WindowsPlatformTest, UseNativeSeparatorsTurnsSlashesIntoBackslashes) {
  char path[] = "models/sub\\part.dat/";
  platform::useNativeSeparators(path);
  EXPECT_STREQ("models\\sub\\part.dat\\", path);
}

// The file system ignores letter case itself; the path found has the letter case of the disk.
TEST_F(WindowsPlatformTest, AnyCaseLeavesTheMatchingToTheFileSystem) {
  Write("lib/parts/s/3001s01.dat", "sub-part");
  Write("MODELS/Car.LDR", "car");
  const struct {
    const char* name;
    std::string path;
    std::string expected;
  } rows[] = {
      {"as stored", "lib/parts/s/3001s01.dat", "lib/parts/s/3001s01.dat sub-part"},
      {"other case, either separator", "LIB/PARTS\\S/3001S01.DAT", "lib/parts\\s/3001s01.dat sub-part"},
      {"upper-case folder on disk", "models/car.ldr", "MODELS/Car.LDR car"},
      {"absolute", root_ + "/Lib/Parts/s/3001S01.dat", root_ + "/lib/parts/s/3001s01.dat sub-part"},
      {"dot components kept", "./LIB//PARTS/../parts/S/3001S01.DAT",
       "./lib//parts/../parts/s/3001s01.dat sub-part"},
      {"missing file", "lib/parts/3002.dat", "(none) unchanged"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Open(row.path));
  }
  EXPECT_EQ("(none) unchanged", Open("LIB/PARTS/S/3001S01.DAT", 23));
  ASSERT_TRUE(platform::changeDirectoryAnyCase("LIB\\Parts"));
  EXPECT_EQ(root_ + "\\LIB\\Parts", WorkingDirectory());
  EXPECT_FALSE(platform::changeDirectoryAnyCase("s/3001s01.dat"));
}

// A file that is there but held by another open that shares nothing: not opened, but its path is
// found as on disk, and the reason is that of the refused open.
TEST_F(WindowsPlatformTest, AnyCaseTellsWhereAFileThatDoesNotOpenIs) {
  Write("lib/parts/3004.dat", "brick");
  ScopedExclusiveHold hold(root_ + "\\lib\\parts\\3004.dat");
  ASSERT_TRUE(hold.isHeld());
  char found[1024] = "unchanged";
  errno = 0;
  EXPECT_EQ(nullptr, platform::openListedAnyCase("LIB/PARTS/3004.DAT", found, sizeof found));
  EXPECT_EQ(EACCES, errno);
  EXPECT_STREQ("lib/parts/3004.dat", found);
}

// A bare file name makes the private-profile reader look in the Windows folder: not in the working one.
TEST_F(WindowsPlatformTest, IniIsLookedForInTheWindowsFolder) {
  StandInForUserIni();
  Write("ldraw.ini", "[LDraw]\nBaseDirectory=C:\\work\n");
  char buffer[1024] = "unchanged";
  EXPECT_EQ(0u, platform::readIniLibraryDirectory(buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  WriteUserIni("[LDraw]\r\nBaseDirectory=C:\\Users\\me\\LDraw\r\n");
  EXPECT_EQ(17u, platform::readIniLibraryDirectory(buffer, sizeof buffer));
  EXPECT_STREQ("C:\\Users\\me\\LDraw", buffer);
}

// An ldraw.ini saved as Unicode (UTF-16 with its byte-order mark) names folders in any letters;
// their name comes back in UTF-8, as every name does, with its length in bytes.
TEST_F(WindowsPlatformTest, IniSavedAsUnicodeNamesAFolderInAnyLetters) {
  const std::u16string text = u"\uFEFF[LDraw]\r\nBaseDirectory=C:\\模型\\Модель\\Modèle\r\n";
  std::string bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  WriteUserIni(bytes);
  char buffer[1024] = "unchanged";
  const std::string expected = "C:\\模型\\Модель\\Modèle";
  EXPECT_EQ(expected.size(), platform::readIniLibraryDirectory(buffer, sizeof buffer));
  EXPECT_EQ(expected, buffer);
  EXPECT_EQ(0u, platform::readIniLibraryDirectory(buffer, expected.size()));
}

// Names are UTF-8; one that is not, as a model file written in the system's code page may hold,
// is taken in that code page.
TEST_F(WindowsPlatformTest, NameThatIsNotUtf8IsTakenInTheCodePage) {
  Write("café.dat", "in UTF-8");
  char codePageName[16] = "";
  BOOL lost = FALSE;
  const UINT codePage = GetACP();
  const int length = WideCharToMultiByte(codePage, 0, L"café.dat", -1, codePageName, sizeof codePageName,
                                         nullptr, codePage == CP_UTF8 ? nullptr : &lost);
  if (length != 9 || lost) GTEST_SKIP() << "the code page has no single byte for é";
  EXPECT_EQ(std::string(codePageName) + " in UTF-8", Open(codePageName));
}

// Copies are text files: each line feed reaches the disk as CR LF.
TEST_F(WindowsPlatformTest, TemporaryBesideIsATextFileNamedAfterTheTarget) {
  Write("models/car.kfs", "old");
  char temporary[1024];
  std::FILE* file = platform::createTemporaryBeside("models/car.kfs", temporary, sizeof temporary);
  ASSERT_NE(nullptr, file);
  std::fputs("1\n2\n", file);
  std::fclose(file);
  EXPECT_EQ("models/car.kfs.tmp", std::string(temporary).substr(0, 18));
  EXPECT_EQ("1\r\n2\r\n", Read(temporary));
  // Until then the run holds it open, and it cannot go with the test's folder.
  platform::forgetTemporary();
}

}  // namespace
