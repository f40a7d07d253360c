#ifndef KNOBFLIP_APP_MIRRORING_H
#define KNOBFLIP_APP_MIRRORING_H

#include "foundation/mat4.h"

/// Whether TRANSFORM mirrors space: the determinant of its 3x3 part is below 0. A transform with a
/// number that is not finite (the C library reads "nan" and "inf", and turns a number too large for a
/// float into infinity) mirrors nothing, so a stud placed through it is copied as written.
bool mirrors(const Mat4& transform);

/// Whether every number of TRANSFORM is finite.
bool isFinite(const Mat4& transform);

#endif
