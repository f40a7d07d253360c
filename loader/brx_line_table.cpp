/*
 * Packs the lines of a file into small records and finds their texts and objects again.
 * Builder::add gathers records and objects in vectors, in file order, while groups and cut-short
 * texts go straight into the table; make then copies the vectors into the arena as arrays of exact
 * size. A lookup picks the group by index >> 16 and adds the record's offset or rank to the
 * group's start. Before the file's text is released, line objects that will still be used are told
 * to move their texts out of it.
 */
#include "loader/brx_line_table.h"

#include <algorithm>
#include <cstring>

#include "foundation/arena.h"
#include "loader/brx_file_text.h"

namespace {

// The room that the lines of a file are gathered in, kept for the next file unless a file of very
// many lines made it large.
constexpr std::size_t kSpareLines = std::size_t(1) << 16;

template <typename T>
std::vector<T>& spare() {
  static std::vector<T> kept;
  return kept;
}

template <typename T>
std::vector<T> takeSpare() {
  // Moving empties the shared vector, so a second builder at work meanwhile gathers in room of its
  // own. A vector comes back with its old elements still in it, hence the clear, which keeps the
  // capacity.
  std::vector<T> taken = std::move(spare<T>());
  taken.clear();
  return taken;
}

template <typename T>
void giveBack(std::vector<T>* used) {
  if (used->capacity() <= kSpareLines) spare<T>() = std::move(*used);
}

// A copy of the COUNT elements at FROM in ARENA; null for none.
template <typename T>
T* copyInto(Arena* arena, const T* from, std::size_t count) {
  if (count == 0) return nullptr;
  T* copy = static_cast<T*>(arena->allocate(count * sizeof(T), alignof(T)));
  // Copies bytes, so T must be trivially copyable, as Record and a pointer are.
  std::memcpy(static_cast<void*>(copy), from, count * sizeof(T));
  return copy;
}

}  // namespace

BRXLineTable::BRXLineTable(BRXFileText* source, Arena* arena)
    : arena(retainObject(arena)),
      source(retainObject(source)),
      text(source != nullptr ? source->getBytes() : nullptr),
      count(0),
      records(nullptr),
      objects(nullptr),
      objectCount(0) {}

struct BRXLineTable::Gathered {
  std::vector<Record> records = takeSpare<Record>();
  std::vector<BRXLine*> objects = takeSpare<BRXLine*>();
  // Where the group of the next line starts in the text, once a line of it lies there.
  bool groupPlaced = false;
};

BRXLineTable::Builder::Builder(BRXFileText* text, Arena* arena)
    : table(new BRXLineTable(text, arena)), gathered(new Gathered()) {}

BRXLineTable::Builder::~Builder() {
  // Until make runs, the objects added are known only to the gathered vector. Going through make
  // hands them to the table, whose dealloc then releases them.
  if (table != nullptr) make()->release();
}

void BRXLineTable::Builder::add(const char* text, std::size_t length, BRXLineType type, bool continuation,
                                bool cutShort, BRXLine* object) {
  const uint32_t index = static_cast<uint32_t>(gathered->records.size());
  if ((index & ((uint32_t(1) << kGroupShift) - 1)) == 0) {
    table->groups.push_back(Group{0, static_cast<uint32_t>(gathered->objects.size())});
    gathered->groupPlaced = false;
  }
  Group& group = table->groups.back();
  // A length of 20 with type value 3 and no flags packs to 20 + 3 * 2048 = 6164.
  Record record{0, static_cast<uint16_t>(gathered->objects.size() - group.objectsBefore),
                static_cast<uint16_t>((length & kLengthMask) | (static_cast<uint16_t>(type) << kTypeShift) |
                                      (continuation ? kContinuation : 0) | (cutShort ? kCutShort : 0))};
  if (cutShort) {
    // Only the pointer is kept, so the characters must outlive the table. Entries are appended by
    // rising index, the order getText searches by.
    table->ownTexts.emplace_back(index, text);
  } else {
    const std::size_t place = static_cast<std::size_t>(text - table->text);
    if (!gathered->groupPlaced) {
      group.textStart = place;
      gathered->groupPlaced = true;
    }
    record.offset = static_cast<uint32_t>(place - group.textStart);
  }
  gathered->records.push_back(record);
  // Whether a line has an object is later told from its type alone, so a null here for a line that
  // is not geometry would make getObject return a later line's object.
  if (object != nullptr) gathered->objects.push_back(object);
}

BRXLineTable* BRXLineTable::Builder::make() {
  BRXLineTable* made = table;
  // Tells the destructor that the table now belongs to the caller. The builder cannot be used
  // again, as the gathered vectors go too.
  table = nullptr;
  made->count = static_cast<uint32_t>(gathered->records.size());
  made->records = copyInto(made->arena, gathered->records.data(), gathered->records.size());
  made->objectCount = static_cast<uint32_t>(gathered->objects.size());
  made->objects = copyInto(made->arena, gathered->objects.data(), gathered->objects.size());
  giveBack(&gathered->records);
  giveBack(&gathered->objects);
  gathered.reset();
  return made;
}

RefObject* BRXLineTable::copy() {
  BRXLineTable* result = new BRXLineTable(source, arena);
  result->count = count;
  result->records = copyInto(arena, records, count);
  result->objectCount = objectCount;
  result->objects = copyInto(arena, objects, objectCount);
  // The array just copied still points at this table's objects, so each entry is replaced by a
  // copy that the new table owns.
  for (uint32_t i = 0; i < objectCount; ++i) {
    result->objects[i] = static_cast<BRXLine*>(copyObject(objects[i]));
  }
  result->groups = groups;
  result->ownTexts = ownTexts;
  return result;
}

void BRXLineTable::dealloc() {
  // A line held beyond the table keeps its text, which the file's text would take along.
  moveTextsOutOfSource(true);
  // Comes after the retain counts were read, since the table's own reference is part of them. The
  // arena is released later because this array lies in it.
  for (uint32_t i = 0; i < objectCount; ++i) releaseObject(objects[i]);
  objectCount = 0;
  releaseObject(source);
  source = nullptr;
  releaseObject(arena);
  arena = nullptr;
  RefObject::dealloc();
}

void BRXLineTable::letGoOfText() {
  moveTextsOutOfSource(false);
  releaseObject(source);
  source = nullptr;
  text = nullptr;
}

void BRXLineTable::moveTextsOutOfSource(bool heldElsewhereOnly) {
  if (text == nullptr) return;
  const char* const begin = text;
  // Reaches one past the length, so that an empty last line, which starts where the characters
  // end, is within the range.
  const char* const end = begin + source->getLength() + 1;
  for (uint32_t i = 0; i < objectCount; ++i) {
    if (!heldElsewhereOnly || objects[i]->getRetainCount() > 1) objects[i]->moveTextOutOf(begin, end);
  }
}

const char* BRXLineTable::getText(uint32_t index) const {
  const Record& record = records[index];
  if ((record.info & kCutShort) == 0) {
    if (text != nullptr) return text + groups[index >> kGroupShift].textStart + record.offset;
    // The line objects keep their texts once the file's is gone.
    const BRXLine* object = getObject(index);
    return object != nullptr ? object->getLine() : nullptr;
  }
  // Finds the entry by binary search; add made one for each record with the flag, so the result is
  // not checked against the end.
  const auto own = std::lower_bound(ownTexts.begin(), ownTexts.end(), index,
                                    [](const std::pair<uint32_t, const char*>& entry, uint32_t line) {
                                      return entry.first < line;
                                    });
  return own->second;
}
