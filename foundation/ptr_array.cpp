/*
 * Keeps the elements packed at the front of one block, with count never above capacity. Appending
 * goes through insertion, and removing by value or removing all goes through removal by index, so
 * the shifting is done in two places. Growth and setCapacity fill a new block before dropBlock
 * gives up the old one, owned or lent.
 */
#include "foundation/ptr_array.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The largest capacity that still doubles within 32 bits.
constexpr uint32_t kLargestDoublableCapacity = UINT32_MAX / 2;

}  // namespace

PtrArray::PtrArray(uint32_t capacity) {
  if (capacity != 0) {
    items = new (std::nothrow) void*[capacity];
    if (items != nullptr) {
      // Set only once the block exists: after a failed allocation the array is empty with capacity
      // 0, and the next insertion tries again.
      this->capacity = capacity;
    }
  }
}

PtrArray::PtrArray(void** block, uint32_t capacity, RefObject* lender)
    : items(block), capacity(capacity), lender(retainObject(lender)) {}

// Leaves count and capacity alone, so the caller must set them to match the next block. Elements
// still wanted must be copied out first, as the release may free a lent block.
void PtrArray::dropBlock() {
  if (lender != nullptr) {
    lender->release();
    // With no lender, the next block counts as the array's own and is freed with delete[].
    lender = nullptr;
  } else {
    delete[] items;
  }
  items = nullptr;
}

PtrArray* PtrArray::copy() {
  PtrArray* result = new PtrArray(count);
  copyPointersInto(result);
  return result;
}

void PtrArray::copyPointersInto(PtrArray* destination) const {
  for (uint32_t i = 0; i < count; i++) {
    destination->addPointer(items[i]);
  }
}

void PtrArray::dealloc() {
  dropBlock();
  RefObject::dealloc();
}

void PtrArray::addPointer(void* element) { insertPointerAtIndex(element, count); }

void PtrArray::insertPointerAtIndex(void* element, uint32_t index) {
  if (index > count) {
    return;
  }
  if (count + 1 > capacity) {
    if (capacity > kLargestDoublableCapacity) {
      return;
    }
    uint32_t newCapacity = capacity == 0 ? 1 : capacity * 2;
    void** newItems = new (std::nothrow) void*[newCapacity];
    if (newItems == nullptr) {
      return;
    }
    if (count != 0) {
      std::memcpy(newItems, items, index * sizeof(void*));
      // Leaves the gap while copying: with count 4 and index 1, one element goes to position 0 and
      // three to positions 2 to 4.
      std::memcpy(newItems + index + 1, items + index, (count - index) * sizeof(void*));
    }
    dropBlock();
    items = newItems;
    capacity = newCapacity;
  } else if (index < count) {
    std::memmove(items + index + 1, items + index, (count - index) * sizeof(void*));
  }
  items[index] = element;
  count++;
}

bool PtrArray::replacePointerAtIndex(void* element, uint32_t index) {
  if (index >= count) {
    return false;
  }
  items[index] = element;
  return true;
}

int32_t PtrArray::indexOfPointer(const void* element) const {
  for (uint32_t i = 0; i < count; i++) {
    if (items[i] == element) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

bool PtrArray::removePointerAtIndex(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= count) {
    return false;
  }
  uint32_t position = static_cast<uint32_t>(index);
  // Lowered first, so that count - position is the number of later elements: removing index 1 of 5
  // moves 3.
  count--;
  std::memmove(items + position, items + position + 1, (count - position) * sizeof(void*));
  return true;
}

// An absent element gives index -1, which removePointerAtIndex refuses.
bool PtrArray::removePointer(const void* element) { return removePointerAtIndex(indexOfPointer(element)); }

void PtrArray::removeAll() {
  while (count > 0) {
    removePointerAtIndex(static_cast<int32_t>(count - 1));
  }
}

void* PtrArray::pointerAtIndex(uint32_t index) const { return index < count ? items[index] : nullptr; }

bool PtrArray::setCapacity(uint32_t n) {
  if (n < count) {
    return false;
  }
  void** newItems = nullptr;
  if (n != 0) {
    newItems = new (std::nothrow) void*[n];
    if (newItems == nullptr) {
      return false;
    }
    if (count != 0) {
      std::memcpy(newItems, items, count * sizeof(void*));
    }
  }
  dropBlock();
  items = newItems;
  capacity = n;
  return true;
}

void PtrArray::sortUsingFunction(PtrArrayCompareFunction compare) {
  // Also keeps a null block from qsort, as an empty array may have none.
  if (count > 1) {
    std::qsort(items, count, sizeof(void*), compare);
  }
}
