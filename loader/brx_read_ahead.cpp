#include "loader/brx_read_ahead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/ascii_case.h"
#include "foundation/exit_cleanups.h"
#include "foundation/string_utils.h"
#include "foundation/worker_pool.h"
#include "loader/brx_line_scanner.h"

namespace {

// How many files found wait for the pass at most: each holds its text and an open file.
constexpr std::size_t kMostHeld = 64;
// How far the thread's order may run behind what the pass takes before the pass is taken to have
// gone past it. The pass comes to names in another order where it searches some itself or where
// a name is one of the file's own sections, so a little behind is kept.
constexpr uint64_t kFarBehind = kMostHeld / 2;
// The fields of a reference: its type, colour, twelve numbers and the name.
constexpr int kReferenceFields = 15;

// The read-ahead whose thread runs, if any: a tree loads at a time, on the main thread.
BRXReadAhead* running = nullptr;

// How many names of the root file are queued at a time: the thread starts on the first of them
// at once, and takes the next only once it has followed those.
constexpr std::size_t kRootNamesAtATime = 8;

// The name that the reference LINE, of LENGTH characters, gives as the tree searches it: its word
// after the fourteen fields before it, with '/' between folders; empty for any other line. The
// numbers are passed over unread: where one is no number, the pass searches nothing and the name
// found here is merely not taken.
std::string referenceName(const char* line, std::size_t length) {
  const char* at = line;
  const char* const end = line + length;
  const auto skipSpace = [&at, end] {
    while (at < end && BRXLineScanner::isSpace(*at)) ++at;
  };
  const auto skipWord = [&at, end] {
    while (at < end && !BRXLineScanner::isSpace(*at) && *at != '\0') ++at;
  };
  skipSpace();
  if (end - at < 2 || at[0] != '1' || !BRXLineScanner::isSpace(at[1])) return std::string();
  for (int field = 1; field < kReferenceFields; ++field) {
    skipSpace();
    skipWord();
  }
  skipSpace();
  const char* const start = at;
  skipWord();
  if (at == start || static_cast<std::size_t>(at - start) >= kTextBufferSize) return std::string();
  std::string name(start, at);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace

std::unique_ptr<BRXReadAhead> BRXReadAhead::start(const char* rootPath, const char* libraryDirectory,
                                                  const char* workingDirectory) {
  static const bool registered = registerExitCleanup(stopRunning);
  if (!registered || running != nullptr || rootPath == nullptr || WorkerPool::threadCount() == 0) {
    return nullptr;
  }
  std::unique_ptr<BRXReadAhead> ahead(new BRXReadAhead(rootPath, libraryDirectory, workingDirectory));
  running = ahead.get();
  if (!platform::startThreadHoldingSignals(&ahead->thread, runStarted)) {
    running = nullptr;
    return nullptr;
  }
  return ahead;
}

BRXReadAhead::BRXReadAhead(const char* rootPath, const char* libraryDirectory, const char* workingDirectory)
    : rootPath(rootPath),
      libraryDirectory(libraryDirectory),
      workingDirectory(workingDirectory != nullptr ? workingDirectory : ""),
      workingDirectoryKnown(workingDirectory != nullptr) {}

BRXReadAhead::~BRXReadAhead() {
  stop();
  std::vector<std::FILE*> toClose;
  for (auto entry = entries.begin(); entry != entries.end(); entry = entries.begin()) drop(entry, &toClose);
  for (std::FILE* file : toClose) std::fclose(file);
  if (running == this) running = nullptr;
}

void BRXReadAhead::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  if (thread.joinable()) thread.join();
}

void BRXReadAhead::runStarted() { running->run(); }

void BRXReadAhead::stopRunning() {
  if (running != nullptr) running->stop();
}

void BRXReadAhead::run() {
  platform::FileFacts facts{0, {0, 0}};
  // The root file's references are taken a few at a time: a large one holds many.
  BRXFileText::Bytes rootText;
  if (std::FILE* root = platform::openRegularFile(rootPath.c_str(), &facts)) {
    int error = 0;
    BRXFileText::readBytes(root, facts, &rootText, &error);
    std::fclose(root);
  }
  std::size_t rootNext = 0;
  for (;;) {
    if (queued.empty() && rootNext < rootText.length) {
      queueReferences(rootText, &rootNext, kRootNamesAtATime);
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (!stopping && (queued.empty() || held >= kMostHeld)) {
      asleep = true;
      wake.wait(lock, [this] { return stopping || (!queued.empty() && held < kMostHeld); });
      asleep = false;
    }
    if (stopping) return;
    const std::string name = std::move(queued.back());
    queued.pop_back();
    const std::string key = lowerAscii(name);
    if (!seen.insert(key).second || claimed.count(key) != 0) continue;
    Entry& entry = entries[name];
    entry.order = nextOrder++;
    byOrder.emplace(entry.order, name);
    // The entry stays where it is while it is searched: only the pass removes entries, and only
    // those that are ready.
    lock.unlock();
    search(name, &entry);
    std::size_t next = 0;
    queueReferences(entry.text, &next, entry.text.length);
    lock.lock();
    if (isOwnShortage(entry.found)) {
      byOrder.erase(entry.order);
      entries.erase(name);
      continue;
    }
    entry.ready = true;
    ++held;
    done.notify_all();
  }
}

void BRXReadAhead::search(const std::string& name, Entry* entry) const {
  Found& found = entry->found;
  char path[kTextBufferSize];
  found.file = openFirstSubFileCandidate(libraryDirectory.c_str(), name.c_str(), path, sizeof path, &found.place,
                                         workingDirectoryKnown ? workingDirectory.c_str() : nullptr,
                                         &found.facts);
  found.reason = errno;
  found.path = path;
  if (found.file != nullptr) BRXFileText::readBytes(found.file, found.facts, &entry->text, &entry->readError);
}

bool BRXReadAhead::isOwnShortage(const Found& found) {
  // The files that the thread holds open, or its memory, may have run out where the pass's would
  // not: such a search is the pass's to make.
  return found.file == nullptr && (found.reason == EMFILE || found.reason == ENFILE || found.reason == ENOMEM);
}

void BRXReadAhead::queueReferences(const BRXFileText::Bytes& text, std::size_t* next, std::size_t most) {
  // Queued in the order written, the first at the back; names already searched are left out.
  const std::size_t first = queued.size();
  std::size_t found = 0;
  while (*next < text.length && found < most) {
    const char* const line = text.text.get() + *next;
    const std::size_t rest = text.length - *next;
    const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', rest));
    const std::size_t length = lineEnd == nullptr ? rest : static_cast<std::size_t>(lineEnd - line);
    *next += length + 1;
    std::string name = referenceName(line, length);
    if (name.empty()) continue;
    ++found;
    if (seen.count(lowerAscii(name)) == 0) queued.push_back(std::move(name));
  }
  std::reverse(queued.begin() + static_cast<std::ptrdiff_t>(first), queued.end());
}

void BRXReadAhead::drop(std::unordered_map<std::string, Entry>::iterator entry, std::vector<std::FILE*>* toClose) {
  if (entry->second.found.file != nullptr) toClose->push_back(entry->second.found.file);
  if (entry->second.ready) --held;
  byOrder.erase(entry->second.order);
  entries.erase(entry);
}

bool BRXReadAhead::take(const std::string& name, Found* found) {
  // The files dropped are closed once the lock is given back.
  std::vector<std::FILE*> toClose;
  const bool taken = takeLocked(name, found, &toClose);
  for (std::FILE* file : toClose) std::fclose(file);
  return taken;
}

bool BRXReadAhead::takeLocked(const std::string& name, Found* found, std::vector<std::FILE*>* toClose) {
  const std::string key = lowerAscii(name);
  std::unique_lock<std::mutex> lock(mutex);
  auto entry = entries.find(name);
  if (entry == entries.end()) {
    claimed.insert(key);
    // The pass searches itself: what the thread holds, it does not take, so room is made here.
    if (held >= kMostHeld) drop(entries.find(byOrder.begin()->second), toClose);
    wakeWhenDrained();
    return false;
  }
  // The thread adds entries while it goes on, which may move them in the table.
  done.wait(lock, [this, &name, &entry] {
    entry = entries.find(name);
    return entry->second.ready;
  });
  *found = entry->second.found;
  givenFile = found->file;
  givenText = std::move(entry->second.text);
  givenError = entry->second.readError;
  entry->second.found.file = nullptr;
  const uint64_t order = entry->second.order;
  drop(entry, toClose);
  while (!byOrder.empty() && byOrder.begin()->first + kFarBehind < order) {
    drop(entries.find(byOrder.begin()->second), toClose);
  }
  wakeWhenDrained();
  return true;
}

void BRXReadAhead::wakeWhenDrained() {
  if (asleep && held <= kMostHeld / 2) wake.notify_one();
}

bool BRXReadAhead::takeText(std::FILE* file, BRXFileText::Bytes* text, int* error) {
  if (file == nullptr || file != givenFile) return false;
  *text = std::move(givenText);
  *error = givenError;
  givenFile = nullptr;
  givenText = BRXFileText::Bytes();
  return true;
}
