#include "foundation/arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

// Filled to different points: not at all, to the end of its first block, into the block that
// follows, and with a piece of a block of its own. Every piece is aligned
// for any object and can be written whole; the sanitizers' build finds a block freed twice or never.
TEST(ArenaTest, FreesEveryBlockOnceWhereverFillingStopped) {
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  struct Case {
    const char* name;
    std::size_t smallBytes;
    std::size_t ownBlockBytes;
  };
  const Case cases[] = {
      {"nothing handed out", 0, 0},
      {"first block filled to its end", 16 * kMiB - 64, 0},
      {"into the block that follows", 20 * kMiB, 0},
      {"through many blocks", 100 * kMiB, 0},
      {"a piece of its own after a small one", 2 * kMiB, 5 * kMiB},
  };
  constexpr std::size_t kPieceSize = 64 * 1024 - 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena* arena = new Arena();
    std::size_t total = 0;
    for (std::size_t handedOut = 0; handedOut < c.smallBytes; handedOut += kPieceSize) {
      const std::size_t size = std::min(kPieceSize, c.smallBytes - handedOut);
      void* piece = arena->allocate(size, alignof(std::max_align_t));
      ASSERT_TRUE(isAligned(piece, alignof(std::max_align_t)));
      std::memset(piece, 0x5A, size);
      total += size;
      if (c.ownBlockBytes != 0 && handedOut == 0) {
        void* own = arena->allocate(c.ownBlockBytes, alignof(std::max_align_t));
        ASSERT_TRUE(isAligned(own, alignof(std::max_align_t)));
        std::memset(own, 0xA5, c.ownBlockBytes);
        total += c.ownBlockBytes;
      }
    }
    EXPECT_EQ(total, arena->getAllocatedSize());
    arena->release();
  }
}

// A piece too large to share a block leaves the current block's room to the pieces after it.
TEST(ArenaTest, KeepsFillingTheCurrentBlockAfterAPieceOfItsOwn) {
  Arena* arena = new Arena();
  char* before = static_cast<char*>(arena->allocate(24, 8));
  void* own = arena->allocate(std::size_t(6) << 20, alignof(std::max_align_t));
  char* after = static_cast<char*>(arena->allocate(24, 8));
  EXPECT_EQ(before + 24, after);
  EXPECT_TRUE(isAligned(own, alignof(std::max_align_t)));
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
