/*
 * Builds a load alert that owns copies of its file name and line text, frees them on dealloc, and
 * finds its display name by using its type as a table index.
 */
#include "loader/brx_load_error.h"

#include "foundation/string_utils.h"

namespace {

// Indexed by the BRXErrorType value, so the order must follow the enum: 13 gives "File read
// error".
const char* const kTypeNames[] = {
    "General error",
    "Parse error",
    "File not found error",
    "Degenerate matrix error",
    "Part transformed non-uniformly error",
    "Concave quad warning",
    "Error splitting concave quad",
    "OpenGL error",
    "Error parsing color",
    "Co-linear points warning",
    "BFC warning",
    "BFC error",
    "MPD error",
    "File read error",
};

}  // namespace

BRXLoadError::BRXLoadError(BRXErrorType type, const char* message, const char* filename, const char* lineText,
                           int32_t lineNumber, RefObject* details)
    : Alert(kAlertKind, message, details),
      type(type),
      filename(duplicateString(filename, 0)),
      lineText(duplicateString(lineText, 0)),
      lineNumber(lineNumber),
      level(LevelWarning) {}

void BRXLoadError::dealloc() {
  delete[] filename;
  delete[] lineText;
  Alert::dealloc();
}

const char* BRXLoadError::getTypeName() const {
  // The table has 14 entries, so 0 to 13 pass the check below, while 14 and -1 give "Unknown
  // error".
  const int32_t count = static_cast<int32_t>(sizeof(kTypeNames) / sizeof(kTypeNames[0]));
  if (type < 0 || type >= count) return "Unknown error";
  return kTypeNames[type];
}
