#include "foundation/platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

/// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

/// Runs each test in a fresh temporary folder, which is also the working directory.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::currentDirectory(saved_, sizeof saved_));
    std::string pattern = (fs::temp_directory_path() / "knobflip-platform-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    root_ = fs::canonical(pattern).string();
    ASSERT_TRUE(platform::changeDirectory(root_.c_str()));
  }

  void TearDown() override {
    ASSERT_TRUE(platform::changeDirectory(saved_));
    fs::remove_all(root_);
  }

  /// Writes CONTENT into the file PATH below the root, creating its folders.
  void Write(const std::string& path, const std::string& content) {
    const fs::path file = fs::path(root_) / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  /// The path that openAnyCase found for PATH and the content that it read, or "(none)".
  static std::string Open(const std::string& path, std::size_t size = 1024) {
    char found[1024] = "unchanged";
    std::FILE* file = platform::openAnyCase(path.c_str(), "rb", found, size);
    if (file == nullptr) return std::string("(none) ") + found;
    std::string content;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) content.push_back(static_cast<char>(c));
    std::fclose(file);
    return std::string(found) + " " + content;
  }

  static std::string WorkingDirectory() {
    char directory[PATH_MAX];
    return platform::currentDirectory(directory, sizeof directory) ? directory : "(unreadable)";
  }

  char saved_[PATH_MAX];
  std::string root_;
};

TEST_F(PlatformTest, OpenAnyCaseFindsTheOnDiskLetterCase) {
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

TEST_F(PlatformTest, OpenAnyCaseFailsWhenTheFoundPathDoesNotFit) {
  Write("p/stud.dat", "stud");
  EXPECT_EQ("(none) unchanged", Open("P/STUD.DAT", 10));
  EXPECT_EQ("(none) unchanged", Open("p/stud.dat", 10));
  EXPECT_EQ("p/stud.dat stud", Open("P/STUD.DAT", 11));
}

TEST_F(PlatformTest, OpenAnyCaseListsEachFolderOnce) {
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

TEST_F(PlatformTest, ChangeDirectoryAnyCaseEntersTheOnDiskFolder) {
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

TEST_F(PlatformTest, CurrentDirectoryFailsWhenItDoesNotFit) {
  char small[4] = "abc";
  EXPECT_FALSE(platform::currentDirectory(small, sizeof small));
  char exact[PATH_MAX];
  ASSERT_TRUE(platform::currentDirectory(exact, root_.size() + 1));
  EXPECT_EQ(root_, exact);
}

TEST_F(PlatformTest, IniRulesFollowThePrivateProfileReader) {
  const ScopedEnvironment config("XDG_CONFIG_HOME", root_.c_str());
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
    Write("ldraw.ini", row.ini);
    char buffer[1024] = "unchanged";
    EXPECT_EQ(std::strlen(row.expected), platform::readIniLibraryDirectory(buffer, sizeof buffer));
    EXPECT_STREQ(row.expected, buffer);
  }
}

TEST_F(PlatformTest, IniIsLookedForInTheConfigurationFolder) {
  const ScopedEnvironment home("HOME", root_.c_str());
  Write(".config/ldraw.ini", "[LDraw]\nBaseDirectory=/home\n");
  Write("xdg/ldraw.ini", "[LDraw]\nBaseDirectory=/xdg\n");
  char buffer[1024];
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    const ScopedEnvironment config("XDG_CONFIG_HOME", unset);
    EXPECT_EQ(5u, platform::readIniLibraryDirectory(buffer, sizeof buffer));
    EXPECT_STREQ("/home", buffer);
  }
  const ScopedEnvironment config("XDG_CONFIG_HOME", (root_ + "/xdg").c_str());
  EXPECT_EQ(4u, platform::readIniLibraryDirectory(buffer, sizeof buffer));
  EXPECT_STREQ("/xdg", buffer);
  const ScopedEnvironment missing("XDG_CONFIG_HOME", (root_ + "/none").c_str());
  EXPECT_EQ(0u, platform::readIniLibraryDirectory(buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
}

TEST_F(PlatformTest, IniValueTooLongForTheBufferIsRejected) {
  const ScopedEnvironment config("XDG_CONFIG_HOME", root_.c_str());
  Write("ldraw.ini", "[LDraw]\nBaseDirectory=/ldraw\n");
  char buffer[7] = "xxxxxx";
  EXPECT_EQ(0u, platform::readIniLibraryDirectory(buffer, 6));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(6u, platform::readIniLibraryDirectory(buffer, 7));
  EXPECT_STREQ("/ldraw", buffer);
}

TEST_F(PlatformTest, DefaultLibraryDirectoriesStartInTheHomeFolder) {
  const ScopedEnvironment home("HOME", root_.c_str());
  const char* const* directories = platform::defaultLibraryDirectories();
  ASSERT_NE(nullptr, directories[0]);
  EXPECT_EQ(root_ + "/ldraw", directories[0]);
  ASSERT_NE(nullptr, directories[1]);
  EXPECT_STREQ("/usr/share/ldraw", directories[1]);
  EXPECT_EQ(nullptr, directories[2]);
}

TEST_F(PlatformTest, MakeAbsoluteJoinsTheWorkingDirectory) {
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
    char buffer[1024];
    ASSERT_TRUE(platform::makeAbsolute(row.path, buffer, sizeof buffer));
    EXPECT_EQ(row.expected, buffer);
  }
  char small[16] = "unchanged";
  EXPECT_FALSE(platform::makeAbsolute("ldraw", small, sizeof small));
  EXPECT_FALSE(platform::makeAbsolute("/usr/share/ldraw", small, sizeof small));
  EXPECT_STREQ("unchanged", small);
}

TEST_F(PlatformTest, UseNativeSeparatorsLeavesPosixPathsAlone) {
  char path[] = "models/sub\\part.dat";
  platform::useNativeSeparators(path);
  EXPECT_STREQ("models/sub\\part.dat", path);
}

TEST_F(PlatformTest, IsSameFileComparesTheFileNotTheName) {
  Write("models/car.ldr", "car");
  Write("models/car.kfs", "car");
  ASSERT_EQ(0, link("models/car.ldr", "linked.ldr"));
  EXPECT_TRUE(platform::isSameFile("models/car.ldr", (root_ + "/models/../models/car.ldr").c_str()));
  EXPECT_TRUE(platform::isSameFile("models/car.ldr", "linked.ldr"));
  EXPECT_FALSE(platform::isSameFile("models/car.ldr", "models/car.kfs"));
  EXPECT_FALSE(platform::isSameFile("models/car.ldr", "models/none.ldr"));
  EXPECT_FALSE(platform::isSameFile("models/none.ldr", "models/none.ldr"));
}

TEST_F(PlatformTest, TemporaryBesideReplacesTheTarget) {
  Write("models/car.kfs", "old");
  const mode_t mask = umask(022);
  char temporary[1024];
  std::FILE* file = platform::createTemporaryBeside("models/car.kfs", temporary, sizeof temporary);
  umask(mask);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ("models/.car.kfs.", std::string(temporary).substr(0, 16));
  std::fputs("new\n", file);
  std::fclose(file);
  struct stat status;
  ASSERT_EQ(0, stat(temporary, &status));
  // Readable by others like any file the tool writes, not only by its owner.
  EXPECT_EQ(0644u, status.st_mode & 0777);
  EXPECT_EQ("old", Read("models/car.kfs"));
  ASSERT_TRUE(platform::replaceFile(temporary, "models/car.kfs"));
  EXPECT_EQ("new\n", Read("models/car.kfs"));
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_FALSE(platform::replaceFile(temporary, "models/car.kfs"));
}

TEST_F(PlatformTest, TemporaryBesideFailsCleanly) {
  char temporary[1024];
  EXPECT_EQ(nullptr, platform::createTemporaryBeside("none/car.kfs", temporary, sizeof temporary));
  char small[8];
  EXPECT_EQ(nullptr, platform::createTemporaryBeside("car.kfs", small, sizeof small));
  EXPECT_TRUE(fs::is_empty(root_));
}

}  // namespace
