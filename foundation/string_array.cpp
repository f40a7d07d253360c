/*
 * Stores private copies of C strings in the pointer positions inherited from PtrArray and frees
 * them when they are removed, replaced or the array is deallocated. Additions and insertions pass
 * through one helper that copies first and then inserts. A null string is a legal element, stored
 * as null, so the code tells it apart from a failed copy. Virtual calls let a subclass change how
 * strings are added and looked up.
 */
#include "foundation/string_array.h"

#include <cstdio>
#include <cstring>

#include "foundation/platform/platform.h"
#include "foundation/string_utils.h"

StringArray::StringArray(uint32_t capacity, int32_t caseSensitive)
    : PtrArray(capacity), caseSensitive(caseSensitive) {}

StringArray::StringArray(const char* const* strings, uint32_t n, int32_t caseSensitive)
    : PtrArray(n), caseSensitive(caseSensitive) {
  for (uint32_t i = 0; i < n; i++) {
    // Not virtual here: a subclass is not constructed yet, so this is always the plain append.
    StringArray::addString(strings[i]);
  }
}

StringArray* StringArray::copy() {
  StringArray* result = new StringArray(count, caseSensitive);
  copyContentsInto(result);
  return result;
}

void StringArray::dealloc() {
  for (uint32_t i = 0; i < count; i++) {
    delete[] static_cast<char*>(items[i]);
  }
  // The strings are gone, so the count must not cover them any more. The base's dealloc comes last
  // because it ends by destroying this object.
  count = 0;
  PtrArray::dealloc();
}

void StringArray::removeAll() {
  while (count > 0) {
    // Working from the end means no remaining element has to be moved down.
    removeStringAtIndex(static_cast<int32_t>(count - 1));
  }
}

bool StringArray::storeCopyAt(const char* string, uint32_t index) {
  if (index > count) {
    return false;
  }
  char* stored = duplicateString(string);
  // A null result is a failure only when there was a string to copy.
  if (string != nullptr && stored == nullptr) {
    return false;
  }
  uint32_t countBefore = count;
  insertPointerAtIndex(stored, index);
  // The insertion reports nothing, so an unchanged count means it was refused; the copy then has
  // no owner and is freed here.
  if (count == countBefore) {
    delete[] stored;
    return false;
  }
  return true;
}

int32_t StringArray::addString(const char* string) {
  uint32_t index = count;
  return storeCopyAt(string, index) ? static_cast<int32_t>(index) : -1;
}

void StringArray::insertStringAtIndex(const char* string, uint32_t index) { storeCopyAt(string, index); }

bool StringArray::replaceStringAtIndex(const char* string, uint32_t index) {
  if (index >= count) {
    return false;
  }
  // Copied before the old string is freed, so a failure leaves the element as it was, and the
  // argument may even point into that old string.
  char* stored = duplicateString(string);
  if (string != nullptr && stored == nullptr) {
    return false;
  }
  delete[] static_cast<char*>(items[index]);
  items[index] = stored;
  return true;
}

bool StringArray::appendToStringAtIndex(const char* string, uint32_t index) {
  if (index >= count || string == nullptr || items[index] == nullptr) {
    return false;
  }
  char* old = static_cast<char*>(items[index]);
  std::size_t oldLength = std::strlen(old);
  std::size_t addedLength = std::strlen(string);
  char* combined = duplicateString(old, static_cast<int>(addedLength));
  if (combined == nullptr) {
    return false;
  }
  // The added 1 brings the terminator along. The old string is freed only afterwards, so an
  // element can be appended to itself: ab becomes abab.
  std::memcpy(combined + oldLength, string, addedLength + 1);
  delete[] old;
  items[index] = combined;
  return true;
}

int StringArray::compare(const char* element, const char* argument) const {
  if (element == nullptr || argument == nullptr) {
    // Null sorts before any string and equals null: a null element against a string gives 0 - 1 =
    // -1.
    return (element != nullptr) - (argument != nullptr);
  }
  return caseSensitive != 0 ? std::strcmp(element, argument) : compareNoCase(element, argument);
}

int32_t StringArray::indexOfString(const char* string) const {
  for (uint32_t i = 0; i < count; i++) {
    const char* element = static_cast<const char*>(items[i]);
    bool matches =
        string == nullptr ? element == nullptr : element != nullptr && compare(element, string) == 0;
    if (matches) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

bool StringArray::removeStringAtIndex(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= count) {
    return false;
  }
  // Fetched before the removal, which shifts later elements into this position.
  char* stored = static_cast<char*>(items[index]);
  removePointerAtIndex(index);
  delete[] stored;
  return true;
}

// A string that is not found gives -1, which the removal rejects as out of range.
bool StringArray::removeString(const char* string) { return removeStringAtIndex(indexOfString(string)); }

const char* StringArray::stringAtIndex(uint32_t index) const {
  return static_cast<const char*>(pointerAtIndex(index));
}

const char* StringArray::operator[](uint32_t index) const { return stringAtIndex(index); }

// Appends to what the array already holds. Lines go through the virtual addString, so a sorted
// subclass orders them and drops duplicates. Lines read before a failure stay in the array.
bool StringArray::readFile(const char* path) {
  std::FILE* file = platform::openTextFile(path);
  if (file == nullptr) {
    return false;
  }
  // A line of up to kTextBufferSize - 1 characters, line feed included, and its terminator.
  char line[kTextBufferSize];
  while (std::fgets(line, static_cast<int>(sizeof line), file) != nullptr) {
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') {
      line[--length] = '\0';
      // Accepts both line endings: "ab\r\n" goes from length 4 to 3 and then 2.
      if (length > 0 && line[length - 1] == '\r') {
        line[--length] = '\0';
      }
    } else if (length == sizeof line - 1) {
      std::fputs("Line too long.\n", stderr);
      std::fclose(file);
      return false;
    }
    // Otherwise this is the last line, without a line feed: it is kept as read.
    addString(line);
  }
  std::fclose(file);
  return true;
}

void StringArray::copyContentsInto(StringArray* destination) const {
  // Works only on another, empty array, because the loop below overwrites positions without
  // freeing what they hold.
  if (destination == this || destination->count != 0) {
    return;
  }
  // Positions are written directly, without the growth that insertion provides, so the room must
  // exist first.
  if (destination->capacity < count && !destination->setCapacity(count)) {
    return;
  }
  for (uint32_t i = 0; i < count; i++) {
    destination->items[i] = duplicateString(static_cast<const char*>(items[i]));
  }
  destination->count = count;
}
