/*
 * Follows reference counts through the member functions and the free helpers, using an object that
 * writes its name and a space to a log when it is deallocated. The log shows both that an object
 * went and in which order.
 */
#include "foundation/ref_object.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/tracked_object_testing.h"

TEST(RefObjectTest, LivesUntilTheLastRelease) {
  std::string log;
  TrackedObject* object = new TrackedObject("a", &log);
  EXPECT_EQ(1, object->getRetainCount());
  EXPECT_EQ(object, object->retain());
  EXPECT_EQ(2, object->getRetainCount());
  object->release();
  EXPECT_EQ(1, object->getRetainCount());
  // Still empty: giving up one of two references must not deallocate.
  EXPECT_EQ("", log);
  object->release();
  EXPECT_EQ("a ", log);
}

TEST(RefObjectTest, PlainObjectCannotBeCopiedAndEqualsOnlyItself) {
  std::string log;
  RefObject* plain = new RefObject();
  EXPECT_EQ(nullptr, plain->copy());
  EXPECT_EQ(nullptr, copyObject(plain));
  RefObject* other = new RefObject();
  EXPECT_TRUE(plain->isEqual(plain));
  EXPECT_FALSE(plain->isEqual(other));
  EXPECT_FALSE(plain->isEqual(nullptr));
  plain->release();
  other->release();
}

TEST(RefObjectTest, FreeFunctionsTolerateNull) {
  EXPECT_EQ(nullptr, retainObject<RefObject>(nullptr));
  EXPECT_EQ(nullptr, copyObject(nullptr));
  releaseObject(nullptr);
}

TEST(RefObjectTest, FreeFunctionsActOnTheObject) {
  std::string log;
  TrackedObject* object = new TrackedObject("a", &log);
  TrackedObject* sameObject = retainObject(object);
  EXPECT_EQ(object, sameObject);
  EXPECT_EQ(2, object->getRetainCount());

  // The copy starts with its own count of 1 and leaves the original's at 2, hence one release for
  // the copy and two for the original below.
  TrackedObject* duplicate = static_cast<TrackedObject*>(copyObject(object));
  ASSERT_NE(nullptr, duplicate);
  EXPECT_EQ("a'", duplicate->getName());
  EXPECT_EQ(1, duplicate->getRetainCount());
  EXPECT_EQ(2, object->getRetainCount());

  releaseObject(duplicate);
  releaseObject(object);
  releaseObject(object);
  EXPECT_EQ("a' a ", log);
}
