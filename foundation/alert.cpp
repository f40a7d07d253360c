/*
 * Gives each alert its own copy of the text and one reference on its details, both given up in
 * dealloc.
 */
#include "foundation/alert.h"

#include "foundation/string_utils.h"

Alert::Alert(int32_t kind, const char* message, RefObject* details)
    : kind(kind), message(duplicateString(message)), details(retainObject(details)) {}

void Alert::dealloc() {
  delete[] message;
  message = nullptr;
  releaseObject(details);
  details = nullptr;
  RefObject::dealloc();
}
