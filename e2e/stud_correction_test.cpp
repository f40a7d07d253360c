#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/end_to_end_testing.h"
#include "foundation/named_rows_testing.h"
#include "loader/model_text_testing.h"

namespace {

// The library holds the stud primitive; the scan tells it by its name alone, so its content does not
// matter beyond loading.
class StudCorrectionTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    WriteLibrary("p/stud.dat", "0 Stud\n4 16 1 0 1 -1 0 1 -1 0 -1 1 0 -1\n");
  }
};

struct DirectStudCase {
  const char* name;
  std::string matrix;
  const char* corrected;  // the stud line of car.kfs, or null when nothing mirrors
};

// A stud placed straight from the command-line file: it shows mirrored exactly when the 3x3 part
// of its own matrix has a negative determinant.
const DirectStudCase kDirectStudCases[] = {
    {"Identity", kPlain, nullptr},
    {"MirrorX", kMirrorX, "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat"},
    {"MirrorY", "1 0 0 0 -1 0 0 0 1", "1 16 0 0 0 1 0 0 0 -1 0 0 0 -1 stud.dat"},
    {"MirrorZ", "1 0 0 0 1 0 0 0 -1", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat"},
    {"TwoAxesTurn", "-1 0 0 0 -1 0 0 0 1", nullptr},
    {"ThreeAxesMirror", "-1 0 0 0 -1 0 0 0 -1", "1 16 0 0 0 -1 0 0 0 -1 0 0 0 1 stud.dat"},
    {"Rotation", "0 0 1 0 1 0 -1 0 0", nullptr},
    {"RotationAndMirror", "0 0 1 0 1 0 1 0 0", "1 16 0 0 0 0 0 -1 0 1 0 1 0 0 stud.dat"},
    {"ScaledMirror", "2 0 0 0 0.5 0 0 0 -3", "1 16 0 0 0 2 0 0 0 0.5 0 0 0 3 stud.dat"},
    {"SingularIsNotAMirror", "1 0 0 0 0 0 0 0 1", nullptr},
};

void PrintTo(const DirectStudCase& row, std::ostream* out) { *out << row.name; }

class DirectStudTest : public StudCorrectionTest, public ::testing::WithParamInterface<DirectStudCase> {};

TEST_P(DirectStudTest, CorrectedExactlyWhenItsOwnMatrixMirrors) {
  const DirectStudCase& row = GetParam();
  const std::string car = "0 Car\n" + referenceTo("stud.dat", row.matrix) + "0 End\n";
  Write("car.dat", car);
  const std::string output = Run({"car.dat"});
  EXPECT_EQ(0, ExitCode());
  if (row.corrected == nullptr) {
    EXPECT_EQ("No changes needed for car.dat.\n", output);
    EXPECT_FALSE(Exists("car.kfs"));
  } else {
    EXPECT_EQ("File created or updated: car.kfs.\n", output);
    EXPECT_EQ("0 Car\n" + std::string(row.corrected) + "\n0 End\n", ReadText("car.kfs"));
  }
  EXPECT_EQ(car, Read("car.dat"));
}

INSTANTIATE_TEST_SUITE_P(MirrorMatrices, DirectStudTest, ::testing::ValuesIn(kDirectStudCases), RowName());

struct SubFileCase {
  const char* name;
  std::string car;
  std::string sub;
  std::string output;
  std::map<std::string, std::string> copies;  // every .kfs and .kf2 file afterwards
};

const char kSubKfs[] = "File created or updated: car.kfs.\n";

// A stud inside a sub-file mirrors when the whole chain does: the sub-file gets a copy for the way
// it is used, and the file that references it a copy that names it.
const SubFileCase kSubFileCases[] = {
    {"PlainStudThroughMirror",
     referenceTo("sub.dat", kMirrorX),
     referenceTo("stud.dat"),
     kSubKfs,
     {{"car.kfs", referenceTo("sub.kf2", kMirrorX)},
      {"sub.kf2", "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n"}}},
    {"PlainStudThroughPlainReference",
     referenceTo("sub.dat"),
     referenceTo("stud.dat"),
     "No changes needed for car.dat.\n",
     {}},
    {"MirrorInsideMirrorCancels",
     referenceTo("sub.dat", kMirrorX),
     referenceTo("stud.dat", kMirrorX),
     "No changes needed for car.dat.\n",
     {}},
    {"MirroredStudThroughPlainReference",
     referenceTo("sub.dat"),
     referenceTo("stud.dat", kMirrorX),
     kSubKfs,
     {{"car.kfs", referenceTo("sub.kfs")}, {"sub.kfs", "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n"}}},
    {"UsedBothWaysGetsBothCopies",
     referenceTo("sub.dat") + referenceTo("sub.dat", kMirrorX),
     referenceTo("stud.dat") + referenceTo("stud.dat", kMirrorX),
     kSubKfs,
     {{"car.kfs", referenceTo("sub.kfs") + referenceTo("sub.kf2", kMirrorX)},
      {"sub.kfs", referenceTo("stud.dat") + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n"},
      {"sub.kf2", "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n" + referenceTo("stud.dat", kMirrorX)}}},
    {"FlatReferenceMirrorsNothing",
     referenceTo("sub.dat", "1 0 0 0 0 0 0 0 1"),
     referenceTo("stud.dat", kMirrorX),
     "No changes needed for car.dat.\n",
     {}},
    {"OnlyTheReferencesThatNeedCopiesAreRedirected",
     "0 x\n" + referenceTo("sub.dat") + referenceTo("other.dat", kMirrorX) + referenceTo("sub.dat", kMirrorX),
     referenceTo("stud.dat"),
     kSubKfs,
     {{"car.kfs", "0 x\n" + referenceTo("sub.dat") + referenceTo("other.dat", kMirrorX) +
                      referenceTo("sub.kf2", kMirrorX)},
      {"sub.kf2", "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n"}}},
};

void PrintTo(const SubFileCase& row, std::ostream* out) { *out << row.name; }

class SubFileTest : public StudCorrectionTest, public ::testing::WithParamInterface<SubFileCase> {};

TEST_P(SubFileTest, CopiesFollowTheWholeChain) {
  const SubFileCase& row = GetParam();
  Write("car.dat", row.car);
  Write("sub.dat", row.sub);
  Write("other.dat", "0 no studs\n");
  EXPECT_EQ(row.output, Run({"car.dat"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(row.copies, Copies());
}

INSTANTIATE_TEST_SUITE_P(Chains, SubFileTest, ::testing::ValuesIn(kSubFileCases), RowName());

// Only the end of the file name as found on disk counts, letter case as written there: mystud.dat
// and a reference STUD.DAT to stud.dat are studs, BIGSTUD.DAT is a sub-file like any other, whose
// own stud reference the chain then mirrors.
TEST_F(StudCorrectionTest, StudsAreKnownByTheEndOfTheirName) {
  WriteLibrary("p/mystud.dat", "0 Another stud\n");
  WriteLibrary("p/BIGSTUD.DAT", referenceTo("stud.dat"));
  Write("car.dat", referenceTo("mystud.dat", kMirrorX) + referenceTo("STUD.DAT", kMirrorX) +
                       referenceTo("BIGSTUD.DAT", kMirrorX));
  EXPECT_EQ(kSubKfs, Run({"car.dat"}));
  EXPECT_EQ("1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 mystud.dat\n1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 STUD.DAT\n" +
                referenceTo("BIGSTUD.kf2", kMirrorX),
            ReadText("car.kfs"));
  EXPECT_EQ("1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("../ldraw/p/BIGSTUD.kf2"));
}

// A sub-file that did not load is left as it is written, and the rest is still corrected.
TEST_F(StudCorrectionTest, MissingSubFileIsCopiedUnchanged) {
  Write("car.dat", referenceTo("missing.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ(kSubKfs, Run({"car.dat"}));
  EXPECT_EQ(referenceTo("missing.dat", kMirrorX) + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n",
            ReadText("car.kfs"));
}

const char kMpd[] = "0 FILE main.ldr\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat\n0 FILE other.ldr\n0 x\n";

TEST_F(StudCorrectionTest, MpdCommandLineFileIsRefused) {
  Write("model.mpd", kMpd);
  Write("car.dat", referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ("model.mpd is an MPD file.  MPD files are not supported.\nProcessing aborted for model.mpd.\n" +
                std::string(kSubKfs),
            Run({"model.mpd", "car.dat"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_FALSE(Exists("model.kfs"));
  EXPECT_TRUE(Exists("car.kfs"));
}

// The copies made before the MPD sub-file stay, the command-line file still gets its copy, but the
// references met after it are no longer followed, nor redirected to a copy made before.
TEST_F(StudCorrectionTest, MpdSubFileStopsTheScanPartWay) {
  Write("before.dat", referenceTo("stud.dat"));
  Write("after.dat", referenceTo("stud.dat"));
  Write("model.mpd", kMpd);
  Write("car.dat", referenceTo("before.dat", kMirrorX) + referenceTo("model.mpd") + referenceTo("model.mpd") +
                       referenceTo("model.mpd", kMirrorX) + referenceTo("after.dat", kMirrorX) +
                       referenceTo("before.dat", kMirrorX));
  // Once per way the MPD file is used; the next file on the command line is scanned in full again.
  Write("second.dat", referenceTo("after.dat", kMirrorX));
  EXPECT_EQ(
      "model.mpd is an MPD file.  MPD files are not supported.\n"
      "model.mpd is an MPD file.  MPD files are not supported.\n" +
          std::string(kSubKfs) + "File created or updated: second.kfs.\n",
      Run({"car.dat", "second.dat"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(referenceTo("before.kf2", kMirrorX) + referenceTo("model.mpd") + referenceTo("model.mpd") +
                referenceTo("model.mpd", kMirrorX) + referenceTo("after.dat", kMirrorX) +
                referenceTo("before.dat", kMirrorX),
            ReadText("car.kfs"));
  EXPECT_TRUE(Exists("before.kf2"));
  EXPECT_EQ(referenceTo("after.kf2", kMirrorX), ReadText("second.kfs"));
}

TEST_F(StudCorrectionTest, MpdSubFileBeforeAnyCorrectionAborts) {
  Write("model.mpd", kMpd);
  Write("car.dat", referenceTo("model.mpd") + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ(
      "model.mpd is an MPD file.  MPD files are not supported.\n"
      "File created or updated: car.kfs.\n",
      Run({"car.dat"}));
  Write("plain.dat", referenceTo("model.mpd") + referenceTo("sub.dat", kMirrorX));
  Write("sub.dat", referenceTo("stud.dat"));
  EXPECT_EQ("model.mpd is an MPD file.  MPD files are not supported.\nProcessing aborted for plain.dat.\n",
            Run({"plain.dat"}));
  EXPECT_FALSE(Exists("sub.kf2"));
}

// A file that references itself, directly or around a loop, is scanned once along each chain; the
// loop is reported once for each way the file is reached again. (The command-line file itself is
// loaded again when a sub-file names it, as a sub-file of its own.)
TEST_F(StudCorrectionTest, CyclesAreReportedAndEnd) {
  Write("a.dat", referenceTo("b.dat", kMirrorX) + referenceTo("stud.dat"));
  Write("b.dat",
        referenceTo("a.dat") + referenceTo("a.dat") + referenceTo("a.dat", kMirrorX) + referenceTo("b.dat"));
  EXPECT_EQ(
      "Circular reference to b.dat ignored.\nCircular reference to b.dat ignored.\n"
      "File created or updated: a.kfs.\n",
      Run({"a.dat"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(referenceTo("b.kf2", kMirrorX) + referenceTo("stud.dat"), ReadText("a.kfs"));
  EXPECT_EQ(
      referenceTo("a.kf2") + referenceTo("a.kf2") + referenceTo("a.dat", kMirrorX) + referenceTo("b.dat"),
      ReadText("b.kf2"));
  EXPECT_EQ(referenceTo("b.dat", kMirrorX) + "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("a.kf2"));
  EXPECT_EQ(std::size_t{5}, Snapshot().size());
}

// Reached again through a sub-file, the command-line file's copy is made twice, the last time whole.
TEST_F(StudCorrectionTest, CommandLineFileReachedAgainThroughASubFile) {
  Write("a.dat", referenceTo("b.dat") + referenceTo("stud.dat", kMirrorX));
  Write("b.dat", referenceTo("a.dat"));
  EXPECT_EQ("Circular reference to b.dat ignored.\nFile created or updated: a.kfs.\n", Run({"a.dat"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(referenceTo("b.kfs") + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("a.kfs"));
  EXPECT_EQ(referenceTo("a.kfs"), ReadText("b.kfs"));
}

// In safe mode too the command-line file's copy ends up whole: the copy made first in the same run,
// for the file reached again, is no copy of an earlier run to keep.
TEST_F(StudCorrectionTest, CommandLineFileReachedAgainThroughASubFileInSafeMode) {
  Write("a.dat", referenceTo("b.dat") + referenceTo("stud.dat", kMirrorX));
  Write("b.dat", referenceTo("a.dat"));
  Run({"-s", "a.dat"});
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(referenceTo("b.kfs") + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("a.kfs"));
  EXPECT_EQ(referenceTo("a.kfs"), ReadText("b.kfs"));
}

// A placing whose 3x3 part is singular shows nothing mirrored, however its products round: the copy
// that an unmirrored placing of the same file needs stays as that one needs it. Here two equal rows
// give a determinant of exactly 0, and its product with the stud's rotation one of about -4e-9.
TEST_F(StudCorrectionTest, SingularPlacingLeavesTheCopyOfAnUnmirroredOneAlone) {
  const std::string singular = "0.1 1.3 0.2 0.1 1.3 0.2 0.8 0.1 0.35";
  const std::string rotated = "1 4 0 0 0 0.3 0.45 0.2 0.45 0.6 0.35 0.2 -0.6 0.1 stud.dat\n";
  const std::string corrected = rotated + "1 4 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n";
  Write("sub.dat", rotated + "1 4 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n");
  Write("car.dat", referenceTo("sub.dat") + referenceTo("sub.dat", singular));
  EXPECT_EQ(std::string(kSubKfs), Run({"car.dat"}));
  EXPECT_EQ(corrected, ReadText("sub.kfs"));
  Write("main.mpd", "0 FILE main.mpd\n" + referenceTo("sub.ldr") + referenceTo("sub.ldr", singular) +
                        "0 FILE sub.ldr\n" + Read("sub.dat"));
  EXPECT_EQ("File created or updated: main.kfs.\n", Run({"-m", "main.mpd"}));
  const std::string copy = ReadText("main.kfs");
  EXPECT_NE(std::string::npos, copy.find("0 FILE sub.kfs\n" + corrected)) << copy;
}

TEST_F(StudCorrectionTest, CycleBelowAMirroredStudStillGetsCopies) {
  Write("car.dat", referenceTo("sub.dat", kMirrorX));
  Write("sub.dat", referenceTo("stud.dat") + referenceTo("sub.dat"));
  EXPECT_EQ("Circular reference to sub.dat ignored.\n" + std::string(kSubKfs), Run({"car.dat"}));
  EXPECT_EQ("1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n" + referenceTo("sub.dat"), ReadText("sub.kf2"));
}

// Chains of references can be longer than the loader's nesting limit where a file loaded near the
// top is reached again from deep down in another way; the scan stops there and says so.
TEST_F(StudCorrectionTest, ScanStopsAtTheNestingLimit) {
  const int chain = 1000;
  const int detour = 100;
  for (int i = 1; i < chain; ++i) {
    Write("a" + std::to_string(i) + ".dat", referenceTo("a" + std::to_string(i + 1) + ".dat"));
  }
  Write("a" + std::to_string(chain) + ".dat", referenceTo("stud.dat"));
  for (int i = 1; i < detour; ++i) {
    Write("b" + std::to_string(i) + ".dat", referenceTo("b" + std::to_string(i + 1) + ".dat"));
  }
  Write("b" + std::to_string(detour) + ".dat", referenceTo("a1.dat", kMirrorX));
  Write("car.dat", referenceTo("a1.dat") + referenceTo("b1.dat"));
  Tree before = Snapshot();
  EXPECT_EQ(
      "Sub-file a925.dat is nested more than 1024 levels deep: not scanned.\n"
      "Correction incomplete for car.dat.\n",
      Run({"car.dat"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(before, Snapshot());
}

// Each file references the next twice, once mirrored: 2^30 chains of references, but only two ways to
// use each file. Each is decided and written once, and a later run deletes each once.
TEST_F(StudCorrectionTest, EachFileIsDecidedOncePerWayItIsUsed) {
  const int depth = 30;
  for (int i = 0; i < depth; ++i) {
    const std::string next = "f" + std::to_string(i + 1) + ".dat";
    Write("f" + std::to_string(i) + ".dat", referenceTo(next) + referenceTo(next, kMirrorX));
  }
  Write("f" + std::to_string(depth) + ".dat", referenceTo("stud.dat"));
  EXPECT_EQ("File created or updated: f0.kfs.\n", Run({"-v", "-s", "f0.dat"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(referenceTo("f1.kfs") + referenceTo("f1.kf2", kMirrorX), ReadText("f0.kfs"));
  EXPECT_EQ(referenceTo("f30.dat") + referenceTo("f30.kf2", kMirrorX), ReadText("f29.kfs"));
  EXPECT_EQ(referenceTo("f30.kf2") + referenceTo("f30.dat", kMirrorX), ReadText("f29.kf2"));
  EXPECT_EQ("1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("f30.kf2"));
  EXPECT_FALSE(Exists("f0.kf2"));
  EXPECT_FALSE(Exists("f30.kfs"));
  EXPECT_EQ(std::size_t{depth + 1 + 60}, Snapshot().size());
  // A second safe run keeps every copy, and says so once for each.
  const std::string again = Run({"-v", "-s", "f0.dat"});
  std::istringstream lines(again);
  std::set<std::string> kept;
  std::string line;
  while (std::getline(lines, line) && line.rfind("Already have ", 0) == 0) kept.insert(line);
  EXPECT_EQ(std::size_t{60}, kept.size());
  EXPECT_EQ("No updates for f0.dat due to Safe Mode.", line);
  EXPECT_EQ(61, std::count(again.begin(), again.end(), '\n'));
  EXPECT_EQ("Deleted 60 files.\n", Run({"-d", "f0.dat"}));
  EXPECT_EQ(std::size_t{depth + 1}, Snapshot().size());
}

}  // namespace
