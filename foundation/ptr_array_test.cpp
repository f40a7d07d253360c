/*
 * Checks how a PtrArray grows, inserts, removes, searches, sorts, copies and uses a borrowed
 * block, with small integers cast to pointers as its elements. One helper builds an array from a
 * list of integers and another reads it back as integers, so a single vector comparison covers
 * both order and count. Arrays are created with new and given up with release, since the creator
 * holds the first reference. The last test uses addresses of real ints, because it reads through
 * the pointers that the typed array hands out.
 */
#include "foundation/ptr_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/typed_ptr_array.h"

namespace {

// Distinct fake element pointers; PtrArray never looks behind them.
void* Element(intptr_t n) { return reinterpret_cast<void*>(n); }

std::vector<intptr_t> Contents(const PtrArray* array) {
  std::vector<intptr_t> contents;
  for (uint32_t i = 0; i < array->getCount(); i++) {
    contents.push_back(reinterpret_cast<intptr_t>(array->pointerAtIndex(i)));
  }
  return contents;
}

// Starts from capacity 0, so the block grows by doubling: three or four elements leave a capacity
// of 4, which later tests rely on. The caller owns the one reference and must release it.
PtrArray* MakeArray(std::initializer_list<intptr_t> elements) {
  PtrArray* array = new PtrArray(0);
  for (intptr_t n : elements) {
    array->addPointer(Element(n));
  }
  return array;
}

int CompareAscending(const void* first, const void* second) {
  // The arguments are addresses of array positions, as with qsort, so one dereference is needed to
  // reach the element pointer itself.
  intptr_t a = reinterpret_cast<intptr_t>(*static_cast<void* const*>(first));
  intptr_t b = reinterpret_cast<intptr_t>(*static_cast<void* const*>(second));
  // Yields 1, 0 or -1 without subtracting, as a difference of two intptr_t values could overflow
  // or lose its sign when narrowed to int.
  return (a > b) - (a < b);
}

}  // namespace

TEST(PtrArrayTest, CapacityDoublesOnInsertion) {
  struct Row {
    const char* name;
    uint32_t initialCapacity;
    std::vector<uint32_t> capacityAfterEachInsert;
  };
  // Growth happens only when an insertion meets a full block: from 3, the fourth element doubles
  // the capacity to 6 and the seventh doubles it to 12. Zero cannot be doubled, so the first
  // insertion there gives 1.
  const Row rows[] = {
      {"from zero", 0, {1, 2, 4, 4, 8, 8, 8, 8, 16}},
      {"from three", 3, {3, 3, 3, 6, 6, 6, 12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtrArray* array = new PtrArray(row.initialCapacity);
    EXPECT_EQ(row.initialCapacity, array->getCapacity());
    for (uint32_t expected : row.capacityAfterEachInsert) {
      array->addPointer(Element(array->getCount() + 1));
      EXPECT_EQ(expected, array->getCapacity());
    }
    EXPECT_EQ(row.capacityAfterEachInsert.size(), array->getCount());
    array->release();
  }
}

TEST(PtrArrayTest, InsertionPlacesElementsAndRefusesIndicesPastTheEnd) {
  PtrArray* array = MakeArray({1, 2, 3});
  array->insertPointerAtIndex(Element(9), 1);
  array->insertPointerAtIndex(Element(8), 0);
  // An index equal to the count is still valid and appends.
  array->insertPointerAtIndex(Element(7), array->getCount());
  EXPECT_EQ((std::vector<intptr_t>{8, 1, 9, 2, 3, 7}), Contents(array));

  uint32_t capacity = array->getCapacity();
  // With six elements, index 7 is the first one refused. UINT32_MAX is tried as well because
  // adding 1 to it wraps to 0, which could slip past a careless range check.
  array->insertPointerAtIndex(Element(5), array->getCount() + 1);
  array->insertPointerAtIndex(Element(5), UINT32_MAX);
  EXPECT_EQ((std::vector<intptr_t>{8, 1, 9, 2, 3, 7}), Contents(array));
  EXPECT_EQ(capacity, array->getCapacity());
  array->release();
}

TEST(PtrArrayTest, InsertionIntoTheMiddleWhileGrowing) {
  PtrArray* array = MakeArray({1, 2, 3, 4});
  ASSERT_EQ(4u, array->getCapacity());
  // The block is full, so this one call has to enlarge it and also open a gap at index 2, keeping
  // 3 and 4 in order behind the new element.
  array->insertPointerAtIndex(Element(9), 2);
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 9, 3, 4}), Contents(array));
  EXPECT_EQ(8u, array->getCapacity());
  array->release();
}

TEST(PtrArrayTest, OutOfRangeIndicesChangeNothing) {
  PtrArray* array = MakeArray({1, 2, 3});
  // Removal takes a signed index, so negative values reach it as they are; the lookup below takes
  // an unsigned one, where -1 becomes the largest uint32_t.
  EXPECT_FALSE(array->removePointerAtIndex(-1));
  EXPECT_FALSE(array->removePointerAtIndex(3));
  EXPECT_FALSE(array->removePointerAtIndex(INT32_MIN));
  EXPECT_FALSE(array->replacePointerAtIndex(Element(9), 3));
  EXPECT_EQ(nullptr, array->pointerAtIndex(3));
  EXPECT_EQ(nullptr, array->pointerAtIndex(static_cast<uint32_t>(-1)));
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), Contents(array));

  PtrArray* empty = new PtrArray(0);
  EXPECT_FALSE(empty->removePointerAtIndex(0));
  EXPECT_EQ(nullptr, empty->pointerAtIndex(0));
  empty->release();
  array->release();
}

TEST(PtrArrayTest, ReplaceAndSearch) {
  PtrArray* array = MakeArray({1, 2, 3, 2});
  EXPECT_TRUE(array->replacePointerAtIndex(Element(7), 2));
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 7, 2}), Contents(array));
  // Element 2 sits at indices 1 and 3; the search reports the lower one.
  EXPECT_EQ(1, array->indexOfPointer(Element(2)));
  EXPECT_EQ(-1, array->indexOfPointer(Element(3)));
  array->release();
}

TEST(PtrArrayTest, RemovalMovesTheTailDownAndKeepsTheBlock) {
  PtrArray* array = MakeArray({1, 2, 3, 2});
  // Takes out the first match only, so the 2 at the end stays and moves from index 3 to 2.
  EXPECT_TRUE(array->removePointer(Element(2)));
  EXPECT_EQ((std::vector<intptr_t>{1, 3, 2}), Contents(array));
  EXPECT_FALSE(array->removePointer(Element(9)));
  EXPECT_TRUE(array->removePointerAtIndex(2));
  EXPECT_EQ((std::vector<intptr_t>{1, 3}), Contents(array));
  EXPECT_EQ(4u, array->getCapacity());
  array->removeAll();
  EXPECT_EQ(0u, array->getCount());
  EXPECT_EQ(4u, array->getCapacity());
  array->release();
}

TEST(PtrArrayTest, SetCapacityGivesAnExactBlock) {
  PtrArray* array = MakeArray({1, 2, 3});
  // A capacity below the count of 3 is refused, as it would cut off elements; one equal to the
  // count is accepted and shrinks the block.
  EXPECT_FALSE(array->setCapacity(2));
  EXPECT_EQ(4u, array->getCapacity());
  EXPECT_TRUE(array->setCapacity(3));
  EXPECT_EQ(3u, array->getCapacity());
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), Contents(array));
  // The block of 3 is full after the shrink, so this append doubles it to 6 rather than returning
  // to 4.
  array->addPointer(Element(4));
  EXPECT_EQ(6u, array->getCapacity());
  EXPECT_TRUE(array->setCapacity(10));
  EXPECT_EQ(10u, array->getCapacity());
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3, 4}), Contents(array));
  array->release();
}

// A lent block is used until the array outgrows it or goes, and what holds it is kept until then.
TEST(PtrArrayTest, LentBlockServesUntilOutgrownAndItsHolderIsKeptMeanwhile) {
  for (const bool outgrown : {false, true}) {
    SCOPED_TRACE(outgrown);
    RefObject* holder = new RefObject();
    void* block[2] = {};
    PtrArray* array = new PtrArray(block, 2, holder);
    // One reference belongs to this test and the other to the array.
    EXPECT_EQ(2, holder->getRetainCount());
    array->addPointer(Element(1));
    array->addPointer(Element(2));
    EXPECT_EQ(Element(2), block[1]);
    if (outgrown) {
      array->addPointer(Element(3));
      // Moving to a block of its own ends the array's need for the lent one, so the holder is let
      // go at once and not at the array's release.
      EXPECT_EQ(1, holder->getRetainCount());
      EXPECT_EQ(4u, array->getCapacity());
      EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), Contents(array));
    }
    array->release();
    // Holds on both paths: the array gives its reference back exactly once, whether at the growth
    // or here.
    EXPECT_EQ(1, holder->getRetainCount());
    holder->release();
  }
}

TEST(PtrArrayTest, SortUsesTheCompareFunction) {
  PtrArray* array = MakeArray({5, 1, 4, 2, 3});
  array->sortUsingFunction(CompareAscending);
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3, 4, 5}), Contents(array));
  array->release();
}

TEST(PtrArrayTest, CopyHoldsTheSamePointersInABlockOfCountPositions) {
  PtrArray* array = MakeArray({1, 2, 3});
  PtrArray* duplicate = array->copy();
  EXPECT_EQ(Contents(array), Contents(duplicate));
  // The copy is sized by the count of 3, not by the original's capacity of 4, so the append below
  // has to grow the copy's own block.
  EXPECT_EQ(3u, duplicate->getCapacity());
  EXPECT_EQ(1, duplicate->getRetainCount());
  duplicate->addPointer(Element(4));
  EXPECT_EQ(3u, array->getCount());
  duplicate->release();
  array->release();
}

TEST(TypedPtrArrayTest, HandsOutTheElementTypeAndCopiesToTheSameForm) {
  int values[2] = {10, 20};
  TypedPtrArray<int>* array = new TypedPtrArray<int>(0);
  array->addPointer(&values[0]);
  array->addPointer(&values[1]);
  // Needs no cast, because the typed copy returns the typed array.
  TypedPtrArray<int>* duplicate = array->copy();
  EXPECT_EQ(2u, duplicate->getCapacity());
  EXPECT_EQ(20, *duplicate->elementAtIndex(1));
  EXPECT_EQ(nullptr, duplicate->elementAtIndex(2));
  duplicate->release();
  array->release();
}
