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
  /// An empty arena (count 1) with its first block, whose first pages are asked to be made ready
  /// at once; the other blocks are taken as they are needed.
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
  /// Takes the block that follows the current one, none of whose pages are asked for yet.
  void takeSpareBlock();
  /// Makes the spare block, taken now if it was not yet, the current one.
  void startSpareBlock();
  /// Whether the pages asked to be made ready end too little past NEXT.
  bool wantsPreparing() const;
  /// Asks for the pages far enough past NEXT to be made ready: the rest of the current block's,
  /// then the first of the spare block's, which is taken once the current block's are all asked for.
  void prepareAhead();

  // Every block taken. The blocks hold nothing but what is handed out, so that the first write to
  // one is the first that its pages were asked to be ready for.
  std::vector<void*> blocks;
  // The free room of the current block.
  char* next;
  char* end;
  // Where the pages asked to be made ready end, in the current block.
  char* prepared;
  // The block that follows the current one, taken before the current one is full so that its first
  // pages are ready when it becomes the current one, and where the pages asked for in it end; both
  // null until then.
  char* spare;
  char* sparePrepared;
  // The size of the spare block once it is taken.
  std::size_t spareSize;
  std::size_t allocated;
};

#endif
