#ifndef KNOBFLIP_FOUNDATION_DICTIONARY_H
#define KNOBFLIP_FOUNDATION_DICTIONARY_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/ref_object.h"

class ObjectArray;
class SortedStringArray;

/// Maps string keys to retained objects; keys match exactly or, when not case-sensitive, ignoring
/// the letter case of A to Z. A key is looked up by its hash. Entries are in the order of their
/// keys wherever they are reached by index; the keys added meanwhile are put in order only then,
/// so that adding a key searches no ordered keys and moves no entries.
class Dictionary : public RefObject {
 public:
  explicit Dictionary(int32_t caseSensitive);

  /// A new dictionary of copies of the keys and of the values (each value's own copy).
  Dictionary* copy() override;
  /// Releases the keys, then the values.
  void dealloc() override;

  /// Stores OBJECT (retained) under a copy of KEY, replacing the value of an equal key, whose
  /// letter case stays. Nothing for a null KEY.
  virtual void setObjectForKey(RefObject* object, const char* key);
  /// Removes KEY and releases its value; false when absent.
  virtual bool removeObjectForKey(const char* key);
  virtual int32_t isCaseSensitive() const;
  /// The index of KEY in key order, or -1.
  virtual int32_t indexOfKey(const char* key) const;

  /// The value stored under KEY, not retained; null when absent.
  RefObject* objectForKey(std::string_view key) const;
  /// The number of keys.
  uint32_t getCount() const;
  /// The key at INDEX in key order, not copied; null when out of range.
  const char* keyAtIndex(uint32_t index) const;
  /// The value at INDEX in key order, not retained; null when out of range.
  RefObject* objectAtIndex(uint32_t index) const;

 protected:
  ~Dictionary() override = default;

 private:
  Dictionary(ObjectArray* objects, SortedStringArray* keys);

  /// A key as the keys array stores it, with its length, its hash and its value; an empty slot has
  /// no key.
  struct Slot {
    std::size_t hash;
    const char* key;
    std::size_t length;
    RefObject* object;
  };

  /// No slot.
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

  /// The hash of KEY as the dictionary matches keys.
  std::size_t hashOf(std::string_view key) const;
  /// The index of the slot of KEY, or kNoSlot.
  std::size_t slotOf(std::string_view key) const;
  /// Enters the stored KEY, which no slot holds, with its OBJECT.
  void enterSlot(const char* key, RefObject* object);
  /// Puts SLOT at the place its hash gives or the first free one after it.
  void placeSlot(const Slot& slot);
  /// Empties the slot at INDEX, moving up the slots after it that would no longer be found.
  void emptySlot(std::size_t index);
  /// Enters every key into the slots.
  void indexKeys();
  /// Puts the keys added since the last time in order among the others, the values with them.
  void order() const;

  ObjectArray* objects;
  SortedStringArray* keys;
  // How many of the first keys are in order; the keys after them are in the order added.
  mutable uint32_t orderedCount;
  // Every key with its value, at the place its hash gives or the first free one after it: a
  // power of two of them, at most half of them taken, so that a key is found in the first few.
  std::vector<Slot> slots;
  uint32_t slotsTaken;
};

#endif
