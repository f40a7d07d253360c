#include "foundation/dictionary.h"

#include "foundation/ascii_case.h"
#include "foundation/object_array.h"
#include "foundation/sorted_string_array.h"

std::size_t Dictionary::KeyMatch::operator()(std::string_view key) const {
  // FNV-1a over the bytes as they are matched.
  std::uint64_t hash = 14695981039346656037u;
  for (char c : key) hash = (hash ^ static_cast<unsigned char>(caseSensitive ? c : lowerAscii(c))) * 1099511628211u;
  return static_cast<std::size_t>(hash);
}

bool Dictionary::KeyMatch::operator()(std::string_view first, std::string_view second) const {
  return caseSensitive ? first == second : equalsNoCase(first, second);
}

Dictionary::Dictionary(int32_t caseSensitive)
    : objects(new ObjectArray(0)),
      keys(new SortedStringArray(0, caseSensitive)),
      byKey(0, KeyMatch{caseSensitive != 0}, KeyMatch{caseSensitive != 0}) {}

Dictionary::Dictionary(ObjectArray* objects, SortedStringArray* keys)
    : objects(objects),
      keys(keys),
      byKey(keys->getCount(), KeyMatch{keys->isCaseSensitive() != 0}, KeyMatch{keys->isCaseSensitive() != 0}) {
  indexKeys();
}

Dictionary* Dictionary::copy() { return new Dictionary(objects->copy(), keys->copy()); }

void Dictionary::indexKeys() {
  byKey.clear();
  for (uint32_t i = 0; i < keys->getCount(); ++i) byKey.emplace(keys->stringAtIndex(i), objects->objectAtIndex(i));
}

void Dictionary::dealloc() {
  byKey.clear();
  keys->release();
  objects->release();
  RefObject::dealloc();
}

void Dictionary::setObjectForKey(RefObject* object, const char* key) {
  if (key == nullptr) {
    return;
  }
  const auto found = byKey.find(key);
  if (found != byKey.end()) {
    // Set first: releasing the value replaced may reach back into the dictionary.
    found->second = object;
    objects->replaceObjectAtIndex(object, static_cast<uint32_t>(indexOfKey(key)));
    return;
  }
  const int32_t position = keys->addString(key);
  if (position != -1) {
    objects->insertObjectAtIndex(object, static_cast<uint32_t>(position));
    // Keep both arrays aligned should the value array fail to grow.
    if (objects->getCount() != keys->getCount()) {
      keys->removeStringAtIndex(position);
    } else {
      byKey.emplace(keys->stringAtIndex(static_cast<uint32_t>(position)), object);
    }
  }
}

bool Dictionary::removeObjectForKey(const char* key) {
  int32_t position = indexOfKey(key);
  if (position == -1) {
    return false;
  }
  // The index refers to the stored key, which goes with it.
  byKey.erase(key);
  keys->removeStringAtIndex(position);
  objects->removeObjectAtIndex(position);
  return true;
}

int32_t Dictionary::isCaseSensitive() const { return keys->isCaseSensitive(); }

int32_t Dictionary::indexOfKey(const char* key) const { return keys->indexOfString(key); }

RefObject* Dictionary::objectForKey(const char* key) const {
  if (key == nullptr) {
    return nullptr;
  }
  const auto found = byKey.find(key);
  return found == byKey.end() ? nullptr : found->second;
}

uint32_t Dictionary::getCount() const { return keys->getCount(); }

const char* Dictionary::keyAtIndex(uint32_t index) const { return keys->stringAtIndex(index); }

RefObject* Dictionary::objectAtIndex(uint32_t index) const { return objects->objectAtIndex(index); }
