#include "app/stud_scan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/copy_name.h"
#include "app/copy_writer.h"
#include "app/model_correction.h"
#include "app/original_files.h"
#include "foundation/named_rows_testing.h"
#include "loader/brx_model.h"
#include "loader/brx_model_testing.h"

namespace {

// Records every copy the scan asks for, in order, as the copy's file name followed by the line
// numbers of the stud references it flips, each after an "f", then of the references it redirects;
// writes nothing.
class RecordingWriter : public CopyWriter {
 public:
  explicit RecordingWriter(OriginalFiles* originals) : CopyWriter(RunModes(), originals) {}

  void writeCopy(BRXModel* model, const Mat4& transform, ModelCorrection* correction) override {
    const std::string path = makeCopyName(model->getFilename(), transform);
    std::string copy = path.substr(path.rfind('/') + 1);
    for (const uint32_t index : correction->getFlippedStuds()) {
      copy += " f" + std::to_string(model->getLines().getObject(index)->getLineNumber());
    }
    TypedObjectArray<BRXModelLine>* redirects = correction->getRedirects();
    for (uint32_t i = 0; i < redirects->getCount(); ++i) {
      copy += " " + std::to_string(redirects->objectAtIndex(i)->getLineNumber());
    }
    copies.push_back(copy);
  }

  std::vector<std::string> copies;

 protected:
  ~RecordingWriter() override = default;
};

// Scans main.ldr, loaded with its sub-files from the working folder and the test library (which
// holds p/stud.dat), in the process, with a writer that only records.
class StudScanTest : public ModelTreeTest {
 protected:
  struct Result {
    bool needsCopy;
    std::vector<std::string> copies;
    std::string output;  // what the scan printed
    bool aborted;
    bool nestingLimitHit;
  };

  Result Scan(const std::string& main, const std::map<std::string, std::string>& files = {}) {
    for (const auto& [name, text] : files) Write(name, text);
    BRXRootModel* loadedRoot = Load(main);
    EXPECT_TRUE(loaded);
    OriginalFiles* originals = new OriginalFiles(loadedRoot);
    RecordingWriter* writer = new RecordingWriter(originals);
    StudScan* scan = new StudScan(writer, RunModes());
    Result result;
    testing::internal::CaptureStdout();
    result.needsCopy = scan->processModel(loadedRoot, identityMatrix());
    result.output = testing::internal::GetCapturedStdout();
    result.copies = writer->copies;
    result.aborted = scan->isAborted();
    result.nestingLimitHit = scan->hitNestingLimit();
    scan->release();
    writer->release();
    originals->release();
    return result;
  }
};

struct ChainCase {
  const char* name;
  std::string main;
  std::map<std::string, std::string> files;
  std::vector<std::string> copies;  // what the writer is asked for, in order
};

const std::string kFlat = "1 0 0 0 0 0 0 0 1";
const std::string kNotFinite = "-1 0 0 0 nan 0 0 0 1";

// Which files need a copy for which use, which stud references each copy flips and which of its
// references name a sub-file's copy: the sub-files' copies are asked for before the copy of the file
// that names them.
const ChainCase kChainCases[] = {
    {"PlainStud", referenceTo("stud.dat"), {}, {}},
    {"MirroredStud", referenceTo("stud.dat", kMirrorX), {}, {"main.kfs f1"}},
    {"StudThroughAMirror",
     referenceTo("sub.dat", kMirrorX),
     {{"sub.dat", referenceTo("stud.dat")}},
     {"sub.kf2 f1", "main.kfs 1"}},
    {"MirrorInsideAMirrorCancels",
     referenceTo("sub.dat", kMirrorX),
     {{"sub.dat", referenceTo("stud.dat", kMirrorX)}},
     {}},
    {"MirroredStudThroughAPlainReference",
     referenceTo("sub.dat"),
     {{"sub.dat", referenceTo("stud.dat", kMirrorX)}},
     {"sub.kfs f1", "main.kfs 1"}},
    {"UsedBothWaysGetsBothCopies",
     referenceTo("sub.dat") + referenceTo("sub.dat", kMirrorX),
     {{"sub.dat", referenceTo("stud.dat") + referenceTo("stud.dat", kMirrorX)}},
     {"sub.kfs f2", "sub.kf2 f1", "main.kfs 1 2"}},
    {"EachUseIsDecidedOnce",
     referenceTo("sub.dat", kMirrorX) + referenceTo("sub.dat", kMirrorX),
     {{"sub.dat", referenceTo("stud.dat")}},
     {"sub.kf2 f1", "main.kfs 1 2"}},
    {"FlatReferenceMirrorsNothing",
     referenceTo("sub.dat", kFlat),
     {{"sub.dat", referenceTo("stud.dat", kMirrorX)}},
     {}},
    // Two equal rows: a determinant of exactly 0, whose product with the stud's rotation rounds to
    // about -4e-9.
    {"NothingBelowAFlatReferenceMirrorsWhateverTheRounding",
     referenceTo("sub.dat", "0.1 1.3 0.2 0.1 1.3 0.2 0.8 0.1 0.35"),
     {{"sub.dat", referenceTo("stud.dat", "0.3 0.45 0.2 0.45 0.6 0.35 0.2 -0.6 0.1")}},
     {}},
    {"ReferenceThatIsNotFiniteMirrorsNothing",
     referenceTo("stud.dat", kNotFinite) + referenceTo("sub.dat", kNotFinite),
     {{"sub.dat", referenceTo("stud.dat", kMirrorX)}},
     {}},
    {"OnlyTheReferencesThatNeedCopiesAreRedirected",
     "0 x\n" + referenceTo("sub.dat") + referenceTo("other.dat", kMirrorX) + referenceTo("sub.dat", kMirrorX),
     {{"sub.dat", referenceTo("stud.dat")}, {"other.dat", "0 no studs\n"}},
     {"sub.kf2 f1", "main.kfs 4"}},
    {"DeepestFirst",
     referenceTo("a.dat", kMirrorX),
     {{"a.dat", "0 a\n" + referenceTo("b.dat")}, {"b.dat", referenceTo("stud.dat")}},
     {"b.kf2 f1", "a.kf2 2", "main.kfs 1"}},
    {"MissingSubFileIsPassedOver",
     referenceTo("missing.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX),
     {},
     {"main.kfs f2"}},
};

void PrintTo(const ChainCase& row, std::ostream* out) { *out << row.name; }

class ChainTest : public StudScanTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, AsksForTheCopiesEachUseNeeds) {
  const ChainCase& row = GetParam();
  const Result result = Scan(row.main, row.files);
  EXPECT_EQ(row.copies, result.copies);
  EXPECT_EQ(!row.copies.empty(), result.needsCopy);
  EXPECT_EQ("", result.output);
  EXPECT_FALSE(result.aborted);
  EXPECT_FALSE(result.nestingLimitHit);
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainTest, ::testing::ValuesIn(kChainCases), RowName());

// A loop is followed once around and reported once for each way its file is reached again.
TEST_F(StudScanTest, CyclesAreReportedOncePerWay) {
  const Result result = Scan(referenceTo("b.dat", kMirrorX) + referenceTo("stud.dat"),
                             {{"b.dat", referenceTo("main.ldr") + referenceTo("main.ldr", kMirrorX) +
                                            referenceTo("b.dat") + referenceTo("b.dat", kMirrorX)}});
  EXPECT_EQ("Circular reference to b.dat ignored.\nCircular reference to b.dat ignored.\n", result.output);
  EXPECT_EQ((std::vector<std::string>{"main.kf2 f2", "b.kf2 1", "main.kfs 1"}), result.copies);
}

// An MPD sub-file stops the scan: what was found before it still gets its copies, nothing after it
// is followed.
TEST_F(StudScanTest, MpdSubFileStopsTheScanPartWay) {
  const std::string mpd = "0 FILE a.ldr\n" + referenceTo("stud.dat", kMirrorX) + "0 FILE b.ldr\n0 x\n";
  const Result result = Scan(
      referenceTo("before.dat", kMirrorX) + referenceTo("model.mpd") + referenceTo("after.dat", kMirrorX),
      {{"before.dat", referenceTo("stud.dat")}, {"after.dat", referenceTo("stud.dat")}, {"model.mpd", mpd}});
  EXPECT_EQ("model.mpd is an MPD file.  MPD files are not supported.\n", result.output);
  EXPECT_TRUE(result.aborted);
  EXPECT_TRUE(result.needsCopy);
  EXPECT_EQ((std::vector<std::string>{"before.kf2 f1", "main.kfs 1"}), result.copies);
}

// A file keeps its text where a copy of it may be written: where a reference of it may be a stud
// that shows mirrored, or leads to a file that keeps its text (a file on a loop of references
// counts as one that may need a copy). Hollow studs count only where the scan corrects them.
TEST_F(StudScanTest, FilesKeepTheirTextWhereACopyMayBeWritten) {
  const std::map<std::string, std::string> files = {
      {"prim.dat", "2 24 0 0 0 1 1 1\n"},
      {"mid.dat", referenceTo("prim.dat")},
      {"plated.dat", referenceTo("stud.dat")},
      {"through.dat", referenceTo("plated.dat")},
      {"hollow.dat", referenceTo("stud2.dat")},
      {"stud2.dat", "0 hollow stud\n"},
      {"a.dat", referenceTo("b.dat")},
      {"b.dat", referenceTo("a.dat")},
  };
  const std::string main = referenceTo("prim.dat") + referenceTo("mid.dat") + referenceTo("plated.dat") +
                           referenceTo("through.dat") + referenceTo("hollow.dat") + referenceTo("a.dat");
  for (const bool hollowStuds : {false, true}) {
    SCOPED_TRACE(hollowStuds ? "hollow studs" : "studs");
    for (const auto& [name, text] : files) Write(name, text);
    Load(main, false, [hollowStuds](BRXModel* model) { return StudScan::mayNeedCopy(model, hollowStuds); });
    ASSERT_TRUE(loaded);
    const std::vector<bool> kept = {false, false, true, true, hollowStuds, true};
    for (uint32_t i = 0; i < kept.size(); ++i) {
      ASSERT_NE(nullptr, SubModelAt(root, i)) << i;
      EXPECT_EQ(kept[i], SubModelAt(root, i)->holdsText()) << SubModelAt(root, i)->getFilename();
    }
    EXPECT_TRUE(SubModelAt(SubModelAt(root, 5), 0)->holdsText());
    EXPECT_FALSE(SubModelAt(SubModelAt(root, 4), 0)->holdsText());
    EXPECT_TRUE(root->holdsText());
  }
}

}  // namespace
