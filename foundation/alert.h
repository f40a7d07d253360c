#ifndef KNOBFLIP_FOUNDATION_ALERT_H
#define KNOBFLIP_FOUNDATION_ALERT_H

#include <cstdint>

#include "foundation/ref_object.h"

/// A notice posted through the AlertCenter: a kind id that selects the handlers, a message and
/// an optional object with further information.
class Alert : public RefObject {
 public:
  /// Copies MESSAGE (null stays null) and retains DETAILS when not null.
  Alert(int32_t kind, const char* message, RefObject* details);

  /// Frees the message and releases the details.
  void dealloc() override;

  int32_t getKind() const { return kind; }
  /// The message, not copied; null when built with null.
  const char* getMessage() const { return message; }
  /// The further information, not retained; may be null.
  RefObject* getDetails() const { return details; }

 protected:
  ~Alert() override = default;

 private:
  int32_t kind;
  char* message;
  RefObject* details;
};

#endif
