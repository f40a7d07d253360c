// The copies of library files written into the model's folder (-l): through the real binary, with
// every copy, folder and message compared byte for byte, and the library left as it was.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/end_to_end_testing.h"
#include "foundation/named_rows_testing.h"
#include "foundation/platform/system_differences_testing.h"
#include "loader/model_text_testing.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

std::string flippedStud() { return "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n"; }

// A path below the work folder as the binary shows it: with the system's separators.
std::string shown(std::string path) {
  if (kOnWindows) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

struct ModelFolderCase {
  const char* name;
  // The files of the work folder; those whose names begin with "ldraw/" go into the library.
  Files files;
  std::vector<Invocation> runs;
  // Every entry below the work folder afterwards (folders as "name/"), copies read as text.
  Files work;
};

void PrintTo(const ModelFolderCase& row, std::ostream* out) { *out << row.name; }

const std::string kBrick = "0 Brick\n" + referenceTo("stud.dat");
const std::string kCar = referenceTo("3001.dat", kMirrorX);
const std::string kCarCopy = referenceTo("3001.kf2", kMirrorX);

// A brick whose stud sits on a subpart, which holds a primitive from a folder of p/.
const Files kNested = {{"car.ldr", kCar},
                       {"ldraw/parts/3001.dat", referenceTo("s\\3001s01.dat")},
                       {"ldraw/parts/s/3001s01.dat", referenceTo("stud.dat") + referenceTo("48\\ring.dat")},
                       {"ldraw/p/48/ring.dat", referenceTo("stud.dat")}};

const std::string kMPDCar =
    "0 FILE car.mpd\n" + referenceTo("sub.ldr", kMirrorX) + "0 FILE sub.ldr\n" + referenceTo("s\\brick.dat");

const ModelFolderCase kCases[] = {
    {"MirroredLibraryPart",
     {{"car.ldr", kCar}, {"ldraw/parts/3001.dat", kBrick}},
     {{{"-l", "car.ldr"}, "File created or updated: car.kfs.\n", 0}},
     {{"car.ldr", kCar}, {"car.kfs", kCarCopy}, {"3001.kf2", "0 Brick\n" + flippedStud()}}},
    {"SubpartAndPrimitiveGetTheirFolders",
     kNested,
     {{{"-v", "-l", "car.ldr"}, "File created or updated: car.kfs.\n", 0}},
     {{"car.ldr", kCar},
      {"car.kfs", kCarCopy},
      {"3001.kf2", referenceTo("s\\3001s01.kf2")},
      {"s/", ""},
      {"s/3001s01.kf2", flippedStud() + referenceTo("48\\ring.kf2")},
      {"48/", ""},
      {"48/ring.kf2", flippedStud()}}},
    {"DeleteRemovesTheFoldersItLeavesEmpty",
     kNested,
     {{{"-l", "car.ldr"}, "File created or updated: car.kfs.\n", 0},
      {{"-v", "-d", "-l", "car.ldr"},
       "Deleting file " + shown("48/ring.kf2") + "\nDeleting file " + shown("s/3001s01.kf2") +
           "\nDeleting file 3001.kf2\nDeleting file car.kfs\nDeleted 4 files.\n",
       0}},
     {{"car.ldr", kCar}}},
    {"DeleteKeepsAFolderThatHoldsAnything",
     [] {
       Files files = kNested;
       files["s/mine.txt"] = "mine\n";
       return files;
     }(),
     {{{"-l", "car.ldr"}, "File created or updated: car.kfs.\n", 0},
      {{"-d", "-l", "car.ldr"}, "Deleted 4 files.\n", 0}},
     {{"car.ldr", kCar}, {"s/", ""}, {"s/mine.txt", "mine\n"}}},
    {"PartUsedBothWays",
     {{"car.ldr", referenceTo("3001.dat") + kCar},
      {"ldraw/parts/3001.dat", referenceTo("stud.dat", kMirrorX) + referenceTo("stud.dat")}},
     {{{"-l", "car.ldr"}, "File created or updated: car.kfs.\n", 0}},
     {{"car.ldr", referenceTo("3001.dat") + kCar},
      {"car.kfs", referenceTo("3001.kfs") + kCarCopy},
      {"3001.kfs", "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n" + referenceTo("stud.dat")},
      {"3001.kf2", referenceTo("stud.dat", kMirrorX) + flippedStud()}}},
    {"ModelInASubfolder",
     {{"sub/car.ldr", kCar}, {"ldraw/parts/3001.dat", kBrick}},
     {{{"-l", "sub/car.ldr"}, "File created or updated: sub/car.kfs.\n", 0},
      {{"-s", "-v", "-l", "sub/car.ldr"},
       "Already have {work}" + shown("sub/3001.kf2") + "\nAlready have {work}" + shown("sub/car.kfs") +
           "\nNo updates for sub/car.ldr due to Safe Mode.\n",
       0}},
     {{"sub/", ""},
      {"sub/car.ldr", kCar},
      {"sub/car.kfs", kCarCopy},
      {"sub/3001.kf2", "0 Brick\n" + flippedStud()}}},
    {"FolderAndCopyInAnotherLetterCaseAreUsed",
     {{"car.ldr", referenceTo("3001.DAT", kMirrorX)},
      {"ldraw/parts/3001.dat", referenceTo("S\\3001S01.DAT")},
      {"ldraw/parts/s/3001s01.dat", referenceTo("stud.dat")},
      {"s/3001s01.kf2", "stale\n"}},
     {{{"-v", "-l", "car.ldr"}, "File created or updated: car.kfs.\n", 0},
      {{"-v", "-d", "-l", "car.ldr"},
       "Deleting file " + shown("s/3001s01.kf2") +
           "\nDeleting file 3001.kf2\nDeleting file car.kfs\nDeleted 3 files.\n",
       0}},
     {{"car.ldr", referenceTo("3001.DAT", kMirrorX)}}},
    {"ClashWithAFileOfTheModelFolder",
     {{"car.ldr", referenceTo("twin.dat", kMirrorX) + referenceTo("twin.ldr", kMirrorX)},
      {"twin.ldr", kBrick},
      {"ldraw/parts/twin.dat", kBrick}},
     {{{"-l", "car.ldr"},
       "Couldn't write file twin.kf2: it is the copy of another file of this model\n"
       "Correction incomplete for car.ldr.\n",
       1},
      {{"-d", "-l", "car.ldr"}, "Deleted 2 files.\n", 0}},
     {{"car.ldr", referenceTo("twin.dat", kMirrorX) + referenceTo("twin.ldr", kMirrorX)},
      {"twin.ldr", kBrick}}},
    {"FileWhereAFolderMustBeMade",
     {{"car.ldr", kCar},
      {"s", "in the way\n"},
      {"ldraw/parts/3001.dat", referenceTo("s\\3001s01.dat")},
      {"ldraw/parts/s/3001s01.dat", referenceTo("stud.dat")}},
     {{{"-l", "car.ldr"},
       "Couldn't write file " + shown("s/3001s01.kf2") +
           ": Not a directory\nCorrection incomplete for car.ldr.\n",
       1},
      {{"-d", "-l", "car.ldr"}, "Deleted 2 files.\n", 0}},
     {{"car.ldr", kCar}, {"s", "in the way\n"}}},
    {"SafeModeTwice",
     {{"car.ldr", kCar}, {"ldraw/parts/3001.dat", kBrick}},
     {{{"-s", "-l", "car.ldr"}, "File created or updated: car.kfs.\n", 0},
      {{"-s", "-v", "-l", "car.ldr"},
       "Already have 3001.kf2\nAlready have car.kfs\nNo updates for car.ldr due to Safe Mode.\n",
       0}},
     {{"car.ldr", kCar}, {"car.kfs", kCarCopy}, {"3001.kf2", "0 Brick\n" + flippedStud()}}},
    {"MPDTreeWithLibraryParts",
     {{"car.mpd", kMPDCar}, {"ldraw/parts/s/brick.dat", kBrick}},
     {{{"-m", "-l", "car.mpd"}, "File created or updated: car.kfs.\n", 0}},
     {{"car.mpd", kMPDCar},
      {"car.kfs", "0 FILE car.mpd\n" + referenceTo("sub.kf2", kMirrorX) + "0 FILE sub.ldr\n" +
                      referenceTo("s\\brick.dat") + "0 FILE sub.kf2\n" + referenceTo("s\\brick.kf2")},
      {"s/", ""},
      {"s/brick.kf2", "0 Brick\n" + flippedStud()}}},
};

class ModelFolderCopyTest : public EndToEndTest, public ::testing::WithParamInterface<ModelFolderCase> {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    WriteLibrary("p/stud.dat", "0 Stud\n");
  }

  // The work folder's entries, copies read as text, without the library beside it.
  Files WorkFolder() const {
    Files work;
    for (const auto& [name, text] : Snapshot()) {
      std::string key = name;
      std::replace(key.begin(), key.end(), '\\', '/');
      work[key] = isCopyName(key) ? ReadText(key) : text;
    }
    return work;
  }

  Tree Library() const { return Snapshot("../ldraw"); }
};

TEST_P(ModelFolderCopyTest, CopiesGoIntoTheModelFolder) {
  const ModelFolderCase& row = GetParam();
  WriteFiles(row.files);
  const Tree library = Library();
  for (const Invocation& run : row.runs) {
    std::string expected = run.output;
    const std::string mark = "{work}";
    for (std::size_t at; (at = expected.find(mark)) != std::string::npos;) {
      expected.replace(at, mark.size(), Path() + (kOnWindows ? "\\" : "/"));
    }
    // A corrected MPD file holds more than its original's lines: it is compared whole below.
    const bool sections = std::find(run.arguments.begin(), run.arguments.end(), "-m") != run.arguments.end();
    EXPECT_EQ(expected, sections ? Run(run.arguments) : RunChecked(run.arguments));
    EXPECT_EQ(run.exitCode, ExitCode());
    EXPECT_EQ(library, Library());
  }
  EXPECT_EQ(row.work, WorkFolder());
}

INSTANTIATE_TEST_SUITE_P(Trees, ModelFolderCopyTest, ::testing::ValuesIn(kCases), RowName());

using ModelFolderTest = ModelFolderCopyTest;

// A library file named with a ".." part keeps its copy beside it, in the library: a copy never
// lands outside the model's folder.
TEST_F(ModelFolderTest, NameWithTwoDotsKeepsItsCopyBesideIt) {
  Write("car.ldr", kCar);
  WriteLibrary("parts/3001.dat", referenceTo("s\\..\\brick.dat"));
  WriteLibrary("parts/brick.dat", kBrick);
  WriteLibrary("parts/s/other.dat", "0 Other\n");
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"-l", "car.ldr"}));
  EXPECT_EQ((Files{{"car.ldr", kCar}, {"car.kfs", kCarCopy}, {"3001.kf2", referenceTo("s\\..\\brick.kf2")}}),
            WorkFolder());
  EXPECT_EQ("0 Brick\n" + flippedStud(), ReadText("../ldraw/parts/brick.kf2"));
  EXPECT_EQ("Deleted 3 files.\n", RunChecked({"-d", "-l", "car.ldr"}));
  EXPECT_FALSE(Exists("../ldraw/parts/brick.kf2"));
}

// Folders made for a copy that then cannot be written are removed again: here the copy's name fits,
// but not that of its temporary.
TEST_F(ModelFolderTest, FoldersMadeForAFailedCopyGo) {
  const std::string stem(245, 'b');
  Write("car.ldr", kCar);
  WriteLibrary("parts/3001.dat", referenceTo("s\\48\\" + stem + ".dat"));
  WriteLibrary("parts/s/48/" + stem + ".dat", referenceTo("stud.dat"));
  const std::string output = RunChecked({"-l", "car.ldr"});
  EXPECT_EQ(1, ExitCode());
  if (!kOnWindows) {
    EXPECT_EQ(
        "Couldn't write file s/48/" + stem + ".kf2: File name too long\nCorrection incomplete for car.ldr.\n",
        output);
  }
  EXPECT_EQ(
      (Files{{"car.ldr", kCar}, {"car.kfs", kCarCopy}, {"3001.kf2", referenceTo("s\\48\\" + stem + ".kf2")}}),
      WorkFolder());
}

#ifndef _WIN32

// A library file whose name reads as one on a drive keeps its copy beside it on every system.
// (POSIX: Windows takes no ':' in a file's name.)
TEST_F(ModelFolderTest, NameWithADriveKeepsItsCopyBesideIt) {
  Write("car.ldr", referenceTo("C:brick.dat", kMirrorX));
  WriteLibrary("parts/C:brick.dat", kBrick);
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"-l", "car.ldr"}));
  EXPECT_EQ((Files{{"car.ldr", referenceTo("C:brick.dat", kMirrorX)},
                   {"car.kfs", referenceTo("C:brick.kf2", kMirrorX)}}),
            WorkFolder());
  EXPECT_EQ("0 Brick\n" + flippedStud(), ReadText("../ldraw/parts/C:brick.kf2"));
}

// A link where a folder must go is not followed, whatever it leads to: nothing is written through it.
TEST_F(ModelFolderTest, LinkWhereAFolderGoesIsInTheWay) {
  Write("car.ldr", kCar);
  MakeFolder("elsewhere");
  fs::create_directory_symlink(Path("elsewhere"), Path("s"));
  WriteLibrary("parts/3001.dat", referenceTo("s\\3001s01.dat"));
  WriteLibrary("parts/s/3001s01.dat", referenceTo("stud.dat"));
  EXPECT_EQ("Couldn't write file s/3001s01.kf2: Not a directory\nCorrection incomplete for car.ldr.\n",
            RunChecked({"-l", "car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_TRUE(fs::is_empty(Path("elsewhere")));
  EXPECT_EQ("Deleted 2 files.\n", RunChecked({"-d", "-l", "car.ldr"}));
  EXPECT_TRUE(fs::is_symlink(Path("s")));
}

// Nor does delete mode follow it: what stands behind the link, here the copy that a run with -l
// wrote for a model in another folder, is no copy in this model's folder.
TEST_F(ModelFolderTest, DeleteDoesNotFollowALinkWhereAFolderGoes) {
  Write("car.ldr", kCar);
  Write("other/s/3001s01.kf2", flippedStud());
  Write("other/s/.3001s01.kf2.AbC123", "1 16");
  fs::create_directory_symlink(Path("other/s"), Path("s"));
  WriteLibrary("parts/3001.dat", referenceTo("s\\3001s01.dat"));
  WriteLibrary("parts/s/3001s01.dat", referenceTo("stud.dat"));
  EXPECT_EQ("Couldn't write file s/3001s01.kf2: Not a directory\nCorrection incomplete for car.ldr.\n",
            Run({"-l", "car.ldr"}));
  EXPECT_EQ("Deleted 2 files.\n", Run({"-d", "-l", "car.ldr"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(flippedStud(), ReadText("other/s/3001s01.kf2"));
  EXPECT_TRUE(Exists("other/s/.3001s01.kf2.AbC123"));
}
#endif

}  // namespace
