/*
 * Classifies transforms by the sign of their 3x3 determinant and builds the flip that undoes a
 * mirroring.
 */
#include "app/mirroring.h"

#include <cmath>

namespace {

bool isFinite(const Mat4& transform) {
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(transform[i])) return false;
  }
  return true;
}

}  // namespace

Orientation orientationOf(const Mat4& transform) {
  // Covers the translation too, which the determinant ignores.
  if (!isFinite(transform)) return Orientation::kFlatOrNotFinite;
  const float determinant = determinant3(transform);
  if (determinant < 0) return Orientation::kMirrored;
  return determinant > 0 ? Orientation::kUnmirrored : Orientation::kFlatOrNotFinite;
}

bool mirrors(const Mat4& transform) { return orientationOf(transform) == Orientation::kMirrored; }

Mat4 localZFlip() {
  Mat4 flip = identityMatrix();
  // The third diagonal entry, at index 10 in row-major and column-major order alike.
  flip[10] = -1.0f;
  return flip;
}
