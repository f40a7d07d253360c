/*
 * Checks how the library folder is searched for, what makes a folder acceptable and that the first
 * answer sticks. The search tests call search directly, which remembers nothing, so one process
 * can try many settings of LDRAWDIR and the ini file. The tests of the remembered answer go
 * through BRXModel and need more care, since the first call fixes the result for the rest of the
 * process.
 */
#include "loader/brx_library_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/platform/platform.h"
#include "foundation/platform/scoped_user_ini_testing.h"
#include "loader/brx_model.h"
#include "loader/brx_model_testing.h"

namespace {

class LibrarySearchTest : public testing::Test {
 protected:
  LibrarySearchTest() : inFolder(folder.path()) {}

  std::string MakeLibrary(const std::string& name, const char* parts = "parts", const char* p = "p") {
    folder.makeFolder(name + "/" + parts);
    folder.makeFolder(name + "/" + p);
    return folder.path() + "/" + name;
  }

  // Declared first because the two members below are built from its path; destruction runs in
  // reverse, so they end while the folder still exists.
  TempFolder folder;
  ScopedWorkingDirectory inFolder;
  ScopedUserIni userIni{folder.makeFolder("config")};
};

TEST_F(LibrarySearchTest, EnvironmentThenIniEachOnlyWhenUsable) {
  // Upper-case names make the environment rows cover the match in any letter case as well.
  const std::string fromEnvironment = MakeLibrary("env", "PARTS", "P");
  const std::string fromIni = MakeLibrary("ini");
  const std::string endingInSeparators = fromEnvironment + "//";
  // Relative answers are made absolute against the working directory, so their expected paths
  // start from the path that the system reports for it.
  const std::filesystem::path working = std::filesystem::current_path();
  // The unusable environment names the temporary folder itself, which exists but has no parts and
  // p directly inside, so the search must go on to the ini file.
  const struct {
    const char* name;
    const char* environment;
    std::string ini;
    std::string expected;
  } rows[] = {
      {"environment", "env", "", (working / "env").string()},
      {"environment before ini", fromEnvironment.c_str(), "[LDraw]\nBaseDirectory=" + fromIni + "\n",
       fromEnvironment},
      {"unusable environment", folder.path().c_str(), "[LDraw]\nBaseDirectory=" + fromIni + "\n", fromIni},
      {"no environment", nullptr, "[ldraw]\n  basedirectory = \"ini\"\n", (working / "ini").string()},
      {"environment with separators at its end", endingInSeparators.c_str(), "", fromEnvironment},
      {"ini with a separator at its end", nullptr, "[LDraw]\nBaseDirectory=ini/\n", (working / "ini").string()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    userIni.write(row.ini);
    ScopedEnvironment environment("LDRAWDIR", row.environment);
    EXPECT_EQ(row.expected, library_directory::search());
  }
}

TEST_F(LibrarySearchTest, NothingUsableGivesTheEmptyString) {
  // A library installed in a default folder would rightly be found, so the empty answer can be
  // tested only on a machine without one.
  for (const char* const* fallback = platform::defaultLibraryDirectories(); *fallback != nullptr;
       ++fallback) {
    if (BRXModel::isLibraryDirectory(*fallback)) GTEST_SKIP() << *fallback << " holds a library";
  }
  // Both sources are set but fail differently: the ini file names a real folder without parts and
  // p, LDRAWDIR one that does not exist.
  userIni.write("[LDraw]\nBaseDirectory=" + folder.path() + "\n");
  ScopedEnvironment environment("LDRAWDIR", "absent");
  EXPECT_EQ("", library_directory::search());
}

using LibraryDirectoryTest = ModelTreeTest;

TEST_F(LibraryDirectoryTest, ADirectoryNeedsFoldersPartsAndPInAnyLetterCase) {
  const struct {
    const char* name;
    std::vector<std::string> folders;
    bool accepted;
  } rows[] = {
      {"lower case", {"parts", "p"}, true},
      {"upper case", {"PARTS", "P"}, true},
      {"no p", {"parts", "models"}, false},
      {"no parts", {"p"}, false},
      {"neither", {}, false},
  };
  const std::string working = std::filesystem::current_path().string();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string library = folder.makeFolder(row.name);
    for (const std::string& sub : row.folders) {
      folder.makeFolder(std::string(row.name) + "/" + sub);
    }
    EXPECT_EQ(row.accepted, BRXModel::isLibraryDirectory(library.c_str()));
    // The probe gives up at different depths, before parts or after coming back from it, and must
    // restore the working directory each time.
    EXPECT_EQ(working, std::filesystem::current_path().string());
  }
  folder.write("file/parts", "");
  folder.makeFolder("file/p");
  EXPECT_FALSE(BRXModel::isLibraryDirectory((folder.path() + "/file").c_str())) << "parts is a file";
  EXPECT_FALSE(BRXModel::isLibraryDirectory(nullptr));
  EXPECT_FALSE(BRXModel::isLibraryDirectory((folder.path() + "/absent").c_str()));
}

TEST_F(LibraryDirectoryTest, SettledOnceForTheProcess) {
  // Asked before LDRAWDIR changes, so that the answer is settled by now at the latest.
  EXPECT_EQ(testLibraryDirectory(), BRXModel::libraryDirectory());
  const std::string other = folder.makeFolder("other");
  folder.makeFolder("other/parts");
  folder.makeFolder("other/p");
  // This folder is a usable library that a fresh search would take first, so an unchanged answer
  // shows that no second search ran.
  ScopedEnvironment library("LDRAWDIR", other.c_str());
  EXPECT_EQ(testLibraryDirectory(), BRXModel::libraryDirectory());
}

// The first answer of the process is empty here, so this runs in a process of its own.
TEST(LibraryDirectoryDeathTest, EmptyAnswerIsKeptToo) {
  if (BRXModel::isLibraryDirectory("/usr/share/ldraw")) GTEST_SKIP() << "a library is installed";
  // In this style the child runs the test program anew instead of continuing from a fork, so it
  // starts with no answer settled by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Between the two calls a usable library appears and LDRAWDIR names it; a second search would
  // print its path in the second pair of brackets. The inner block closes before std::exit, which
  // does not destroy local objects, so the temporary folder and the settings are still cleaned up.
  EXPECT_EXIT(
      {
        std::string report;
        {
          TempFolder folder;
          ScopedEnvironment home("HOME", folder.path().c_str());
          ScopedUserIni userIni(folder.path());
          ScopedEnvironment library("LDRAWDIR", nullptr);
          report = std::string("[") + BRXModel::libraryDirectory() + "]";
          folder.makeFolder("ldraw/parts");
          folder.makeFolder("ldraw/p");
          setEnvironmentVariable("LDRAWDIR", (folder.path() + "/ldraw").c_str());
          report += std::string("[") + BRXModel::libraryDirectory() + "]";
        }
        std::fputs(report.c_str(), stderr);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^\\[\\]\\[\\]");
}

}  // namespace
