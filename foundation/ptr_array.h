#ifndef KNOBFLIP_FOUNDATION_PTR_ARRAY_H
#define KNOBFLIP_FOUNDATION_PTR_ARRAY_H

#include <cstdint>

#include "foundation/ref_object.h"

/// Compares two elements given the addresses of their positions, as qsort does.
typedef int (*PtrArrayCompareFunction)(const void* first, const void* second);

/// A growable array of untyped pointers; it owns its storage block, never what the elements point
/// to. Out-of-range indices answer false, -1 or null and change nothing.
class PtrArray : public RefObject {
 public:
  /// Empty, with a storage block of CAPACITY positions (none for 0).
  explicit PtrArray(uint32_t capacity = 0);
  /// Empty, with the CAPACITY positions at BLOCK for its storage block: memory that LENDER holds,
  /// which the array retains while it keeps the block and never frees itself.
  PtrArray(void** block, uint32_t capacity, RefObject* lender);

  /// A new array of the same pointers, with capacity equal to this count.
  PtrArray* copy() override;
  void dealloc() override;

  /// Appends ELEMENT.
  virtual void addPointer(void* element);
  /// Places ELEMENT at INDEX, moving later elements up; nothing when INDEX > count. Grows by
  /// doubling (0 becomes 1); nothing when the block cannot grow.
  virtual void insertPointerAtIndex(void* element, uint32_t index);
  /// Overwrites the element at INDEX; false when INDEX >= count.
  virtual bool replacePointerAtIndex(void* element, uint32_t index);
  /// The first index holding ELEMENT, or -1.
  virtual int32_t indexOfPointer(const void* element) const;
  /// Takes out the element at INDEX, moving later ones down; false when out of range.
  virtual bool removePointerAtIndex(int32_t index);
  /// Removes the first occurrence of ELEMENT; false when absent.
  virtual bool removePointer(const void* element);
  /// Removes every element, last first, through removePointerAtIndex; keeps the block.
  virtual void removeAll();
  /// The element at INDEX, or null when INDEX >= count.
  virtual void* pointerAtIndex(uint32_t index) const;
  /// Replaces the block by one of exactly N positions; false when N < count or out of memory.
  virtual bool setCapacity(uint32_t n);
  /// Sorts the elements in place with qsort; equal elements end in no defined order.
  virtual void sortUsingFunction(PtrArrayCompareFunction compare);

  uint32_t getCount() const { return count; }
  uint32_t getCapacity() const { return capacity; }

 protected:
  ~PtrArray() override = default;

  /// Appends every element, in order, to DESTINATION.
  void copyPointersInto(PtrArray* destination) const;

  void** items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;

 private:
  /// Gives up the storage block: frees it, or releases what holds a block lent.
  void dropBlock();

  // What holds the storage block, when it was lent; null for a block of the array's own.
  RefObject* lender = nullptr;
};

#endif
