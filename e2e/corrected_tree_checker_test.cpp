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
  // In the rows, substr(16) cuts the first line of kRedirected: 15 characters of "0 FILE main.mpd"
  // and the line end.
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
    // A checker keeps the files it has read, so each row needs a new one; a reused one would judge
    // the previous row's main.kfs.
    CorrectedTreeChecker checker(Path(), LibraryPath());
    const std::string problems = checker.check("main.mpd", "main.kfs");
    if (row.problem.empty()) {
      EXPECT_EQ("", problems);
      EXPECT_EQ(1, checker.mirroredStuds());
    } else {
      // Only the start is compared, since one fault can raise several problems: a variant's stud
      // left as it was is reported as mirrored and then as not flipped.
      EXPECT_EQ(0u, problems.find(Path(row.problem))) << problems;
    }
  }
}

}  // namespace
