/*
 * Checks what an alert holds on to: its copy of the message, or null, and one reference on its
 * details.
 */
#include "foundation/alert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/tracked_object_testing.h"

namespace {

TEST(AlertTest, KeepsItsOwnCopyOfTheMessage) {
  char message[] = "Error parsing quad line.";
  Alert* alert = new Alert(1, message, nullptr);
  // If the alert had kept the caller's pointer, this change would show in its message.
  message[0] = 'X';
  EXPECT_EQ(1, alert->getKind());
  EXPECT_STREQ("Error parsing quad line.", alert->getMessage());
  EXPECT_EQ(nullptr, alert->getDetails());
  alert->release();
}

TEST(AlertTest, NullMessageStaysNull) {
  Alert* alert = new Alert(3, nullptr, nullptr);
  EXPECT_EQ(nullptr, alert->getMessage());
  // Alert does not define copy itself; the inherited one gives null here.
  EXPECT_EQ(nullptr, alert->copy());
  alert->release();
}

TEST(AlertTest, HoldsOneReferenceOnItsDetailsWhileItLives) {
  std::string log;
  TrackedObject* details = new TrackedObject("details", &log);
  Alert* alert = new Alert(1, "m", details);
  EXPECT_EQ(details, alert->getDetails());
  EXPECT_EQ(2, details->getRetainCount());
  // Only the alert's reference is left, so the log stays empty until the alert goes.
  details->release();
  EXPECT_EQ("", log);
  alert->release();
  EXPECT_EQ("details ", log);
}

}  // namespace
