/*
 * These tests check reference ownership in an object array by two traces: retain counts, and a log
 * that tracked objects write their names to when they are destroyed, so a log string shows which
 * objects went and in what order. The fixture gives each of its tests an empty array and three
 * objects that the test holds once. A test that gives up one of these references sets the pointer
 * to null, because the tear-down releases whatever is left. The last test covers the typed array
 * without the fixture.
 */
#include "foundation/object_array.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/tracked_object_testing.h"
#include "foundation/typed_object_array.h"

class ObjectArrayTest : public testing::Test {
 protected:
  void SetUp() override {
    a = new TrackedObject("A", &log);
    b = new TrackedObject("B", &log);
    c = new TrackedObject("C", &log);
    array = new ObjectArray(0);
  }

  // Relies on releaseObject accepting null, which stands for references already given up.
  void TearDown() override {
    releaseObject(array);
    releaseObject(a);
    releaseObject(b);
    releaseObject(c);
  }

  // Fills the array with A, B, C and hands the test's own references to it.
  void FillAndHandOver() {
    array->addObject(a);
    array->addObject(b);
    array->addObject(c);
    // Each count falls from 2 to 1, which leaves the array as sole owner.
    a->release();
    b->release();
    c->release();
    a = b = c = nullptr;
  }

  std::string Names() const {
    std::string names;
    for (uint32_t i = 0; i < array->getCount(); i++) {
      RefObject* element = array->objectAtIndex(i);
      // The cast is unchecked, so every non-null element must be a TrackedObject.
      names += element == nullptr ? "-" : static_cast<TrackedObject*>(element)->getName();
    }
    return names;
  }

  // Must outlive the tracked objects, which still write to it during TearDown.
  std::string log;
  TrackedObject* a = nullptr;
  TrackedObject* b = nullptr;
  TrackedObject* c = nullptr;
  ObjectArray* array = nullptr;
};

TEST_F(ObjectArrayTest, HoldsOneReferencePerElement) {
  array->addObject(a);
  array->addObject(a);
  array->insertObjectAtIndex(b, 0);
  EXPECT_EQ("BAA", Names());
  // One reference is the test's own and two are the array's, one for each place A takes.
  EXPECT_EQ(3, a->getRetainCount());
  EXPECT_EQ(2, b->getRetainCount());
  EXPECT_TRUE(array->removeObjectAtIndex(1));
  EXPECT_EQ(2, a->getRetainCount());
}

TEST_F(ObjectArrayTest, RefusedInsertionRetainsNothing) {
  array->addObject(a);
  // With one element, index 1 would still append; 2 is the first index refused.
  array->insertObjectAtIndex(b, 2);
  EXPECT_EQ(1, b->getRetainCount());
  EXPECT_EQ("A", Names());
}

TEST_F(ObjectArrayTest, ReleasingTheArrayReleasesFirstToLast) {
  FillAndHandOver();
  array->release();
  array = nullptr;
  EXPECT_EQ("A B C ", log);
}

TEST_F(ObjectArrayTest, RemoveAllReleasesLastToFirstAndKeepsTheArray) {
  FillAndHandOver();
  array->removeAll();
  EXPECT_EQ("C B A ", log);
  EXPECT_EQ(0u, array->getCount());
  // The block that three additions grew from 0 to 4 places stays for reuse.
  EXPECT_EQ(4u, array->getCapacity());
}

TEST_F(ObjectArrayTest, ReplaceMovesTheReference) {
  array->addObject(a);
  EXPECT_TRUE(array->replaceObjectAtIndex(a, 0));
  EXPECT_EQ(2, a->getRetainCount());
  EXPECT_TRUE(array->replaceObjectAtIndex(b, 0));
  EXPECT_EQ(1, a->getRetainCount());
  EXPECT_EQ(2, b->getRetainCount());
  EXPECT_FALSE(array->replaceObjectAtIndex(c, 1));
  EXPECT_EQ(1, c->getRetainCount());
  EXPECT_EQ("B", Names());
}

// The incoming object may be kept alive only by the old element: it must be retained before
// the old element is released.
TEST_F(ObjectArrayTest, ReplaceByAnObjectOwnedOnlyByTheOldElement) {
  ObjectArray* inner = new ObjectArray(0);
  inner->addObject(a);
  array->addObject(inner);
  inner->release();
  // From here the array alone holds the inner array, which alone holds A. The replacement takes A
  // from 1 to 2, and the end of the inner array brings it back to 1, so A never reaches the log.
  a->release();
  TrackedObject* survivor = a;
  a = nullptr;
  EXPECT_TRUE(array->replaceObjectAtIndex(survivor, 0));
  EXPECT_EQ(1, survivor->getRetainCount());
  EXPECT_EQ("", log);
  EXPECT_EQ("A", Names());
}

TEST_F(ObjectArrayTest, SearchByEqualityOrIdentity) {
  std::string otherLog;
  TrackedObject* twin = new TrackedObject("B", &otherLog);
  array->addObject(a);
  array->addPointer(nullptr);
  array->addObject(b);
  EXPECT_EQ(2, array->indexOfObject(twin));
  EXPECT_EQ(-1, array->indexOfObjectIdenticalTo(twin));
  EXPECT_EQ(2, array->indexOfObjectIdenticalTo(b));
  EXPECT_EQ(1, array->indexOfObject(nullptr));
  EXPECT_EQ(-1, array->indexOfObject(c));

  EXPECT_FALSE(array->removeObjectIdenticalTo(twin));
  EXPECT_TRUE(array->removeObject(twin));
  // The stored B loses the array's reference; the twin only served for comparison.
  EXPECT_EQ(1, b->getRetainCount());
  EXPECT_EQ("A-", Names());
  twin->release();
}

TEST_F(ObjectArrayTest, PointerOperationsLeaveCountsAlone) {
  array->addPointer(a);
  EXPECT_EQ(1, a->getRetainCount());
  // Taken out by the pointer operation too, since the array would otherwise release a reference it
  // never took.
  EXPECT_TRUE(array->removePointerAtIndex(0));
  EXPECT_EQ(1, a->getRetainCount());
  EXPECT_EQ("", log);
}

TEST_F(ObjectArrayTest, AdoptedObjectsKeepTheCallersReferenceUntilTheArrayGoes) {
  array->addObject(a);
  array->adoptObject(b);
  array->adoptObject(c);
  b = c = nullptr;
  EXPECT_EQ("ABC", Names());
  EXPECT_EQ(1, static_cast<TrackedObject*>(array->objectAtIndex(1))->getRetainCount());
  EXPECT_EQ(2, a->getRetainCount());
  array->release();
  array = nullptr;
  // A is missing from the log because the test's own reference still keeps it.
  EXPECT_EQ("B C ", log);
}

TEST_F(ObjectArrayTest, OutOfRangeRemovalReleasesNothing) {
  array->addObject(a);
  // The searches answer -1 for an absent object, so removal has to refuse that index.
  EXPECT_FALSE(array->removeObjectAtIndex(-1));
  EXPECT_FALSE(array->removeObjectAtIndex(1));
  EXPECT_FALSE(array->removeObject(b));
  EXPECT_EQ(2, a->getRetainCount());
}

TEST_F(ObjectArrayTest, CopyIsDeepAndSharesNoElement) {
  FillAndHandOver();
  RefObject* plain = new RefObject();
  array->addObject(plain);
  plain->release();

  ObjectArray* duplicate = array->copy();
  EXPECT_EQ(4u, duplicate->getCount());
  EXPECT_EQ(4u, duplicate->getCapacity());
  // Stops before the plain object at index 3, which must not be cast to TrackedObject.
  for (uint32_t i = 0; i < 3; i++) {
    TrackedObject* element = static_cast<TrackedObject*>(duplicate->objectAtIndex(i));
    EXPECT_NE(array->objectAtIndex(i), element);
    EXPECT_EQ(static_cast<TrackedObject*>(array->objectAtIndex(i))->getName() + "'", element->getName());
    EXPECT_EQ(1, element->getRetainCount());
  }
  // A plain object cannot be copied, so its place in the copy is empty.
  EXPECT_EQ(nullptr, duplicate->objectAtIndex(3));
  duplicate->release();
  // The originals are still held by the first array, so only the copies are logged.
  EXPECT_EQ("A' B' C' ", log);
}

TEST(TypedObjectArrayTest, HandsOutTheElementTypeAndCopiesToTheSameForm) {
  std::string log;
  TypedObjectArray<TrackedObject>* array = new TypedObjectArray<TrackedObject>(0);
  TrackedObject* a = new TrackedObject("A", &log);
  array->addObject(a);
  a->release();
  EXPECT_EQ("A", array->objectAtIndex(0)->getName());
  EXPECT_EQ(nullptr, array->objectAtIndex(1));

  TypedObjectArray<TrackedObject>* duplicate = array->copy();
  EXPECT_EQ("A'", duplicate->objectAtIndex(0)->getName());
  duplicate->release();
  array->release();
  // The order follows the two releases: the copy's element goes before the original.
  EXPECT_EQ("A' A ", log);
}
