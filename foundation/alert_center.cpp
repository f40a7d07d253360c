/*
 * Keeps three parallel lists in which one index stands for one kind: the kind itself, its targets
 * and its callbacks. Registration appends to them; delivery looks up the index and walks that
 * kind's targets and callbacks in step. The static operations do the same on one shared center,
 * created on demand.
 */
#include "foundation/alert_center.h"

#include <cstdint>

#include "foundation/alert.h"
#include "foundation/exit_cleanups.h"

namespace {

// Constant-initialised, so it is null before any static constructor runs.
AlertCenter* processCenter = nullptr;

// Widening through intptr_t gives each id its own element: -3 keeps its sign and 0 becomes null.
// The pointer is only compared, so it need not point at anything.
void* kindElement(int32_t kind) { return reinterpret_cast<void*>(static_cast<intptr_t>(kind)); }

}  // namespace

AlertCenter::AlertCenter()
    : kinds(new TypedPtrArray<void>(0)),
      targetLists(new TypedObjectArray<TypedPtrArray<RefObject>>(0)),
      callbackLists(new TypedObjectArray<TypedPtrArray<AlertCallbackEntry>>(0)) {}

void AlertCenter::dealloc() {
  // The entries are deleted while the lists holding their addresses still exist; after the
  // releases below they could no longer be reached.
  for (uint32_t i = 0; i < callbackLists->getCount(); i++) {
    TypedPtrArray<AlertCallbackEntry>* entries = callbackLists->objectAtIndex(i);
    for (uint32_t j = 0; j < entries->getCount(); j++) {
      delete entries->elementAtIndex(j);
    }
  }
  kinds->release();
  targetLists->release();
  callbackLists->release();
  RefObject::dealloc();
}

AlertCenter* AlertCenter::getInstance() {
  if (processCenter == nullptr) {
    installFoundationExitCleanups();
    processCenter = new AlertCenter();
  }
  return processCenter;
}

void AlertCenter::subscribe(int32_t kind, RefObject* target, AlertCallback callback) {
  getInstance()->addSubscription(kind, target, callback);
}

void AlertCenter::broadcast(Alert* alert) { getInstance()->deliver(alert); }

void AlertCenter::releaseInstance() {
  AlertCenter* center = processCenter;
  // Cleared before the release, so that a getInstance call made during the teardown would not
  // return the old center.
  processCenter = nullptr;
  releaseObject(center);
}

void AlertCenter::addSubscription(int32_t kind, RefObject* target, AlertCallback callback) {
  int32_t index = indexOfKind(kind);
  if (index == -1) {
    TypedPtrArray<RefObject>* targets = new TypedPtrArray<RefObject>(0);
    TypedPtrArray<AlertCallbackEntry>* entries = new TypedPtrArray<AlertCallbackEntry>(0);
    // The count before the append is the new kind's index: with one kind present, the next gets 1.
    // All three lists must grow together for that index to fit each.
    index = static_cast<int32_t>(kinds->getCount());
    kinds->addPointer(kindElement(kind));
    targetLists->addObject(targets);
    callbackLists->addObject(entries);
    // The outer lists hold their own references by now, so the ones from creation are given up.
    targets->release();
    entries->release();
  }
  targetLists->objectAtIndex(index)->addPointer(target);
  callbackLists->objectAtIndex(index)->addPointer(new AlertCallbackEntry{callback});
}

void AlertCenter::deliver(Alert* alert) {
  int32_t index = indexOfKind(alert->getKind());
  if (index == -1) {
    return;
  }
  TypedPtrArray<RefObject>* targets = targetLists->objectAtIndex(index);
  TypedPtrArray<AlertCallbackEntry>* entries = callbackLists->objectAtIndex(index);
  // Handlers registered while this alert is being delivered wait for the next one.
  uint32_t handlerCount = targets->getCount();
  for (uint32_t j = 0; j < handlerCount; j++) {
    RefObject* target = targets->elementAtIndex(j);
    AlertCallback callback = entries->elementAtIndex(j)->callback;
    (target->*callback)(alert);
  }
}

int32_t AlertCenter::indexOfKind(int32_t kind) const { return kinds->indexOfPointer(kindElement(kind)); }
