/*
 * Checks which candidate the sub-file search opens, the path it reports and how it treats a path
 * too long for the buffer. The fixture builds a small library and a separate working folder, and
 * Search turns each outcome into one string of place, path and contents. The contents name the
 * folder they were written to, so a file opened from the wrong place shows up even if the path
 * looks right.
 */
#include "loader/brx_sub_file_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "loader/brx_model_testing.h"

namespace {

TEST(SubFileCandidateTest, TheNameItselfThenTheLibraryFolders) {
  EXPECT_EQ("s/a.dat", subFileCandidate(BRXSubFileAsGiven, "/lib", "s/a.dat"));
  EXPECT_EQ("/lib/P/s/a.dat", subFileCandidate(BRXSubFileInP, "/lib", "s/a.dat"));
  EXPECT_EQ("/lib/PARTS/s/a.dat", subFileCandidate(BRXSubFileInParts, "/lib", "s/a.dat"));
  EXPECT_EQ("/lib/MODELS/s/a.dat", subFileCandidate(BRXSubFileInModels, "/lib", "s/a.dat"));
}

// A library of its own per test, in the letter case of a real one, with an upper-case MODELS.
class SubFileSearchTest : public testing::Test {
 protected:
  SubFileSearchTest() : library(folder.makeFolder("lib")), inWork(folder.makeFolder("work")) {
    folder.write("lib/p/x.dat", "p");
    folder.write("lib/parts/x.dat", "parts");
    folder.write("lib/parts/s/y.dat", "parts/s");
    folder.write("lib/MODELS/m.ldr", "models");
    folder.write("work/here.dat", "work");
    folder.makeFolder("work/folder.dat");
    folder.write("lib/p/folder.dat", "p");
  }

  // Searches NAME; returns "<place> <path>" and the file's contents, or "<place> <path>" alone.
  std::string Search(const std::string& name, std::size_t size = 1024) {
    // The filler shows that the search itself ends the path with a NUL: without one, find would
    // return npos and the resize below would throw.
    std::string path(size, '#');
    BRXSubFilePlace place = BRXSubFileAsGiven;
    std::FILE* file = openFirstSubFileCandidate(library.c_str(), name.c_str(), &path[0], size, &place);
    path.resize(path.find('\0'));
    std::string result = std::to_string(place) + " " + path;
    if (file != nullptr) {
      char contents[16] = "";
      // The length comes from fread, since the bytes read are not ended by a NUL.
      result += " = " + std::string(contents, std::fread(contents, 1, sizeof contents, file));
      std::fclose(file);
    }
    return result;
  }

  // The order matters: library and inWork are built from folder, and destruction runs in reverse,
  // so the working directory is left before the folder goes.
  TempFolder folder;
  std::string library;
  ScopedWorkingDirectory inWork;
};

TEST_F(SubFileSearchTest, FirstCandidateThatIsAFileWinsAndItsPathIsAsFoundOnDisk) {
  // x.dat is in both p and parts, and p wins. The folder work/folder.dat is passed over for the
  // file in p, and a name found nowhere reports the last path tried.
  const struct {
    const char* name;
    std::string expected;
  } rows[] = {
      {"here.dat", "0 here.dat = work"},
      {"HERE.DAT", "0 here.dat = work"},
      {"X.dat", "1 " + library + "/p/x.dat = p"},
      {"S/Y.DAT", "2 " + library + "/parts/s/y.dat = parts/s"},
      {"m.ldr", "3 " + library + "/MODELS/m.ldr = models"},
      {"folder.dat", "1 " + library + "/p/folder.dat = p"},
      {"none.dat", "4 " + library + "/MODELS/none.dat"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Search(row.name));
  }
}

TEST_F(SubFileSearchTest, CandidateThatDoesNotFitIsNotOpenedCutShort) {
  // At 1034 characters the name alone exceeds the 1024 bytes, so no candidate is opened and the
  // last one is cut to 1023 characters plus the NUL.
  const std::string longName = std::string(1030, 'a') + ".dat";
  const std::string expected = "4 " + (library + "/MODELS/" + longName).substr(0, 1023);
  EXPECT_EQ(expected, Search(longName));
  // Only the name as given fits a buffer this small.
  EXPECT_EQ("0 here.dat = work", Search("here.dat", 9));
  // x.dat fits exactly in 6 bytes but is not in the working folder, and the library paths are too
  // long to try.
  EXPECT_EQ("4 " + (library + "/MODELS/x.dat").substr(0, 5), Search("x.dat", 6));
}

}  // namespace
