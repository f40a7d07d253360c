#include "app/mirroring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "foundation/named_rows_testing.h"
#include "loader/brx_model_line.h"

namespace {

struct OrientationCase {
  const char* name;
  // The translation comes first, then the nine numbers of the 3x3 part.
  ModelLineNumbers numbers;
  Orientation orientation;
};

const float kInfinity = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();

// Swapping the first two axes gives a determinant of 0 * 0 - 1 * 1 = -1, hence mirrored, whereas
// two reversed axes give -1 * -1 = 1. The last row's 3x3 part alone would mirror; the NaN in its
// translation overrides that.
const OrientationCase kOrientationCases[] = {
    {"Identity", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, Orientation::kUnmirrored},
    {"OneAxisReversed", {0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1}, Orientation::kMirrored},
    {"TwoAxesReversedCancel", {0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, 1}, Orientation::kUnmirrored},
    {"AxesSwapped", {5, 6, 7, 0, 1, 0, 1, 0, 0, 0, 0, 1}, Orientation::kMirrored},
    {"Flat", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, Orientation::kFlatOrNotFinite},
    {"InfiniteNumber", {0, 0, 0, -kInfinity, 0, 0, 0, 1, 0, 0, 0, 1}, Orientation::kFlatOrNotFinite},
    {"NanInTheTranslation", {kNan, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1}, Orientation::kFlatOrNotFinite},
};

void PrintTo(const OrientationCase& row, std::ostream* out) { *out << row.name; }

class OrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationTest, FollowsTheSignOfTheDeterminantOfFiniteTransforms) {
  const Mat4 transform = transformOfNumbers(GetParam().numbers);
  EXPECT_EQ(GetParam().orientation, orientationOf(transform));
  EXPECT_EQ(GetParam().orientation == Orientation::kMirrored, mirrors(transform));
}

INSTANTIATE_TEST_SUITE_P(Transforms, OrientationTest, ::testing::ValuesIn(kOrientationCases), RowName());

TEST(LocalZFlipTest, MirrorsAStudBackWithoutMovingIt) {
  EXPECT_EQ((ModelLineNumbers{10, 0, 20, 1, 0, 0, 0, 1, 0, 0, 0, 1}),
            flipLocalZ({10, 0, 20, 1, 0, 0, 0, 1, 0, 0, 0, -1}));
}

// Every row of numbers whose places hold zeros of either sign and other numbers of either sign,
// which are all that decide a number of the product, against the product itself, bit for bit.
TEST(LocalZFlipTest, GivesTheProductsBitsForEveryRowOfSignsAndZeros) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -0.375f};
  Mat4 reversal = identityMatrix();
  reversal[10] = -1.0f;
  // A row is the three numbers of the matrix row and the translation, in the places of X, A, B, C.
  const int rowPlaces[3][4] = {{3, 4, 5, 0}, {6, 7, 8, 1}, {9, 10, 11, 2}};
  int checked = 0;
  for (const float a : values) {
    for (const float b : values) {
      for (const float c : values) {
        for (const float x : values) {
          ModelLineNumbers numbers;
          // Each row gets the pattern turned by one more place, so the rows differ.
          for (int r = 0; r < 3; ++r) {
            const float pattern[4] = {a, b, c, x};
            for (int column = 0; column < 4; ++column)
              numbers[rowPlaces[r][column]] = pattern[(column + r) % 4];
          }
          Mat4 product;
          multiplyMatrix(transformOfNumbers(numbers), reversal, product);
          const ModelLineNumbers expected = numbersOfTransform(product);
          const ModelLineNumbers flipped = flipLocalZ(numbers);
          ASSERT_EQ(0, std::memcmp(expected.data(), flipped.data(), sizeof expected))
              << a << " " << b << " " << c << " " << x;
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(6 * 6 * 6 * 6, checked);
}

}  // namespace
