#ifndef KNOBFLIP_E2E_WAVEFRONT_MESH_TESTING_H
#define KNOBFLIP_E2E_WAVEFRONT_MESH_TESTING_H

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

/// A piece of a model as a Wavefront OBJ export lists it: a group ("g") with its material
/// ("usemtl") and triangles ("f").
struct MeshPiece {
  std::string name;
  std::string material;
  std::vector<Triangle> triangles;
};

/// The pieces of the OBJ file at PATH, in its order, with coordinates taken back from LeoCAD's axes
/// (x, z, -y) to LDraw's; empty when the file does not read.
std::vector<MeshPiece> readWavefrontPieces(const std::string& path);

/// A multiset of triangles that finds one by its corners in any order, each coordinate within a
/// tolerance: a mirrored triangle lists its corners the other way round.
class TriangleBag {
 public:
  explicit TriangleBag(double tolerance);

  void add(const Triangle& triangle);
  /// Takes out a triangle with the corners of TRIANGLE; whether there was one.
  bool take(const Triangle& triangle);
  /// Takes out a triangle for each of TRIANGLES, or none at all; whether there was one for each.
  bool takeAll(const std::vector<Triangle>& triangles);
  /// The triangles not taken, in the order they were added.
  std::vector<Triangle> left() const;
  /// The number of triangles not taken.
  std::size_t size() const { return count; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  long long cellOf(const Point& centre, int dx, int dy, int dz) const;
  /// The index of a triangle not taken yet with the corners of TRIANGLE, or kNone.
  std::size_t find(const Triangle& triangle) const;
  bool matches(const Triangle& a, const Triangle& b) const;

  double tolerance;
  double cellSize;
  std::vector<Triangle> triangles;
  std::vector<bool> taken;
  // The triangles by the cell of their centre.
  std::unordered_map<long long, std::vector<std::size_t>> cells;
  std::size_t count = 0;
};

/// The triangles of ADDED that are not in BASE, each taken once (within TOLERANCE).
std::vector<Triangle> trianglesBeyond(const std::vector<Triangle>& added, const std::vector<Triangle>& base,
                                      double tolerance);

/// Takes out of LOST and GAINED the pairs of triangles that cover the same planar, convex quad split
/// along its other diagonal (within TOLERANCE): a quad is drawn as two triangles split by the order
/// of its corners, which a flip of the part changes. Triangles of GAINED that make a quad share two
/// corners exactly, as one export writes them.
void takeOutQuadsSplitOtherwise(std::vector<Triangle>* lost, std::vector<Triangle>* gained, double tolerance);

#endif
