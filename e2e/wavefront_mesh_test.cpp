// The mesh comparison of the LeoCAD check finds the same triangles in any corner order and within its
// tolerance, a quad split along its other diagonal, and nothing that moved or changed shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/wavefront_mesh_testing.h"
#include "foundation/platform/fresh_folder_testing.h"

namespace {

const double kTolerance = 0.011;

TEST(WavefrontMeshTest, ReadsPiecesInLDrawAxes) {
  const std::string folder = makeFreshFolder("knobflip-mesh-");
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder + "/model.obj") << "v 1 2 3\nv 4 5 6\nv 7 8 10\nv 0 0 0\n"
                                          "g Piece000\nusemtl Red\nf 1//1 2//2 3//3\n"
                                          "g Piece001\nusemtl Blue\nf 4//4 2//2 3//3 1//1\n";
  const std::vector<MeshPiece> pieces = readWavefrontPieces(folder + "/model.obj");
  std::filesystem::remove_all(folder);
  ASSERT_EQ(2u, pieces.size());
  EXPECT_EQ("Piece000", pieces[0].name);
  EXPECT_EQ("Red", pieces[0].material);
  // LeoCAD writes LDraw's (x, y, z) as (x, z, -y).
  EXPECT_EQ((std::vector<Triangle>{{{{1, -3, 2}, {4, -6, 5}, {7, -10, 8}}}}), pieces[0].triangles);
  EXPECT_EQ("Blue", pieces[1].material);
  EXPECT_EQ(2u, pieces[1].triangles.size());
}

TEST(WavefrontMeshTest, FindsTheSameTrianglesOnly) {
  const Triangle triangle = {{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}};
  const struct {
    const char* name;
    Triangle other;
    bool same;
  } cases[] = {
      {"corners in another order", {{{0, 0, 10}, {10, 0, 0}, {0, 0, 0}}}, true},
      {"within the tolerance", {{{0.01, 0, 0}, {10, -0.01, 0}, {0, 0, 9.99}}}, true},
      {"a corner moved", {{{0, 0, 0}, {10, 0.02, 0}, {0, 0, 10}}}, false},
      {"mirrored", {{{0, 0, 0}, {-10, 0, 0}, {0, 0, 10}}}, false},
  };
  for (const auto& [name, other, same] : cases) {
    SCOPED_TRACE(name);
    TriangleBag bag(kTolerance);
    bag.add(triangle);
    EXPECT_EQ(same, bag.take(other));
    EXPECT_EQ(same ? 0u : 1u, bag.size());
  }
  // Each triangle once; all of a set or none.
  TriangleBag bag(kTolerance);
  bag.add(triangle);
  EXPECT_FALSE(bag.takeAll({triangle, triangle}));
  EXPECT_EQ(1u, bag.size());
  EXPECT_EQ(std::vector<Triangle>{triangle}, trianglesBeyond({triangle, triangle}, {triangle}, kTolerance));
}

TEST(WavefrontMeshTest, TakesOutAQuadSplitAlongItsOtherDiagonalOnly) {
  const Point a = {0, 0, 0}, b = {10, 0, 0}, c = {10, 0, 10}, d = {0, 0, 10};
  const struct {
    const char* name;
    Point d;
    bool same;
  } cases[] = {
      {"a convex quad", d, true},
      {"a concave quad", {6, 0, 4}, false},
      {"a quad not in a plane", {0, 1, 10}, false},
  };
  for (const auto& [name, corner, same] : cases) {
    SCOPED_TRACE(name);
    std::vector<Triangle> lost = {{{a, b, c}}, {{a, c, corner}}};
    std::vector<Triangle> gained = {{{b, corner, a}}, {{b, c, corner}}};
    takeOutQuadsSplitOtherwise(&lost, &gained, kTolerance);
    EXPECT_EQ(same ? 0u : 2u, lost.size());
    EXPECT_EQ(same ? 0u : 2u, gained.size());
  }
}

}  // namespace
