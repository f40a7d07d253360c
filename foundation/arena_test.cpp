#include "foundation/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isAligned(const void* memory, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(memory) % alignment == 0;
}

// Many small pieces of mixed sizes and alignments, more than one block holds, and a few too large
// for any block: each is aligned, and none overlaps another, as the pattern written into each
// survives every later allocation.
TEST(ArenaTest, HandsOutAlignedPiecesThatDoNotOverlap) {
  Arena* arena = new Arena();
  struct Piece {
    unsigned char* bytes;
    std::size_t size;
  };
  std::vector<Piece> pieces;
  const std::size_t alignments[] = {1, 2, 4, 8, 16};
  std::size_t total = 0;
  for (std::size_t i = 0; i < 400000; ++i) {
    const std::size_t alignment = alignments[i % 5];
    const std::size_t size = i % 10007 == 0 ? (std::size_t(5) << 20) + i : 1 + i % 97;
    auto* bytes = static_cast<unsigned char*>(arena->allocate(size, alignment));
    ASSERT_TRUE(isAligned(bytes, alignment)) << "piece " << i;
    std::memset(bytes, static_cast<int>(i & 0xFF), size);
    pieces.push_back({bytes, size});
    total += size;
  }
  EXPECT_EQ(total, arena->getAllocatedSize());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    for (std::size_t k = 0; k < piece.size; k += 1 + piece.size / 8) {
      ASSERT_EQ(i & 0xFF, piece.bytes[k]) << "piece " << i << " was overwritten";
    }
  }
  arena->release();
}

TEST(ArenaTest, CopiesTextWithATerminator) {
  Arena* arena = new Arena();
  const char text[] = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat";
  char* copy = arena->copyText(text, 8);
  EXPECT_EQ(std::string("1 16 0 0"), copy);
  EXPECT_NE(text, copy);
  EXPECT_EQ(std::string(""), arena->copyText(text, 0));
  arena->release();
}

}  // namespace
