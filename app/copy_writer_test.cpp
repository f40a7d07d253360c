#include "app/copy_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/copy_output.h"
#include "app/model_correction.h"
#include "app/original_files.h"
#include "foundation/named_rows_testing.h"
#include "foundation/platform/system_differences_testing.h"
#include "loader/brx_model_testing.h"

namespace {

// Writes the copies of main.ldr, loaded with its sub-files from the working folder and the test
// library, in the process, with the writer alone: no scan decides what it is given.
class CopyWriterTest : public ModelTreeTest {
 protected:
  // A writer for MODES that never replaces a file of the loaded tree; released by the fixture.
  CopyWriter* Writer(const RunModes& modes = RunModes()) {
    originals = new OriginalFiles(root);
    writer = new CopyWriter(modes, originals);
    return writer;
  }

  // The text of the working folder's file NAME, read back as the writer wrote it.
  std::string ReadText(const std::string& name) {
    std::ifstream file(folder.path() + "/" + name, std::ios::binary);
    return fromTextMode(std::string(std::istreambuf_iterator<char>(file), {}));
  }

  void TearDown() override {
    releaseObject(writer);
    releaseObject(originals);
    ModelTreeTest::TearDown();
  }

  OriginalFiles* originals = nullptr;
  CopyWriter* writer = nullptr;
};

struct StudLineCase {
  const char* name;
  const char* line;
  const char* corrected;
};

// A corrected stud line is printed anew: the colour in decimal, each number in the shortest form that
// reads back the same, the local Z axis flipped, and the name as written.
const StudLineCase kStudLineCases[] = {
    {"Plain", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat", "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat"},
    {"HexadecimalColour", "1 0x2A 1 2 3 -1 0 0 0 1 0 0 0 1 stud.dat",
     "1 42 1 2 3 -1 0 0 0 1 0 0 0 -1 stud.dat"},
    {"ShortestForm", "1 16 1.5 -2.25 1234567 -1 0 0.000012345 0 1 0 0 0 1.0000001 stud.dat",
     "1 16 1.5 -2.25 1234567 -1 0 -1.2345e-05 0 1 0 0 0 -1.0000001 stud.dat"},
    {"TabsAndBlanks", "1\t16  0 0 0 -1 0 0 0 1 0 0 0 1 \t STUD.DAT  ",
     "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 STUD.DAT"},
    {"RotatedAndScaled", "1 16 0 0 0 0 0 2 0 1 0 -1 0 0 stud.dat",
     "1 16 0 0 0 0 0 -2 0 1 0 -1 0 0 stud.dat"},
};

void PrintTo(const StudLineCase& row, std::ostream* out) { *out << row.name; }

class StudLineTest : public CopyWriterTest, public ::testing::WithParamInterface<StudLineCase> {};

TEST_P(StudLineTest, FlipsTheLocalZAxis) {
  Load(std::string(GetParam().line) + "\n");
  ASSERT_TRUE(loaded);
  const std::string path = folder.path() + "/line.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  {
    CopyOutput output(file);
    EXPECT_TRUE(Writer()->writeStudLine(output, ModelLineAt(root, 0), false));
    EXPECT_TRUE(output.flush());
  }
  std::fclose(file);
  EXPECT_EQ(GetParam().corrected, ReadText("line.txt"));
}

INSTANTIATE_TEST_SUITE_P(StudLines, StudLineTest, ::testing::ValuesIn(kStudLineCases), RowName());

// Only the lines the correction names change: the redirect points at its sub-file's copy, the
// flipped stud is corrected, and every other line, a mirrored stud among them, is copied as it was
// read.
TEST_F(CopyWriterTest, ChangesTheLinesTheCorrectionNames) {
  Write("sub.dat", referenceTo("stud.dat"));
  Load("0 Car\n" + referenceTo("sub.dat", kMirrorX) + referenceTo("sub.dat", kMirrorX) +
       referenceTo("stud.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX));
  ASSERT_TRUE(loaded);
  ModelCorrection* correction = new ModelCorrection();
  correction->redirect(ModelLineAt(root, 2));
  correction->flipStud(4);
  Writer()->writeCopy(root, identityMatrix(), correction);
  correction->release();
  EXPECT_EQ("0 Car\n" + referenceTo("sub.dat", kMirrorX) + referenceTo("sub.kf2", kMirrorX) +
                referenceTo("stud.dat", kMirrorX) + "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n",
            ReadText("main.kfs"));
  EXPECT_EQ(1, writer->getCreatedCount());
  EXPECT_FALSE(writer->hasFailed());
}

// Under a mirroring transform the copy is the ".kf2" one, and the redirected reference names the
// copy for the use that the transform and its own matrix together make.
TEST_F(CopyWriterTest, CopyForAMirroredUseIsTheKf2One) {
  Write("sub.dat", referenceTo("stud.dat"));
  Load(referenceTo("stud.dat") + referenceTo("stud.dat", kMirrorX) + referenceTo("sub.dat"));
  ASSERT_TRUE(loaded);
  ModelCorrection* correction = new ModelCorrection();
  correction->flipStud(0);
  correction->redirect(ModelLineAt(root, 2));
  Mat4 mirror = identityMatrix();
  mirror[0] = -1.0f;
  Writer()->writeCopy(root, mirror, correction);
  correction->release();
  EXPECT_EQ(
      "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n" + referenceTo("stud.dat", kMirrorX) + referenceTo("sub.kf2"),
      ReadText("main.kf2"));
}

TEST_F(CopyWriterTest, SafeModeKeepsAndDeleteModeRemoves) {
  Load(referenceTo("stud.dat", kMirrorX));
  ASSERT_TRUE(loaded);
  Write("main.kfs", "kept\n");
  ModelCorrection* correction = new ModelCorrection();
  correction->flipStud(0);
  RunModes safe;
  safe.overwrite = false;
  Writer(safe)->writeCopy(root, identityMatrix(), correction);
  EXPECT_EQ("kept\n", ReadText("main.kfs"));
  EXPECT_EQ(0, writer->getCreatedCount());
  releaseObject(writer);
  releaseObject(originals);
  RunModes remove;
  remove.deleteMode = true;
  Writer(remove)->writeCopy(root, identityMatrix(), correction);
  correction->release();
  EXPECT_EQ(1, writer->getDeletedCount());
  EXPECT_FALSE(std::ifstream(folder.path() + "/main.kfs").good());
}

}  // namespace
