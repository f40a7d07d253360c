// Model trees that no modeller writes on purpose but that a library or a damaged file can hold, run
// through the real binary: each ends, keeps every original as it was and writes only whole copies.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "e2e/io_fault_testing.h"
#include "loader/brx_model.h"
#include "loader/model_text_testing.h"

namespace {

const char kStud[] = "0 Stud\n";

class HostileTreeTest : public FaultInjectionTest {
 protected:
  void SetUp() override {
    FaultInjectionTest::SetUp();
    WriteLibrary("p/stud.dat", kStud);
  }
};

// A cycle through three files must end, with one report, and still correct what it can reach.
TEST_F(HostileTreeTest, CycleThroughThreeFilesEnds) {
  Write("car.ldr", referenceTo("a.dat", kMirrorX));
  Write("a.dat", referenceTo("b.dat") + referenceTo("stud.dat"));
  Write("b.dat", referenceTo("c.dat"));
  Write("c.dat", referenceTo("a.dat"));
  EXPECT_EQ("Circular reference to a.dat ignored.\nFile created or updated: car.kfs.\n",
            RunChecked({"car.ldr"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(referenceTo("b.dat") + "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("a.kf2"));
  EXPECT_FALSE(Exists("b.kf2"));
  EXPECT_EQ(referenceTo("a.kf2", kMirrorX), ReadText("car.kfs"));
}

// A file that places itself is scanned once, not for ever.
TEST_F(HostileTreeTest, SelfReferenceEnds) {
  Write("car.ldr", referenceTo("self.dat", kMirrorX));
  Write("self.dat", referenceTo("self.dat") + referenceTo("stud.dat"));
  EXPECT_EQ("Circular reference to self.dat ignored.\nFile created or updated: car.kfs.\n",
            RunChecked({"car.ldr"}));
  EXPECT_EQ(referenceTo("self.dat") + "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("self.kf2"));
}

// The deepest chain the loader follows is corrected whole; one level more fails the file, loudly.
TEST_F(HostileTreeTest, NestingAtTheLimitIsCorrectedAndOneBeyondFails) {
  const int limit = BRXModel::kMaxNestingDepth;
  auto level = [](int number) { return "l" + std::to_string(number) + ".dat"; };
  // l1.dat is one reference below car.ldr, the stud placed by the last level is LIMIT below it.
  Write("car.ldr", referenceTo(level(1), kMirrorX));
  for (int number = 1; number < limit - 1; ++number) Write(level(number), referenceTo(level(number + 1)));
  Write(level(limit - 1), referenceTo("stud.dat"));
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"car.ldr"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(referenceTo("l2.kf2"), ReadText("l1.kf2"));
  EXPECT_EQ("1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("l1023.kf2"));

  Run({"-d", "car.ldr"});
  Write(level(limit - 1), referenceTo(level(limit)));
  Write(level(limit), referenceTo("stud.dat"));
  EXPECT_EQ(
      "General error in: l1024.dat:\n    Sub-file stud.dat is nested more than 1024 levels deep: not "
      "loaded.\n"
      "Correction incomplete for car.ldr.\n",
      RunChecked({"car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_FALSE(Exists("car.kfs"));
}

// A folder of the referenced name is no file and is never read: it is reported as a sub-file that
// cannot be read, and the reference stays as written.
TEST_F(HostileTreeTest, SubFileThatIsAFolderCannotBeRead) {
  MakeFolder("sub.dat");
  Write("car.ldr", referenceTo("sub.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ(
      "File read error in: sub.dat:\n    Could not open the file: it is not a regular file\n"
      "Correction incomplete for car.ldr.\n",
      RunChecked({"car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(referenceTo("sub.dat", kMirrorX) + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n",
            ReadText("car.kfs"));
}

// A sub-file that the search saw but that is gone when it is opened counts as missing.
TEST_F(HostileTreeTest, SubFileThatVanishesBeforeItIsReadIsMissing) {
  if (!CanInjectFaults()) GTEST_SKIP() << "needs the fault-injection library";
  Write("car.ldr", referenceTo("sub.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX));
  Write("sub.dat", referenceTo("stud.dat"));
  InjectFaults("open_read", 1, 0, "ENOENT", "sub.dat");
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"car.ldr"}));
  EXPECT_EQ(referenceTo("sub.dat", kMirrorX) + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n", Read("car.kfs"));
  EXPECT_FALSE(Exists("sub.kf2"));
}

// A sub-file that is there but cannot be opened is no missing one: the model would be corrected
// without it. It is reported once however often it is referred to, as a file that could not be
// read, with its path as on disk and the reason of the failed open; the copies that can be made
// are made, and the correction is incomplete. The reference is written in another letter case than
// the library folder, so that the candidate tried is not the path on disk.
TEST_F(HostileTreeTest, SubFileThatCannotBeOpenedIsReportedOnceAndLeavesTheCorrectionIncomplete) {
  WriteLibrary("parts/3004.dat", referenceTo("stud.dat"));
  if (!MakeUnopenable(LibraryPath("parts/3004.dat"))) GTEST_SKIP() << "cannot make a file unopenable";
  Write("car.ldr",
        referenceTo("3004.DAT", kMirrorX) + referenceTo("wall.dat") + referenceTo("stud.dat", kMirrorX));
  Write("wall.dat", referenceTo("3004.dat") + referenceTo("../ldraw/Parts/3004.dat", kMirrorX));
  const std::string report = "File read error in: " + LibraryPath("parts/3004.dat") +
                             ":\n    Could not open the file: Permission denied\n";
  EXPECT_EQ(report + "Correction incomplete for car.ldr.\n", RunChecked({"car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(referenceTo("3004.DAT", kMirrorX) + referenceTo("wall.dat") +
                "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n",
            ReadText("car.kfs"));
  EXPECT_EQ(report + "Correction incomplete for car.ldr.\n", Run({"-d", "car.ldr"}));
  EXPECT_FALSE(Exists("car.kfs"));
  // With -v each reference that it leaves unresolved is named too, as one to a file not read.
  const std::string output = Run({"-v", "car.ldr"});
  EXPECT_EQ(0u, output.find(report)) << output;
  EXPECT_NE(std::string::npos, output.find(std::string("File read error on line 2 in: wall.dat") +
                                           ":\n    Error loading submodel ../ldraw/Parts/3004.dat\n"))
      << output;
  EXPECT_EQ(std::string::npos, output.find("File not found error")) << output;
}

// A file of the model that is there but cannot be opened is an original all the same: a copy of
// another file that would take its name neither replaces it nor, in delete mode, removes it.
TEST_F(HostileTreeTest, SubFileThatCannotBeOpenedIsNeverReplacedByACopy) {
  const std::string own = "0 a file of the model that is named like a copy\n";
  Write("car.ldr", referenceTo("sub.kf2") + referenceTo("sub.dat", kMirrorX));
  Write("sub.dat", referenceTo("stud.dat"));
  Write("sub.kf2", own);
  if (!CanInjectFaults()) GTEST_SKIP() << "needs the fault-injection library";
  // Opened by the name given, relative to the work folder.
  InjectFaults("open_read", 1, 0, "EACCES", "sub.kf2");
  Run({"car.ldr"});
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(own, Read("sub.kf2"));
  Run({"-d", "car.ldr"});
  EXPECT_EQ(1, ExitCode());
  ASSERT_TRUE(Exists("sub.kf2"));
  EXPECT_EQ(own, Read("sub.kf2"));
}

// Where a physical line goes on past the reader's first piece, its later pieces are no lines of
// their own: a comment that runs on into "0 FILE" or "0 NOFILE" starts or ends no section, and a
// reference after a run of blanks, which a renderer places, is refused as a line too long to follow,
// so that the correction is said to be incomplete.
TEST_F(HostileTreeTest, LaterPiecesOfALongLineAreNoLinesOfTheirOwn) {
  const std::string comment = "0 " + std::string(2045, 'x');
  Write("car.ldr", comment + "0 FILE other.ldr\n" + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"car.ldr"}));
  EXPECT_EQ(comment + "0 FILE other.ldr\n" + flipped("stud.dat", kMirrorX), ReadText("car.kfs"));
  Write("main.mpd", "0 FILE main.mpd\n" + comment + "0 NOFILE\n" + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ("File created or updated: main.kfs.\n", RunChecked({"-m", "main.mpd"}));
  EXPECT_EQ("0 FILE main.mpd\n" + comment + "0 NOFILE\n" + flipped("stud.dat", kMirrorX),
            ReadText("main.kfs"));
  const std::string blanks(2050, ' ');
  const std::string reference = referenceTo("stud.dat", kMirrorX);
  Write("blank.ldr", blanks + reference);
  EXPECT_EQ(
      "Parse error on line 2 in: blank.ldr:\n"
      "    The line is longer than 2047 characters: its reference is not followed.\n    " +
          blanks.substr(2047) + reference + "Correction incomplete for blank.ldr.\n",
      RunChecked({"blank.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_FALSE(Exists("blank.kfs"));
}

// A sub-file whose reading breaks off is reported the same way, once, and not taken in part.
TEST_F(HostileTreeTest, SubFileThatCannotBeReadToItsEndIsReportedOnce) {
  if (!CanInjectFaults()) GTEST_SKIP() << "needs the fault-injection library";
  WriteLibrary("parts/3004.dat", referenceTo("stud.dat"));
  Write("car.ldr",
        referenceTo("3004.dat", kMirrorX) + referenceTo("3004.dat") + referenceTo("stud.dat", kMirrorX));
  InjectFaults("read", 1, 0, "EIO", "/3004.dat");
  EXPECT_EQ("File read error in: " + LibraryPath("parts/3004.dat") +
                ":\n    Could not read the file to its end: Input/output error\nCorrection incomplete for "
                "car.ldr.\n",
            RunChecked({"car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_FALSE(Exists("../ldraw/parts/3004.kf2"));
}

// A physical line far longer than the reader's pieces is copied whole, and the lines after it stay
// lines of their own.
TEST_F(HostileTreeTest, LineOfAHundredThousandCharactersIsCopiedWhole) {
  std::string comment = "0 ";
  while (comment.size() < 100000) comment += "blah ";
  comment.resize(100000);
  const std::string tail(100000 - 40, ' ');
  Write("car.ldr", comment + "\n" + referenceTo("stud.dat", kMirrorX) +
                       "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat" + tail + "\n");
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"car.ldr"}));
  // The blanks after the name stay with a line that goes on past the first piece.
  const std::string expected =
      comment + "\n1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat" + tail +
      "\n";
  EXPECT_TRUE(expected == ReadText("car.kfs")) << "car.kfs is not its original with both studs corrected";
}

// Ten megabytes of noise, as main file and as sub-file, load as lines of some kind and end the run.
TEST_F(HostileTreeTest, TenMegabytesOfBinaryDataEndTheRun) {
  std::mt19937 random(8);
  std::string noise(10 * 1024 * 1024, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  Write("noise.dat", noise);
  Write("car.ldr", referenceTo("noise.dat", kMirrorX));
  RunChecked({"car.ldr", "noise.dat"});
  EXPECT_EQ("", Stderr());
}

// Numbers that are not finite mirror nothing: such a stud is copied as written, never as "nan".
TEST_F(HostileTreeTest, StudsPlacedThroughNumbersThatAreNotFiniteAreCopiedAsWritten) {
  const std::string unchanged =
      "1 4 nan 0 0 -1 0 0 0 1 0 0 0 1 stud.dat\n"
      "1 4 0 0 0 -1 0 0 0 1 0 0 0 inf stud.dat\n"
      "1 4 0 0 0 -INF 0 0 0 1 0 0 0 1 stud.dat\n"
      "1 4 0 0 0 1e39 0 0 0 1 0 0 0 -1 stud.dat\n"
      "1 16 0 NaN 0 -1 0 0 0 1 0 0 0 1 sub.dat\n";
  Write("car.ldr", unchanged + referenceTo("stud.dat", kMirrorX));
  Write("sub.dat", referenceTo("stud.dat"));
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"car.ldr"}));
  EXPECT_EQ(unchanged + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("car.kfs"));
  EXPECT_FALSE(Exists("sub.kf2"));
  EXPECT_FALSE(Exists("sub.kfs"));
}

// A file whose lines a carriage return alone ends reads as one line: that is reported as an error,
// and none of its studs is corrected, rather than only the first.
TEST_F(HostileTreeTest, LinesEndedByACarriageReturnAloneAreReported) {
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat\r";
  Write("car.ldr", lines);
  Write("sub.dat", lines);
  Write("top.ldr", referenceTo("sub.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ(
      "Parse error in: car.ldr:\n"
      "    Line 1 is ended by a carriage return alone; such line ends are not supported, and the "
      "lines after it are read as part of it.\n"
      "Correction incomplete for car.ldr.\n",
      RunChecked({"car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_FALSE(Exists("car.kfs"));
  EXPECT_EQ(
      "Parse error in: sub.dat:\n"
      "    Line 1 is ended by a carriage return alone; such line ends are not supported, and the "
      "lines after it are read as part of it.\n"
      "Correction incomplete for top.ldr.\n",
      RunChecked({"top.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(referenceTo("sub.dat", kMirrorX) + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n",
            ReadText("top.kfs"));
  EXPECT_FALSE(Exists("sub.kf2"));
}

// Names longer than any path are refused where they come: on the command line and in a reference.
TEST_F(HostileTreeTest, NamesOfFiveThousandCharactersAreRefused) {
  const std::string name(5000, 'n');
  EXPECT_EQ("Couldn't find directory for file " + name + "\n", RunChecked({name}));
  EXPECT_EQ(1, ExitCode());
  const std::string folder = std::string(2500, 'f') + "/" + std::string(2500, 'f') + "/car.ldr";
  EXPECT_EQ("Couldn't find directory for file " + folder + "\n", RunChecked({folder}));

  // The reference is cut where the reader stops, so what it names is never looked for.
  const std::string reference = "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 " + name + ".dat\n";
  Write("car.ldr", reference + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ(
      "Parse error on line 1 in: car.ldr:\n"
      "    The line is longer than 2047 characters: its reference is not followed.\n    " +
          reference.substr(0, 2047) + "\nCorrection incomplete for car.ldr.\n",
      RunChecked({"car.ldr"}));
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(reference + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n", ReadText("car.kfs"));
}

}  // namespace
