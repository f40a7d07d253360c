/*
 * Checks how a model line turns its text into a colour, a transform, a place for the name and
 * references to sub-models. The fixture registers named models with a fake owner, makes a line
 * from text, parses it and compares what the getters give; the fake also notes the lookups it was
 * asked for and can switch to low-resolution studs. Nothing resolves before parse, so the tests
 * that need a sub-model parse first. Two tests at the end do without the bench: one for a line
 * with no owner, one for packing and unpacking the twelve numbers.
 */
#include "loader/brx_model_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader/brx_color.h"
#include "loader/brx_line_testing.h"

namespace {

// Copies the sixteen floats in storage order, so that a whole matrix compares with a literal list.
// The order is column-major: the translation stands at indices 12 to 14.
std::vector<float> elementsOf(const Mat4& matrix) { return std::vector<float>(matrix.m, matrix.m + 16); }

// A bench whose owner knows a.dat, stud.dat and the low-resolution stu2.dat.
class ModelLineTest : public ::testing::Test {
 protected:
  // The fake finds a model by name and flag together: the low-resolution stud is registered under
  // "stud.dat" with the flag set, since parse asks for both variants under one name. The model
  // a.dat gets no such variant, which gives the tests a line that must fall back.
  ModelLineTest() {
    subModel = addSubModel("a.dat", false);
    stud = addSubModel("stud.dat", false);
    lowResStud = addSubModel("stud.dat", true);
  }

  // The returned pointer is borrowed. The model's first reference stays with the fake, which is
  // why the reference tests count from 1 and not from 0.
  BRXModel* addSubModel(const char* name, bool lowRes) {
    BRXModel* model = new BRXModel;
    model->setFilename(name);
    bench.owner->addSubModel(name, lowRes, model);
    return model;
  }

  // The line number 3 is what the failure test expects to find in the error. Tests don't release
  // what this returns; the one that watches a release makes its line with BRXLine::createLine
  // instead.
  BRXModelLine* modelLine(const char* text) {
    BRXLine* line = bench.make(text, 3);
    EXPECT_EQ(BRXLineTypeModel, line->getLineType());
    return static_cast<BRXModelLine*>(line);
  }

  // GoogleTest builds a new fixture for each test, so added models and the low-resolution switch
  // don't carry over to the next one.
  LineTestBench bench;
  BRXModel* subModel;
  BRXModel* stud;
  BRXModel* lowResStud;
};

// The row with 1 to 9 pins the layout: A B C = 1 2 3 go to indices 0, 4 and 8, D E F to 1, 5 and
// 9, so the stored list begins 1, 4, 7, 0. The colour number takes C prefixes, hence 0x2A is 42
// and 010 is octal 8. In the last row the trailing word is ignored because a.dat already names a
// model.
TEST_F(ModelLineTest, ReadsColourNumberAndColumnMajorMatrix) {
  const struct {
    const char* text;
    int32_t colorNumber;
    std::vector<float> matrix;
  } rows[] = {
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", 16, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"1 16 10 20 30 1 0 0 0 1 0 0 0 1 a.dat", 16, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}},
      {"1 16 0 0 0 1 2 3 4 5 6 7 8 9 a.dat", 16, {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1}},
      {"1 0x2A 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", 42, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"1 010 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", 8, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      // A mirroring transform is taken as written; finding it is the stud scan's job.
      {"1 4 0 0 0 -1 0 0 0 1 0 0 0 1 a.dat", 4, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"  1 -1 0.5 -2.5 1e2 0 0 0 0 0 0 0 0 0 a.dat  trailing",
       -1,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, -2.5f, 100, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    BRXModelLine* line = modelLine(row.text);
    EXPECT_TRUE(line->parse());
    EXPECT_TRUE(line->isValid());
    EXPECT_EQ(nullptr, line->getError());
    EXPECT_EQ(row.colorNumber, line->getColorNumber());
    EXPECT_EQ(row.matrix, elementsOf(line->getMatrix()));
    EXPECT_EQ(subModel, line->getModel());
  }
}

// Rewriting a line later replaces exactly the name, so its place must be exact, also where the
// name follows a number without a blank or other text follows it.
TEST_F(ModelLineTest, RecordsWhereTheNameStands) {
  // In the first row "1 16 " takes 5 characters, the translation 6 and the nine matrix numbers 18,
  // so the name starts at 29 and its end, one past the last character, is 34. In the last row 1.5
  // fills 27 to 29 and the name follows at 30.
  const struct {
    const char* text;
    int32_t start;
    int32_t end;
  } rows[] = {
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", 29, 34},
      {"1\t16\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\t1\ta.dat\t ", 29, 34},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1   a.dat x.dat", 31, 36},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1.5a.dat", 30, 35},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    BRXModelLine* line = modelLine(row.text);
    EXPECT_EQ(0, line->getNameStart());
    ASSERT_TRUE(line->parse());
    EXPECT_EQ(row.start, line->getNameStart());
    EXPECT_EQ(row.end, line->getNameEnd());
    // A copy isn't parsed again, so it must carry the offsets over along with the text they point
    // into.
    BRXModelLine* copy = bench.keep(static_cast<BRXModelLine*>(line->copy()));
    EXPECT_EQ(row.start, copy->getNameStart());
    EXPECT_EQ(row.end, copy->getNameEnd());
  }
}

// The expected value comes from the same colour function, so this checks that the number arrives
// whole and that the components are packed in order, not what a given colour looks like. All the
// numbers are below 2^31 and fit the signed field they are read into.
TEST_F(ModelLineTest, PacksTheColourThatTheOwnerGivesForTheNumber) {
  for (uint32_t number : {4u, 16u, 40u, 0x2FF8000u, 0x7ABC123u}) {
    SCOPED_TRACE(number);
    const std::string text = "1 " + std::to_string(number) + " 0 0 0 1 0 0 0 1 0 0 0 1 a.dat";
    BRXModelLine* line = modelLine(text.c_str());
    ASSERT_TRUE(line->parse());
    int32_t red, green, blue, alpha;
    colorComponentsOfNumber(number, &red, &green, &blue, &alpha);
    EXPECT_EQ(packRGBA(red, green, blue, alpha), line->getColor());
  }
}

// Parse asks for the plain model first and for the variant, noted as "lowres:", once a plain one
// is found; a failed line therefore shows no such entry. Trailing white space is no reason for a
// second try, so "nothere.dat  " is looked up once, while the two blanks inside "my  part.dat" are
// kept.
TEST_F(ModelLineTest, AsksForTheSubModelAndItsLowResolutionVariant) {
  const struct {
    const char* text;
    std::vector<std::string> lookups;
  } rows[] = {
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat", {"stud.dat", "lowres:stud.dat"}},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", {"a.dat", "lowres:a.dat"}},
      // The name ends at the first blank; where that names nothing, the rest of the line is tried.
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 my part.dat", {"my", "my part.dat"}},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 my  part.dat \t ", {"my", "my  part.dat"}},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat b.dat", {"a.dat", "lowres:a.dat"}},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 nothere.dat  ", {"nothere.dat"}},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\stud.dat", {"s\\stud.dat"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    bench.owner->lookups.clear();
    modelLine(row.text)->parse();
    EXPECT_EQ(row.lookups, bench.owner->lookups);
  }
}

TEST_F(ModelLineTest, NameWithBlanksIsTheRestOfTheLineWhenItsFirstWordNamesNothing) {
  const struct {
    const char* text;
    const char* model;  // the file name of the sub-model found
    const char* name;   // the name as it stands in the text
  } rows[] = {
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 my part.dat", "my part.dat", "my part.dat"},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 my part.dat \t", "my part.dat", "my part.dat"},
      // A first word that names something is kept.
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat part.dat", "a.dat", "a.dat"},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 my stud.dat", "my stud.dat", "my stud.dat"},
  };
  // Registered here and not in the fixture, because the lookup test relies on "my part.dat" naming
  // nothing.
  addSubModel("my part.dat", false);
  BRXModel* blankStud = addSubModel("my stud.dat", false);
  BRXModel* blankLowRes = addSubModel("my stud.dat", true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    BRXModelLine* line = modelLine(row.text);
    ASSERT_TRUE(line->parse());
    EXPECT_STREQ(row.model, line->getModel()->getFilename());
    // The end moves from the first word to the whole name when the longer name is found: for "my
    // part.dat" from 31 to 40, with the start still at 29.
    EXPECT_EQ(row.name, std::string(row.text + line->getNameStart(), row.text + line->getNameEnd()));
  }
  // The low-resolution variant is asked for under the name that answered.
  bench.owner->setLowResStuds(true);
  BRXModelLine* line = modelLine("1 16 0 0 0 1 0 0 0 1 0 0 0 1 my stud.dat");
  ASSERT_TRUE(line->parse());
  // Had parse asked for the variant of "my", it would have got none, and getModel would have
  // fallen back to the full stud.
  EXPECT_EQ(blankLowRes, line->getModel());
  EXPECT_NE(blankStud, line->getModel());
}

// The wish for low resolution is read at each getModel call, not at parse, so the same parsed line
// changes its answer once the switch is set. A line without a variant goes on giving its full
// model.
TEST_F(ModelLineTest, HandsOutTheLowResolutionStudOnlyWhenTheTreeWantsIt) {
  BRXModelLine* studLine = modelLine("1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat");
  BRXModelLine* otherLine = modelLine("1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat");
  ASSERT_TRUE(studLine->parse());
  ASSERT_TRUE(otherLine->parse());
  EXPECT_EQ(stud, studLine->getModel());
  bench.owner->setLowResStuds(true);
  EXPECT_EQ(lowResStud, studLine->getModel());
  EXPECT_EQ(subModel, otherLine->getModel());
}

// A whole reference has 15 fields; the first row stops at 14, with no name. In the last row the
// percent signs must come out as written: the name is passed as an argument to the format and is
// never the format itself.
TEST_F(ModelLineTest, FailuresRecordTheirErrorAndLeaveNoSubModel) {
  const struct {
    const char* text;
    BRXErrorType type;
    const char* message;
  } rows[] = {
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1", BRXErrorParse, "Error parsing model line."},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0", BRXErrorParse, "Error parsing model line."},
      {"1abc", BRXErrorParse, "Error parsing model line."},
      {"1 red 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", BRXErrorParse, "Error parsing model line."},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 nothere.dat", BRXErrorFileNotFound,
       "Error loading submodel nothere.dat"},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 %s%n.dat", BRXErrorFileNotFound, "Error loading submodel %s%n.dat"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    BRXModelLine* line = modelLine(row.text);
    EXPECT_FALSE(line->parse());
    EXPECT_FALSE(line->isValid());
    EXPECT_EQ(nullptr, line->getModel());
    ASSERT_NE(nullptr, line->getError());
    EXPECT_EQ(row.type, line->getError()->getType());
    EXPECT_STREQ(row.message, line->getError()->getMessage());
    EXPECT_EQ(3, line->getError()->getLineNumber());
  }
}

// The buffer takes 1023 characters and the terminating null. With one more, the read stops before
// a character that isn't white space, so the line counts as incomplete and parse returns before
// any lookup, which the empty list confirms.
TEST_F(ModelLineTest, NameOfTheBufferSizeOrLongerIsRejectedWithoutOverrun) {
  const std::string prefix = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 ";
  const std::string longest(1023, 'n');
  bench.owner->addSubModel(longest, false, new BRXModel);
  BRXModelLine* fits = modelLine((prefix + longest + " x").c_str());
  EXPECT_TRUE(fits->parse());
  BRXModelLine* tooLong = modelLine((prefix + longest + "n").c_str());
  bench.owner->lookups.clear();
  EXPECT_FALSE(tooLong->parse());
  EXPECT_STREQ("Error parsing model line.", tooLong->getError()->getMessage());
  EXPECT_TRUE(bench.owner->lookups.empty());
}

// Every white space character ends the name as it ends any field, also after a name that fills the
// buffer: such a name is complete, not too long. A carriage return with more text after it is the
// line end of a file whose lines a carriage return alone ends: the text after it is other lines,
// which a corrected line would lose.
TEST_F(ModelLineTest, AnyWhiteSpaceEndsTheName) {
  const std::string prefix = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 ";
  const std::string longest(1023, 'n');
  bench.owner->addSubModel(longest, false, new BRXModel);
  for (const std::string& text : {prefix + "a.dat\vb", prefix + "a.dat\fb", prefix + "a.dat\n",
                                  prefix + longest + "\v", prefix + longest + "\r"}) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_TRUE(modelLine(text.c_str())->parse());
  }
  // All fifteen fields are read here, yet the carriage return is followed by "1" and not by the
  // end of the text, so the line is refused. The row above that ends in "\r" passes.
  BRXModelLine* linesInOne = modelLine((prefix + "a.dat\r1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat").c_str());
  EXPECT_FALSE(linesInOne->parse());
  EXPECT_STREQ("Error parsing model line.", linesInOne->getError()->getMessage());
}

// The counts of 2 are the fake's reference and the line's. Releasing the line runs dealloc, which
// swaps both sub-models for null and so gives back one reference on each.
TEST_F(ModelLineTest, HoldsOneReferenceOnEachSubModelWhileItLives) {
  BRXModelLine* line = static_cast<BRXModelLine*>(
      BRXLine::createLine(bench.owner, "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat", 1));
  ASSERT_TRUE(line->parse());
  EXPECT_EQ(2, stud->getRetainCount());
  EXPECT_EQ(2, lowResStud->getRetainCount());
  line->release();
  EXPECT_EQ(1, stud->getRetainCount());
  EXPECT_EQ(1, lowResStud->getRetainCount());
}

TEST_F(ModelLineTest, CopyOwnsCopiesOfTheSubModels) {
  BRXModelLine* line = modelLine("1 4 1 2 3 1 0 0 0 1 0 0 0 -1 stud.dat");
  ASSERT_TRUE(line->parse());
  // The model count is global, so the test compares differences: two more for the copied stud and
  // its variant, and back to the start once the copy, their sole owner, is released.
  const int32_t modelsBefore = BRXModel::getModelCount();
  BRXModelLine* copy = static_cast<BRXModelLine*>(line->copy());
  EXPECT_EQ(modelsBefore + 2, BRXModel::getModelCount());
  ASSERT_NE(nullptr, copy->getModel());
  EXPECT_NE(stud, copy->getModel());
  EXPECT_STREQ("stud.dat", copy->getModel()->getFilename());
  EXPECT_EQ(1, copy->getModel()->getRetainCount());
  // The fake's reference and the source line's; the copy holds none on the original.
  EXPECT_EQ(2, stud->getRetainCount());
  EXPECT_EQ(4, copy->getColorNumber());
  EXPECT_EQ(line->getColor(), copy->getColor());
  EXPECT_EQ(elementsOf(line->getMatrix()), elementsOf(copy->getMatrix()));
  copy->release();
  EXPECT_EQ(modelsBefore, BRXModel::getModelCount());
}

// Before parse there is no sub-model and nothing is printed, so the later output comes from the
// sub-model alone, indented by the same 2 blanks.
TEST_F(ModelLineTest, PrintsTheSubModelTreeAtTheSameIndent) {
  BRXModelLine* line = modelLine("1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat");
  testing::internal::CaptureStdout();
  line->print(2);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  ASSERT_TRUE(line->parse());
  testing::internal::CaptureStdout();
  line->print(2);
  EXPECT_EQ("  BRXModel: a.dat\n", testing::internal::GetCapturedStdout());
}

TEST(ModelLineWithoutOwnerTest, HasNoModel) {
  // Without an owner getModel returns null before looking at its models, and setTransform needs
  // none. Parse isn't called, since it looks names up through the owner.
  BRXModelLine* line = new BRXModelLine(nullptr, "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", 1);
  EXPECT_EQ(nullptr, line->getModel());
  EXPECT_TRUE(line->setTransform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
  EXPECT_EQ((std::vector<float>{4, 7, 10, 0, 5, 8, 11, 0, 6, 9, 12, 0, 1, 2, 3, 1}),
            elementsOf(line->getMatrix()));
  line->release();
}

// The round trip alone would hold for any table of twelve distinct indices, so the first check
// also pins where the numbers go: 1 2 3 to the translation, 4 7 10 to the first column. Exact
// comparison works because the values are moved, not computed.
TEST(ModelLineNumbersTest, UnpackInTheOrderWrittenWhatTheyPacked) {
  const ModelLineNumbers numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Mat4 transform = transformOfNumbers(numbers);
  EXPECT_EQ((std::vector<float>{4, 7, 10, 0, 5, 8, 11, 0, 6, 9, 12, 0, 1, 2, 3, 1}), elementsOf(transform));
  EXPECT_EQ(numbers, numbersOfTransform(transform));
}

}  // namespace
