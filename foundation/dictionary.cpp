#include "foundation/dictionary.h"

#include "foundation/object_array.h"
#include "foundation/sorted_string_array.h"

Dictionary::Dictionary(int32_t caseSensitive)
    : objects(new ObjectArray(0)), keys(new SortedStringArray(0, caseSensitive)) {}

Dictionary::Dictionary(ObjectArray* objects, SortedStringArray* keys) : objects(objects), keys(keys) {}

Dictionary* Dictionary::copy() { return new Dictionary(objects->copy(), keys->copy()); }

void Dictionary::dealloc() {
  keys->release();
  objects->release();
  RefObject::dealloc();
}

void Dictionary::setObjectForKey(RefObject* object, const char* key) {
  if (key == nullptr) {
    return;
  }
  int32_t index = indexOfKey(key);
  if (index != -1) {
    objects->replaceObjectAtIndex(object, static_cast<uint32_t>(index));
    return;
  }
  index = keys->addString(key);
  if (index != -1) {
    objects->insertObjectAtIndex(object, static_cast<uint32_t>(index));
    // Keep both arrays aligned should the value array fail to grow.
    if (objects->getCount() != keys->getCount()) {
      keys->removeStringAtIndex(index);
    }
  }
}

bool Dictionary::removeObjectForKey(const char* key) {
  int32_t index = indexOfKey(key);
  if (index == -1) {
    return false;
  }
  keys->removeStringAtIndex(index);
  objects->removeObjectAtIndex(index);
  return true;
}

int32_t Dictionary::isCaseSensitive() const { return keys->isCaseSensitive(); }

int32_t Dictionary::indexOfKey(const char* key) const { return keys->indexOfString(key); }

RefObject* Dictionary::objectForKey(const char* key) const {
  int32_t index = indexOfKey(key);
  return index == -1 ? nullptr : objects->objectAtIndex(static_cast<uint32_t>(index));
}

uint32_t Dictionary::getCount() const { return keys->getCount(); }

const char* Dictionary::keyAtIndex(uint32_t index) const { return keys->stringAtIndex(index); }

RefObject* Dictionary::objectAtIndex(uint32_t index) const { return objects->objectAtIndex(index); }
