#include "foundation/platform/scoped_exclusive_hold_testing.h"

// Opens here never refuse to share a file.
struct ScopedExclusiveHold::Handle {};

ScopedExclusiveHold::ScopedExclusiveHold(const std::string&) {}

ScopedExclusiveHold::~ScopedExclusiveHold() = default;

bool ScopedExclusiveHold::isHeld() const { return false; }
