#ifndef KNOBFLIP_FOUNDATION_STRING_ARRAY_H
#define KNOBFLIP_FOUNDATION_STRING_ARRAY_H

#include <cstdint>

#include "foundation/ptr_array.h"

/// A PtrArray of C strings that the array owns: it stores its own copy of every string given to
/// it. Strings compare exactly (strcmp) or, when not case-sensitive, with A to Z folded to a to z.
class StringArray : public PtrArray {
 public:
  StringArray(uint32_t capacity, int32_t caseSensitive);
  /// Holds copies of the N STRINGS, in order; the caller keeps its strings.
  StringArray(const char* const* strings, uint32_t n, int32_t caseSensitive);

  /// An independent copy of every string, same order and case sensitivity.
  StringArray* copy() override;
  /// Frees every string, first to last, then the block and the array.
  void dealloc() override;
  /// Frees the strings, last to first.
  void removeAll() override;

  /// Appends a copy of STRING (null stays null); returns its index.
  virtual int32_t addString(const char* string);
  /// Places a copy of STRING at INDEX; nothing when INDEX > count.
  virtual void insertStringAtIndex(const char* string, uint32_t index);
  /// Frees the string at INDEX and stores a copy of STRING; false when INDEX >= count.
  virtual bool replaceStringAtIndex(const char* string, uint32_t index);
  /// Makes the string at INDEX that string followed by STRING; false when INDEX >= count or
  /// when either string is null.
  virtual bool appendToStringAtIndex(const char* string, uint32_t index);
  /// The first index whose string compares equal to STRING (null matches null), or -1.
  virtual int32_t indexOfString(const char* string) const;
  /// Frees and takes out the string at INDEX; false when out of range.
  virtual bool removeStringAtIndex(int32_t index);
  /// Removes the first string equal to STRING; false when absent.
  virtual bool removeString(const char* string);
  /// The stored string at INDEX, not copied; null when INDEX >= count.
  virtual const char* stringAtIndex(uint32_t index) const;
  /// Same as stringAtIndex.
  virtual const char* operator[](uint32_t index) const;
  /// Adds each line of the text file PATH without its line end (LF, or CR LF). False when the
  /// file cannot be opened, or after "Line too long.\n" on stderr for a line of 1023 or more
  /// characters; the lines read before stay.
  virtual bool readFile(const char* path);
  /// Stores a copy of each string, in order, into DESTINATION; nothing unless DESTINATION is
  /// empty and can hold them all.
  virtual void copyContentsInto(StringArray* destination) const;

  int32_t isCaseSensitive() const { return caseSensitive; }
  /// The sign of ELEMENT against ARGUMENT under the array's comparison; null sorts first.
  int compare(const char* element, const char* argument) const;

 protected:
  ~StringArray() override = default;

 private:
  /// Inserts a copy of STRING at INDEX; false, keeping no copy, when nothing was stored.
  bool storeCopyAt(const char* string, uint32_t index);

  int32_t caseSensitive;
};

#endif
