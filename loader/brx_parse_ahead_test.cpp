// The geometry lines of long files parsed on the worker pool's threads: the loads, the lines and
// the reports in their order are those of a load on the main thread alone, and a model may go, be
// copied or be read again while the threads are at its lines.
#include "loader/brx_parse_ahead.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "foundation/worker_pool.h"
#include "loader/brx_geometry_line.h"
#include "loader/brx_model_testing.h"

namespace {

// COUNT lines of the four geometry types with numbers in several forms; a broken one every 37th
// line (FIRSTBROKEN first), and a BFC command that changes the winding every 500th.
std::string geometryLines(int count, int firstBroken = 5) {
  static const char* const kForms[] = {
      "2 24 %d 0.5 -1 %d.25 1e2 -.5\n",
      "3 16 %d 1 2 -%d 4.125 5 6 7 0x1p3\n",
      "4 4 %d 0 0 1 %d 0 1 1 0 0 1 0\n",
      "5 24 %d 0 0 1 %d 0 1 1 0 -1 1 0\n",
  };
  std::string text;
  char line[128];
  for (int i = 0; i < count; ++i) {
    if (i % 500 == 499) {
      text += i % 1000 == 999 ? "0 BFC CCW\n" : "0 BFC CW\n";
      continue;
    }
    std::snprintf(line, sizeof line, kForms[i % 4], i, i);
    std::string written = line;
    if (i % 37 == firstBroken) {
      // One number short.
      written.erase(written.rfind(' ')).push_back('\n');
    }
    text += written;
  }
  return text;
}

// COUNT runs of geometry lines, each followed by a reference to a file that is not there: more
// reports among the lines than are held back at once while the threads parse them.
std::string reportsAmongLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += geometryLines(40, i % 37) + referenceTo("missing.dat");
  return text;
}

// COUNT references to NAME, each placed and coloured its own way, with a broken one (a number
// short, or a name with a blank) now and then.
std::string referencesAmongLines(int count, const std::string& name) {
  std::string text;
  char line[160];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "1 %d %d.5 -%d 0x10 1 0 0 0 %d 0 0 0 -1 ", i % 64, i, i, i % 3);
    text += line;
    text += i % 53 == 7 ? "its name.dat\n" : i % 41 == 3 ? "\n" : name + "\n";
  }
  return text;
}

// Every load error posted, then, for every geometry line of the tree in file order, what its
// parse and the pass left in it.
std::string outcomeOf(BRXModel* model, std::set<BRXModel*>* seen) {
  std::ostringstream out;
  if (model == nullptr || !seen->insert(model).second || model->getLineObjects() == nullptr) {
    return std::string();
  }
  out << "model " << (model->getFilename() == nullptr ? "<none>" : model->getFilename()) << "\n";
  TypedObjectArray<BRXLine>* lines = model->getLineObjects();
  for (uint32_t i = 0; i < lines->getCount(); ++i) {
    BRXLine* line = lines->objectAtIndex(i);
    if (line->getLineType() == BRXLineTypeModel) {
      BRXModelLine* reference = static_cast<BRXModelLine*>(line);
      out << reference->getLineNumber() << (reference->isValid() ? " valid " : " invalid ")
          << reference->getColorNumber() << " " << reference->getColor() << " name " << reference->getNameStart()
          << "-" << reference->getNameEnd() << " matrix";
      for (int k = 0; k < 16; ++k) out << " " << reference->getMatrix()[k];
      out << "\n" << outcomeOf(reference->getModel(), seen);
      continue;
    }
    if (line->getLineType() < BRXLineTypeLine || line->getLineType() > BRXLineTypeConditionalLine) continue;
    BRXGeometryLine* geometry = static_cast<BRXGeometryLine*>(line);
    out << geometry->getLineNumber() << (geometry->isValid() ? " valid " : " invalid ")
        << geometry->getColorNumber() << " bfc " << geometry->getBFCCertify() << geometry->getBFCClip()
        << geometry->getBFCWindingCCW() << geometry->getBFCInvert();
    if (const Vec3* points = geometry->getPoints()) {
      for (int k = 0; k < geometry->pointCount(); ++k) {
        out << " " << points[k].x << "," << points[k].y << "," << points[k].z;
      }
    }
    out << "\n";
  }
  return out.str();
}

class ParseAheadTest : public ModelTreeTest {
 protected:
  void TearDown() override {
    WorkerPool::finish();
    WorkerPool::setThreadLimit(WorkerPool::kMaxThreads);
    ModelTreeTest::TearDown();
  }

  // The posted errors and the lines of the tree that TEXT loads, with the pool's threads or
  // without any.
  std::string LoadedOutcome(const std::string& text, bool sectionsPerFile, bool withThreads) {
    WorkerPool::finish();
    WorkerPool::setThreadLimit(withThreads ? WorkerPool::kMaxThreads : 0);
    clearPostedLoadErrors();
    Load(text, sectionsPerFile);
    std::set<BRXModel*> seen;
    const std::string lines = outcomeOf(root, &seen);
    return (loaded ? "loaded\n" : "not loaded\n") + postedLoadErrors() + lines;
  }

  // A model outside any tree, read from TEXT but not parsed.
  BRXModel* ReadOnly(const std::string& text) {
    BRXModel* model = new BRXModel();
    model->setFilename(folder.write("alone.dat", text).c_str());
    EXPECT_TRUE(model->read(std::fopen(model->getFilename(), "rb")));
    return model;
  }
};

TEST_F(ParseAheadTest, LoadsWithThreadsAsOnTheMainThreadAlone) {
  const struct {
    const char* name;
    const char* subFile;
    std::string subText;
    std::string mainText;
    bool sectionsPerFile;
  } rows[] = {
      {"OneLongFile", "", "", "0 BFC CERTIFY CCW\n" + geometryLines(3000), false},
      // Sub-files load, and report, in the middle of the pass; an INVERTNEXT before a geometry line
      // is reported after the line's own report.
      {"ReferencesAmongTheLines", "sub.dat", "0 BFC CERTIFY\n" + geometryLines(1500, 0),
       geometryLines(700) + referenceTo("sub.dat") + geometryLines(300) + referenceTo("missing.dat") +
           "0 BFC INVERTNEXT\n3 16 1 2 3\n" + geometryLines(900) + referenceTo("sub.dat", kMirrorX) +
           geometryLines(200),
       false},
      {"ManyReportsAmongTheLines", "", "", reportsAmongLines(700), false},
      // The model lines are read ahead as well; those of a file with no geometry line too.
      {"ManyReferences", "sub.dat", geometryLines(200), referencesAmongLines(3000, "sub.dat"), false},
      {"SectionsOfAnMpdFileTheTreeShares", "", "",
       "0 FILE main.ldr\n" + geometryLines(400) + referenceTo("second.ldr") + geometryLines(300) +
           "0 FILE second.ldr\n0 BFC CERTIFY\n" + geometryLines(1000, 3) + "0 FILE third.ldr\n" +
           geometryLines(150),
       false},
      {"SectionsOfAnMpdFileItsOwn", "", "",
       "0 FILE main.ldr\n" + geometryLines(100) + referenceTo("second.ldr") + "0 NOFILE\n0 No model's\n" +
           "0 FILE second.ldr\n" + geometryLines(1000, 11) + "0 NOFILE\n",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (*row.subFile != '\0') Write(row.subFile, row.subText);
    const std::string alone = LoadedOutcome(row.mainText, row.sectionsPerFile, false);
    EXPECT_NE(std::string::npos, alone.find("Error parsing triangle line.")) << "the fixture reports";
    EXPECT_EQ(alone, LoadedOutcome(row.mainText, row.sectionsPerFile, true));
  }
}

// The lines that the pass does not reach stay the file's, untouched by any thread, once the model
// lets them go, is copied or reads its file again: under the sanitizers a thread still at them
// would be caught.
TEST_F(ParseAheadTest, AModelLetsGoOfItsLinesWhileTheThreadsParseThem) {
  const std::string text = geometryLines(20000);
  WorkerPool::finish();
  WorkerPool::setThreadLimit(0);
  BRXModel* reference = ReadOnly(text);
  WorkerPool::setThreadLimit(WorkerPool::kMaxThreads);
  ASSERT_TRUE(reference->parse());
  const std::string expected = postedLoadErrors();
  reference->release();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ReadOnly(text)->release();

    BRXModel* model = ReadOnly(text);
    BRXModel* copied = static_cast<BRXModel*>(model->copy());
    clearPostedLoadErrors();
    EXPECT_TRUE(copied->parse());
    EXPECT_EQ(expected, postedLoadErrors());
    model->release();
    copied->release();

    model = ReadOnly(text);
    std::FILE* again = std::fopen(model->getFilename(), "rb");
    ASSERT_TRUE(model->read(again));
    clearPostedLoadErrors();
    EXPECT_TRUE(model->parse());
    EXPECT_EQ(expected, postedLoadErrors());
    model->release();
  }
}

}  // namespace
