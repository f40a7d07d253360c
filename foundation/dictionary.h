#ifndef KNOBFLIP_FOUNDATION_DICTIONARY_H
#define KNOBFLIP_FOUNDATION_DICTIONARY_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "foundation/ref_object.h"

class ObjectArray;
class SortedStringArray;

/// Maps string keys to retained objects; keys match exactly or, when not case-sensitive, ignoring
/// the letter case of A to Z. Entries are kept in the order of their keys, and a key is looked up
/// by its hash.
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
  RefObject* objectForKey(const char* key) const;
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

  /// Hashes and compares keys as the dictionary matches them.
  struct KeyMatch {
    bool caseSensitive;
    std::size_t operator()(std::string_view key) const;
    bool operator()(std::string_view first, std::string_view second) const;
  };

  /// Enters every key into byKey.
  void indexKeys();

  ObjectArray* objects;
  SortedStringArray* keys;
  // The value of each key, by the key as the keys array stores it.
  std::unordered_map<std::string_view, RefObject*, KeyMatch, KeyMatch> byKey;
};

#endif
