// Counting replacements of the global allocation functions for the test process.
#include "loader/live_allocations_testing.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Under AddressSanitizer or ThreadSanitizer the sanitizer's own allocator serves the program.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KNOBFLIP_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC reports its sanitizers through these predefined macros, Clang through __has_feature.
#define KNOBFLIP_SANITIZER_ALLOCATOR 1
#endif

#ifdef KNOBFLIP_SANITIZER_ALLOCATOR

extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

std::size_t liveAllocations() { return __sanitizer_get_current_allocated_bytes(); }

#else

namespace {

// Atomic because any thread may allocate. The constant initializer sets it before dynamic
// initialization, so blocks allocated by other files' static constructors are counted too.
std::atomic<std::size_t> gLiveBlocks{0};

void* allocate(std::size_t size) noexcept {
  // malloc(0) may return null, which allocateOrThrow would take for exhaustion, so a zero-size
  // request asks for one byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) ++gLiveBlocks;
  return block;
}

void deallocate(void* block) noexcept {
  // Deleting null is legal and was never counted; decrementing for it at a count of 0 would wrap
  // to the largest size_t.
  if (block == nullptr) return;
  --gLiveBlocks;
  std::free(block);
}

void* allocateOrThrow(std::size_t size) {
  void* block = allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

std::size_t liveAllocations() { return gLiveBlocks; }

// Every form below goes through the same malloc and free pair, so new[] followed by delete[] takes
// the count from n to n + 1 and back.
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { deallocate(block); }
void operator delete[](void* block) noexcept { deallocate(block); }
// The size is ignored because blocks are counted, not bytes.
void operator delete(void* block, std::size_t) noexcept { deallocate(block); }
void operator delete[](void* block, std::size_t) noexcept { deallocate(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { deallocate(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { deallocate(block); }

#endif
