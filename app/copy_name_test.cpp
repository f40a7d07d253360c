/*
 * Pins down copy names by comparing whole strings, varying the transform, the source name and the
 * byte length in turn.
 */
#include "app/copy_name.h"

#include <gtest/gtest.h>

namespace {

Mat4 diagonal(float x, float y, float z) {
  Mat4 matrix = identityMatrix();
  matrix[0] = x;
  matrix[5] = y;
  matrix[10] = z;
  return matrix;
}

TEST(CopyNameTest, ExtensionTellsHowTheCopyIsUsed) {
  EXPECT_EQ("car.kfs", makeCopyName("car.dat", identityMatrix()));
  EXPECT_EQ("car.kf2", makeCopyName("car.dat", diagonal(1, 1, -1)));
  // Two negative axes cancel out, so this is a rotation and not a mirroring; the zero scale below
  // has determinant 0 and counts as unmirrored too.
  EXPECT_EQ("car.kfs", makeCopyName("car.dat", diagonal(-1, -1, 1)));
  EXPECT_EQ("car.kfs", makeCopyName("car.dat", diagonal(1, 0, 1)));
}

TEST(CopyNameTest, OnlyTheFileNamePartHasAnExtension) {
  const struct {
    const char* source;
    const char* copy;
  } rows[] = {
      {"car.dat", "car.kfs"},
      {"car.part.ldr", "car.part.kfs"},
      {"car", "car.kfs"},
      {"car.", "car.kfs"},
      {".dat", ".kfs"},
      {"", ".kfs"},
      {"models.v2/car", "models.v2/car.kfs"},
      {"models.v2\\car", "models.v2\\car.kfs"},
      {"/lib/p.x/stud.dat", "/lib/p.x/stud.kfs"},
      {"C:\\LDRAW\\PARTS\\3001.DAT", "C:\\LDRAW\\PARTS\\3001.kfs"},
      {"car.kfs", "car.kfs"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    // The identity keeps the new extension at ".kfs", so rows differ only in where the name is
    // cut.
    EXPECT_EQ(row.copy, makeCopyName(row.source, identityMatrix()));
  }
}

TEST(CopyNameTest, ReplacesWithinTheGivenLengthOnly) {
  const char text[] = "sub.dat 0.5";
  // Seven bytes end after "sub.dat"; searching further would find the '.' of "0.5" first. Three
  // bytes hold no '.', so the extension is appended.
  EXPECT_EQ("sub.kf2", replaceExtension(text, 7, diagonal(-1, 1, 1)));
  EXPECT_EQ("sub.kfs", replaceExtension(text, 3, identityMatrix()));
}

}  // namespace
