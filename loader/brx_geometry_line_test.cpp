/*
 * Checks the geometry lines through their common base: parsing, error reports, point counts and
 * copies. A table drives the parsing test, where each row holds a text and either the expected
 * colour and points or the expected message. Points are turned into nested vectors before
 * comparison, so that null, an empty list and real coordinates all go through the same equality
 * check.
 */
#include "loader/brx_geometry_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/named_rows_testing.h"
#include "loader/brx_conditional_line.h"
#include "loader/brx_line_testing.h"

namespace {

using Points = std::vector<std::vector<float>>;

// Null gives an empty list, so a row can write {} where a line must have no points, and points at
// the origin still differ from none.
Points pointsOf(const Vec3* points, int count) {
  Points result;
  if (points == nullptr) return result;
  for (int i = 0; i < count; ++i) result.push_back({points[i].x, points[i].y, points[i].z});
  return result;
}

struct GeometryCase {
  const char* name;
  const char* text;
  // Null when the parse succeeds.
  const char* message;
  // Compared only after a successful parse, as are the two lists below; failing rows leave them at
  // 0 and empty.
  int32_t colorNumber;
  // Each inner list is the x, y and z of one point, in the order of the text.
  Points points;
  Points controlPoints;
};

// GoogleTest finds this overload by argument type and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const GeometryCase& row, std::ostream* out) { *out << row.name; }

class GeometryLineTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryLineTest, ParsesColourAndPointsOrReportsTheClassMessage) {
  const GeometryCase& row = GetParam();
  LineTestBench bench;
  BRXLine* line = bench.make(row.text, 5);
  // The static_cast below is unchecked, so the test must stop here if the text made a line outside
  // types 2 to 5.
  ASSERT_GE(line->getLineType(), BRXLineTypeLine);
  ASSERT_LE(line->getLineType(), BRXLineTypeConditionalLine);
  BRXGeometryLine* geometry = static_cast<BRXGeometryLine*>(line);
  const bool parsed = geometry->parse();
  EXPECT_EQ(row.message == nullptr, parsed);
  EXPECT_EQ(parsed, geometry->isValid());
  if (!parsed) {
    // Fatal, because the checks after it dereference the error.
    ASSERT_NE(nullptr, geometry->getError());
    EXPECT_EQ(BRXErrorParse, geometry->getError()->getType());
    EXPECT_STREQ(row.message, geometry->getError()->getMessage());
    EXPECT_STREQ(row.text, geometry->getError()->getLineText());
    EXPECT_EQ(5, geometry->getError()->getLineNumber());
    // A failed parse must hand out no points, even though some coordinates may have been read
    // before the scanner stopped.
    EXPECT_EQ(nullptr, geometry->getPoints());
    EXPECT_EQ(nullptr, geometry->getControlPoints());
    return;
  }
  EXPECT_EQ(nullptr, geometry->getError());
  EXPECT_EQ(row.colorNumber, geometry->getColorNumber());
  EXPECT_EQ(row.points, pointsOf(geometry->getPoints(), geometry->pointCount()));
  // The count of 2 matters only for a conditional line; for the others the pointer is null and
  // pointsOf answers the empty list that their rows expect.
  EXPECT_EQ(row.controlPoints, pointsOf(geometry->getControlPoints(), 2));
}

// Colours follow C prefixes: 0x18 is 1 * 16 + 8 = 24 and 010 is octal 8. Text after the last
// coordinate is not read, so trailing words do no harm, whereas junk among the numbers ends the
// scan: "2 red" converts only the type, 1 of the 8 values needed.
const GeometryCase kGeometryCases[] = {
    {"Line", "2 24 0 0 0 10 0 0", nullptr, 24, {{0, 0, 0}, {10, 0, 0}}, {}},
    {"LineShort", "2 24 0 0 0 10 0", "Error parsing line line.", 0, {}, {}},
    {"LineHexColourAndExponent", "2 0x18 0 0 0 1e1 0 0", nullptr, 24, {{0, 0, 0}, {10, 0, 0}}, {}},
    {"LineOctalColour", "2 010 -1.5 2.25 3 4 5 6", nullptr, 8, {{-1.5f, 2.25f, 3}, {4, 5, 6}}, {}},
    {"LineBadColour", "2 red 0 0 0 1 0 0", "Error parsing line line.", 0, {}, {}},
    {"LineCRLFLeftover", "2 24 0 0 0 1 0 0\r", nullptr, 24, {{0, 0, 0}, {1, 0, 0}}, {}},
    {"Triangle", "3 16 0 0 0 1 0 0 0 1 0 trailing words", nullptr, 16, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}},
    {"TriangleEqualPoints", "3 16 1 1 1 1 1 1 1 1 1", nullptr, 16, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {}},
    {"TriangleShort", "3 16 0 0 0 1 0 0 0 1", "Error parsing triangle line.", 0, {}, {}},
    {"Quad", "4 4 0 0 0 1 0 0 1 1 0 0 1 0", nullptr, 4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}},
    {"QuadElevenNumbers", "4 16 0 0 0 1 0 0 1 1 0 0 1", "Error parsing quad line.", 0, {}, {}},
    {"QuadOnlyType", "4", "Error parsing quad line.", 0, {}, {}},
    {"Conditional",
     "5 24 0 0 0 1 0 0 0 1 0 0 -1 0",
     nullptr,
     24,
     {{0, 0, 0}, {1, 0, 0}},
     {{0, 1, 0}, {0, -1, 0}}},
    {"ConditionalShort", "5 24 0 0 0 1 0 0", "Error parsing conditional line line.", 0, {}, {}},
    {"ConditionalJunkInside",
     "5 24 0 0 0 1 0 0 0 x 0 0 -1 0",
     "Error parsing conditional line line.",
     0,
     {},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, GeometryLineTest, ::testing::ValuesIn(kGeometryCases), RowName());

// A bare type number is enough text, because pointCount is asked without any parse.
TEST(GeometryLineCountsTest, EachClassHasItsNumberOfPoints) {
  LineTestBench bench;
  const struct {
    const char* text;
    int points;
  } rows[] = {{"2", 2}, {"3", 3}, {"4", 4}, {"5", 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.points, static_cast<BRXGeometryLine*>(bench.make(row.text))->pointCount());
  }
  EXPECT_EQ(2, static_cast<BRXConditionalLine*>(bench.make("5"))->controlPointCount());
}

TEST(GeometryLineCopyTest, CopyOwnsEqualPointsAndControlPoints) {
  LineTestBench bench;
  for (const char* text : {"2 24 0 0 0 10 0 0", "3 16 0 0 0 1 0 0 0 1 0", "4 4 0 0 0 1 0 0 1 1 0 0 1 0",
                           "5 24 0 0 0 1 0 0 0 1 0 0 -1 0"}) {
    SCOPED_TRACE(text);
    BRXGeometryLine* line = static_cast<BRXGeometryLine*>(bench.make(text));
    ASSERT_TRUE(line->parse());
    BRXGeometryLine* copy = bench.keep(static_cast<BRXGeometryLine*>(line->copy()));
    EXPECT_EQ(line->getLineType(), copy->getLineType());
    EXPECT_EQ(line->getColorNumber(), copy->getColorNumber());
    // The points lie in an array inside each line, so equal addresses would mean that the copy
    // still leads into the original.
    EXPECT_NE(line->getPoints(), copy->getPoints());
    EXPECT_EQ(pointsOf(line->getPoints(), line->pointCount()),
              pointsOf(copy->getPoints(), copy->pointCount()));
    EXPECT_EQ(pointsOf(line->getControlPoints(), 2), pointsOf(copy->getControlPoints(), 2));
    // Without control points both pointers are null and therefore equal, so the addresses are
    // compared only where there are some.
    if (line->getControlPoints() != nullptr) {
      EXPECT_NE(line->getControlPoints(), copy->getControlPoints());
    }
  }
}

TEST(GeometryLineCopyTest, CopyOfUnparsedLineHasNoPoints) {
  LineTestBench bench;
  BRXGeometryLine* line = static_cast<BRXGeometryLine*>(bench.make("5 24 0 0 0 1 0 0 0 1 0 0 -1 0"));
  BRXGeometryLine* copy = bench.keep(static_cast<BRXGeometryLine*>(line->copy()));
  EXPECT_EQ(nullptr, copy->getPoints());
  EXPECT_EQ(nullptr, copy->getControlPoints());
  // The copy duplicated the text as well, so it can be parsed on its own while the original stays
  // unparsed.
  EXPECT_TRUE(copy->parse());
  EXPECT_EQ(1.0f, copy->getPoints()[1].x);
}

}  // namespace
