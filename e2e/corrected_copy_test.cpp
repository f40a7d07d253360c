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

const char kPlainStud[] = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n";
const char kFlippedStud[] = "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n";
// A stud placed mirrored, corrected.
const char kCorrectedStud[] = "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n";
const char kCreated[] = "File created or updated: car.kfs.\n";

class CorrectedCopyTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    WriteLibrary("p/stud.dat", "0 Stud\n");
  }

  void WriteAll(const Files& files) {
    for (const auto& [name, text] : files) Write(name, text);
  }
};

struct LineCase {
  const char* name;
  Files files;  // car.dat and the sub-files it needs
  Files copies;
};

// How a rewritten line looks: a mirrored stud reference is printed anew with its Z axis flipped and
// ends with its name as written; a redirected reference changes nothing but its name's extension.
const LineCase kLineCases[] = {
    {"SubFileStudUnderAMirror",
     {{"car.dat", referenceTo("sub.dat", kMirrorX)}, {"sub.dat", "1 4 10 0 20 1 0 0 0 1 0 0 0 1 stud.dat\n"}},
     {{"car.kfs", referenceTo("sub.kf2", kMirrorX)},
      {"sub.kf2", "1 4 10 0 20 1 0 0 0 1 0 0 0 -1 stud.dat\n"}}},
    {"HexadecimalColourInDecimal",
     {{"car.dat", "1 0x2A 1 2 3 -1 0 0 0 1 0 0 0 1 stud.dat\n"}},
     {{"car.kfs", "1 42 1 2 3 -1 0 0 0 1 0 0 0 -1 stud.dat\n"}}},
    // Six significant digits where they read back as the same float, else the shortest text that
    // does: no number moves, and the short ones keep the form "%g" gives them.
    {"ShortestFormThatReadsBackExactly",
     {{"car.dat", "1 16 1.5 -2.25 1234567 -1 0 0.000012345 0 1 0 0 0 1.0000001 stud.dat\n"}},
     {{"car.kfs", "1 16 1.5 -2.25 1234567 -1 0 -1.2345e-05 0 1 0 0 0 -1.0000001 stud.dat\n"}}},
    {"NumbersBeyondSixDigitsKeepTheirValue",
     {{"car.dat", "1 16 1234.5678 16777217 -0.1 -1 0 0 0 1e-7 0 0 0 123456.7 stud.dat\n"}},
     {{"car.kfs", "1 16 1234.5677 16777216 -0.1 -1 0 0 0 1e-07 0 0 0 -123456.7 stud.dat\n"}}},
    {"ShortNumbersKeepTheirForm",
     {{"car.dat", "1 16 0.5 -10 250 -1 0 0 0 0.25 0 0 0 1e+20 stud.dat\n"}},
     {{"car.kfs", "1 16 0.5 -10 250 -1 0 0 0 0.25 0 0 0 -1e+20 stud.dat\n"}}},
    {"TabsBetweenFields",
     {{"car.dat", "1\t16\t0\t0\t0\t-1\t0\t0\t0\t1\t0\t0\t0\t1\tstud.dat\n"}},
     {{"car.kfs", "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n"}}},
    {"BlanksAfterTheName",
     {{"car.dat", "  1 16 0 0 0 -1 0 0 0 1 0 0 0 1  stud.dat \t \n"}},
     {{"car.kfs", "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n"}}},
    {"NameRightAfterANumber",
     {{"car.dat", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1stud.dat\n"}},
     {{"car.kfs", "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n"}}},
    {"NameAsWritten",
     {{"car.dat", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 ..\\ldraw\\P\\Stud.Dat\n"}},
     {{"car.kfs", "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 ..\\ldraw\\P\\Stud.Dat\n"}}},
    {"RedirectKeepsTheRestOfTheLine",
     {{"car.dat", "1\t16 0 0 0 -1 0 0 0 1 0 0 0 1   sub.dat  x\n"}, {"sub.dat", kPlainStud}},
     {{"car.kfs", "1\t16 0 0 0 -1 0 0 0 1 0 0 0 1   sub.kf2  x\n"}, {"sub.kf2", kFlippedStud}}},
    {"RedirectOfANameWithoutExtension",
     {{"car.dat", "1 16 0.5 0 0 -1 0 0 0 1 0 0 0 1 sub\n"}, {"sub", kPlainStud}},
     {{"car.kfs", "1 16 0.5 0 0 -1 0 0 0 1 0 0 0 1 sub.kf2\n"}, {"sub.kf2", kFlippedStud}}},
    {"RedirectIntoAFolderWithADot",
     {{"car.dat", referenceTo("dir.v2\\sub", kMirrorX)}, {"dir.v2/sub", kPlainStud}},
     {{"car.kfs", referenceTo("dir.v2\\sub.kf2", kMirrorX)}, {"dir.v2/sub.kf2", kFlippedStud}}},
    {"RedirectOfAnExtensionOnly",
     {{"car.dat", referenceTo("parts/.dat", kMirrorX)}, {"parts/.dat", kPlainStud}},
     {{"car.kfs", referenceTo("parts/.kf2", kMirrorX)}, {"parts/.kf2", kFlippedStud}}},
};

void PrintTo(const LineCase& row, std::ostream* out) { *out << row.name; }

class CopyLineTest : public CorrectedCopyTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CopyLineTest, RewritesOnlyWhatNeedsIt) {
  const LineCase& row = GetParam();
  WriteAll(row.files);
  EXPECT_EQ(kCreated, RunChecked({"car.dat"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(row.copies, Copies());
}

INSTANTIATE_TEST_SUITE_P(RewrittenLines, CopyLineTest, ::testing::ValuesIn(kLineCases), RowName());

// Every line that needs no correction is copied as it was read, less its line end, whatever it is.
TEST_F(CorrectedCopyTest, OtherLinesAreCopiedUnchanged) {
  const std::string lines[] = {
      "0 Car",
      "0 BFC INVERTNEXT",
      "",
      " \t ",
      "2 24 0 0 0 1 1 1",
      "3 16 0 0 0 1 0 0 0 1 0",
      "4 16 0 0 0 1 0 0 1 1 0 0 1 0",
      "5 24 0 0 0 1 1 1 0 1 0 1 0 0",
      "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat",
      "1 16 0 0 0 1 0 0 0 -1 0 0 0 1 missing.dat",
      "1 16 broken",
      "7 unknown line type",
      "junk \xff\xfe",
  };
  std::string car;
  std::string copy;
  for (const std::string& line : lines) {
    car += line + "\r\n";
    copy += line + "\n";
  }
  car += "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat\r\n0 no line end at the end";
  copy += "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n0 no line end at the end\n";
  Write("car.dat", car);
  EXPECT_EQ(kCreated, Run({"car.dat"}));
  EXPECT_EQ(copy, ReadText("car.kfs"));
  EXPECT_EQ(car, Read("car.dat"));
}

// Lines longer than one read of the loader go back together byte for byte, and a later piece that
// happens to look like a reference is text, never rewritten.
TEST_F(CorrectedCopyTest, LongLinesAreCopiedWhole) {
  const std::string comment = "0 " + std::string(5000, 'c') + " end";
  const std::string lookAlike = "0 " + std::string(2045, ' ') + "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat";
  const std::string longStud = "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat" + std::string(2100, ' ') + "x";
  Write("car.dat", comment + "\n" + lookAlike + "\r\n" + longStud + "\n");
  EXPECT_EQ(kCreated, Run({"car.dat"}));
  EXPECT_EQ(comment + "\n" + lookAlike + "\n" + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat" +
                std::string(2100, ' ') + "x\n",
            ReadText("car.kfs"));
  Write("car.dat", comment + "\n" + lookAlike + "\n");
  EXPECT_EQ("No changes needed for car.dat.\n", Run({"car.dat"}));
}

// Names without an extension get one appended, also in the result message; a '.' in a folder name
// is no extension.
TEST_F(CorrectedCopyTest, CopyOfANameWithoutExtension) {
  Write("car", referenceTo("stud.dat", kMirrorX));
  Write("dir.v2/car", referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ("File created or updated: car.kfs.\nFile created or updated: dir.v2/car.kfs.\n",
            Run({"car", "dir.v2/car"}));
  EXPECT_EQ(Files({{"car.kfs", kCorrectedStud}, {"dir.v2/car.kfs", kCorrectedStud}}), Copies());
}

const Files kPair = {{"car.dat", referenceTo("sub.dat", kMirrorX)}, {"sub.dat", kPlainStud}};
const Files kPairCopies = {{"car.kfs", referenceTo("sub.kf2", kMirrorX)}, {"sub.kf2", kFlippedStud}};
const Files kStaleCopies = {{"car.kfs", "stale car\n"}, {"sub.kf2", "stale sub\n"}};

struct ModeCase {
  const char* name;
  std::vector<std::string> options;
  Files before;  // copies there before the run
  std::string output;
  Files after;
};

const ModeCase kModeCases[] = {
    {"Normal", {}, {}, kCreated, kPairCopies},
    {"NormalOverwrites", {"-v"}, kStaleCopies, kCreated, kPairCopies},
    {"SafeWritesWhatIsMissing",
     {"-s", "-v"},
     {{"car.kfs", "stale car\n"}},
     "Already have car.kfs\n" + std::string(kCreated),
     {{"car.kfs", "stale car\n"}, {"sub.kf2", kFlippedStud}}},
    {"SafeKeepsEverything",
     {"-s", "-v"},
     kStaleCopies,
     "Already have sub.kf2\nAlready have car.kfs\nNo updates for car.dat due to Safe Mode.\n",
     kStaleCopies},
    {"SafeQuietly", {"-s"}, kStaleCopies, "No updates for car.dat due to Safe Mode.\n", kStaleCopies},
    {"Delete",
     {"-d", "-v"},
     kStaleCopies,
     "Deleting file sub.kf2\nDeleting file car.kfs\nDeleted 2 files.\n",
     {}},
    {"DeleteQuietly", {"-d"}, kStaleCopies, "Deleted 2 files.\n", {}},
    {"DeleteWhatIsThere", {"-d", "-v"}, {{"sub.kf2", "x"}}, "Deleting file sub.kf2\nDeleted 1 files.\n", {}},
    {"DeleteNothingThere", {"-d", "-v"}, {}, "Deleted 0 files.\n", {}},
};

void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

class ModeTest : public CorrectedCopyTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, WritesKeepsOrDeletes) {
  const ModeCase& row = GetParam();
  WriteAll(kPair);
  WriteAll(row.before);
  std::vector<std::string> arguments = row.options;
  arguments.push_back("car.dat");
  EXPECT_EQ(row.output, Run(arguments));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(row.after, Copies());
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::ValuesIn(kModeCases), RowName());

TEST_F(CorrectedCopyTest, NothingToCorrect) {
  Write("plain.dat", kPlainStud);
  EXPECT_EQ("No changes needed for plain.dat.\n", Run({"plain.dat"}));
  EXPECT_EQ("No files to delete for plain.dat.\n", Run({"-d", "-v", "plain.dat"}));
  EXPECT_EQ("No changes needed for plain.dat.\n", Run({"-s", "-v", "plain.dat"}));
  EXPECT_EQ(Files(), Copies());
}

// A copy that cannot be made is reported whatever the options, the file's correction is incomplete
// and the run fails; the copies that reference it still name it, and the other files go on.
TEST_F(CorrectedCopyTest, CopyThatCannotBeWrittenIsReported) {
  WriteAll(kPair);
  MakeFolder("sub.kf2/inside");
  Write("other.dat", referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ(
      "Couldn't write file sub.kf2: it is not a regular file\n"
      "Correction incomplete for car.dat.\n"
      "File created or updated: other.kfs.\n",
      Run({"car.dat", "other.dat"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(referenceTo("sub.kf2", kMirrorX), ReadText("car.kfs"));
  EXPECT_EQ(Files({{"car.kfs", referenceTo("sub.kf2", kMirrorX)}, {"other.kfs", kCorrectedStud}}), Copies());
}

// The temporary file beside the copy has a longer name than the copy; where that is too long for
// the file system, nothing is written and nothing is left behind.
TEST_F(CorrectedCopyTest, CopyThatCannotBeCreatedLeavesNothing) {
  const std::string name(246, 'n');
  Write("car.dat", referenceTo(name + ".dat", kMirrorX));
  Write(name + ".dat", kPlainStud);
  const Tree before = Snapshot();
  EXPECT_EQ("Couldn't write file " + name + ".kf2: " + kNameTooLongReason +
                "\nCorrection incomplete for car.dat.\n",
            Run({"-s", "car.dat"}));
  EXPECT_EQ(1, ExitCode());
  Tree after = Snapshot();
  EXPECT_EQ(referenceTo(name + ".kf2", kMirrorX), ReadText("car.kfs"));
  after.erase("car.kfs");
  EXPECT_EQ(before, after);
}

TEST_F(CorrectedCopyTest, CopyThatCannotBeDeletedIsReported) {
  WriteAll(kPair);
  Write("car.kfs", "old\n");
  MakeFolder("sub.kf2/inside");
  EXPECT_EQ(
      "Couldn't delete file sub.kf2: it is not a regular file\n"
      "Deleting file car.kfs\n"
      "Correction incomplete for car.dat.\n",
      Run({"-d", "-v", "car.dat"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_FALSE(Exists("car.kfs"));
  EXPECT_TRUE(Exists("sub.kf2/inside"));
}

// A copy replaces the old one in one step: the old file is not written into, so another name for it
// keeps its content.
TEST_F(CorrectedCopyTest, CopyReplacesTheOldFileWhole) {
  WriteAll(kPair);
  Write("kept.txt", "old\n");
  fs::create_hard_link(Path("kept.txt"), Path("car.kfs"));
  EXPECT_EQ(kCreated, Run({"car.dat"}));
  EXPECT_EQ(referenceTo("sub.kf2", kMirrorX), ReadText("car.kfs"));
  EXPECT_EQ("old\n", Read("kept.txt"));
  EXPECT_EQ(std::size_t{5}, Snapshot().size());
}

struct OriginalCase {
  const char* name;
  Files files;
  std::vector<std::string> arguments;
  std::string output;
};

const char kRefused[] = ": it is an original file of this model\n";

// A copy never takes the place of a file the model was loaded from, in any mode, also where the
// names differ but the file system resolves them to one file.
const OriginalCase kOriginalCases[] = {
    {"CommandLineFileIsACopyName",
     {{"car.kfs", referenceTo("stud.dat", kMirrorX)}},
     {"car.kfs"},
     "Couldn't write file car.kfs" + std::string(kRefused) + "Correction incomplete for car.kfs.\n"},
    {"InSafeMode",
     {{"car.kfs", referenceTo("stud.dat", kMirrorX)}},
     {"-s", "-v", "car.kfs"},
     "Couldn't write file car.kfs" + std::string(kRefused) + "Correction incomplete for car.kfs.\n"},
    {"InDeleteMode",
     {{"car.kfs", referenceTo("stud.dat", kMirrorX)}},
     {"-d", "-v", "car.kfs"},
     "Couldn't delete file car.kfs" + std::string(kRefused) + "Correction incomplete for car.kfs.\n"},
    {"SubFileIsACopyName",
     {{"car.dat", referenceTo("sub.kf2", kMirrorX)}, {"sub.kf2", kPlainStud}},
     {"car.dat"},
     "Couldn't write file sub.kf2" + std::string(kRefused) + "Correction incomplete for car.dat.\n"},
    {"InAnotherFolder",
     {{"car.dat", referenceTo("dir/sub.kf2", kMirrorX)}, {"dir/sub.kf2", kPlainStud}},
     {"-d", "car.dat"},
     "Couldn't delete file " + shownPath("dir/sub.kf2") + kRefused + "Correction incomplete for car.dat.\n"},
};

void PrintTo(const OriginalCase& row, std::ostream* out) { *out << row.name; }

class OriginalTest : public CorrectedCopyTest, public ::testing::WithParamInterface<OriginalCase> {};

TEST_P(OriginalTest, IsNeverReplaced) {
  const OriginalCase& row = GetParam();
  WriteAll(row.files);
  const Tree before = Snapshot();
  EXPECT_EQ(row.output, Run(row.arguments));
  EXPECT_EQ(1, ExitCode());
  Tree after = Snapshot();
  for (const auto& [name, text] : before) EXPECT_EQ(text, after[name]) << name;
}

INSTANTIATE_TEST_SUITE_P(Originals, OriginalTest, ::testing::ValuesIn(kOriginalCases), RowName());

TEST_F(CorrectedCopyTest, OriginalBehindALinkIsNeverReplaced) {
  WriteAll(kPair);
  std::error_code error;
  fs::create_symlink("car.dat", Path("sub.kf2"), error);
  // Where the system makes no symbolic links, a hard link leads to the same file too.
  if (error) fs::create_hard_link(Path("car.dat"), Path("sub.kf2"), error);
  if (error) GTEST_SKIP() << "no file links here: " << error.message();
  EXPECT_EQ("Couldn't write file sub.kf2" + std::string(kRefused) + "Correction incomplete for car.dat.\n",
            Run({"car.dat"}));
  EXPECT_EQ(referenceTo("sub.dat", kMirrorX), Read("car.dat"));
  EXPECT_EQ(referenceTo("sub.kf2", kMirrorX), ReadText("car.kfs"));
}

// Two files whose names differ only in their extension would share one copy; the second is refused
// rather than replace the first one's.
TEST_F(CorrectedCopyTest, FilesThatShareACopyName) {
  Write("car.dat", referenceTo("sub.dat", kMirrorX) + referenceTo("sub.ldr", kMirrorX));
  Write("sub.dat", kPlainStud);
  Write("sub.ldr", "0 the other one\n" + std::string(kPlainStud));
  EXPECT_EQ(
      "Couldn't write file sub.kf2: it is the copy of another file of this model\n"
      "Correction incomplete for car.dat.\n",
      Run({"car.dat"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(kFlippedStud, ReadText("sub.kf2"));
}

// A model named with its folder gets its copy's path from the folder the run resolved, while a
// sub-file beside it is named as given: the two spellings of one copy are still one copy, and the
// sub-file's copy is not written over.
TEST_F(CorrectedCopyTest, FilesThatShareACopyNameSpelledTwoWays) {
  MakeFolder("models");
  const std::string car = "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat\n" + referenceTo("car.dat");
  Write("models/car.ldr", car);
  Write("models/car.dat", "0 the other one\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat\n");
  const std::string separator = kOnWindows ? "\\" : "/";
  EXPECT_EQ("Couldn't write file " + Path() + separator + "models" + separator +
                "car.kfs: it is the copy of another file of this model\n"
                "Correction incomplete for models/car.ldr.\n",
            Run({"models/car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(car, Read("models/car.ldr"));
  EXPECT_EQ("0 the other one\n" + flipped("stud.dat", kMirrorX), ReadText("models/car.kfs"));
}

// A library part and a file beside the model that share a name up to the extension get copies of
// one name in two folders; the renderer, looking in the model's folder first, would find the model's
// for every reference to twin.kf2 and draw the part as the other file. They are a clash, as where the
// copies would have one path: the later copy is not written.
TEST_F(CorrectedCopyTest, LibraryCopyHiddenByACopyInTheModelFolder) {
  Write("twin.ldr", "0 the model's own\n" + std::string(kPlainStud));
  WriteLibrary("parts/twin.dat", "0 the library's\n" + std::string(kPlainStud));
  Write("car.ldr", referenceTo("twin.dat", kMirrorX) + referenceTo("twin.ldr", kMirrorX));
  EXPECT_EQ(
      "Couldn't write file twin.kf2: it is the copy of another file of this model\n"
      "Correction incomplete for car.ldr.\n",
      Run({"car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_FALSE(Exists("twin.kf2"));
  EXPECT_EQ("0 the library's\n1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("../ldraw/parts/twin.kf2"));
}

}  // namespace
