#include "loader/brx_parse_ahead.h"

#include <algorithm>
#include <thread>

#include "loader/brx_parse_ahead_queue.h"

bool BRXParseAhead::parsesAhead(const BRXLine* line) {
  const BRXLineType type = line->getLineType();
  return type >= BRXLineTypeLine && type <= BRXLineTypeConditionalLine;
}

std::shared_ptr<BRXParseAhead> BRXParseAhead::offer(const TypedObjectArray<BRXLine>* lines, uint32_t geometryLines) {
  if (geometryLines < kLeastLines) return nullptr;
  const std::shared_ptr<BRXParseAhead> ahead(new BRXParseAhead(lines));
  return BRXParseAheadQueue::add(ahead) ? ahead : nullptr;
}

BRXParseAhead::BRXParseAhead(const TypedObjectArray<BRXLine>* lines)
    : lines(lines),
      lineCount(lines->getCount()),
      chunkCount((lineCount + kChunkLines - 1) / kChunkLines),
      states(new std::atomic<uint8_t>[chunkCount]),
      nextFromEnd(chunkCount) {
  for (uint32_t chunk = 0; chunk < chunkCount; ++chunk) states[chunk].store(Offered, std::memory_order_relaxed);
}

bool BRXParseAhead::parsedAhead(uint32_t index, const BRXLine* line) {
  return parsesAhead(line) && settle(index / kChunkLines) == Parsed;
}

void BRXParseAhead::withdraw(uint32_t first, uint32_t count) {
  if (count == 0) return;
  const uint32_t last = (first + count - 1) / kChunkLines;
  for (uint32_t chunk = first / kChunkLines; chunk <= last; ++chunk) settle(chunk);
  if (first == 0 && count >= lineCount) BRXParseAheadQueue::remove(this);
}

bool BRXParseAhead::parseChunkFromEnd() {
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
  for (uint32_t i = static_cast<uint32_t>(chunk) * kChunkLines; i < end; ++i) {
    BRXLine* line = lines->objectAtIndex(i);
    if (parsesAhead(line)) line->parse();
  }
  // Publishes what the parse wrote into the lines (points, validity, error) to the main thread.
  states[chunk].store(Parsed, std::memory_order_release);
  return true;
}

BRXParseAhead::ChunkState BRXParseAhead::settle(uint32_t chunk) {
  std::atomic<uint8_t>& state = states[chunk];
  uint8_t seen = state.load(std::memory_order_acquire);
  for (;;) {
    if (seen == Offered) {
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
