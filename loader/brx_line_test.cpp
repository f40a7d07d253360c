/*
 * Checks how line texts become line objects and how those objects parse, record errors, drop their
 * text and copy themselves. A table of texts drives the two parameterised tests of type selection,
 * and the remaining tests build their own lines. Each test, or each pass of a loop, has a
 * LineTestBench that supplies the owner model and releases the lines handed to it. Geometry lines
 * yield a null object, so tests that may meet one check for null before using the line.
 */
#include "loader/brx_line.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/named_rows_testing.h"
#include "foundation/string_array.h"
#include "loader/brx_geometry_line.h"
#include "loader/brx_line_testing.h"

namespace {

struct ClassifyCase {
  const char* name;
  const char* text;
  BRXLineType type;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClassifyCase. Failures then show the row's name instead of its raw bytes.
void PrintTo(const ClassifyCase& row, std::ostream* out) { *out << row.name; }

class CreateLineTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(CreateLineTest, LeadingIntegerSelectsTheClass) {
  const ClassifyCase& row = GetParam();
  LineTestBench bench;
  BRXLine* line = bench.make(row.text, 12);
  EXPECT_EQ(row.type, BRXLine::typeOf(row.text));
  // Relies on the geometry types having consecutive values. The early return keeps the checks
  // below from using a null line.
  if (row.type >= BRXLineTypeLine && row.type <= BRXLineTypeConditionalLine) {
    EXPECT_EQ(nullptr, line) << "a geometry line has no object";
    return;
  }
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(row.type, line->getLineType());
  // Geometry rows have returned by now, so of the rows that get here only the model ones expect
  // true.
  EXPECT_EQ(row.type >= BRXLineTypeModel && row.type <= BRXLineTypeConditionalLine, line->isDrawingLine());
  EXPECT_STREQ(row.text, line->getLine());
  EXPECT_EQ(12, line->getLineNumber());
  EXPECT_EQ(bench.owner, line->getOwnerModel());
  // Holds for unparsed rows such as "6 a b" too: making a line records no error, only parsing it
  // does.
  EXPECT_TRUE(line->isValid());
  EXPECT_EQ(nullptr, line->getError());
}

// The type that createLine hands back is the one the line gives, so that its caller need not ask.
TEST_P(CreateLineTest, TellsTheTypeItChose) {
  const ClassifyCase& row = GetParam();
  LineTestBench bench;
  // Starts from a type the row does not expect, so a createLine that never wrote to it would fail.
  // Blank rows start as unparsed, all others as blank.
  BRXLineType chosen = row.type == BRXLineTypeBlank ? BRXLineTypeUnparsed : BRXLineTypeBlank;
  BRXLine* line = bench.keep(BRXLine::createLine(bench.owner, row.text, 3, nullptr, &chosen));
  EXPECT_EQ(row.type, chosen);
  if (line != nullptr) {
    EXPECT_EQ(line->getLineType(), chosen);
  }
}

// The rows pin down how the leading integer is read: "+2" counts as 2, "1abc" as 1 and "0x1F" as
// 0, while "010" must not be taken for a comment because of its first digit. Spaces and tabs
// before the number are skipped, but a control byte is not blank.
const ClassifyCase kClassifyCases[] = {
    {"Empty", "", BRXLineTypeBlank},
    {"BlanksAndTabs", " \t  \t", BRXLineTypeBlank},
    {"Comment", "0 Hello", BRXLineTypeComment},
    {"BareZero", "0", BRXLineTypeComment},
    {"ZeroThenHexLetters", "0x1F", BRXLineTypeComment},
    {"Model", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", BRXLineTypeModel},
    {"ModelWithJunkAfterDigit", "1abc", BRXLineTypeModel},
    {"PlusSign", "+2 24 0 0 0 1 0 0", BRXLineTypeLine},
    {"TriangleAfterBlanks", "   3 16 0 0 0 1 1 1 2 2 2", BRXLineTypeTriangle},
    {"TriangleAfterTab", "\t3", BRXLineTypeTriangle},
    {"Quad", "4 16", BRXLineTypeQuad},
    {"ConditionalLine", "5 24 0 0 0 1 0 0 0 1 0 0 -1 0", BRXLineTypeConditionalLine},
    {"MinusOne", "-1 x", BRXLineTypeUnparsed},
    {"Six", "6 a b", BRXLineTypeUnparsed},
    {"Seven", "7", BRXLineTypeUnparsed},
    {"Letter", "x", BRXLineTypeUnparsed},
    {"WordThenNumbers", "abc 1 2", BRXLineTypeUnparsed},
    {"LeadingZeroTen", "010 a", BRXLineTypeUnparsed},
    {"ControlByte", "\x01", BRXLineTypeUnparsed},
};

// Runs both parameterised tests on each of the 19 rows, 38 tests in all.
INSTANTIATE_TEST_SUITE_P(Texts, CreateLineTest, ::testing::ValuesIn(kClassifyCases), RowName());

TEST(BRXLineTest, BlankLineParses) {
  LineTestBench bench;
  BRXLine* line = bench.make("  ");
  EXPECT_TRUE(line->parse());
  EXPECT_EQ(nullptr, line->getError());
}

// Parsing a line of unknown type fails, and the error must carry the owner's file name with its
// directory, the line's text and its number. The message has a single line, so there are no
// details.
TEST(BRXLineTest, UnparsedLineRecordsParseErrorAboutItself) {
  LineTestBench bench;
  bench.owner->setFilename("dir/car.ldr");
  BRXLine* line = bench.make("6 a b", 4);
  EXPECT_FALSE(line->parse());
  const BRXLoadError* error = line->getError();
  ASSERT_NE(nullptr, error);
  EXPECT_EQ(BRXErrorParse, error->getType());
  EXPECT_STREQ("Couldn't parse line.", error->getMessage());
  EXPECT_STREQ("dir/car.ldr", error->getFilename());
  EXPECT_STREQ("6 a b", error->getLineText());
  EXPECT_EQ(4, error->getLineNumber());
  EXPECT_EQ(nullptr, error->getDetails());
}

TEST(BRXLineTest, SecondErrorReplacesAndReleasesTheFirst) {
  LineTestBench bench;
  BRXLine* line = bench.make("7");
  line->setError(BRXErrorBFCWarning, "first %d", 1);
  BRXLoadError* first = line->getError();
  // Keeps the first error alive past its replacement, so that its count can still be read. It goes
  // from 2 to 1 when the line lets go, and the release below gives up the test's own reference.
  first->retain();
  line->setError(BRXErrorMPD, "second %s", "try");
  EXPECT_EQ(1, first->getRetainCount());
  first->release();
  ASSERT_NE(nullptr, line->getError());
  EXPECT_EQ(BRXErrorMPD, line->getError()->getType());
  EXPECT_STREQ("second try", line->getError()->getMessage());
}

TEST(BRXLineTest, MultiLineMessageKeepsFirstLineAndFurtherLinesAsDetails) {
  LineTestBench bench;
  BRXLine* line = bench.make("6 16 0 0 0");
  // The carriage return must not end up in "Third.", and the line end after it must not add an
  // empty entry, which would make three details instead of two.
  line->setError(BRXErrorBFCError, "First.\nSecond.\nThird.\r\n");
  const BRXLoadError* error = line->getError();
  ASSERT_NE(nullptr, error);
  EXPECT_STREQ("First.", error->getMessage());
  const StringArray* details = static_cast<const StringArray*>(error->getDetails());
  ASSERT_NE(nullptr, details);
  ASSERT_EQ(2u, details->getCount());
  EXPECT_STREQ("Second.", details->stringAtIndex(0));
  EXPECT_STREQ("Third.", details->stringAtIndex(1));
}

TEST(BRXLineTest, ClearLineDropsTheTextAndLaterParsesFailCleanly) {
  for (const char* text : {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", "0 BFC CERTIFY"}) {
    SCOPED_TRACE(text);
    LineTestBench bench;
    BRXLine* line = bench.make(text);
    line->clearLine();
    EXPECT_EQ(nullptr, line->getLine());
    // The type is still known without the text. Parsing then succeeds for the comment line and
    // fails for the model line.
    EXPECT_EQ(line->getLineType() == BRXLineTypeComment, line->parse());
  }
}

TEST(BRXLineTest, CopySharesTheErrorAndDuplicatesTheText) {
  for (const char* text : {"", "6 a b", "0 FILE a.ldr", "1 16 0 0 0"}) {
    SCOPED_TRACE(text);
    LineTestBench bench;
    BRXLine* line = bench.make(text, 9);
    line->parse();
    // Set after parsing, so that it replaces whatever error parse recorded, as it does for "6 a
    // b", and every text reaches the copy with a known error.
    line->setError(BRXErrorGeneral, "recorded");
    BRXLine* copy = bench.keep(static_cast<BRXLine*>(line->copy()));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1, copy->getRetainCount());
    EXPECT_EQ(line->getLineType(), copy->getLineType());
    EXPECT_EQ(bench.owner, copy->getOwnerModel());
    EXPECT_EQ(9, copy->getLineNumber());
    EXPECT_EQ(line->isValid(), copy->isValid());
    EXPECT_STREQ(text, copy->getLine());
    // The texts must be equal but lie at different addresses, even for the empty line.
    EXPECT_NE(line->getLine(), copy->getLine());
    EXPECT_EQ(line->getError(), copy->getError());
    // One reference is the line's and one the copy's; a duplicated error would leave this at 1.
    EXPECT_EQ(2, line->getError()->getRetainCount());
  }
}

TEST(BRXLineTest, ArbitraryBytesNeverCrashAnyLineType) {
  // Every class must survive binary junk, huge numbers, NaN and maximum-length lines.
  std::string longName(2040, 'n');
  // With 2000 digits the value overflows any built-in integer type and, read as a floating-point
  // number, exceeds the range of a double.
  std::string longNumber(2000, '9');
  const std::string texts[] = {
      std::string("1 16 nan inf -inf 1e39 0 0 0 1 0 0 0 1 a.dat"),
      std::string("1 16 0 0 0 1 0 0 0 1 0 0 0 1 ") + longName,
      std::string("1 ") + longNumber + " 0 0 0 1 0 0 0 1 0 0 0 1 a.dat",
      std::string("2 ") + longNumber,
      std::string("5 0x 0x 0x"),
      std::string("3 \xff\xfe\x80 \x01\x02"),
      std::string("0 FILE ") + longName,
      std::string("0 \t\t \t "),
      std::string(2047, ' '),
      std::string(2047, '4'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    LineTestBench bench;
    BRXLine* line = bench.make(text.c_str());
    // A geometry line is read through BRXGeometryLine instead. Success and failure are both
    // accepted, as long as points are there exactly when read returns true.
    if (line == nullptr) {
      BRXGeometryLine geometry;
      EXPECT_EQ(geometry.read(BRXLine::typeOf(text.c_str()), text.c_str()), geometry.getPoints() != nullptr);
      continue;
    }
    const bool parsed = line->parse();
    // Either outcome is allowed here too, but a failed parse must leave an error and a successful
    // one must leave none.
    EXPECT_EQ(parsed, line->getError() == nullptr);
    // Printing and copying have no expectations of their own; they only have to get through, also
    // for a line whose parse failed.
    line->print(0);
    bench.keep(static_cast<BRXLine*>(line->copy()));
  }
}

}  // namespace
