/*
 * Tests deferred releases on a local pool, then on the process-wide one that autorelease creates.
 * Objects write their names to a shared log when deallocated, so the log gives the order in which
 * a drain destroys them. Recording a release leaves the object's count unchanged until the drain,
 * and destroying a pool performs no releases, so the tests drain before they end.
 */
#include "foundation/release_pool.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/tracked_object_testing.h"

namespace {

// Defers a release of another object from its own dealloc, as an object owning autoreleased
// parts would.
class ChainedObject : public TrackedObject {
 public:
  ChainedObject(std::string name, std::string* log, ReleasePool* pool, RefObject* next)
      : TrackedObject(std::move(name), log), pool(pool), next(next) {}

  void dealloc() override {
    // Must come before the base's dealloc, which frees this object and with it the pool and next
    // members read here.
    pool->add(next);
    TrackedObject::dealloc();
  }

 private:
  ReleasePool* pool;
  RefObject* next;
};

}  // namespace

class ReleasePoolTest : public testing::Test {
 protected:
  TrackedObject* Make(const char* name) { return new TrackedObject(name, &log); }

  std::string log;
  ReleasePool pool;
};

TEST_F(ReleasePoolTest, RepeatedReleasesOfOneObjectShareOneEntry) {
  TrackedObject* object = Make("a");
  object->retain();
  object->retain();
  for (int i = 0; i < 3; i++) {
    pool.add(object);
  }
  EXPECT_EQ(1, pool.getEntryCount());
  EXPECT_EQ(3, pool.pendingCountOf(object));
  // Adding to the pool has not touched the count; the drain subtracts the three pending releases
  // in one step, 3 - 3 = 0, and deallocates once.
  EXPECT_EQ(3, object->getRetainCount());

  pool.drain();
  EXPECT_EQ("a ", log);
  EXPECT_FALSE(pool.hasEntries());
  EXPECT_EQ(0, pool.getEntryCount());
}

TEST_F(ReleasePoolTest, ObjectWithFurtherReferencesSurvivesTheDrain) {
  TrackedObject* object = Make("a");
  object->retain();
  pool.add(object);
  pool.drain();
  EXPECT_EQ("", log);
  EXPECT_EQ(1, object->getRetainCount());
  object->release();
}

TEST_F(ReleasePoolTest, DrainPerformsReleasesInOrderOfFirstRecording) {
  TrackedObject* a = Make("a");
  TrackedObject* b = Make("b");
  TrackedObject* c = Make("c");
  b->retain();
  pool.add(b);
  pool.add(a);
  pool.add(b);
  pool.add(c);
  EXPECT_EQ(3, pool.getEntryCount());
  pool.drain();
  // An object's place is set by its first recording. Both releases of b are performed at its
  // entry, taking its count from 2 to 0 before a is reached.
  EXPECT_EQ("b a c ", log);
}

TEST_F(ReleasePoolTest, DrainOfAnEmptyPoolDoesNothing) {
  EXPECT_FALSE(pool.hasEntries());
  pool.drain();
  EXPECT_FALSE(pool.hasEntries());
  EXPECT_EQ(0, pool.getEntryCount());
}

TEST_F(ReleasePoolTest, PoolIsReusableAfterADrain) {
  TrackedObject* object = Make("a");
  object->retain();
  pool.add(object);
  pool.drain();
  // The earlier drain took the count from 2 to 1, so this second recording is the one that ends
  // the object.
  pool.add(object);
  EXPECT_TRUE(pool.hasEntries());
  EXPECT_EQ(1, pool.pendingCountOf(object));
  pool.drain();
  EXPECT_EQ("a ", log);
}

TEST_F(ReleasePoolTest, CountDrivenBelowZeroIsLeftAlone) {
  TrackedObject* object = Make("a");
  pool.add(object);
  pool.add(object);
  pool.drain();
  // One reference less two releases gives -1. Deallocation needs exactly 0, so the object still
  // exists and is freed by hand below.
  EXPECT_EQ(-1, object->getRetainCount());
  EXPECT_EQ("", log);
  object->dealloc();
}

// A dealloc run by the drain may defer further releases; they must not be lost.
TEST_F(ReleasePoolTest, ReleasesDeferredDuringTheDrainAreAlsoPerformed) {
  TrackedObject* last = Make("last");
  ChainedObject* first = new ChainedObject("first", &log, &pool, last);
  pool.add(first);
  pool.drain();
  // The drain empties its table before walking the entries, so the release recorded by first's
  // dealloc waits there for another pass.
  EXPECT_EQ("first last ", log);
  EXPECT_FALSE(pool.hasEntries());
}

TEST(ProcessReleasePoolTest, AutoreleaseCreatesThePoolAndTheExitCleanupDrainsIt) {
  std::string log;
  // An earlier autorelease in this process may have left a pool behind; this gives the test a
  // known start.
  ReleasePool::drainAndFreeInstance();
  ASSERT_EQ(nullptr, ReleasePool::getInstance());

  TrackedObject* object = new TrackedObject("a", &log);
  EXPECT_EQ(object, object->autorelease());
  ASSERT_NE(nullptr, ReleasePool::getInstance());
  EXPECT_EQ(1, ReleasePool::getInstance()->pendingCountOf(object));
  EXPECT_EQ(1, object->getRetainCount());

  ReleasePool::drainAndFreeInstance();
  EXPECT_EQ("a ", log);
  EXPECT_EQ(nullptr, ReleasePool::getInstance());
  // With no pool left, a repeated cleanup returns at once.
  ReleasePool::drainAndFreeInstance();
}
