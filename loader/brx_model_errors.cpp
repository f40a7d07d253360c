// Building and posting the load errors of a model.
#include <cstdio>
#include <cstring>

#include "foundation/alert_center.h"
#include "foundation/platform/platform.h"
#include "foundation/string_array.h"
#include "foundation/string_utils.h"
#include "loader/brx_model.h"

namespace {

// Messages are formatted into a buffer of this size; a longer one is cut.
constexpr int kMessageBufferSize = 1024;

// Formats the message, strips its line end and splits it: the first line becomes the message, the
// further lines (if any) the error's extra information.
BRXLoadError* buildError(BRXErrorType type, const char* filename, const char* lineText, int32_t lineNumber,
                         const char* format, va_list arguments) {
  char message[kMessageBufferSize];
  // At most 1023 characters of the message survive here, as the terminator takes the last byte of
  // the buffer.
  std::vsnprintf(message, sizeof message, format, arguments);
  trimLineEnd(message);
  StringArray* details = nullptr;
  int pieces = 0;
  // The split comes before the message is cut at its first line end; cut first, it would give one
  // piece and lose the further lines. "A\nB" gives two pieces: B goes into the details, and A
  // stays as the message.
  char** split = splitAtSeparator(message, "\n", &pieces);
  if (split != nullptr && pieces > 1) {
    details = new StringArray(static_cast<uint32_t>(pieces - 1), 1);
    for (int i = 1; i < pieces; ++i) {
      details->addString(split[i]);
    }
    *std::strchr(message, '\n') = '\0';
  }
  if (split != nullptr) {
    freeStringList(split, pieces);
  }
  BRXLoadError* error = new BRXLoadError(type, message, filename, lineText, lineNumber, details);
  // Gives up this function's own reference once the constructor has had the details; the pointer
  // is null for a message of one line.
  releaseObject(details);
  return error;
}

}  // namespace

// The caller owns the returned error and has to release it, as raiseError does after posting.
BRXLoadError* BRXModel::makeError(BRXErrorType type, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  BRXLoadError* error = makeErrorV(type, format, arguments);
  va_end(arguments);
  return error;
}

// An error without a line carries a null text and line number -1.
BRXLoadError* BRXModel::makeErrorV(BRXErrorType type, const char* format, va_list arguments) {
  return buildError(type, filename, nullptr, -1, format, arguments);
}

BRXLoadError* BRXModel::makeLineError(BRXErrorType type, BRXLine* line, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  BRXLoadError* error = makeLineErrorV(type, line, format, arguments);
  va_end(arguments);
  return error;
}

BRXLoadError* BRXModel::makeLineErrorV(BRXErrorType type, BRXLine* line, const char* format,
                                       va_list arguments) {
  // A null line is allowed and gives the same null text and -1 as makeErrorV.
  return buildError(type, filename, line == nullptr ? nullptr : line->getLine(),
                    line == nullptr ? -1 : line->getLineNumber(), format, arguments);
}

void BRXModel::raiseError(BRXErrorType type, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  BRXLoadError* error = makeErrorV(type, format, arguments);
  va_end(arguments);
  // The release has to follow the post, because postToCenter still reads the alert's kind and
  // level after broadcasting it.
  postToCenter(error);
  error->release();
}

void BRXModel::raiseLineError(BRXErrorType type, BRXLine* line, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  BRXLoadError* error = makeLineErrorV(type, line, format, arguments);
  va_end(arguments);
  postToCenter(error);
  error->release();
}

// Serves callers that hold a line's text and number rather than its object, such as
// dropInvertNext.
void BRXModel::raiseErrorOnLine(BRXErrorType type, const char* lineText, int32_t lineNumber, const char* format,
                                ...) {
  va_list arguments;
  va_start(arguments, format);
  BRXLoadError* error = buildError(type, filename, lineText, lineNumber, format, arguments);
  va_end(arguments);
  postToCenter(error);
  error->release();
}

void BRXModel::raiseFatalError(BRXErrorType type, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  BRXLoadError* error = makeErrorV(type, format, arguments);
  va_end(arguments);
  // The level must be set before the post: postToCenter reads it to decide whether the tree is
  // marked incomplete.
  error->setLevel(LevelError);
  postToCenter(error);
  error->release();
}

void BRXModel::raiseUnreadableFile(const char* path, const char* what, int errorNumber) {
  // A file referred to many times is reported once; the first report left the tree incomplete.
  if (isFirstUnreadableFile(path)) {
    char message[kMessageBufferSize];
    std::snprintf(message, sizeof message, "%s: %s", what, platform::describeError(errorNumber));
    // The error names PATH, the file that could not be read, where buildError's callers name this
    // model's own file. No line belongs to it, hence the null text and -1.
    BRXLoadError* error = new BRXLoadError(BRXErrorFileRead, message, path, nullptr, -1, nullptr);
    error->setLevel(LevelError);
    postToCenter(error);
    error->release();
  }
}

// Accepts null as nothing to post. The kind is compared before the cast, so an alert of another
// kind is broadcast without being read as a load error.
void BRXModel::postToCenter(Alert* alert) {
  if (alert == nullptr) {
    return;
  }
  AlertCenter::broadcast(alert);
  // A problem of level error left part of the tree unread or unfollowed.
  if (alert->getKind() == BRXLoadError::kAlertKind &&
      static_cast<BRXLoadError*>(alert)->getLevel() == LevelError) {
    markTreeIncomplete();
  }
}
