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
// Where a block starts: on a large page of the system, so that the block is made of whole large pages
// and goes back to the system in them, which unmaps far faster than pages split at its ends.
constexpr std::align_val_t kBlockAlignment{std::size_t(2) << 20};
// The current block's pages are made ready up to this far ahead of the room handed out, so that
// filling the block seldom waits for the system to clear a fresh page: far enough for the
// background thread to keep ahead while it waits for a processor on a busy machine.
constexpr std::size_t kPreparedAhead = std::size_t(8) << 20;
// What is asked to be made ready at a time, and the least distance ahead: a large page.
constexpr std::size_t kPreparedStep = std::size_t(2) << 20;

}  // namespace

// The header of a block, aligned as new aligns it, which keeps the room after it aligned for any object.
struct Arena::Block {
  Block* previous;
  std::max_align_t alignment;
};

Arena::Arena()
    : blocks(nullptr), next(nullptr), end(nullptr), prepared(nullptr), spare(nullptr), allocated(0) {}

void Arena::dealloc() {
  while (blocks != nullptr) {
    Block* previous = blocks->previous;
    ::operator delete(blocks, kBlockAlignment);
    blocks = previous;
  }
  next = nullptr;
  end = nullptr;
  prepared = nullptr;
  spare = nullptr;
  RefObject::dealloc();
}

char* Arena::takeBlock(std::size_t size, bool current) {
  char* memory = static_cast<char*>(::operator new(sizeof(Block) + size, kBlockAlignment));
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
  // A quarter of what was handed out so far, so that a small tree makes few pages ready that it
  // never takes.
  const std::size_t ahead = std::min(kPreparedAhead, std::max(kPreparedStep, allocated / 4));
  return prepared <= next || static_cast<std::size_t>(prepared - next) < ahead;
}

void Arena::prepareAhead() {
  while (prepared < end && wantsPreparing()) {
    const std::size_t size = std::min(kPreparedStep, static_cast<std::size_t>(end - prepared));
    platform::preparePages(prepared, size);
    prepared += size;
  }
  // The first write to a fresh block would otherwise come right after it is taken, before the
  // pages asked for could be ready.
  if (prepared == end && spare == nullptr) {
    spare = takeBlock(kBlockSize, false);
    platform::preparePages(spare, kPreparedStep);
  }
}

void* Arena::allocate(std::size_t size, std::size_t alignment) {
  allocated += size;
  if (size > kOwnBlockSize) return takeBlock(size, false);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(next);
  // A power of two: a mask takes the remainder, where a division would cost the most of a call.
  std::size_t padding = static_cast<std::size_t>(-at & (alignment - 1));
  if (next == nullptr || static_cast<std::size_t>(end - next) < padding + size) {
    if (spare != nullptr) {
      next = spare;
      end = spare + kBlockSize;
      prepared = spare + kPreparedStep;
      spare = nullptr;
    } else {
      takeBlock(kBlockSize, true);
    }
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
