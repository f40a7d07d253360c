#ifndef KNOBFLIP_FOUNDATION_OBJECT_ARRAY_H
#define KNOBFLIP_FOUNDATION_OBJECT_ARRAY_H

#include <cstdint>

#include "foundation/ptr_array.h"

/// A PtrArray of RefObjects holding one reference on each element stored through the object
/// operations. The inherited pointer operations neither retain nor release (except removeAll).
class ObjectArray : public PtrArray {
 public:
  explicit ObjectArray(uint32_t capacity = 0);
  /// Empty, with the storage block that LENDER holds, as PtrArray's.
  ObjectArray(void** block, uint32_t capacity, RefObject* lender);

  /// A deep copy: element i is element i's own copy (null for classes that cannot be copied).
  ObjectArray* copy() override;
  /// Releases the elements first to last, then frees the block and the array.
  void dealloc() override;
  /// Releases the elements last to first.
  void removeAll() override;

  /// Retains and appends OBJECT.
  virtual void addObject(RefObject* object);
  /// Appends OBJECT, taking over the caller's reference; releases OBJECT when the block cannot grow.
  void adoptObject(RefObject* object);
  /// Retains OBJECT and places it at INDEX; nothing stored or retained when INDEX > count.
  virtual void insertObjectAtIndex(RefObject* object, uint32_t index);
  /// Releases the element at INDEX and retains OBJECT in its place (no change for the same
  /// object); false when INDEX >= count.
  virtual bool replaceObjectAtIndex(RefObject* object, uint32_t index);
  /// The first index whose element OBJECT's isEqual accepts (or null for null), or -1.
  virtual int32_t indexOfObject(const RefObject* object) const;
  /// The first index holding this very OBJECT, or -1.
  virtual int32_t indexOfObjectIdenticalTo(const RefObject* object) const;
  /// Releases and takes out the element at INDEX; false when out of range.
  virtual bool removeObjectAtIndex(int32_t index);
  /// Removes the first element equal to OBJECT; false when absent.
  virtual bool removeObject(const RefObject* object);
  /// Removes the first occurrence of this very OBJECT; false when absent.
  virtual bool removeObjectIdenticalTo(const RefObject* object);

  /// The element at INDEX, not retained; null when INDEX >= count.
  RefObject* objectAtIndex(uint32_t index) const;

 protected:
  ~ObjectArray() override = default;

  /// Stores a copy of every element into the empty DESTINATION, which has room for them.
  void copyElementsInto(ObjectArray* destination) const;
};

#endif
