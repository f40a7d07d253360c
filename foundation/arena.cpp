#include "foundation/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/platform/platform.h"

namespace {

// Large enough that taking blocks costs nothing next to filling them, and a whole number of the
// system's large pages.
constexpr std::size_t kBlockSize = std::size_t(16) << 20;
// A request larger than this gets a block of its own, so that the current block's room is not lost.
constexpr std::size_t kOwnBlockSize = kBlockSize / 4;
// The current block's pages are made ready this far ahead of the room handed out, a large page at
// a time, so that filling the block seldom waits for the system to clear a fresh page.
constexpr std::size_t kPreparedAhead = std::size_t(2) << 20;

}  // namespace

// The header of a block, aligned as new aligns it, which keeps the room after it aligned for any object.
struct Arena::Block {
  Block* previous;
  std::max_align_t alignment;
};

Arena::Arena() : blocks(nullptr), next(nullptr), end(nullptr), prepared(nullptr), allocated(0) {}

void Arena::dealloc() {
  while (blocks != nullptr) {
    Block* previous = blocks->previous;
    delete[] reinterpret_cast<char*>(blocks);
    blocks = previous;
  }
  next = nullptr;
  end = nullptr;
  prepared = nullptr;
  RefObject::dealloc();
}

char* Arena::takeBlock(std::size_t size, bool current) {
  char* memory = new char[sizeof(Block) + size];
  platform::adviseLargePages(memory, sizeof(Block) + size);
  blocks = new (memory) Block{blocks, {}};
  char* room = memory + sizeof(Block);
  if (current) {
    next = room;
    end = room + size;
    prepared = room;
  }
  return room;
}

bool Arena::wantsPreparing() const {
  return prepared < end && (prepared <= next || static_cast<std::size_t>(prepared - next) < kPreparedAhead);
}

void Arena::prepareAhead() {
  while (wantsPreparing()) {
    const std::size_t size = std::min(kPreparedAhead, static_cast<std::size_t>(end - prepared));
    platform::preparePages(prepared, size);
    prepared += size;
  }
}

void* Arena::allocate(std::size_t size, std::size_t alignment) {
  allocated += size;
  if (size > kOwnBlockSize) return takeBlock(size, false);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(next);
  std::size_t padding = static_cast<std::size_t>((alignment - at % alignment) % alignment);
  if (next == nullptr || static_cast<std::size_t>(end - next) < padding + size) {
    takeBlock(kBlockSize, true);
    padding = 0;
  }
  char* result = next + padding;
  next = result + size;
  if (wantsPreparing()) prepareAhead();
  return result;
}

char* Arena::copyText(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(allocate(length + 1, 1));
  if (length != 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}
