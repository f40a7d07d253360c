// Every sum and product below is its own statement on floats, and contraction into fused
// multiply-adds is switched off, so results are the same bit for bit on every target.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "foundation/mat4.h"

Mat4 identityMatrix() {
  Mat4 identity;
  for (int i = 0; i < 16; i++) {
    identity[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
  return identity;
}

void multiplyMatrix(const Mat4& left, const Mat4& right, Mat4& result) {
  // Built apart so that RESULT may be one of the operands.
  Mat4 product;
  for (int c = 0; c < 4; c++) {
    for (int r = 0; r < 4; r++) {
      float sum = left[r] * right[4 * c];
      float term = left[4 + r] * right[4 * c + 1];
      sum = sum + term;
      term = left[8 + r] * right[4 * c + 2];
      sum = sum + term;
      term = left[12 + r] * right[4 * c + 3];
      sum = sum + term;
      product[4 * c + r] = sum;
    }
  }
  result = product;
}

namespace {

// p * q - s * t, each product rounded to float before the difference.
float differenceOfProducts(float p, float q, float s, float t) {
  float first = p * q;
  float second = s * t;
  return first - second;
}

}  // namespace

float determinant3(const Mat4& m) {
  // Cofactor expansion along the first row: a(ei - hf) - b(di - gf) + c(dh - ge).
  float t = differenceOfProducts(m[5], m[10], m[6], m[9]) * m[0];
  float term = differenceOfProducts(m[1], m[10], m[2], m[9]) * m[4];
  t = t - term;
  term = differenceOfProducts(m[1], m[6], m[2], m[5]) * m[8];
  return t + term;
}
