#ifndef KNOBFLIP_FOUNDATION_TYPED_PTR_ARRAY_H
#define KNOBFLIP_FOUNDATION_TYPED_PTR_ARRAY_H

#include <cstdint>

#include "foundation/ptr_array.h"

/// A PtrArray whose elements point to T; behaves exactly like PtrArray.
template <typename T>
class TypedPtrArray : public PtrArray {
 public:
  explicit TypedPtrArray(uint32_t capacity = 0) : PtrArray(capacity) {}

  /// A new array of the same pointers, with capacity equal to this count.
  TypedPtrArray* copy() override {
    TypedPtrArray* result = new TypedPtrArray(count);
    copyPointersInto(result);
    return result;
  }

  /// The element at INDEX, or null when INDEX >= count.
  T* elementAtIndex(uint32_t index) const { return static_cast<T*>(pointerAtIndex(index)); }

 protected:
  ~TypedPtrArray() override = default;
};

#endif
