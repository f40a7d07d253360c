/*
 * Checks sorted insertion, duplicate refusal and search under both case settings. The central test
 * compares every lookup with std::lower_bound for arrays of 0 to 70 strings, because the
 * bisection's steps depend on the size and a rounding error might show at a few sizes only.
 */
#include "foundation/sorted_string_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Contents(const StringArray* array) {
  std::vector<std::string> contents;
  for (uint32_t i = 0; i < array->getCount(); i++) {
    // A std::string cannot be built from null, so the arrays passed here must hold no null
    // elements.
    contents.push_back(array->stringAtIndex(i));
  }
  return contents;
}

}  // namespace

TEST(SortedStringArrayTest, AddStringSortsInAndReportsThePosition) {
  SortedStringArray* array = new SortedStringArray(0, 1);
  EXPECT_EQ(0, array->addString("c"));
  EXPECT_EQ(0, array->addString("a"));
  // Goes between a and c, hence index 1; the d after it lands behind three strings, at 3.
  EXPECT_EQ(1, array->addString("b"));
  EXPECT_EQ(3, array->addString("d"));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), Contents(array));
  array->release();
}

TEST(SortedStringArrayTest, OrderFollowsTheCaseSetting) {
  struct Row {
    const char* name;
    int32_t caseSensitive;
    std::vector<std::string> expected;
  };
  // By bytes, B (0x42) precedes _ (0x5F) and a (0x61). Folding to lower case makes B 0x62, which
  // puts it after both. The byte 0xE9 comes last in both rows, so it must compare as unsigned.
  const Row rows[] = {
      {"bytes", 1, {"B", "_", "a", "\xe9"}},
      {"folded", 0, {"_", "a", "B", "\xe9"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SortedStringArray* array = new SortedStringArray(0, row.caseSensitive);
    for (const char* string : {"a", "\xe9", "B", "_"}) {
      array->addString(string);
    }
    EXPECT_EQ(row.expected, Contents(array));
    array->release();
  }
}

TEST(SortedStringArrayTest, RefusesDuplicatesUnderTheComparisonInForce) {
  struct Row {
    int32_t caseSensitive;
    int32_t secondResult;
    int32_t indexOfLowerCase;
  };
  // Ignoring case, the second spelling is a duplicate (-1) and the lower-case query matches index
  // 0. With case, STUD.DAT sorts first because T is below t, giving 0, and the lower-case query
  // matches nothing.
  const Row rows[] = {{0, -1, 0}, {1, 0, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caseSensitive);
    SortedStringArray* array = new SortedStringArray(0, row.caseSensitive);
    EXPECT_EQ(0, array->addString("Stud.dat"));
    EXPECT_EQ(row.secondResult, array->addString("STUD.DAT"));
    EXPECT_EQ(row.caseSensitive ? 2u : 1u, array->getCount());
    EXPECT_EQ(row.indexOfLowerCase, array->indexOfString("stud.dat"));
    EXPECT_EQ(-1, array->addString("Stud.dat"));
    array->release();
  }
}

TEST(SortedStringArrayTest, NullIsNeitherStoredNorFound) {
  SortedStringArray* array = new SortedStringArray(0, 1);
  EXPECT_EQ(-1, array->indexOfString("a"));
  EXPECT_EQ(-1, array->addString(nullptr));
  EXPECT_EQ(0u, array->getCount());
  array->addString("a");
  EXPECT_EQ(-1, array->indexOfString(nullptr));
  array->release();
}

TEST(SortedStringArrayTest, SearchFindsTheLowerBoundAtEverySize) {
  // Keys "k000", "k002", ... ; every even probe is present, every odd one falls between two.
  for (uint32_t size = 0; size <= 70; size++) {
    SortedStringArray* array = new SortedStringArray(0, 1);
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < size; i++) {
      char key[8];
      std::snprintf(key, sizeof key, "k%03u", 2 * i);
      keys.push_back(key);
    }
    // Added from the back so that every insertion goes to the front.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
      ASSERT_EQ(0, array->addString(key->c_str()));
    }
    // Runs past the last key: size 3 holds k000, k002 and k004 and is probed from 0 to 7, so 6 and
    // 7 test positions beyond the end.
    for (uint32_t probe = 0; probe <= 2 * size + 1; probe++) {
      char query[8];
      std::snprintf(query, sizeof query, "k%03u", probe);
      SCOPED_TRACE(std::to_string(size) + " " + query);
      int32_t lowerBound =
          static_cast<int32_t>(std::lower_bound(keys.begin(), keys.end(), query) - keys.begin());
      // An even probe is present only below 2 * size; the even probe equal to 2 * size is one step
      // past the last key.
      EXPECT_EQ(probe % 2 == 0 && probe < 2 * size ? lowerBound : -1, array->indexOfString(query));
      if (probe % 2 == 1) {
        // The insertion goes into a copy so that the array keeps its size for the next probe. With
        // three keys, k003 must land at index 2.
        SortedStringArray* extended = array->copy();
        EXPECT_EQ(lowerBound, extended->addString(query));
        extended->release();
      }
    }
    EXPECT_EQ(keys, Contents(array));
    array->release();
  }
}

TEST(SortedStringArrayTest, CopyKeepsTheFormAndIsIndependent) {
  SortedStringArray* array = new SortedStringArray(0, 0);
  array->addString("b");
  array->addString("a");
  SortedStringArray* duplicate = array->copy();
  EXPECT_EQ(0, duplicate->isCaseSensitive());
  EXPECT_EQ(Contents(array), Contents(duplicate));
  // Refused because the copy kept the case-insensitive setting, under which A equals a.
  EXPECT_EQ(-1, duplicate->addString("A"));
  EXPECT_EQ(1, duplicate->addString("aa"));
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Contents(array));
  duplicate->release();
  array->release();
}
