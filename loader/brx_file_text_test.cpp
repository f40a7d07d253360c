#include "loader/brx_file_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/arena.h"
#include "foundation/platform/platform.h"
#include "loader/brx_model_testing.h"

namespace {

// The pieces of the text read from FILE, each ended by "|", and the error of the read.
std::string piecesOf(std::FILE* file) {
  Arena* arena = new Arena();
  int error = -1;
  BRXFileText* text = BRXFileText::read(file, arena, &error);
  std::string pieces;
  BRXFileText::Piece piece;
  while (text->nextPiece(&piece)) pieces += std::string(piece.text) + "|";
  text->release();
  arena->release();
  return pieces + " error " + std::to_string(error);
}

// A file is read whole whether it holds what its size said when it was opened or has grown since.
TEST(BRXFileTextTest, ReadsTheFileWholeAsItIsWhenRead) {
  TempFolder folder;
  const std::string path = folder.write("car.ldr", "0 a\r\n0 b\n0 c");
  std::FILE* file = platform::openRegularFile(path.c_str());
  ASSERT_NE(nullptr, file);
  EXPECT_EQ("0 a|0 b|0 c| error 0", piecesOf(file));
  std::fclose(file);

  file = platform::openRegularFile(path.c_str());
  ASSERT_NE(nullptr, file);
  std::FILE* appending = std::fopen(path.c_str(), "ab");
  ASSERT_NE(nullptr, appending);
  std::fputs("\n0 d\n", appending);
  std::fclose(appending);
  EXPECT_EQ("0 a|0 b|0 c|0 d| error 0", piecesOf(file));
  std::fclose(file);
}

}  // namespace
