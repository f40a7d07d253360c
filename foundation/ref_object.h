#ifndef KNOBFLIP_FOUNDATION_REF_OBJECT_H
#define KNOBFLIP_FOUNDATION_REF_OBJECT_H

#include <cstdint>

class ReleasePool;

/// Base of every object: a reference count that starts at 1 for the creator. The last release
/// calls dealloc, which frees what the object owns and then the object itself. Create with new,
/// destroy only through release (or dealloc), never with delete.
class RefObject {
 public:
  RefObject() = default;
  RefObject(const RefObject&) = delete;
  RefObject& operator=(const RefObject&) = delete;

  /// Adds one reference; returns this object.
  virtual RefObject* retain();
  /// Gives up one reference; the object is deallocated when none is left.
  virtual void release();
  /// Gives up one reference when the process-wide release pool is drained; returns this object.
  virtual RefObject* autorelease();
  /// True when OTHER is this very object; subclasses may compare contents.
  virtual bool isEqual(const RefObject* other) const;
  /// A new object (count 1, owned by the caller), or null when the class cannot be copied.
  virtual RefObject* copy();

 protected:
  /// Does nothing: cleanup belongs in dealloc.
  virtual ~RefObject() = default;

 public:
  /// Frees or releases what the object owns; overrides end with their base's dealloc, and this
  /// one destroys the object through its virtual destructor and frees its memory.
  virtual void dealloc();

  /// The number of references held on the object.
  int32_t getRetainCount() const { return retainCount; }

 private:
  friend class ReleasePool;

  int32_t retainCount = 1;
};

/// OBJECT after retain, or null for null.
template <typename T>
T* retainObject(T* object) {
  if (object != nullptr) {
    object->retain();
  }
  return object;
}

/// Releases OBJECT; nothing for null.
void releaseObject(RefObject* object);

/// What OBJECT's copy returns (owned by the caller), or null for null.
RefObject* copyObject(RefObject* object);

#endif
