/*
 * Checks the matrix functions against literal values, written in the twelve-number notation that
 * Reference turns into column-major storage. Product calls multiplyMatrix with a fresh result, and
 * Elements flattens a matrix into a vector that can be compared whole. The inputs are small
 * integers, which floats hold exactly, so results are compared without a tolerance.
 */
#include "foundation/mat4.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The transform of a sub-file reference "x y z a b c d e f g h i", stored column-major.
Mat4 Reference(std::initializer_list<float> numbers) {
  // Needs all twelve numbers: a shorter list would be read past its end.
  const std::vector<float> n(numbers);
  Mat4 m = identityMatrix();
  // Entry k is the column-major index of the k-th number after the translation: b has k = 1, row 0
  // and column 1, so it goes to 4 * 1 + 0 = 4.
  const int rowMajor[9] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
  for (int k = 0; k < 9; k++) {
    m[rowMajor[k]] = n[3 + k];
  }
  m[12] = n[0];
  m[13] = n[1];
  m[14] = n[2];
  return m;
}

std::vector<float> Elements(const Mat4& m) { return std::vector<float>(m.m, m.m + 16); }

Mat4 Product(const Mat4& left, const Mat4& right) {
  Mat4 result;
  multiplyMatrix(left, right, result);
  return result;
}

const Mat4 kMirrorZ = Reference({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1});
// The determinant is 2 + 4 - 9 = -3, so this transform already mirrors; with 9 as the last number
// it would be 0.
const Mat4 kPlaced = Reference({10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 10});

TEST(Mat4Test, IdentityHasOnesOnTheDiagonalOnly) {
  EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), Elements(identityMatrix()));
}

TEST(Mat4Test, DeterminantSignTellsWhetherATransformMirrors) {
  struct Row {
    const char* name;
    Mat4 matrix;
    float determinant;
  };
  const Row rows[] = {
      {"identity", identityMatrix(), 1},
      {"one axis negated", kMirrorZ, -1},
      {"two axes negated", Reference({0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, -1}), 1},
      {"all three axes negated", Reference({0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1}), -1},
      {"quarter turn about y", Reference({0, 0, 0, 0, 0, 1, 0, 1, 0, -1, 0, 0}), 1},
      {"rows swapped", Reference({0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}), -1},
      {"zero column", Reference({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}), 0},
      {"translation is ignored", Reference({5, -7, 9, 2, 0, 0, 0, 3, 0, 0, 0, 4}), 24},
      {"general", kPlaced, -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.determinant, determinant3(row.matrix));
  }
}

TEST(Mat4Test, IdentityLeavesAProductUnchangedOnEitherSide) {
  EXPECT_EQ(Elements(kPlaced), Elements(Product(identityMatrix(), kPlaced)));
  EXPECT_EQ(Elements(kPlaced), Elements(Product(kPlaced, identityMatrix())));
}

TEST(Mat4Test, TheRightOperandAppliesFirst) {
  // Turn a quarter about z, then move by (10, 0, 0): the child's x axis ends up along the parent's y.
  const Mat4 move = Reference({10, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  const Mat4 turn = Reference({0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_EQ((std::vector<float>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}),
            Elements(Product(move, turn)));
  // Here the move comes first and is turned as well: index 13 is turn[1] * move[12] = 1 * 10, and
  // index 12 is turn[0] * 10 = 0.
  EXPECT_EQ((std::vector<float>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1}),
            Elements(Product(turn, move)));
}

// On the left, kMirrorZ would negate the third row instead, taking the translation's 30 to -30.
TEST(Mat4Test, MirrorOnTheRightNegatesTheThirdColumnAndKeepsTheTranslation) {
  EXPECT_EQ((std::vector<float>{1, 4, 7, 0, 2, 5, 8, 0, -3, -6, -10, 0, 10, 20, 30, 1}),
            Elements(Product(kPlaced, kMirrorZ)));
}

// The determinants run -3, 3, -3, since kPlaced mirrors to begin with.
TEST(Mat4Test, TwoMirrorsMakeNoMirror) {
  EXPECT_LT(determinant3(kPlaced), 0);
  EXPECT_GT(determinant3(Product(kPlaced, kMirrorZ)), 0);
  EXPECT_LT(determinant3(Product(Product(kPlaced, kMirrorZ), kMirrorZ)), 0);
}

TEST(Mat4Test, ResultMayBeAnOperand) {
  Mat4 m = kPlaced;
  multiplyMatrix(m, kMirrorZ, m);
  EXPECT_EQ(Elements(Product(kPlaced, kMirrorZ)), Elements(m));
}

}  // namespace
