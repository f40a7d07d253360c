#include "foundation/release_pool.h"

#include "foundation/exit_cleanups.h"
#include "foundation/ref_object.h"

namespace {

// Constant-initialised, so it is null before any static constructor runs.
ReleasePool* processPool = nullptr;

}  // namespace

ReleasePool::~ReleasePool() {
  for (Entry& head : heads) {
    Entry* entry = head.next;
    while (entry != nullptr) {
      Entry* next = entry->next;
      delete entry;
      entry = next;
    }
  }
}

void ReleasePool::deferRelease(RefObject* object) {
  if (processPool == nullptr) {
    installFoundationExitCleanups();
    processPool = new ReleasePool();
  }
  processPool->add(object);
}

ReleasePool* ReleasePool::getInstance() { return processPool; }

void ReleasePool::drainAndFreeInstance() {
  if (processPool == nullptr) {
    return;
  }
  processPool->drain();
  delete processPool;
  processPool = nullptr;
}

void ReleasePool::add(RefObject* object) {
  // A null object would read as an empty head.
  if (object == nullptr) {
    return;
  }
  entriesFlag = 1;
  // Every entry lives in the first chain; the other heads stay empty.
  Entry* entry = &heads[0];
  if (entry->object == nullptr) {
    entry->object = object;
    entry->pendingCount = 1;
    return;
  }
  for (;;) {
    if (entry->object == object) {
      entry->pendingCount++;
      return;
    }
    if (entry->next == nullptr) {
      entry->next = new Entry{object, 1, nullptr};
      return;
    }
    entry = entry->next;
  }
}

void ReleasePool::drain() {
  // A dealloc may defer further releases; those land in the emptied table and are performed by
  // the next pass, so no chain is changed while it is being walked.
  while (entriesFlag != 0) {
    entriesFlag = 0;
    for (Entry& head : heads) {
      Entry detached = head;
      head = Entry();
      performReleases(&detached);
    }
  }
}

void ReleasePool::performReleases(Entry* head) {
  Entry* entry = head;
  while (entry != nullptr && entry->object != nullptr) {
    RefObject* object = entry->object;
    // All pending releases at once; a count that ends below 0 is a caller's error and is left.
    object->retainCount -= entry->pendingCount;
    if (object->retainCount == 0) {
      object->dealloc();
    }
    Entry* next = entry->next;
    if (entry != head) {
      delete entry;
    }
    entry = next;
  }
}

int32_t ReleasePool::pendingCountOf(const RefObject* object) const {
  for (const Entry& head : heads) {
    for (const Entry* entry = &head; entry != nullptr && entry->object != nullptr; entry = entry->next) {
      if (entry->object == object) {
        return entry->pendingCount;
      }
    }
  }
  return 0;
}

int32_t ReleasePool::getEntryCount() const {
  int32_t entries = 0;
  for (const Entry& head : heads) {
    for (const Entry* entry = &head; entry != nullptr && entry->object != nullptr; entry = entry->next) {
      entries++;
    }
  }
  return entries;
}
