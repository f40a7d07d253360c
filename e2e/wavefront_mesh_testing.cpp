/*
 * Turns an OBJ export into triangles per group and compares lists of triangles whose coordinates
 * and corner order may differ slightly. The comparisons go through TriangleBag, which files each
 * triangle under the grid cell of its centre, so a search tests only nearby candidates corner by
 * corner. Taking a triangle only flags it, so each stored one answers for a single match.
 * trianglesBeyond uses this for a plain difference, and takeOutQuadsSplitOtherwise then strikes
 * pairs that differ only in the diagonal of a quad.
 */
#include "e2e/wavefront_mesh_testing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

std::vector<MeshPiece> readWavefrontPieces(const std::string& path) {
  std::vector<MeshPiece> pieces;
  std::vector<Point> vertices;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "v") {
      double x = 0, y = 0, z = 0;
      words >> x >> y >> z;
      // Undoes the axis change: the point (1, 2, 3) stands in the file as "1 3 -2" and comes back
      // as {1, 2, 3}.
      vertices.push_back({x, -z, y});
    } else if (kind == "g") {
      // Later "usemtl" and "f" lines go to this last piece; those ahead of the first group are
      // skipped.
      pieces.emplace_back();
      words >> pieces.back().name;
    } else if (kind == "usemtl" && !pieces.empty()) {
      words >> pieces.back().material;
    } else if (kind == "f" && !pieces.empty()) {
      // "f v//n v//n v//n": the vertex is the number before the first '/', counted from 1.
      std::vector<Point> corners;
      for (std::string corner; words >> corner;) {
        const long index = std::strtol(corner.c_str(), nullptr, 10);
        // One index out of range, including the 0 that strtol gives for text without a number,
        // discards the whole result, not just this face. A face can only name vertices listed
        // above it.
        if (index < 1 || static_cast<std::size_t>(index) > vertices.size()) return {};
        corners.push_back(vertices[static_cast<std::size_t>(index) - 1]);
      }
      // A polygon as a fan of triangles; LeoCAD writes triangles only.
      for (std::size_t k = 2; k < corners.size(); ++k)
        pieces.back().triangles.push_back({corners[0], corners[k - 1], corners[k]});
    }
  }
  return pieces;
}

// The tolerance must be above zero, as cellOf divides by the cell size. With 0.01 the cells are
// 0.02 wide, so a centre that moves by 0.01 crosses one border at most on each axis.
TriangleBag::TriangleBag(double tolerance) : tolerance(tolerance), cellSize(2 * tolerance) {}

namespace {

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Whether the triangles (A, B, C) and (A, B, D), split along AB, cover the quad that CD splits as
// well: the four corners lie in a plane and A and B on either side of CD.
bool splitsOneQuad(const Point& a, const Point& b, const Point& c, const Point& d, double tolerance) {
  const Point normal = cross(minus(b, a), minus(c, a));
  const double length = std::sqrt(dot(normal, normal));
  // A zero length means that A, B and C lie on one line and span no plane; the test also guards
  // the division, which gives D's distance from the plane.
  if (length == 0 || std::abs(dot(normal, minus(d, a))) / length > tolerance) return false;
  const Point diagonal = minus(d, c);
  // The two products have opposite signs when A and B lie on opposite sides of CD. For A (0,0,0),
  // B (1,1,0), C (1,0,0), D (0,1,0) they are -1 and 1. A corner on the line CD gives 0 and fails.
  return dot(cross(diagonal, minus(a, c)), normal) * dot(cross(diagonal, minus(b, c)), normal) < 0;
}

Point centreOf(const Triangle& t) {
  return {(t[0][0] + t[1][0] + t[2][0]) / 3, (t[0][1] + t[1][1] + t[2][1]) / 3,
          (t[0][2] + t[1][2] + t[2][2]) / 3};
}

}  // namespace

long long TriangleBag::cellOf(const Point& centre, int dx, int dy, int dz) const {
  // 21 bits for each axis: a million cells either way of the origin.
  const auto axis = [this](double value, int step) {
    // The offset makes negative cells non-negative before packing: with cells 1 wide, -0.3 falls
    // in cell -1, stored as 1048575. Cells beyond the range wrap round and may share a key, which
    // only adds candidates for matches to reject.
    return (static_cast<long long>(std::floor(value / cellSize)) + step + (1LL << 20)) & ((1LL << 21) - 1);
  };
  return axis(centre[0], dx) << 42 | axis(centre[1], dy) << 21 | axis(centre[2], dz);
}

bool TriangleBag::matches(const Triangle& a, const Triangle& b) const {
  // Starts sorted, because next_permutation reaches all six orders only from the lowest one.
  std::array<int, 3> order = {0, 1, 2};
  do {
    bool same = true;
    for (int corner = 0; corner < 3 && same; ++corner) {
      for (int axis = 0; axis < 3 && same; ++axis) {
        same = std::abs(a[corner][axis] - b[order[corner]][axis]) <= tolerance;
      }
    }
    if (same) return true;
  } while (std::next_permutation(order.begin(), order.end()));
  return false;
}

void TriangleBag::add(const Triangle& triangle) {
  // The count before the append is the new triangle's index. It stays valid because triangles are
  // flagged when taken, never erased.
  cells[cellOf(centreOf(triangle), 0, 0, 0)].push_back(triangles.size());
  triangles.push_back(triangle);
  taken.push_back(false);
  ++count;
}

std::size_t TriangleBag::find(const Triangle& triangle) const {
  // The centre moves by the tolerance at most: it lies in the cell of the found one's or a neighbour.
  const Point centre = centreOf(triangle);
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dz = -1; dz <= 1; ++dz) {
        const auto cell = cells.find(cellOf(centre, dx, dy, dz));
        if (cell == cells.end()) continue;
        for (std::size_t index : cell->second) {
          // Returns the first match met, not the closest. Skipping taken ones lets a triangle
          // stored twice be found twice.
          if (!taken[index] && matches(triangles[index], triangle)) return index;
        }
      }
    }
  }
  return kNone;
}

bool TriangleBag::take(const Triangle& triangle) {
  const std::size_t index = find(triangle);
  if (index == kNone) return false;
  taken[index] = true;
  --count;
  return true;
}

bool TriangleBag::takeAll(const std::vector<Triangle>& wanted) {
  std::vector<std::size_t> found;
  for (const Triangle& triangle : wanted) {
    const std::size_t index = find(triangle);
    if (index == kNone) {
      // Undoes the flags and the count, so a failed call leaves the bag as it was.
      for (std::size_t k : found) taken[k] = false;
      count += found.size();
      return false;
    }
    // Flagged before the next search, so two equal wanted triangles need two stored ones.
    taken[index] = true;
    --count;
    found.push_back(index);
  }
  return true;
}

std::vector<Triangle> TriangleBag::left() const {
  std::vector<Triangle> remaining;
  for (std::size_t k = 0; k < triangles.size(); ++k) {
    if (!taken[k]) remaining.push_back(triangles[k]);
  }
  return remaining;
}

std::vector<Triangle> trianglesBeyond(const std::vector<Triangle>& added, const std::vector<Triangle>& base,
                                      double tolerance) {
  TriangleBag bag(tolerance);
  for (const Triangle& triangle : base) bag.add(triangle);
  std::vector<Triangle> beyond;
  for (const Triangle& triangle : added) {
    // Copies count: three equal triangles in added against one in base leave two beyond.
    if (!bag.take(triangle)) beyond.push_back(triangle);
  }
  return beyond;
}

void takeOutQuadsSplitOtherwise(std::vector<Triangle>* lost, std::vector<Triangle>* gained,
                                double tolerance) {
  TriangleBag bag(tolerance);
  for (const Triangle& triangle : *lost) bag.add(triangle);
  std::map<Point, std::vector<std::size_t>> byCorner;
  for (std::size_t k = 0; k < gained->size(); ++k) {
    for (const Point& corner : (*gained)[k]) byCorner[corner].push_back(k);
  }
  std::vector<bool> paired(gained->size(), false);
  for (std::size_t k = 0; k < gained->size(); ++k) {
    const Triangle& t = (*gained)[k];
    // The check of paired skips a triangle already claimed as an earlier one's partner and ends
    // the search once a partner is found.
    for (int edge = 0; edge < 3 && !paired[k]; ++edge) {
      const Point& a = t[edge];
      const Point& b = t[(edge + 1) % 3];
      const Point& c = t[(edge + 2) % 3];
      for (std::size_t other : byCorner[a]) {
        const Triangle& u = (*gained)[other];
        if (other == k || paired[other] || std::find(u.begin(), u.end(), b) == u.end()) continue;
        const Point& d = *std::find_if(u.begin(), u.end(), [&](const Point& p) { return p != a && p != b; });
        // The geometry is tested first because takeAll changes the bag when it succeeds. When it
        // fails nothing is taken, and the next neighbour is tried.
        if (!splitsOneQuad(a, b, c, d, tolerance) || !bag.takeAll({{c, d, a}, {c, d, b}})) continue;
        paired[k] = paired[other] = true;
        break;
      }
    }
  }
  *lost = bag.left();
  std::vector<Triangle> unpaired;
  for (std::size_t k = 0; k < gained->size(); ++k) {
    if (!paired[k]) unpaired.push_back((*gained)[k]);
  }
  *gained = unpaired;
}
