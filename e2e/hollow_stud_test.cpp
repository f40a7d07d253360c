// Hollow studs corrected with -a: hand-made trees, run through the real binary with and without the
// option, with every copy they leave compared byte for byte.
#include <map>
#include <string>
#include <vector>

#include "e2e/end_to_end_testing.h"
#include "foundation/named_rows_testing.h"
#include "loader/model_text_testing.h"

namespace {

// The library's studs and the primitives whose names end in the same letters; the tool tells a stud
// by its name alone, so their contents do not matter beyond loading.
class HollowStudTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    WriteLibrary("p/stud.dat", "0 Stud\n");
    WriteLibrary("p/stud2.dat", "0 Stud Open\n");
    WriteLibrary("p/8/stud2.dat", "0 Stud Open fast-draw\n");
    WriteLibrary("p/filstud2.dat", "0 Stud Filler with 2 Holes on Sides\n");
    WriteLibrary("p/stud2a.dat", "0 Stud Open without Base Edges\n");
  }

  // The message of a run that corrects TOP, when it wrote COPIES (none: nothing to correct).
  static std::string Created(const std::string& top, const Tree& copies) {
    return copies.empty() ? "No changes needed for " + top + ".\n"
                          : "File created or updated: " + top.substr(0, top.rfind('.')) + ".kfs.\n";
  }
  // The message of a run that deletes the copies of TOP, COUNT of them, when it found something to
  // correct (ANY).
  static std::string Deleted(const std::string& top, bool any, std::size_t count) {
    return any ? "Deleted " + std::to_string(count) + " files.\n" : "No files to delete for " + top + ".\n";
  }

  // Every copy in the work folder and in the library, the library's as "ldraw/...", read as text.
  Tree AllCopies() const {
    Tree copies = Copies();
    for (const auto& [name, bytes] : Snapshot("../ldraw")) {
      if (isCopyName(name)) copies["ldraw/" + name] = ReadText("../ldraw/" + name);
    }
    return copies;
  }
};

struct HollowStudCase {
  const char* name;
  // The files of the work folder.
  std::map<std::string, std::string> files;
  // Options given with every run, before the file name.
  std::vector<std::string> options;
  // The file named.
  std::string top;
  // The copies that a run without -a, and one with it, writes.
  std::map<std::string, std::string> without;
  std::map<std::string, std::string> with;
};

void PrintTo(const HollowStudCase& row, std::ostream* out) { *out << row.name; }

const std::string kPlate = referenceTo("stud2.dat") + referenceTo("stud.dat");
const std::string kTile = referenceTo("stud2.dat") + referenceTo("stud2.dat", kMirrorX);
const std::string kMPD = section("main.mpd") + referenceTo("sub.ldr", kMirrorX) +
                         referenceTo("my\\stud2.dat", kMirrorX) + referenceTo("my stud2.dat", kMirrorX) +
                         section("sub.ldr") + referenceTo("stud2.dat") + section("my\\stud2.dat") +
                         "0 a hollow stud of the model's own\n" + section("my stud2.dat") +
                         "0 another model\n";

const HollowStudCase kHollowStudCases[] = {
    {"OnlyTheHollowStudCountsOfTheNamesEndingSo",
     {{"car.ldr", referenceTo("filstud2.dat", kMirrorX) + referenceTo("stud2a.dat", kMirrorX) +
                      referenceTo("stud2.dat", kMirrorX)}},
     {},
     "car.ldr",
     {},
     {{"car.kfs", referenceTo("filstud2.dat", kMirrorX) + referenceTo("stud2a.dat", kMirrorX) +
                      flipped("stud2.dat", kMirrorX)}}},
    {"MirroredInTheTopFileByAnyNameThatFindsIt",
     {{"car.ldr", "0 Car\n" + referenceTo("stud2.dat", kMirrorX) + referenceTo("STUD2.DAT", kMirrorX) +
                      referenceTo("8\\stud2.dat", kMirrorX) + referenceTo("8/stud2.dat") + "0 End\n"}},
     {},
     "car.ldr",
     {},
     {{"car.kfs", "0 Car\n" + flipped("stud2.dat", kMirrorX) + flipped("STUD2.DAT", kMirrorX) +
                      flipped("8\\stud2.dat", kMirrorX) + referenceTo("8/stud2.dat") + "0 End\n"}}},
    {"InASubFileUsedMirrored",
     {{"car.ldr", referenceTo("sub.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX)},
      {"sub.dat", referenceTo("stud2.dat")}},
     {},
     "car.ldr",
     {{"car.kfs", referenceTo("sub.dat", kMirrorX) + flipped("stud.dat", kMirrorX)}},
     {{"car.kfs", referenceTo("sub.kf2", kMirrorX) + flipped("stud.dat", kMirrorX)},
      {"sub.kf2", flipped("stud2.dat")}}},
    {"InAPartUsedBothWays",
     {{"car.ldr", referenceTo("tile.dat") + referenceTo("tile.dat", kMirrorX)},
      {"ldraw/parts/tile.dat", kTile}},
     {},
     "car.ldr",
     {},
     {{"car.kfs", referenceTo("tile.kfs") + referenceTo("tile.kf2", kMirrorX)},
      {"ldraw/parts/tile.kfs", referenceTo("stud2.dat") + flipped("stud2.dat", kMirrorX)},
      {"ldraw/parts/tile.kf2", flipped("stud2.dat") + referenceTo("stud2.dat", kMirrorX)}}},
    {"BesideTheStudInOnePart",
     {{"car.ldr", referenceTo("plate.dat", kMirrorX)}, {"ldraw/parts/plate.dat", kPlate}},
     {},
     "car.ldr",
     {{"car.kfs", referenceTo("plate.kf2", kMirrorX)},
      {"ldraw/parts/plate.kf2", referenceTo("stud2.dat") + flipped("stud.dat")}},
     {{"car.kfs", referenceTo("plate.kf2", kMirrorX)},
      {"ldraw/parts/plate.kf2", flipped("stud2.dat") + flipped("stud.dat")}}},
    // A section is a hollow stud by its own name: the last component after '\' counts, a name with
    // more before it in that component does not.
    {"InAnMPDSectionAndAsASection",
     {{"main.mpd", kMPD}},
     {"-m"},
     "main.mpd",
     {},
     {{"main.kfs", section("main.mpd") + referenceTo("sub.kf2", kMirrorX) +
                       flipped("my\\stud2.dat", kMirrorX) + referenceTo("my stud2.dat", kMirrorX) +
                       section("sub.ldr") + referenceTo("stud2.dat") + section("my\\stud2.dat") +
                       "0 a hollow stud of the model's own\n" + section("my stud2.dat") +
                       "0 another model\n" + section("sub.kf2") + flipped("stud2.dat")}}},
};

class HollowStudTableTest : public HollowStudTest, public ::testing::WithParamInterface<HollowStudCase> {
 protected:
  // Runs knobflip with EXTRA, then the row's options, then its file, and checks that it succeeds.
  std::string RunRow(const std::vector<std::string>& extra) {
    const HollowStudCase& row = GetParam();
    std::vector<std::string> arguments = extra;
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(row.top);
    const std::string output = Run(arguments);
    EXPECT_EQ(0, ExitCode()) << output;
    return output;
  }
};

// Without -a a run writes what it always wrote, and -d removes that; with -a the hollow studs are
// corrected too, -d without it leaves the copies that only -a needs, and "-a -d" removes the rest.
TEST_P(HollowStudTableTest, CorrectedOnlyWithTheOption) {
  const HollowStudCase& row = GetParam();
  WriteFiles(row.files);
  const Tree originals = SnapshotWithLibrary();
  EXPECT_EQ(Created(row.top, row.without), RunRow({}));
  EXPECT_EQ(row.without, AllCopies());
  EXPECT_EQ(Deleted(row.top, !row.without.empty(), row.without.size()), RunRow({"-d"}));
  EXPECT_EQ(Tree(), AllCopies());

  EXPECT_EQ(Created(row.top, row.with), RunRow({"-a"}));
  EXPECT_EQ(row.with, AllCopies());
  Tree onlyWith = row.with;
  for (const auto& [name, text] : row.without) onlyWith.erase(name);
  EXPECT_EQ(Deleted(row.top, !row.without.empty(), row.with.size() - onlyWith.size()), RunRow({"-d"}));
  EXPECT_EQ(onlyWith, AllCopies());
  EXPECT_EQ(Deleted(row.top, !row.with.empty(), onlyWith.size()), RunRow({"-a", "-d"}));
  EXPECT_EQ(originals, SnapshotWithLibrary());
}

INSTANTIATE_TEST_SUITE_P(Trees, HollowStudTableTest, ::testing::ValuesIn(kHollowStudCases), RowName());

// Copies have the same names with and without -a. Safe mode keeps a copy made without it, and
// writes the copies that only -a needs; a run with -a rewrites the copy, after which safe mode keeps
// every one. Given after the file name, -a is refused and the file corrected without it.
TEST_F(HollowStudTest, SafeModeAndTheOptionAfterTheFileName) {
  Write("car.ldr", referenceTo("sub.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX));
  Write("sub.dat", referenceTo("stud2.dat"));
  const std::string withoutTheOption = referenceTo("sub.dat", kMirrorX) + flipped("stud.dat", kMirrorX);
  const std::string withTheOption = referenceTo("sub.kf2", kMirrorX) + flipped("stud.dat", kMirrorX);
  EXPECT_EQ("File created or updated: car.kfs.\nError: -a specified after a filename; ignoring.\n",
            RunChecked({"car.ldr", "-a"}));
  EXPECT_EQ((Tree{{"car.kfs", withoutTheOption}}), Copies());
  EXPECT_EQ("Already have car.kfs\nFile created or updated: car.kfs.\n",
            RunChecked({"-a", "-s", "-v", "car.ldr"}));
  EXPECT_EQ((Tree{{"car.kfs", withoutTheOption}, {"sub.kf2", flipped("stud2.dat")}}), Copies());
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"-A", "car.ldr"}));
  EXPECT_EQ((Tree{{"car.kfs", withTheOption}, {"sub.kf2", flipped("stud2.dat")}}), Copies());
  EXPECT_EQ("Already have sub.kf2\nAlready have car.kfs\nNo updates for car.ldr due to Safe Mode.\n",
            RunChecked({"-s", "-a", "-v", "car.ldr"}));
  EXPECT_EQ("Deleting file sub.kf2\nDeleting file car.kfs\nDeleted 2 files.\n",
            RunChecked({"-a", "-d", "-v", "car.ldr"}));
  EXPECT_EQ(Tree(), Copies());
}

}  // namespace
