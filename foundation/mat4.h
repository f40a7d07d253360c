#ifndef KNOBFLIP_FOUNDATION_MAT4_H
#define KNOBFLIP_FOUNDATION_MAT4_H

/// A 4x4 single-precision transform in column-major order: row r, column c at index 4c + r,
/// the translation at 12, 13 and 14. A plain value; m is left uninitialised by default.
struct Mat4 {
  float& operator[](int index) { return m[index]; }
  const float& operator[](int index) const { return m[index]; }

  float m[16];
};

/// The identity transform.
Mat4 identityMatrix();

/// RESULT = LEFT x RIGHT: with column vectors, RIGHT applies first. RESULT may be an operand.
void multiplyMatrix(const Mat4& left, const Mat4& right, Mat4& result);

/// The determinant of the upper-left 3x3 part; below 0 when the transform mirrors.
float determinant3(const Mat4& matrix);

#endif
