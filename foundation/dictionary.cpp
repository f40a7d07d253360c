#include "foundation/dictionary.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "foundation/ascii_case.h"
#include "foundation/object_array.h"
#include "foundation/sorted_string_array.h"

namespace {

// The fewest slots a dictionary with keys has.
constexpr std::size_t kFirstSlots = 16;

}  // namespace

std::size_t Dictionary::hashOf(std::string_view key) const {
  const bool caseSensitive = keys->isCaseSensitive() != 0;
  // FNV-1a over the bytes as they are matched.
  std::uint64_t hash = 14695981039346656037u;
  for (char c : key) hash = (hash ^ static_cast<unsigned char>(caseSensitive ? c : lowerAscii(c))) * 1099511628211u;
  // The slots are chosen by the low bits, which the multiplications mix the least: the high ones
  // are folded into them.
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

std::size_t Dictionary::slotOf(std::string_view key) const {
  if (slots.empty()) return kNoSlot;
  const bool caseSensitive = keys->isCaseSensitive() != 0;
  const std::size_t hash = hashOf(key);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.key == nullptr) return kNoSlot;
    if (slot.hash != hash) continue;
    const std::string_view stored(slot.key, slot.length);
    if (caseSensitive ? key == stored : equalsNoCase(key, stored)) return at;
  }
}

void Dictionary::enterSlot(const char* key, RefObject* object) {
  if (2 * (slotsTaken + 1) > slots.size()) {
    std::vector<Slot> entered(std::max(kFirstSlots, 2 * slots.size()), Slot{0, nullptr, 0, nullptr});
    entered.swap(slots);
    for (const Slot& slot : entered) {
      if (slot.key != nullptr) placeSlot(slot);
    }
  }
  const std::string_view stored(key);
  placeSlot(Slot{hashOf(stored), key, stored.size(), object});
  ++slotsTaken;
}

void Dictionary::placeSlot(const Slot& slot) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = slot.hash & mask;
  while (slots[at].key != nullptr) at = (at + 1) & mask;
  slots[at] = slot;
}

void Dictionary::emptySlot(std::size_t index) {
  const std::size_t mask = slots.size() - 1;
  // A later slot moves into the empty one when the place its hash gives lies at or before the
  // empty one, seen from the later slot; otherwise it is found where it is.
  for (std::size_t at = (index + 1) & mask; slots[at].key != nullptr; at = (at + 1) & mask) {
    const std::size_t home = slots[at].hash & mask;
    if (((at - home) & mask) >= ((at - index) & mask)) {
      slots[index] = slots[at];
      index = at;
    }
  }
  slots[index] = Slot{0, nullptr, 0, nullptr};
  --slotsTaken;
}

Dictionary::Dictionary(int32_t caseSensitive)
    : objects(new ObjectArray(0)),
      keys(new SortedStringArray(0, caseSensitive)),
      orderedCount(0),
      slotsTaken(0) {}

Dictionary::Dictionary(ObjectArray* objects, SortedStringArray* keys)
    : objects(objects), keys(keys), orderedCount(keys->getCount()), slotsTaken(0) {
  indexKeys();
}

Dictionary* Dictionary::copy() {
  order();
  return new Dictionary(objects->copy(), keys->copy());
}

void Dictionary::indexKeys() {
  slots.clear();
  slotsTaken = 0;
  for (uint32_t i = 0; i < keys->getCount(); ++i) {
    enterSlot(keys->stringAtIndex(i), objects->objectAtIndex(i));
  }
}

void Dictionary::dealloc() {
  slots.clear();
  slotsTaken = 0;
  keys->release();
  objects->release();
  RefObject::dealloc();
}

void Dictionary::setObjectForKey(RefObject* object, const char* key) {
  if (key == nullptr) {
    return;
  }
  const std::size_t found = slotOf(key);
  if (found != kNoSlot) {
    // Set first: releasing the value replaced may reach back into the dictionary.
    slots[found].object = object;
    objects->replaceObjectAtIndex(object, static_cast<uint32_t>(keys->indexOfPointer(slots[found].key)));
    return;
  }
  const uint32_t position = keys->getCount();
  keys->insertStringAtIndex(key, position);
  if (keys->getCount() == position) {
    return;
  }
  objects->insertObjectAtIndex(object, position);
  // Keep both arrays aligned should the value array fail to grow.
  if (objects->getCount() != keys->getCount()) {
    keys->removeStringAtIndex(static_cast<int32_t>(position));
  } else {
    enterSlot(keys->stringAtIndex(position), object);
  }
}

bool Dictionary::removeObjectForKey(const char* key) {
  if (key == nullptr) {
    return false;
  }
  const std::size_t found = slotOf(key);
  if (found == kNoSlot) {
    return false;
  }
  // The stored key goes with its entry.
  const int32_t position = keys->indexOfPointer(slots[found].key);
  emptySlot(found);
  if (static_cast<uint32_t>(position) < orderedCount) {
    --orderedCount;
  }
  keys->removeStringAtIndex(position);
  objects->removeObjectAtIndex(position);
  return true;
}

void Dictionary::order() const {
  const uint32_t count = keys->getCount();
  if (orderedCount == count) {
    return;
  }
  std::vector<uint32_t> positions(count);
  std::iota(positions.begin(), positions.end(), 0u);
  const auto before = [this](uint32_t first, uint32_t second) {
    return keys->compare(keys->stringAtIndex(first), keys->stringAtIndex(second)) < 0;
  };
  std::sort(positions.begin() + orderedCount, positions.end(), before);
  std::inplace_merge(positions.begin(), positions.begin() + orderedCount, positions.end(), before);
  // The pointers move as they are: the keys that the slots hold and the references stay where they are.
  std::vector<void*> orderedKeys(count);
  std::vector<void*> orderedObjects(count);
  for (uint32_t i = 0; i < count; ++i) {
    orderedKeys[i] = keys->pointerAtIndex(positions[i]);
    orderedObjects[i] = objects->pointerAtIndex(positions[i]);
  }
  for (uint32_t i = 0; i < count; ++i) {
    keys->replacePointerAtIndex(orderedKeys[i], i);
    objects->replacePointerAtIndex(orderedObjects[i], i);
  }
  orderedCount = count;
}

int32_t Dictionary::isCaseSensitive() const { return keys->isCaseSensitive(); }

int32_t Dictionary::indexOfKey(const char* key) const {
  order();
  return keys->indexOfString(key);
}

RefObject* Dictionary::objectForKey(std::string_view key) const {
  const std::size_t found = slotOf(key);
  return found == kNoSlot ? nullptr : slots[found].object;
}

uint32_t Dictionary::getCount() const { return keys->getCount(); }

const char* Dictionary::keyAtIndex(uint32_t index) const {
  order();
  return keys->stringAtIndex(index);
}

RefObject* Dictionary::objectAtIndex(uint32_t index) const {
  order();
  return objects->objectAtIndex(index);
}
