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

ModelLineNumbers flipLocalZ(const ModelLineNumbers& numbers) {
  // The reversal is diagonal, 1 but for -1 in the third place, so each number of the product is a
  // sum of four terms: the number in the same place of the same row (negated in the third column),
  // and the other three numbers of its row times zero, each a zero of that number's sign. Such a
  // sum is its one term that may not be zero, exactly; where that is zero too, it is a negative
  // zero only if all four are.
  constexpr int kRows[3][4] = {{3, 4, 5, 0}, {6, 7, 8, 1}, {9, 10, 11, 2}};
  constexpr int kFlipped = 2;
  ModelLineNumbers flipped;
  for (const auto& row : kRows) {
    bool negative[4];
    for (int column = 0; column < 4; ++column) negative[column] = std::signbit(numbers[row[column]]);
    const bool othersOfTheFlippedNegative = negative[0] && negative[1] && negative[3];
    for (int column = 0; column < 4; ++column) {
      const float number = numbers[row[column]];
      const bool reversed = column == kFlipped;
      const float term = reversed ? -number : number;
      const bool allNegative = reversed ? !negative[kFlipped] && othersOfTheFlippedNegative
                                        : othersOfTheFlippedNegative && negative[kFlipped];
      flipped[row[column]] = term != 0 ? term : (allNegative ? -0.0f : 0.0f);
    }
  }
  return flipped;
}
