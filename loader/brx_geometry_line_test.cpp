#include "loader/brx_geometry_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/named_rows_testing.h"
#include "loader/brx_line_table.h"
#include "loader/brx_model.h"
#include "loader/brx_model_testing.h"
#include "loader/library_archive_testing.h"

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

TEST_P(GeometryLineTest, ReadsColourAndPointsOrTellsTheClassMessage) {
  const GeometryCase& row = GetParam();
  const BRXLineType type = BRXLine::typeOf(row.text);
  ASSERT_GE(type, BRXLineTypeLine);
  ASSERT_LE(type, BRXLineTypeConditionalLine);
  BRXGeometryLine geometry;
  const bool read = geometry.read(type, row.text);
  EXPECT_EQ(row.message == nullptr, read);
  EXPECT_EQ(type, geometry.getLineType());
  if (!read) {
    EXPECT_STREQ(row.message, geometry.getErrorMessage());
    EXPECT_EQ(nullptr, geometry.getPoints());
    EXPECT_EQ(nullptr, geometry.getControlPoints());
    return;
  }
  EXPECT_EQ(row.colorNumber, geometry.getColorNumber());
  EXPECT_EQ(row.points, pointsOf(geometry.getPoints(), geometry.pointCount()));
  EXPECT_EQ(row.controlPoints, pointsOf(geometry.getControlPoints(), 2));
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

TEST(GeometryLineCountsTest, EachClassHasItsNumberOfPoints) {
  const struct {
    BRXLineType type;
    int points;
  } rows[] = {{BRXLineTypeLine, 2}, {BRXLineTypeTriangle, 3}, {BRXLineTypeQuad, 4}, {BRXLineTypeConditionalLine, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    BRXGeometryLine geometry;
    geometry.read(row.type, "");
    EXPECT_EQ(row.points, geometry.pointCount());
  }
}

// A running digest of values, in the order given: the values themselves are not kept.
class Digest {
 public:
  void add(const void* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      value = (value ^ static_cast<const unsigned char*>(bytes)[i]) * 0x100000001b3ull;
    }
  }
  template <typename T>
  void add(T number) {
    add(&number, sizeof number);
  }
  void addText(const char* text) { add(text, std::strlen(text) + 1); }
  void addPoints(const Vec3* points, int count) {
    add(points != nullptr);
    for (int i = 0; points != nullptr && i < count; ++i) {
      // By their bit patterns, so that a NaN or a negative zero that changes is seen.
      add(points[i].x);
      add(points[i].y);
      add(points[i].z);
    }
  }
  uint64_t get() const { return value; }

 private:
  uint64_t value = 0xcbf29ce484222325ull;
};

// What the loader tells of every geometry line of the complete library, file by file in the
// archive's order, as its file is read into a model: each line's number, type, colour number and
// validity, then its points and control points or its report. The digest was taken from the loader
// that made an object of every line and stored its points as it parsed it; any later way of
// keeping lines must tell the same, to the bit.
TEST(GeometryLineLibraryTest, EveryGeometryLineOfTheCompleteLibraryTellsWhatItAlwaysHas) {
  const std::string archive = completeLibraryArchive();
  if (archive.empty()) GTEST_SKIP() << "no archive of the complete library";
  TempFolder folder;
  const std::string path = folder.path() + "/file.dat";
  Digest digest;
  int64_t files = 0, lines = 0;
  const bool read = forEachFileOfArchive(archive, [&](const std::string&, const std::string& contents) {
    ++files;
    folder.write("file.dat", contents);
    BRXModel* model = new BRXModel();
    model->setFilename("file.dat");
    ASSERT_TRUE(model->read(std::fopen(path.c_str(), "rb")));
    const BRXLines read = model->getLines();
    for (uint32_t i = 0; i < read.getCount(); ++i) {
      const BRXLineType type = read.getType(i);
      if (type < BRXLineTypeLine || type > BRXLineTypeConditionalLine) continue;
      ++lines;
      EXPECT_EQ(nullptr, read.getObject(i));
      BRXGeometryLine geometry;
      const bool valid = geometry.read(type, read.getText(i));
      digest.add(read.getLineNumber(i));
      digest.add(static_cast<int32_t>(type));
      digest.add(geometry.getColorNumber());
      digest.add(valid);
      if (valid) {
        digest.addPoints(geometry.getPoints(), geometry.pointCount());
        digest.addPoints(geometry.getControlPoints(), 2);
      } else {
        // Reported as a warning, as a line's report is unless it says otherwise.
        digest.addText(geometry.getErrorMessage());
        digest.add(static_cast<int32_t>(LevelWarning));
      }
    }
    model->release();
  });
  EXPECT_TRUE(read);
  EXPECT_EQ(27817, files);
  EXPECT_EQ(5109994, lines);
  EXPECT_EQ(753474990609250727u, digest.get());
}

}  // namespace
