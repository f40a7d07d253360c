#include "foundation/dictionary.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
