#ifndef KNOBFLIP_LOADER_BRX_LINE_TABLE_H
#define KNOBFLIP_LOADER_BRX_LINE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/ref_object.h"
#include "loader/brx_line.h"

class Arena;
class BRXFileText;

/// The lines of one model file, in file order: of each line its place in the file's text and its
/// kind, and, for every line but a geometry line (types 2 to 5), the line object that interprets
/// it. A file holds millions of geometry lines, of which the tool needs nothing but the text: they
/// take eight bytes each beside it, and what they say is read from the text when asked. The table
/// keeps the file's text until it is told to let go of it.
class BRXLineTable : public RefObject {
 public:
 private:
  struct Gathered;

 public:
  /// Gathers the lines of a file one at a time, then makes the table.
  class Builder {
   public:
    /// Lines taken from TEXT, which the table retains, in ARENA.
    Builder(BRXFileText* text, Arena* arena);
    /// Releases what make was not asked for.
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    /// Adds the next line: the piece TEXT of LENGTH characters, of TYPE, which lies in the file's
    /// text unless CUTSHORT (it is then a copy of its own), and which continues the line before it
    /// when CONTINUATION. OBJECT, owned by the table from now on, is the line's object: null for a
    /// geometry line, given for every other.
    void add(const char* text, std::size_t length, BRXLineType type, bool continuation, bool cutShort,
             BRXLine* object);
    /// A new table (count 1, owned by the caller) of the lines added, in the arena.
    BRXLineTable* make();

   private:
    BRXLineTable* table;
    std::unique_ptr<Gathered> gathered;
  };

  BRXLineTable(const BRXLineTable&) = delete;
  BRXLineTable& operator=(const BRXLineTable&) = delete;

  /// A copy whose line objects are copies of these; the text is shared.
  RefObject* copy() override;
  void dealloc() override;

  uint32_t getCount() const { return count; }
  BRXLineType getType(uint32_t index) const {
    return static_cast<BRXLineType>((records[index].info >> kTypeShift) & kTypeMask);
  }
  /// The text of the line at INDEX, as BRXLine::getLine gives it: without its line end, ended by a
  /// NUL. Null for a geometry line once the table has let go of the file's text.
  const char* getText(uint32_t index) const;
  /// Lets go of the file's text: the line objects get copies of their texts in the arena, and the
  /// geometry lines have no text from then on.
  void letGoOfText();
  /// Whether the table still holds the file's text.
  bool holdsText() const { return source != nullptr; }
  /// The length of getText.
  std::size_t getLength(uint32_t index) const { return records[index].info & kLengthMask; }
  /// As BRXLine::isContinuation and BRXLine::isCutShort.
  bool isContinuation(uint32_t index) const { return (records[index].info & kContinuation) != 0; }
  bool isCutShort(uint32_t index) const { return (records[index].info & kCutShort) != 0; }
  /// The object of the line at INDEX, not retained; null for a geometry line.
  BRXLine* getObject(uint32_t index) const {
    const Record& record = records[index];
    if (!hasObject(record)) return nullptr;
    return objects[groups[index >> kGroupShift].objectsBefore + record.objectRank];
  }

 protected:
  ~BRXLineTable() override = default;

 private:
  // The lines are taken in groups of 65536: a line's place is counted from where its group starts,
  // in 32 bits, and so is its object's.
  static constexpr uint32_t kGroupShift = 16;
  // A line's INFO: its length (a piece is at most 2047 characters), its type and two flags.
  static constexpr uint16_t kLengthMask = 0x7FF;
  static constexpr int kTypeShift = 11;
  static constexpr uint16_t kTypeMask = 0x7;
  static constexpr uint16_t kContinuation = 0x4000;
  static constexpr uint16_t kCutShort = 0x8000;

  struct Record {
    // From the start of the group's text; unused for a line cut short, whose text is a copy.
    uint32_t offset;
    // How many lines of the group before this one have an object.
    uint16_t objectRank;
    uint16_t info;
  };
  struct Group {
    std::size_t textStart;
    uint32_t objectsBefore;
  };

  BRXLineTable(BRXFileText* source, Arena* arena);

  /// Has the line objects whose texts lie in the file's text copy them: all, or, when
  /// HELDELSEWHEREONLY, those that something other than the table retains.
  void moveTextsOutOfSource(bool heldElsewhereOnly);

  static bool hasObject(const Record& record) {
    const uint16_t type = (record.info >> kTypeShift) & kTypeMask;
    return type < BRXLineTypeLine || type > BRXLineTypeConditionalLine;
  }

  // The arena that holds the records and the objects' pointers, retained.
  Arena* arena;
  // The file's text, retained, and where it starts; null once let go of.
  BRXFileText* source;
  const char* text;
  uint32_t count;
  Record* records;
  BRXLine** objects;
  uint32_t objectCount;
  std::vector<Group> groups;
  // The texts of the lines cut short, which are copies, by line.
  std::vector<std::pair<uint32_t, const char*>> ownTexts;
};

#endif
