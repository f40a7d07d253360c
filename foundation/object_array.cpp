/*
 * Keeps one reference for each object held in a PtrArray and gives it up when the element is
 * removed or replaced. A block that could not grow shows only as an unchanged count, so the
 * inserting methods compare count before and after. removeAll and the removals by object go
 * through removeObjectAtIndex.
 */
#include "foundation/object_array.h"

namespace {

// Valid only for pointers stored as RefObject*, since a void* keeps no type to adjust from.
RefObject* asObject(void* element) { return static_cast<RefObject*>(element); }

}  // namespace

ObjectArray::ObjectArray(uint32_t capacity) : PtrArray(capacity) {}

ObjectArray::ObjectArray(void** block, uint32_t capacity, RefObject* lender)
    : PtrArray(block, capacity, lender) {}

ObjectArray* ObjectArray::copy() {
  ObjectArray* result = new ObjectArray(count);
  copyElementsInto(result);
  return result;
}

// Each copy arrives with a reference of its own, which adoptObject takes over; addObject would
// retain it once more and leak it. DESTINATION must be another array, as count is read on every
// pass and would grow with i.
void ObjectArray::copyElementsInto(ObjectArray* destination) const {
  for (uint32_t i = 0; i < count; i++) {
    destination->adoptObject(copyObject(asObject(items[i])));
  }
}

void ObjectArray::dealloc() {
  for (uint32_t i = 0; i < count; i++) {
    releaseObject(asObject(items[i]));
  }
  count = 0;
  PtrArray::dealloc();
}

// Goes from the last element down, so no others have to move, and count is already lowered when
// each object is released.
void ObjectArray::removeAll() {
  while (count > 0) {
    removeObjectAtIndex(static_cast<int32_t>(count - 1));
  }
}

void ObjectArray::addObject(RefObject* object) { insertObjectAtIndex(object, count); }

// Takes over the caller's reference even on failure, when OBJECT is released and may be gone on
// return.
void ObjectArray::adoptObject(RefObject* object) {
  const uint32_t countBefore = count;
  addPointer(object);
  if (count == countBefore) releaseObject(object);
}

void ObjectArray::insertObjectAtIndex(RefObject* object, uint32_t index) {
  if (index > count) {
    return;
  }
  retainObject(object);
  uint32_t countBefore = count;
  insertPointerAtIndex(object, index);
  // The block could not grow: the array holds no reference, so give it back.
  if (count == countBefore) {
    releaseObject(object);
  }
}

bool ObjectArray::replaceObjectAtIndex(RefObject* object, uint32_t index) {
  if (index >= count) {
    return false;
  }
  RefObject* stored = asObject(items[index]);
  if (stored != object) {
    // Retain first: releasing the old element may free what keeps OBJECT alive.
    retainObject(object);
    // Stored before the old element is released, so a dealloc that reads this index finds the new
    // object.
    items[index] = object;
    releaseObject(stored);
  }
  return true;
}

// Equality is asked of OBJECT, not of the element; a null OBJECT finds the first null element.
int32_t ObjectArray::indexOfObject(const RefObject* object) const {
  for (uint32_t i = 0; i < count; i++) {
    const RefObject* element = asObject(items[i]);
    bool matches = object == nullptr ? element == nullptr : element != nullptr && object->isEqual(element);
    if (matches) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t ObjectArray::indexOfObjectIdenticalTo(const RefObject* object) const { return indexOfPointer(object); }

bool ObjectArray::removeObjectAtIndex(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= count) {
    return false;
  }
  // Take the element out before releasing it, so a dealloc that reaches back into this array
  // finds it consistent.
  RefObject* element = asObject(items[index]);
  removePointerAtIndex(index);
  releaseObject(element);
  return true;
}

// An absent object gives index -1, which removeObjectAtIndex turns into false.
bool ObjectArray::removeObject(const RefObject* object) { return removeObjectAtIndex(indexOfObject(object)); }

bool ObjectArray::removeObjectIdenticalTo(const RefObject* object) {
  return removeObjectAtIndex(indexOfObjectIdenticalTo(object));
}

RefObject* ObjectArray::objectAtIndex(uint32_t index) const { return asObject(pointerAtIndex(index)); }
