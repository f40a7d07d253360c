#ifndef KNOBFLIP_LOADER_BRX_LOAD_ERROR_H
#define KNOBFLIP_LOADER_BRX_LOAD_ERROR_H

#include <cstdint>

#include "foundation/alert.h"

/// What kind of problem a load error describes; values outside the list are shown as unknown.
enum BRXErrorType : int32_t {
  BRXErrorGeneral = 0,
  BRXErrorParse = 1,
  BRXErrorFileNotFound = 2,
  BRXErrorDegenerateMatrix = 3,
  BRXErrorNonUniformPartTransform = 4,
  BRXErrorConcaveQuad = 5,
  BRXErrorConcaveQuadSplit = 6,
  BRXErrorOpenGL = 7,
  BRXErrorColor = 8,
  BRXErrorColinearPoints = 9,
  BRXErrorBFCWarning = 10,
  BRXErrorBFCError = 11,
  BRXErrorMPD = 12,
  // A file that is there but could not be opened or read to its end.
  BRXErrorFileRead = 13,
};

/// How serious a load error is; only errors are shown without the verbose option.
enum BRXErrorLevel : int32_t {
  LevelError = 0,
  LevelWarning = 1,
};

/// The alert that describes one problem met while loading a model file.
class BRXLoadError : public Alert {
 public:
  /// The kind of every load error: subscribe to it at the alert center to receive them.
  static constexpr int32_t kAlertKind = 1;

  /// Copies MESSAGE, FILENAME and LINETEXT (null stays null) and retains DETAILS; level warning.
  BRXLoadError(BRXErrorType type, const char* message, const char* filename, const char* lineText,
               int32_t lineNumber, RefObject* details);

  void dealloc() override;

  /// The display name of the type, "Unknown error" for a value outside the list; never null.
  virtual const char* getTypeName() const;

  BRXErrorType getType() const { return type; }
  /// The file in which the problem was met, or null.
  const char* getFilename() const { return filename; }
  /// The text of the offending line, or null when the error refers to no line.
  const char* getLineText() const { return lineText; }
  /// The 1-based number of the offending line, or -1 when the error refers to no line.
  int32_t getLineNumber() const { return lineNumber; }
  BRXErrorLevel getLevel() const { return level; }
  void setLevel(BRXErrorLevel newLevel) { level = newLevel; }

 private:
  BRXErrorType type;
  char* filename;
  char* lineText;
  int32_t lineNumber;
  BRXErrorLevel level;
};

#endif
