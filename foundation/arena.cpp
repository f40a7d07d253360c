#include "foundation/arena.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Large enough that taking blocks costs nothing next to filling them; pages of a block never
// handed out are never made.
constexpr std::size_t kBlockSize = std::size_t(16) << 20;

// A request larger than this gets a block of its own, so that the current block's room is not lost.
constexpr std::size_t kOwnBlockSize = kBlockSize / 4;

// The bytes from AT up to the next multiple of ALIGNMENT, a power of two: a mask takes the
// remainder, where a division would cost the most of a call.
std::size_t paddingAt(const char* at, std::size_t alignment) {
  return static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(at) & (alignment - 1));
}

}  // namespace

Arena::Arena() : next(nullptr), end(nullptr), allocated(0) {}

void Arena::dealloc() {
  for (void* block : blocks) ::operator delete(block);
  RefObject::dealloc();
}

char* Arena::takeBlock(std::size_t size) {
  // The record comes first, so that a block taken always has one.
  blocks.push_back(nullptr);
  char* block = static_cast<char*>(::operator new(size));
  blocks.back() = block;
  return block;
}

void* Arena::allocate(std::size_t size, std::size_t alignment) {
  allocated += size;
  if (size > kOwnBlockSize) return takeBlock(size);
  std::size_t padding = paddingAt(next, alignment);
  if (next == nullptr || static_cast<std::size_t>(end - next) < padding + size) {
    next = takeBlock(kBlockSize);
    end = next + kBlockSize;
    padding = 0;
  }
  char* result = next + padding;
  next = result + size;
  return result;
}

char* Arena::copyText(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(allocate(length + 1, 1));
  if (length != 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}
