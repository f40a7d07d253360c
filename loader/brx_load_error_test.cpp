/*
 * Checks load errors on their own, with no model or alert center: how a type becomes a display
 * name, who owns the texts and the details object, and which values an error starts with. Each
 * test creates its error with new and ends by releasing the one reference it holds, so a new test
 * must do the same or leak the error.
 */
#include "loader/brx_load_error.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/string_array.h"

namespace {

TEST(BRXLoadErrorTest, TypeNamesCoverTheListAndAnythingElseIsUnknown) {
  const struct {
    // Held as a plain integer so that rows can lie outside the enum; its fixed int32_t underlying
    // type keeps the cast of -1 or INT32_MIN well defined.
    int32_t type;
    const char* name;
  } rows[] = {
      {0, "General error"},
      {1, "Parse error"},
      {2, "File not found error"},
      {3, "Degenerate matrix error"},
      {4, "Part transformed non-uniformly error"},
      {5, "Concave quad warning"},
      {6, "Error splitting concave quad"},
      {7, "OpenGL error"},
      {8, "Error parsing color"},
      {9, "Co-linear points warning"},
      {10, "BFC warning"},
      {11, "BFC error"},
      {12, "MPD error"},
      {13, "File read error"},
      {14, "Unknown error"},
      {-1, "Unknown error"},
      {INT32_MIN, "Unknown error"},
  };
  for (const auto& row : rows) {
    // Adds the type number to a failure message, since all rows share one expectation.
    SCOPED_TRACE(row.type);
    BRXLoadError* error =
        new BRXLoadError(static_cast<BRXErrorType>(row.type), "m", nullptr, nullptr, -1, nullptr);
    EXPECT_STREQ(row.name, error->getTypeName());
    error->release();
  }
}

TEST(BRXLoadErrorTest, KeepsItsOwnCopiesOfTheTexts) {
  std::string message = "Error parsing model line.";
  std::string filename = "/models/car.ldr";
  std::string lineText = "1 16 0 0 0";
  BRXLoadError* error =
      new BRXLoadError(BRXErrorParse, message.c_str(), filename.c_str(), lineText.c_str(), 7, nullptr);
  // Overwrites the caller's strings at their old length, so an error that had kept the pointers
  // would now read x's instead of the original texts.
  message.assign(message.size(), 'x');
  filename.assign(filename.size(), 'x');
  lineText.assign(lineText.size(), 'x');

  EXPECT_EQ(1, error->getKind());
  EXPECT_EQ(BRXErrorParse, error->getType());
  EXPECT_STREQ("Error parsing model line.", error->getMessage());
  EXPECT_STREQ("/models/car.ldr", error->getFilename());
  EXPECT_STREQ("1 16 0 0 0", error->getLineText());
  EXPECT_EQ(7, error->getLineNumber());
  EXPECT_EQ(nullptr, error->getDetails());
  error->release();
}

TEST(BRXLoadErrorTest, ErrorAboutNoLineHasNullTextsAndLineMinusOne) {
  BRXLoadError* error =
      new BRXLoadError(BRXErrorGeneral, "Could not find LDraw directory.", nullptr, nullptr, -1, nullptr);
  // Null must stay null rather than become an empty string, because callers tell "no file" and "no
  // line" by it.
  EXPECT_EQ(nullptr, error->getFilename());
  EXPECT_EQ(nullptr, error->getLineText());
  EXPECT_EQ(-1, error->getLineNumber());
  error->release();
}

TEST(BRXLoadErrorTest, StartsAsWarningUntilTheLevelIsSet) {
  BRXLoadError* error = new BRXLoadError(BRXErrorFileNotFound, "m", "a.ldr", nullptr, -1, nullptr);
  EXPECT_EQ(LevelWarning, error->getLevel());
  error->setLevel(LevelError);
  EXPECT_EQ(LevelError, error->getLevel());
  error->release();
}

TEST(BRXLoadErrorTest, HoldsOneReferenceOnItsDetailsAndCannotBeCopied) {
  StringArray* details = new StringArray(0, 1);
  details->addString("Ignoring BFC INVERTNEXT command.");
  BRXLoadError* error = new BRXLoadError(BRXErrorBFCError, "m", "a.ldr", "0 BFC INVERTNEXT", 3, details);
  EXPECT_EQ(details, error->getDetails());
  // One reference is the test's own from new, the other is the error's.
  EXPECT_EQ(2, details->getRetainCount());
  EXPECT_EQ(nullptr, error->copy());
  error->release();
  // Releasing the error gives back just its own reference, taking the count from 2 to 1, so the
  // test still has to release the details itself.
  EXPECT_EQ(1, details->getRetainCount());
  details->release();
}

}  // namespace
