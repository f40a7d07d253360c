#ifndef KNOBFLIP_FOUNDATION_VEC3_H
#define KNOBFLIP_FOUNDATION_VEC3_H

/// A point or direction in single precision; a plain value.
struct Vec3 {
  Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
  Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

  float x;
  float y;
  float z;
};

#endif
