#include "loader/brx_file_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/arena.h"
#include "foundation/platform/platform.h"
#include "loader/brx_model_testing.h"

namespace {

// The pieces of the text read from FILE, each ended by "|", and the error of the read; OPENED as
// BRXFileText::read takes it.
std::string piecesOf(std::FILE* file, const platform::FileFacts* opened = nullptr) {
  Arena* arena = new Arena();
  int error = -1;
  BRXFileText* text = BRXFileText::read(file, arena, &error, opened);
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

// What the open reported of a file is its size no longer once the file changes before it is read:
// the text is the file as read, and the allowance counts from the size reported at the open.
TEST(BRXFileTextTest, ReadsOnFromTheSizeReportedAtTheOpen) {
  const std::string beyondAllowance(BRXFileText::kGrowthAllowance + 1, 'x');
  const struct {
    const char* name;
    std::string appended;
    std::string expected;
  } rows[] = {
      {"unchanged", "", "0 a|0 b| error 0"},
      {"grown", "0 c\n", "0 a|0 b|0 c| error 0"},
      {"grown beyond the allowance", beyondAllowance, " error " + std::to_string(EFBIG)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::string path = folder.write("car.ldr", "0 a\n0 b\n");
    platform::FileFacts opened;
    std::FILE* file = platform::openRegularFile(path.c_str(), &opened);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(8u, opened.size);
    std::FILE* appending = std::fopen(path.c_str(), "ab");
    ASSERT_NE(nullptr, appending);
    std::fputs(row.appended.c_str(), appending);
    std::fclose(appending);
    EXPECT_EQ(row.expected, piecesOf(file, &opened));
    std::fclose(file);
  }
}

// One pass over a piece finds where its text stops and whether a carriage return is left inside it,
// whichever of the eight bytes read at a time holds it. Each piece is shown ended by "|", by "!|"
// where it holds such a carriage return, by "+|" where it continues.
TEST(BRXFileTextTest, TellsCarriageReturnsInsideTheText) {
  const std::string nul(1, '\0');
  const std::string full(BRXFileText::kPieceLength - 1, 'a');
  std::string everyPlace;
  std::string everyPlaceExpected;
  for (std::size_t place = 0; place < 17; ++place) {
    everyPlace += std::string(place, 'x') + "\rb\n";
    everyPlaceExpected += std::string(place, 'x') + "\rb!|";
  }
  const struct {
    const char* name;
    std::string content;
    std::string expected;
  } rows[] = {
      {"line ends", "0 a\r\n0 b\r\r\n0 c\n0 d\r", "0 a|0 b|0 c|0 d|"},
      {"inside", "0 a\rb\n0 abcdefghijklmnop\rq\n", "0 a\rb!|0 abcdefghijklmnop\rq!|"},
      {"other controls are text", "0\ta\vb\fc\x01\x80\xff\x8d\n", "0\ta\vb\fc\x01\x80\xff\x8d|"},
      {"at every place of eight bytes", everyPlace, everyPlaceExpected},
      {"after a NUL", "0 abcdefghij" + nul + "\rb\n0 c\n", "0 abcdefghij|0 c|"},
      {"last in a piece that continues", full + "\rb\n", full + "\r+|b|"},
      {"inside a piece that continues", "a\r" + full + "\n", "a\r" + full.substr(1) + "!+|a|"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    std::FILE* file = platform::openRegularFile(folder.write("car.ldr", row.content).c_str());
    ASSERT_NE(nullptr, file);
    Arena* arena = new Arena();
    int error = -1;
    BRXFileText* text = BRXFileText::read(file, arena, &error);
    std::string pieces;
    BRXFileText::Piece piece;
    while (text->nextPiece(&piece)) {
      pieces += std::string(piece.text) + (piece.loneCarriageReturn ? "!" : "") + (piece.continues ? "+" : "") + "|";
    }
    EXPECT_EQ(row.expected, pieces);
    text->release();
    arena->release();
    std::fclose(file);
  }
}

// The pieces that a text of CONTENT is cut into, each ended by "|", by "!|" where it holds a carriage
// return that is no part of its line end, by "+|" where it continues.
std::string markedPiecesOf(const std::string& content) {
  TempFolder folder;
  std::FILE* file = platform::openRegularFile(folder.write("car.ldr", content).c_str());
  if (file == nullptr) return "not opened";
  Arena* arena = new Arena();
  int error = -1;
  BRXFileText* text = BRXFileText::read(file, arena, &error);
  std::fclose(file);
  std::string pieces;
  BRXFileText::Piece piece;
  while (text->nextPiece(&piece)) {
    pieces += std::string(piece.text) + (piece.loneCarriageReturn ? "!" : "") + (piece.continues ? "+" : "") + "|";
  }
  text->release();
  arena->release();
  return pieces;
}

// The search for the end of a line passes over many bytes at a time; wherever in those blocks, or
// in what is left after the last whole one, a line end, a NUL or a carriage return inside the text
// falls, the pieces are the same, and so they are where the file ends there.
TEST(BRXFileTextTest, CutsAlikeWhereverTheLineEndFalls) {
  const std::string nul(1, '\0');
  // What follows the bytes before it, and what the piece holds of it.
  struct Ending {
    const char* name;
    std::string after;
    std::string piece;
  };
  const Ending ends[] = {
      {"line feed", "\n", ""},
      {"carriage return and line feed", "\r\n", ""},
      {"two carriage returns and a line feed", "\r\r\n", ""},
      {"carriage return inside", "\rb\n", "\rb!"},
      {"NUL", nul + "b\rc\n", ""},
      {"tab", "\tb\n", "\tb"},
  };
  const Ending lasts[] = {
      {"no line end", "", ""},
      {"line feed", "\n", ""},
      {"carriage return", "\r", ""},
      {"carriage return and line feed", "\r\n", ""},
      {"NUL", nul, ""},
      {"NUL and text", nul + "b", ""},
  };
  for (std::size_t place = 0; place < 50; ++place) {
    const std::string before(place, 'x');
    for (const auto& end : ends) {
      SCOPED_TRACE(std::to_string(place) + " bytes before a " + end.name);
      EXPECT_EQ(before + end.piece + "|0 z|", markedPiecesOf(before + end.after + "0 z"));
      EXPECT_EQ("0 a|" + before + end.piece + "|", markedPiecesOf("0 a\n" + before + end.after));
    }
    for (const auto& last : lasts) {
      SCOPED_TRACE(std::to_string(place) + " bytes before " + last.name + " at the end");
      const std::string expected = place == 0 && last.after.empty() ? "" : before + last.piece + "|";
      EXPECT_EQ(expected, markedPiecesOf(before + last.after));
    }
  }
}

// A line of more characters than one piece holds goes on in the next piece; one that fills the
// piece exactly does not, and its line end is passed over with it.
TEST(BRXFileTextTest, CutsLinesAtThePieceLength) {
  const std::size_t length = BRXFileText::kPieceLength;
  const std::string full(length, 'a');
  const std::string nul(1, '\0');
  const struct {
    const char* name;
    std::string content;
    std::string expected;
  } rows[] = {
      {"one short, line feed", full.substr(1) + "\n0 z", full.substr(1) + "|0 z|"},
      {"one short, carriage return and line feed", full.substr(1) + "\r\n0 z", full.substr(1) + "|0 z|"},
      {"one short, carriage return at the end", full.substr(1) + "\r", full.substr(1) + "|"},
      {"full, line feed", full + "\n0 z", full + "|0 z|"},
      {"full, carriage return and line feed", full + "\r\n0 z", full + "+||0 z|"},
      {"full, at the end", full, full + "|"},
      {"full, NUL", full + nul + "b\n0 z", full + "+||0 z|"},
      {"one more, line feed", full + "b\n0 z", full + "+|b|0 z|"},
      {"one more, at the end", full + "b", full + "+|b|"},
      {"one more, carriage return", full + "\r", full + "+||"},
      {"NUL inside, line feed after the piece", "a" + nul + full + "\n0 z", "a|aa|0 z|"},
      {"carriage return last in the piece, line feed after it", full.substr(1) + "\r\n0 z",
       full.substr(1) + "|0 z|"},
      {"carriage return last in the piece, text after it", full.substr(1) + "\rb\n0 z",
       full.substr(1) + "\r+|b|0 z|"},
      {"two pieces and a line feed", full + full + "\n0 z", full + "+|" + full + "|0 z|"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, markedPiecesOf(row.content));
  }
}

}  // namespace
