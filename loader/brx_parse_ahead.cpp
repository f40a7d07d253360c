/*
 * Lets helper threads parse a line array in chunks from its end while the main thread works from
 * the front. A chunk starts as Offered; a thread moves it to Parsing and then to Valid or Parsed,
 * or the main thread takes it as Withheld and parses it itself. Both claims are compare-exchanges
 * on the chunk's state, so one side alone gets a chunk.
 */
#include "loader/brx_parse_ahead.h"

#include <algorithm>
#include <thread>

#include "loader/brx_model_line.h"
#include "loader/brx_parse_ahead_queue.h"

std::shared_ptr<BRXParseAhead> BRXParseAhead::offer(const TypedObjectArray<BRXLine>* lines, uint32_t aheadLines) {
  // Null means that nothing was queued and the parsing is left to the caller.
  if (aheadLines < kLeastLines) return nullptr;
  const std::shared_ptr<BRXParseAhead> ahead(new BRXParseAhead(lines));
  return BRXParseAheadQueue::add(ahead) ? ahead : nullptr;
}

BRXParseAhead::BRXParseAhead(const TypedObjectArray<BRXLine>* lines)
    : lines(lines),
      lineCount(lines->getCount()),
      chunkCount((lineCount + kChunkLines - 1) / kChunkLines),
      states(new std::atomic<uint8_t>[chunkCount]),
      nextFromEnd(chunkCount) {
  // Relaxed order is enough, as no other thread can reach the object before offer queues it.
  for (uint32_t chunk = 0; chunk < chunkCount; ++chunk) states[chunk].store(Offered, std::memory_order_relaxed);
}

// Asking has an effect: a chunk still on offer is withheld, and false tells the caller to parse
// the line. Parsed counts as done although some line of the chunk failed.
bool BRXParseAhead::parsedAhead(uint32_t index, const BRXLine* line) {
  if (!parsesAhead(line)) return false;
  const ChunkState state = settle(index / kChunkLines);
  return state == Parsed || state == Valid;
}

uint32_t BRXParseAhead::validChunkEnd(uint32_t index) {
  const uint32_t chunk = index / kChunkLines;
  // An offered chunk is left to parsedAhead, which takes it.
  if (states[chunk].load(std::memory_order_acquire) == Offered || settle(chunk) != Valid) return 0;
  return std::min((chunk + 1) * kChunkLines, lineCount);
}

bool BRXParseAhead::isThreads(uint32_t index) const {
  const uint8_t state = states[index / kChunkLines].load(std::memory_order_acquire);
  return state == Offered || state == Parsing;
}

void BRXParseAhead::withdraw(uint32_t first, uint32_t count) {
  // Without this, a count of 0 at first 0 would wrap below zero in the next line.
  if (count == 0) return;
  const uint32_t last = (first + count - 1) / kChunkLines;
  // Whole chunks are settled, even those the range only touches; afterwards no thread works on
  // their lines.
  for (uint32_t chunk = first / kChunkLines; chunk <= last; ++chunk) settle(chunk);
  if (first == 0 && count >= lineCount) BRXParseAheadQueue::remove(this);
}

bool BRXParseAhead::parseChunkFromEnd() {
  // fetch_sub returns the old value: with three chunks the first call gets chunk 2, and a negative
  // result means none is left.
  const int64_t chunk = nextFromEnd.fetch_sub(1, std::memory_order_relaxed) - 1;
  if (chunk < 0) return false;
  uint8_t expected = Offered;
  // The main thread takes the chunks in file order: where it has been, it has passed every chunk
  // below.
  if (!states[chunk].compare_exchange_strong(expected, Parsing, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
    nextFromEnd.store(-1, std::memory_order_relaxed);
    return false;
  }
  const uint32_t end = std::min(static_cast<uint32_t>(chunk + 1) * kChunkLines, lineCount);
  bool allValid = true;
  for (uint32_t i = static_cast<uint32_t>(chunk) * kChunkLines; i < end; ++i) {
    BRXLine* line = lines->objectAtIndex(i);
    const BRXLineType type = line->getLineType();
    if (parsesAhead(type)) {
      // A failure does not stop the loop, so Parsed still means that every line was tried.
      if (!line->parse()) allValid = false;
    } else if (type == BRXLineTypeModel) {
      static_cast<BRXModelLine*>(line)->scanAhead();
    }
  }
  // Publishes what the parse wrote into the lines (points, validity, error) to the main thread.
  states[chunk].store(allValid ? Valid : Parsed, std::memory_order_release);
  return true;
}

BRXParseAhead::ChunkState BRXParseAhead::settle(uint32_t chunk) {
  std::atomic<uint8_t>& state = states[chunk];
  uint8_t seen = state.load(std::memory_order_acquire);
  for (;;) {
    if (seen == Offered) {
      // On failure the exchange puts the current state into seen, and the loop decides again; a
      // spurious failure just repeats the attempt.
      if (state.compare_exchange_weak(seen, Withheld, std::memory_order_acquire, std::memory_order_acquire)) {
        return Withheld;
      }
    } else if (seen == Parsing) {
      // A chunk takes a thread some microseconds.
      std::this_thread::yield();
      seen = state.load(std::memory_order_acquire);
    } else {
      return static_cast<ChunkState>(seen);
    }
  }
}
