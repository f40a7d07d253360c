// The checker of corrected trees finds each kind of fault in a hand-made copy, and none in a good one.
#include "e2e/corrected_tree_checker_testing.h"

#include <string>

#include "e2e/end_to_end_testing.h"

namespace {

const std::string kOriginal =
    "0 FILE main.mpd\n"
    "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 sub.ldr\n"
    "0 FILE sub.ldr\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n";
const std::string kRedirected =
    "0 FILE main.mpd\n"
    "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 sub.kf2\n"
    "0 FILE sub.ldr\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n";
const std::string kVariant = "0 FILE SUB.kf2\n1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n";

using CorrectedTreeCheckerTest = EndToEndTest;

TEST_F(CorrectedTreeCheckerTest, FindsEveryKindOfFaultInACopy) {
  WriteLibrary("p/stud.dat", "0 Stud\n");
  Write("main.mpd", kOriginal);
  const struct {
    const char* name;
    std::string copy;
    std::string problem;  // the start of the first problem reported, "" for none
  } rows[] = {
      {"good", kRedirected + kVariant, ""},
      {"section found in other letter case and with a blank run", kRedirected + "0 FILE  sub.KF2\n" +
           "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n", ""},
      {"unchanged: the stud shows mirrored", kOriginal, "main.kfs:4: stud shows mirrored"},
      {"the variant's stud not flipped", kRedirected + "0 FILE sub.kf2\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n",
       "main.kfs:6: stud shows mirrored"},
      {"another column negated", kRedirected + "0 FILE sub.kf2\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat\n",
       "main.kfs:6: not flipped"},
      {"a line of the own model changed", "0 FILE MAIN.mpd\n" + kRedirected.substr(16) + kVariant,
       "main.kfs:1: changed"},
      {"variant missing", kRedirected, "main.kfs:2: finds nothing"},
      {"redirected to the wrong extension",
       "0 FILE main.mpd\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 sub.kfs\n0 FILE sub.ldr\n"
       "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n0 FILE sub.kfs\n1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n",
       "main.kfs:2: redirected badly"},
      {"a section of the original changed",
       "0 FILE main.mpd\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 sub.kf2\n0 FILE sub.ldr\n"
       "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n" + kVariant,
       "main.kfs:4: changed outside the file's own model"},
      {"lines appended outside a section", kRedirected + "0 x\n" + kVariant,
       "main.kfs:5: appended lines begin no section"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Write("main.kfs", row.copy);
    // Each row rewrites main.kfs, while a checker keeps the files it has loaded, the pairs it has
    // walked and its count of studs. One shared by the rows would go on judging the first copy.
    CorrectedTreeChecker checker(Path(), LibraryPath());
    const std::string problems = checker.check("main.mpd", "main.kfs");
    if (row.problem.empty()) {
      EXPECT_EQ("", problems);
      EXPECT_EQ(1, checker.mirroredStuds());
    } else {
      // Position 0 demands that this problem comes first; others may follow, as a stud left
      // unflipped is reported both as showing mirrored and as not flipped.
      EXPECT_EQ(0u, problems.find(Path(row.problem))) << problems;
    }
  }
}

// Checking hollow studs too, a mirrored stud2.dat, as a file or as a section, must be flipped; one
// whose name only ends so is a sub-file like any other. Without, stud2.dat is a sub-file too.
TEST_F(CorrectedTreeCheckerTest, CountsTheHollowStudOnlyWhenAsked) {
  WriteLibrary("p/stud2.dat", "0 Stud Open\n");
  WriteLibrary("p/filstud2.dat", "0 Stud Filler\n");
  const std::string mirrored = "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 ";
  const std::string flipped = "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 ";
  const std::string section = "0 FILE s\\stud2.dat\n0 a hollow stud\n";
  Write("main.mpd", "0 FILE main.mpd\n" + mirrored + "stud2.dat\n" + mirrored + "filstud2.dat\n" + mirrored +
                        "s\\stud2.dat\n" + section);
  Write("main.kfs", "0 FILE main.mpd\n" + flipped + "stud2.dat\n" + mirrored + "filstud2.dat\n" + flipped +
                        "s\\stud2.dat\n" + section);
  CorrectedTreeChecker hollow(Path(), LibraryPath(), true);
  EXPECT_EQ("", hollow.check("main.mpd", "main.kfs"));
  EXPECT_EQ(2, hollow.mirroredStuds());
  CorrectedTreeChecker unflipped(Path(), LibraryPath(), true);
  // The original serves as its own copy here, so its first mirrored stud is the first problem.
  EXPECT_EQ(0u, unflipped.check("main.mpd", "main.mpd").find(Path("main.mpd:2: stud shows mirrored")));
  CorrectedTreeChecker plain(Path(), LibraryPath());
  // As an ordinary sub-file, stud2.dat may change in its name only, so the flipped numbers before
  // it make a bad redirect.
  EXPECT_EQ(0u, plain.check("main.mpd", "main.kfs").find(Path("main.kfs:2: redirected badly")));
  EXPECT_EQ(0, plain.mirroredStuds());
}

}  // namespace
