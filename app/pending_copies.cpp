#include "app/pending_copies.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "foundation/worker_pool.h"

namespace {

// Copies pending per thread of the pool. The threads fall behind where copies come fast: their
// folder lets one file at a time be made or moved, and the file each copy replaces is freed on the
// device. A giver that need not wait for them is done sooner and can free what the copies do not
// need meanwhile. A pending copy holds little (its text is made by the thread that writes it); a
// bound all the same keeps what they hold small.
const std::size_t kPendingPerThread = 1024;

}  // namespace

PendingCopies::PendingCopies() : unknownKeys(0), limit(kPendingPerThread * std::max(1u, WorkerPool::threadCount())) {}

PendingCopies::~PendingCopies() { finish(); }

void PendingCopies::add(const std::string& key, Write write, Report report, bool onPool) {
  while (pending.size() >= limit) reportOldest();
  auto task = std::make_shared<std::packaged_task<Outcome(bool)>>(std::move(write));
  pending.push_back({key, task->get_future(), std::move(report)});
  if (key.empty()) {
    ++unknownKeys;
  } else {
    ++keyCounts[key];
  }
  if (onPool && WorkerPool::submit([task] { (*task)(true); })) return;
  (*task)(false);
  finish();
}

void PendingCopies::finish() {
  while (!pending.empty()) reportOldest();
}

bool PendingCopies::holds(const std::string& key) const {
  if (key.empty()) return !pending.empty();
  return unknownKeys != 0 || keyCounts.count(key) != 0;
}

void PendingCopies::reportOldest() {
  Pending oldest = std::move(pending.front());
  pending.pop_front();
  if (oldest.key.empty()) {
    --unknownKeys;
  } else {
    const auto counted = keyCounts.find(oldest.key);
    if (--counted->second == 0) keyCounts.erase(counted);
  }
  oldest.report(oldest.outcome.get());
}
