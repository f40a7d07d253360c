/*
 * Checks the classification of transforms against a table of model line numbers, and that the Z
 * flip turns a mirrored placement back.
 */
#include "app/mirroring.h"

#include <gtest/gtest.h>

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
  const Mat4 mirrored = transformOfNumbers({10, 0, 20, 1, 0, 0, 0, 1, 0, 0, 0, -1});
  Mat4 flipped;
  multiplyMatrix(mirrored, localZFlip(), flipped);
  // The reversed Z axis becomes -1 * -1 = 1, and the position 10, 0, 20 stays because the flip has
  // no translation.
  EXPECT_EQ((ModelLineNumbers{10, 0, 20, 1, 0, 0, 0, 1, 0, 0, 0, 1}), numbersOfTransform(flipped));
}

}  // namespace
