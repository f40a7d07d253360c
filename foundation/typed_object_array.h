#ifndef KNOBFLIP_FOUNDATION_TYPED_OBJECT_ARRAY_H
#define KNOBFLIP_FOUNDATION_TYPED_OBJECT_ARRAY_H

#include <cstdint>

#include "foundation/object_array.h"

/// An ObjectArray whose elements are T (a RefObject class); behaves exactly like ObjectArray.
/// Callers store only T through it, so that objectAtIndex can hand out T.
template <typename T>
class TypedObjectArray : public ObjectArray {
 public:
  explicit TypedObjectArray(uint32_t capacity = 0) : ObjectArray(capacity) {}
  /// Empty, with the storage block that LENDER holds, as PtrArray's.
  TypedObjectArray(void** block, uint32_t capacity, RefObject* lender)
      : ObjectArray(block, capacity, lender) {}

  /// A deep copy, as ObjectArray's.
  TypedObjectArray* copy() override {
    TypedObjectArray* result = new TypedObjectArray(count);
    copyElementsInto(result);
    return result;
  }

  /// The element at INDEX, not retained; null when INDEX >= count.
  T* objectAtIndex(uint32_t index) const { return static_cast<T*>(ObjectArray::objectAtIndex(index)); }

 protected:
  ~TypedObjectArray() override = default;
};

#endif
