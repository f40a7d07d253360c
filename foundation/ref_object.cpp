/*
 * Keeps the reference count and destroys the object through dealloc when release brings it to
 * exactly 0. An autoreleased object keeps its count until the pool drains, which lowers the count
 * directly without calling release.
 */
#include "foundation/ref_object.h"

#include "foundation/release_pool.h"

RefObject* RefObject::retain() {
  retainCount++;
  return this;
}

void RefObject::release() {
  retainCount--;
  if (retainCount == 0) {
    // The object may be gone after this call, so no member can be used past it.
    dealloc();
  }
}

RefObject* RefObject::autorelease() {
  ReleasePool::deferRelease(this);
  return this;
}

bool RefObject::isEqual(const RefObject* other) const { return other == this; }

RefObject* RefObject::copy() { return nullptr; }

void RefObject::dealloc() { delete this; }

void releaseObject(RefObject* object) {
  if (object != nullptr) {
    object->release();
  }
}

RefObject* copyObject(RefObject* object) { return object != nullptr ? object->copy() : nullptr; }
