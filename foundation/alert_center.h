#ifndef KNOBFLIP_FOUNDATION_ALERT_CENTER_H
#define KNOBFLIP_FOUNDATION_ALERT_CENTER_H

#include <cstdint>

#include "foundation/ref_object.h"
#include "foundation/typed_object_array.h"
#include "foundation/typed_ptr_array.h"

class Alert;

/// A handler operation, called on its target with the alert. Register a member of a subclass
/// with static_cast<AlertCallback>(&Subclass::handle).
typedef void (RefObject::*AlertCallback)(Alert* alert);

/// One registered callback; the center owns these records.
struct AlertCallbackEntry {
  AlertCallback callback;
};

/// The process-wide switchboard that hands each posted alert, synchronously and in registration
/// order, to every handler registered for the alert's kind. Handlers cannot be removed.
class AlertCenter : public RefObject {
 public:
  AlertCenter();

  /// Frees the callback entries and releases the lists; targets are untouched.
  void dealloc() override;

  /// The process-wide center, created on first use; the caller gets no reference.
  static AlertCenter* getInstance();
  /// Registers TARGET's CALLBACK for alerts of KIND with the process-wide center. The target is
  /// not retained and must outlive the registration.
  static void subscribe(int32_t kind, RefObject* target, AlertCallback callback);
  /// Hands ALERT (not null) to the process-wide center's handlers of its kind.
  static void broadcast(Alert* alert);
  /// Exit cleanup: releases the process-wide center when there is one and clears the pointer.
  static void releaseInstance();

  /// Appends the handler (TARGET, CALLBACK) to KIND's handlers; duplicates are kept.
  void addSubscription(int32_t kind, RefObject* target, AlertCallback callback);
  /// Calls every handler of ALERT's kind registered before the call, in order.
  void deliver(Alert* alert);
  /// The index of KIND among the registered kinds, or -1.
  int32_t indexOfKind(int32_t kind) const;

 protected:
  ~AlertCenter() override = default;

 private:
  // Kind ids are stored as the pointer-sized elements themselves.
  TypedPtrArray<void>* kinds;
  TypedObjectArray<TypedPtrArray<RefObject>>* targetLists;
  TypedObjectArray<TypedPtrArray<AlertCallbackEntry>>* callbackLists;
};

#endif
