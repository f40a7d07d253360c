#include "app/pending_copies.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "foundation/worker_pool.h"

namespace {

// Copies pending per thread of the pool. A pending copy holds little (its text is made by the thread
// that writes it), and the threads fall behind where copies come fast and their folder lets one
// file at a time be made or moved; a bound all the same keeps what they hold small.
const std::size_t kPendingPerThread = 16;

}  // namespace

PendingCopies::PendingCopies() : limit(kPendingPerThread * std::max(1u, WorkerPool::threadCount())) {}

PendingCopies::~PendingCopies() { finish(); }

void PendingCopies::add(const std::string& key, Write write, Report report, bool onPool) {
  while (pending.size() >= limit) reportOldest();
  auto task = std::make_shared<std::packaged_task<Outcome(bool)>>(std::move(write));
  pending.push_back({key, task->get_future(), std::move(report)});
  if (onPool && WorkerPool::submit([task] { (*task)(true); })) return;
  (*task)(false);
  finish();
}

void PendingCopies::finish() {
  while (!pending.empty()) reportOldest();
}

bool PendingCopies::holds(const std::string& key) const {
  return std::any_of(pending.begin(), pending.end(), [&key](const Pending& copy) {
    return copy.key == key || copy.key.empty() || key.empty();
  });
}

void PendingCopies::reportOldest() {
  Pending oldest = std::move(pending.front());
  pending.pop_front();
  oldest.report(oldest.outcome.get());
}
