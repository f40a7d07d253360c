#include "app/mirroring.h"

#include <cmath>

bool mirrors(const Mat4& transform) { return isFinite(transform) && determinant3(transform) < 0; }

bool isFinite(const Mat4& transform) {
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(transform[i])) return false;
  }
  return true;
}
