#ifndef KNOBFLIP_FOUNDATION_ARENA_H
#define KNOBFLIP_FOUNDATION_ARENA_H

#include <cstddef>
#include <vector>

#include "foundation/ref_object.h"

/// Memory for many small objects that go together, such as the lines of a model tree and their
/// text: handed out from large blocks one after the other and freed all at once in dealloc. What is
/// placed in an arena holds a reference on it, so the memory lasts as long as the last of them.
class Arena : public RefObject {
 public:
  /// An empty arena (count 1); blocks are taken as they are needed.
  Arena();

  /// Frees every block.
  void dealloc() override;

  /// SIZE bytes at a multiple of ALIGNMENT (a power of two up to that of any object), valid until
  /// the arena goes. Fails as new does when the system has no memory left.
  void* allocate(std::size_t size, std::size_t alignment);
  /// A copy of the LENGTH bytes at TEXT followed by a NUL.
  char* copyText(const char* text, std::size_t length);

  /// The bytes handed out so far.
  std::size_t getAllocatedSize() const { return allocated; }

 protected:
  ~Arena() override = default;

 private:
  /// Takes a block of SIZE bytes, freed in dealloc.
  char* takeBlock(std::size_t size);

  // Every block taken.
  std::vector<void*> blocks;
  // The free room of the current block; both null before the first.
  char* next;
  char* end;
  std::size_t allocated;
};

#endif
