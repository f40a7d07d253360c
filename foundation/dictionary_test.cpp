#include "foundation/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "foundation/tracked_object_testing.h"

namespace {

class DictionaryTest : public testing::Test {
 protected:
  void TearDown() override {
    releaseObject(dictionary);
    releaseObject(first);
    releaseObject(second);
  }

  // The keys in their stored order, each followed by the name of its value.
  std::string Entries() const {
    std::string entries;
    for (uint32_t i = 0; i < dictionary->getCount(); i++) {
      entries += std::string(dictionary->keyAtIndex(i)) + "=" +
                 static_cast<TrackedObject*>(dictionary->objectAtIndex(i))->getName() + " ";
    }
    return entries;
  }

  std::string log;
  Dictionary* dictionary = nullptr;
  TrackedObject* first = new TrackedObject("first", &log);
  TrackedObject* second = new TrackedObject("second", &log);
};

TEST_F(DictionaryTest, LetterCaseOfKeysMattersOnlyWhenCaseSensitive) {
  struct Row {
    int32_t caseSensitive;
    bool found;
  };
  for (const Row& row : {Row{0, true}, Row{1, false}}) {
    SCOPED_TRACE(row.caseSensitive);
    releaseObject(dictionary);
    dictionary = new Dictionary(row.caseSensitive);
    dictionary->setObjectForKey(first, "parts/3001.dat");
    EXPECT_EQ(row.caseSensitive, dictionary->isCaseSensitive());
    EXPECT_EQ(first, dictionary->objectForKey("parts/3001.dat"));
    EXPECT_EQ(row.found ? first : nullptr, dictionary->objectForKey("PARTS/3001.DAT"));
    EXPECT_EQ(row.found ? 0 : -1, dictionary->indexOfKey("Parts/3001.Dat"));
  }
}

TEST_F(DictionaryTest, SettingAPresentKeyReplacesTheValueAndKeepsTheStoredKey) {
  dictionary = new Dictionary(0);
  dictionary->setObjectForKey(first, "Stud.dat");
  EXPECT_EQ(2, first->getRetainCount());

  dictionary->setObjectForKey(second, "STUD.DAT");
  EXPECT_EQ(1, first->getRetainCount());
  EXPECT_EQ(2, second->getRetainCount());
  EXPECT_EQ("Stud.dat=second ", Entries());

  // The value already stored under the key gains no second reference.
  dictionary->setObjectForKey(second, "stud.dat");
  EXPECT_EQ(2, second->getRetainCount());
  EXPECT_EQ("", log);
}

TEST_F(DictionaryTest, KeepsItsOwnReferenceAndItsOwnCopyOfTheKey) {
  dictionary = new Dictionary(1);
  char key[] = "a.dat";
  dictionary->setObjectForKey(first, key);
  key[0] = 'b';
  first->release();
  first = nullptr;
  EXPECT_EQ("", log);
  EXPECT_EQ("a.dat=first ", Entries());
  EXPECT_EQ(nullptr, dictionary->objectForKey("b.dat"));
}

TEST_F(DictionaryTest, RemovalReleasesTheValueOnceAndOnlyForAPresentKey) {
  dictionary = new Dictionary(0);
  dictionary->setObjectForKey(first, "a");
  dictionary->setObjectForKey(second, "b");
  EXPECT_FALSE(dictionary->removeObjectForKey("c"));
  EXPECT_EQ(2, first->getRetainCount());

  EXPECT_TRUE(dictionary->removeObjectForKey("A"));
  EXPECT_EQ(1, first->getRetainCount());
  EXPECT_EQ("b=second ", Entries());
  EXPECT_EQ(nullptr, dictionary->objectForKey("a"));
  EXPECT_FALSE(dictionary->removeObjectForKey("a"));
  EXPECT_EQ(1, first->getRetainCount());
}

TEST_F(DictionaryTest, ValuesFollowTheOrderOfTheirKeys) {
  dictionary = new Dictionary(1);
  TrackedObject* third = new TrackedObject("third", &log);
  dictionary->setObjectForKey(first, "b");
  dictionary->setObjectForKey(second, "a");
  dictionary->setObjectForKey(third, "c");
  third->release();
  EXPECT_EQ("a=second b=first c=third ", Entries());
  EXPECT_EQ(0, dictionary->indexOfKey("a"));
  EXPECT_EQ(nullptr, dictionary->keyAtIndex(3));
  EXPECT_EQ(nullptr, dictionary->objectAtIndex(3));
}

// Keys added after the entries were last reached by index, replaced, or removed from among either
// the ordered keys or those added since, leave every value with its key and every key in order.
TEST_F(DictionaryTest, KeysAddedOrRemovedBetweenReadsByIndexKeepTheOrder) {
  dictionary = new Dictionary(0);
  dictionary->setObjectForKey(first, "m");
  dictionary->setObjectForKey(second, "D");
  dictionary->setObjectForKey(first, "t");
  EXPECT_EQ("D=second m=first t=first ", Entries());
  dictionary->setObjectForKey(second, "a");
  dictionary->setObjectForKey(first, "p");
  dictionary->setObjectForKey(second, "Z");
  dictionary->setObjectForKey(first, "d");
  dictionary->setObjectForKey(first, "b");
  EXPECT_TRUE(dictionary->removeObjectForKey("M"));
  EXPECT_TRUE(dictionary->removeObjectForKey("p"));
  EXPECT_FALSE(dictionary->removeObjectForKey("p"));
  EXPECT_EQ(second, dictionary->objectForKey("z"));
  EXPECT_EQ(2, dictionary->indexOfKey("d"));
  EXPECT_EQ("a=second b=first D=first t=first Z=second ", Entries());
  EXPECT_EQ(4, first->getRetainCount());
  EXPECT_EQ(3, second->getRetainCount());
}

TEST_F(DictionaryTest, ReleasingTheDictionaryReleasesEveryValueOnce) {
  dictionary = new Dictionary(0);
  dictionary->setObjectForKey(first, "a");
  dictionary->setObjectForKey(second, "b");
  first->release();
  second->release();
  first = second = nullptr;
  dictionary->release();
  dictionary = nullptr;
  EXPECT_EQ("first second ", log);
}

TEST_F(DictionaryTest, CopyHoldsCopiesOfTheValuesUnderTheSameKeys) {
  dictionary = new Dictionary(0);
  dictionary->setObjectForKey(first, "b");
  dictionary->setObjectForKey(second, "a");
  Dictionary* copied = dictionary->copy();
  EXPECT_EQ(0, copied->isCaseSensitive());
  EXPECT_EQ("second'", static_cast<TrackedObject*>(copied->objectForKey("A"))->getName());
  EXPECT_EQ("first'", static_cast<TrackedObject*>(copied->objectForKey("B"))->getName());

  copied->removeObjectForKey("a");
  EXPECT_EQ("second' ", log);
  EXPECT_EQ(second, dictionary->objectForKey("a"));
  copied->release();
  EXPECT_EQ("second' first' ", log);
  EXPECT_EQ(2, first->getRetainCount());
}

// A key is looked up by its hash: after keys are added, replaced under another spelling and
// removed, in either sensitivity and in a copy, every lookup agrees with the ordered entries.
TEST_F(DictionaryTest, LookupAgreesWithTheEntriesAfterEveryChange) {
  for (int32_t caseSensitive : {0, 1}) {
    SCOPED_TRACE(caseSensitive);
    releaseObject(dictionary);
    dictionary = new Dictionary(caseSensitive);
    for (int i = 0; i < 200; ++i) dictionary->setObjectForKey(first, ("Part" + std::to_string(i) + ".dat").c_str());
    for (int i = 0; i < 200; i += 3) dictionary->setObjectForKey(second, ("PART" + std::to_string(i) + ".DAT").c_str());
    for (int i = 0; i < 200; i += 5) dictionary->removeObjectForKey(("part" + std::to_string(i) + ".dat").c_str());
    Dictionary* copied = dictionary->copy();
    for (const Dictionary* each : {dictionary, copied}) {
      for (int i = 0; i < 200; ++i) {
        for (const std::string& key : {"Part" + std::to_string(i) + ".dat", "PART" + std::to_string(i) + ".DAT"}) {
          const int32_t position = each->indexOfKey(key.c_str());
          EXPECT_EQ(position == -1 ? nullptr : each->objectAtIndex(static_cast<uint32_t>(position)),
                    each->objectForKey(key.c_str()))
              << key;
        }
      }
    }
    copied->release();
  }
}

// Keys removed one after the other, in an order unlike the one they were added in, leave every
// other key found with its value and every removed one gone.
TEST_F(DictionaryTest, EveryKeyLeftIsFoundAfterEachRemoval) {
  dictionary = new Dictionary(0);
  const int kKeys = 600;
  for (int i = 0; i < kKeys; ++i) {
    dictionary->setObjectForKey(i % 2 == 0 ? first : second, ("s/" + std::to_string(i) + ".DAT").c_str());
  }
  for (int step = 0; step < kKeys; ++step) {
    const int removed = step * 7 % kKeys;
    ASSERT_TRUE(dictionary->removeObjectForKey(("S/" + std::to_string(removed) + ".dat").c_str())) << removed;
    for (int i = 0; i < kKeys; ++i) {
      const bool gone = i * 343 % kKeys <= step;
      RefObject* expected = gone ? nullptr : i % 2 == 0 ? first : second;
      const std::string key = "s/" + std::to_string(i) + ".dat";
      ASSERT_EQ(expected, dictionary->objectForKey(key.c_str())) << key << " after " << removed;
    }
  }
  EXPECT_EQ(0u, dictionary->getCount());
}

// A key is looked up by a view of its characters, which need not end the text it lies in: it finds
// exactly the key of those characters, never one that it only begins or ends, and a NUL in it is a
// character like any other.
TEST_F(DictionaryTest, LookupByAViewMatchesTheWholeViewOnly) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view key;
    bool found;
  } rows[] = {
      {"stud.dat"sv, true},
      {"stud.dat x.dat"sv.substr(0, 8), true},
      {"STUD.DAT"sv, true},
      {"stud.da"sv, false},
      {"stud.datx"sv, false},
      {"stud.dat\0"sv, false},
      {"stud\0dat"sv, false},
      {"s"sv, false},
      {""sv, false},
  };
  for (int32_t caseSensitive : {0, 1}) {
    releaseObject(dictionary);
    dictionary = new Dictionary(caseSensitive);
    dictionary->setObjectForKey(first, "stud.dat");
    dictionary->setObjectForKey(second, "stud");
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << caseSensitive << " " << std::string(row.key));
      const bool found = row.found && (caseSensitive == 0 || row.key != "STUD.DAT");
      EXPECT_EQ(found ? first : nullptr, dictionary->objectForKey(row.key));
    }
  }
}

}  // namespace
