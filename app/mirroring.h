#ifndef KNOBFLIP_APP_MIRRORING_H
#define KNOBFLIP_APP_MIRRORING_H

#include "foundation/mat4.h"
#include "loader/brx_model_line.h"

/// What a transform does to the handedness of space, the three cases a model is decided for.
enum class Orientation {
  /// The determinant of its 3x3 part is below 0: what it places shows mirrored.
  kMirrored = 0,
  /// The determinant is 0, or a number is not finite (the C library reads "nan" and "inf", and turns
  /// a number too large for a float into infinity): nothing below it shows mirrored, so a stud
  /// placed through it is copied as written.
  kFlatOrNotFinite = 1,
  /// The determinant is above 0.
  kUnmirrored = 2,
};
inline constexpr int kOrientations = 3;

/// The orientation of TRANSFORM.
Orientation orientationOf(const Mat4& transform);

/// Whether TRANSFORM mirrors space: its orientation is Orientation::kMirrored.
bool mirrors(const Mat4& transform);

/// The numbers of the transform whose NUMBERS (as a reference line writes them, every one finite)
/// are given, times the one that reverses the local Z axis of what it places: a stud placed through
/// a mirroring transform so is the same stud, symmetric about that axis, with its logo the right way
/// round. Bit for bit what multiplyMatrix gives for that product, signs of zeros included.
ModelLineNumbers flipLocalZ(const ModelLineNumbers& numbers);

#endif
