#ifndef KNOBFLIP_LOADER_BRX_PARSE_AHEAD_H
#define KNOBFLIP_LOADER_BRX_PARSE_AHEAD_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/typed_object_array.h"
#include "loader/brx_line.h"

/// The geometry lines of one file (types 2 to 5), parsed on the worker pool's threads while the
/// main thread walks the file: a geometry line's parse reads only its own text and its model's
/// file name. The threads also read the fields of the model lines (BRXModelLine::scanAhead), which
/// the pass then need not read. The lines go in chunks of kChunkLines: the threads take them from
/// the end of the file. While a tree loads, the main thread's pass leaves them to the threads (see
/// BRXPendingPosts); where it needs a line parsed, it takes the line's chunk unless a thread started
/// it first, and then waits for that thread. Shared with the pool's tasks, so that a task that runs
/// late finds it still there, with nothing left to take.
class BRXParseAhead {
 public:
  /// Small enough that the main thread seldom waits long for a thread, or parses much itself
  /// before the threads reach it.
  static constexpr uint32_t kChunkLines = 32;
  /// Files with fewer geometry and model lines are parsed on the main thread alone: handing them
  /// out costs more. One chunk is enough to hand out, since the main thread's pass does not wait
  /// for the threads while a tree loads.
  static constexpr uint32_t kLeastLines = kChunkLines;

  /// Whether LINE is one that the threads parse: a geometry line.
  static bool parsesAhead(const BRXLine* line) { return parsesAhead(line->getLineType()); }
  /// Whether the threads parse the lines of TYPE.
  static bool parsesAhead(BRXLineType type) { return type >= BRXLineTypeLine && type <= BRXLineTypeConditionalLine; }
  /// Whether the threads take up lines of TYPE: geometry lines, and model lines, which they scan.
  static bool takesUp(BRXLineType type) { return parsesAhead(type) || type == BRXLineTypeModel; }
  /// Hands the lines of LINES that the threads take up, AHEADLINES of them, to the pool's threads;
  /// null, nothing handed out, for a file of few of them or when the pool has no thread. LINES must
  /// stay alive and unchanged until withdraw has covered them all.
  static std::shared_ptr<BRXParseAhead> offer(const TypedObjectArray<BRXLine>* lines, uint32_t aheadLines);

  /// Whether a thread of the pool parsed LINE, the line at INDEX, in which case this waits until it
  /// has finished the line's chunk. Otherwise the caller parses the line itself: its chunk, if it
  /// is a geometry line, is the caller's from now on.
  bool parsedAhead(uint32_t index, const BRXLine* line);
  /// The index after the last line of the chunk of the line at INDEX when a thread parsed the
  /// chunk and every geometry line of it is valid, waiting for the thread as parsedAhead does; 0
  /// otherwise, leaving the chunk as it is.
  uint32_t validChunkEnd(uint32_t index);
  /// Whether the chunk of the geometry line at INDEX is still the threads': offered to them or
  /// being parsed. Once it is not, what a thread wrote into its lines is seen.
  bool isThreads(uint32_t index) const;
  /// Takes back from the threads the chunks that hold the COUNT lines from FIRST on, waiting for
  /// those being parsed: no thread touches these lines afterwards.
  void withdraw(uint32_t first, uint32_t count);
  /// Takes back every chunk, as withdraw does.
  void withdrawAll() { withdraw(0, lineCount); }
  /// For a thread of the pool: takes the last chunk that no thread has taken and parses it; false
  /// when there is none left to take.
  bool parseChunkFromEnd();
  /// Whether chunks are left for one more thread, besides one for the main thread.
  bool hasChunksToSpare() const { return nextFromEnd.load(std::memory_order_relaxed) > 2; }

  BRXParseAhead(const BRXParseAhead&) = delete;
  BRXParseAhead& operator=(const BRXParseAhead&) = delete;

 private:
  // Offered: for any thread to take. Withheld: the main thread's, or taken back. A thread leaves a
  // chunk whose geometry lines all parsed Valid, and others Parsed.
  enum ChunkState : uint8_t { Offered, Parsing, Parsed, Valid, Withheld };

  /// Every chunk of LINES offered.
  explicit BRXParseAhead(const TypedObjectArray<BRXLine>* lines);

  /// Waits while a thread parses CHUNK; returns its state from then on, Parsed, Valid or Withheld.
  ChunkState settle(uint32_t chunk);

  const TypedObjectArray<BRXLine>* const lines;
  const uint32_t lineCount;
  const uint32_t chunkCount;
  std::unique_ptr<std::atomic<uint8_t>[]> states;
  // The chunks below this one are left for the threads to take, counted down.
  std::atomic<int64_t> nextFromEnd;
};

#endif
