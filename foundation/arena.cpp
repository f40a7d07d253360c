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
// The blocks after the first grow with what was handed out, up to this: a block is mapped, and its
// pages advised, under a lock of the whole process that every thread filling a fresh page also
// takes, so a large tree takes few blocks. Pages of a block never handed out are never made.
constexpr std::size_t kLargestBlockSize = std::size_t(256) << 20;
// A request larger than this gets a block of its own, so that the current block's room is not lost.
constexpr std::size_t kOwnBlockSize = kBlockSize / 4;
// Where a block starts: on a large page of the system, so that the block is made of whole large pages
// and goes back to the system in them, which unmaps far faster than pages split at its ends.
constexpr std::align_val_t kBlockAlignment{std::size_t(2) << 20};
// The pages are made ready up to this far ahead of the room handed out, on into the spare block
// past the current one's end, so that filling the blocks seldom waits for the system to clear a
// fresh page: far enough for the background thread to keep ahead while it waits for a processor on
// a busy machine.
constexpr std::size_t kPreparedAhead = std::size_t(8) << 20;
// What is asked to be made ready at a time, and the least distance ahead: a large page.
constexpr std::size_t kPreparedStep = std::size_t(2) << 20;

// The bytes from AT up to the next multiple of ALIGNMENT, a power of two: a mask takes the
// remainder, where a division would cost the most of a call.
std::size_t paddingAt(const char* at, std::size_t alignment) {
  return static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(at) & (alignment - 1));
}

}  // namespace

static_assert(kBlockSize % kPreparedStep == 0 && kLargestBlockSize % kPreparedStep == 0 &&
                  kPreparedAhead <= kBlockSize,
              "a block is asked for in whole steps, and the pages asked for ahead end within the spare");
static_assert(static_cast<std::size_t>(kBlockAlignment) % kPreparedStep == 0,
              "each step asked for is a whole large page");

Arena::Arena()
    : next(nullptr),
      end(nullptr),
      prepared(nullptr),
      spare(nullptr),
      sparePrepared(nullptr),
      spareSize(0),
      allocated(0) {
  // Whatever the owner does before the first allocation gives the first pages time to be ready.
  startSpareBlock();
  prepareAhead();
}

void Arena::dealloc() {
  for (void* block : blocks) ::operator delete(block, kBlockAlignment);
  RefObject::dealloc();
}

char* Arena::takeBlock(std::size_t size) {
  // The record comes first, so that a block taken always has one.
  blocks.push_back(nullptr);
  char* block = static_cast<char*>(::operator new(size, kBlockAlignment));
  blocks.back() = block;
  platform::adviseLargePages(block, size);
  return block;
}

void Arena::takeSpareBlock() {
  // As large as what was handed out so far, in whole large pages, unless room must not be taken
  // ahead of need.
  const std::size_t grown = (allocated + kPreparedStep - 1) / kPreparedStep * kPreparedStep;
  spareSize = platform::isAddressSpaceLimited() ? kBlockSize
                                                : std::min(kLargestBlockSize, std::max(kBlockSize, grown));
  spare = takeBlock(spareSize);
  sparePrepared = spare;
}

void Arena::startSpareBlock() {
  if (spare == nullptr) takeSpareBlock();
  next = spare;
  end = spare + spareSize;
  prepared = sparePrepared;
  spare = nullptr;
  sparePrepared = nullptr;
}

bool Arena::wantsPreparing() const {
  // A quarter of what was handed out so far, so that a small tree makes few pages ready that it
  // never takes.
  const std::size_t ahead = std::min(kPreparedAhead, std::max(kPreparedStep, allocated / 4));
  return prepared < next ||
         static_cast<std::size_t>(prepared - next) + static_cast<std::size_t>(sparePrepared - spare) < ahead;
}

void Arena::prepareAhead() {
  // The pages up to NEXT, and the rest of the large page it is in, are being written by the caller
  // now: asked for, they could not be ready in time.
  if (prepared < next) prepared = next + paddingAt(next, kPreparedStep);
  while (wantsPreparing()) {
    if (prepared == end && spare == nullptr) takeSpareBlock();
    char*& asked = prepared < end ? prepared : sparePrepared;
    platform::preparePages(asked, kPreparedStep);
    asked += kPreparedStep;
  }
}

void* Arena::allocate(std::size_t size, std::size_t alignment) {
  allocated += size;
  if (size > kOwnBlockSize) return takeBlock(size);
  std::size_t padding = paddingAt(next, alignment);
  if (static_cast<std::size_t>(end - next) < padding + size) {
    startSpareBlock();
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
