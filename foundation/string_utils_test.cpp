/*
 * Checks the string helpers mainly with tables of rows, each giving an input and its expected
 * outcome, with the row named in a trace so that a failure can be located. Helpers that edit in
 * place get a writable copy of the row's text, and split lists are handed back to freeStringList.
 * One test splits on two threads at once, and the last captures standard output to check printed
 * text.
 */
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

TEST(DuplicateStringTest, CopiesWithExtraRoom) {
  EXPECT_EQ(nullptr, duplicateString(nullptr, 4));
  char* empty = duplicateString("", 4);
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ('\0', empty[0]);
  // The four extra bytes are usable.
  std::memcpy(empty, "abcd", 5);
  EXPECT_STREQ("abcd", empty);
  delete[] empty;

  const char* original = "stud.dat";
  // A negative extra counts as none, so this is a plain copy at a new address.
  char* copy = duplicateString(original, -3);
  EXPECT_NE(original, copy);
  EXPECT_STREQ(original, copy);
  delete[] copy;
}

TEST(SplitAtSeparatorTest, CountsSeparatorsAndPutsEmptyPiecesLast) {
  struct Row {
    const char* name;
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  };
  // The expected pieces include the empty strings used as filling, so their number is also the
  // expected count. For "aaa" split at "aa" there is one whole match, hence two pieces, but every
  // character is a separator and both stay empty.
  const Row rows[] = {
      {"two blanks", "a  b", " ", {"a", "b", ""}},
      {"no separator", "abc", " ", {"abc"}},
      {"trailing separator", "abc ", " ", {"abc", ""}},
      {"leading separator", " abc", " ", {"abc", ""}},
      {"only separators", "\n\n", "\n", {"", "", ""}},
      {"line feeds", "0 a\n1 b\n2 c", "\n", {"0 a", "1 b", "2 c"}},
      // The count is of the whole separator, the tokens split at each of its characters, and tokens
      // beyond the count are dropped.
      {"longer separator", "x, y,z", ", ", {"x", "y"}},
      {"overlapping separator", "aaa", "aa", {"", ""}},
      {"empty separator", "a b", "", {"a b"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int count = -1;
    char** list = splitAtSeparator(row.text, row.separator, &count);
    // Must stop the test on null, because count would still be -1 and the list could not be read.
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(static_cast<int>(row.pieces.size()), count);
    std::vector<std::string> pieces(list, list + count);
    EXPECT_EQ(row.pieces, pieces);
    freeStringList(list, count);
  }
}

// Load errors are split on the worker pool's threads and on the main thread at once.
TEST(SplitAtSeparatorTest, SplitsOnSeveralThreadsAtOnce) {
  // Mismatches are counted through a pointer, one counter for each thread, so the threads share no
  // counter and the checks can wait until both are done.
  auto splitMany = [](const char* text, const std::vector<std::string>& expected, int* mismatches) {
    for (int i = 0; i < 200000; ++i) {
      int count = 0;
      char** list = splitAtSeparator(text, "\n", &count);
      if (std::vector<std::string>(list, list + count) != expected) ++*mismatches;
      freeStringList(list, count);
    }
  };
  int firstMismatches = 0;
  int secondMismatches = 0;
  std::thread other(splitMany, "one\ntwo\nthree", std::vector<std::string>{"one", "two", "three"},
                    &secondMismatches);
  // This thread splits a different text from the other one, so pieces that strayed between them
  // would show up as a mismatch.
  splitMany("a\nb", {"a", "b"}, &firstMismatches);
  // The other thread's counter may be read only after the join, which also keeps the local
  // variable alive while that thread writes to it.
  other.join();
  EXPECT_EQ(0, firstMismatches);
  EXPECT_EQ(0, secondMismatches);
}

TEST(SplitAtSeparatorTest, EmptyTextGivesNullAndLeavesTheCount) {
  // An arbitrary value that must survive both calls, showing that count is not written when the
  // result is null.
  int count = 7;
  EXPECT_EQ(nullptr, splitAtSeparator("", " ", &count));
  EXPECT_EQ(nullptr, splitAtSeparator(nullptr, " ", &count));
  EXPECT_EQ(7, count);
}

TEST(AffixTest, PrefixesAndSuffixes) {
  struct Row {
    const char* string;
    const char* affix;
    bool startsWith;
    bool startsWithNoCase;
    bool endsWith;
  };
  // An empty affix fits every string, and an affix longer than the string fits none. The last two
  // rows show that suffixes are compared with case.
  const Row rows[] = {
      {"0 FILE a.dat", "0 FILE", true, true, false},
      {"0 file a.dat", "0 FILE", false, true, false},
      {"a.dat", "a.dat", true, true, true},
      {"a.dat", "A.DAT", false, true, false},
      {"a.dat", "", true, true, true},
      {"", "a", false, false, false},
      {"a", "a.dat", false, false, false},
      {"stud.DAT", ".DAT", false, false, true},
      {"stud.dat", ".DAT", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.string) + " / " + row.affix);
    EXPECT_EQ(row.startsWith, startsWith(row.string, row.affix));
    EXPECT_EQ(row.startsWithNoCase, startsWithNoCase(row.string, row.affix));
    EXPECT_EQ(row.endsWith, endsWith(row.string, row.affix));
  }
}

TEST(CompareNoCaseTest, FoldsOnlyLettersAndComparesUnsignedBytes) {
  struct Row {
    const char* first;
    const char* second;
    int sign;
  };
  // The underscore (95) lies between "Z" (90) and "a" (97), so it sorts before letters only
  // because they are folded to lower case. Byte 0xe9 (233) sorts after "z" (122) only as an
  // unsigned value, and 0xc9 is not folded to 0xe9 because just A to Z are.
  const Row rows[] = {
      {"PARTS/3001.DAT", "parts/3001.dat", 0}, {"_", "a", -1}, {"_", "A", -1}, {"a", "B", -1},
      {"ab", "a", 1},    {"\xe9", "z", 1},    {"\xc9", "\xe9", -1},           {"", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.first) + " / " + row.second);
    int result = compareNoCase(row.first, row.second);
    // Reduces the result to -1, 0 or 1, since only its sign is of interest and not the distance
    // between the bytes.
    EXPECT_EQ(row.sign, (result > 0) - (result < 0));
  }
}

TEST(TrimTest, RemovesLineEndsAndBlanks) {
  struct Row {
    // Holding the function in the row lets one loop serve all three trimmers.
    void (*trim)(char*);
    const char* before;
    const char* after;
  };
  const Row rows[] = {
      {trimLineEnd, "1 4 a.dat\r\n", "1 4 a.dat"},
      {trimLineEnd, "text\n\n", "text"},
      {trimLineEnd, "text\n\r\n\r", "text"},
      {trimLineEnd, "\n\n", ""},
      {trimLineEnd, "a\rb \n", "a\rb "},
      {trimLeadingBlanks, " \t 0 FILE", "0 FILE"},
      {trimLeadingBlanks, " \t \t", ""},
      {trimLeadingBlanks, "a ", "a "},
      {trimTrailingBlanks, "0 FILE \t ", "0 FILE"},
      {trimTrailingBlanks, " \t", ""},
      {trimTrailingBlanks, " a\n", " a\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    // The trimmers write into their argument, which a string literal does not permit. The copy
    // includes the terminator they search for.
    std::vector<char> buffer(row.before, row.before + std::strlen(row.before) + 1);
    row.trim(buffer.data());
    EXPECT_STREQ(row.after, buffer.data());
  }
  // Only these two accept null; trimLeadingBlanks reads its argument at once and needs a real
  // string.
  trimLineEnd(nullptr);
  trimTrailingBlanks(nullptr);
}

TEST(ReplaceCharTest, ReplacesTheFirstOrEveryOccurrence) {
  struct Row {
    const char* before;
    char oldChar;
    char newChar;
    bool all;
    const char* after;
  };
  // Replacing "a" by "a" checks that the search moves past each replacement and ends. In the last
  // row the first blank becomes a NUL, so the text ends after "a" even though all are to be
  // replaced.
  const Row rows[] = {
      {"parts\\s\\a.dat", '\\', '/', false, "parts/s\\a.dat"},
      {"parts\\s\\a.dat", '\\', '/', true, "parts/s/a.dat"},
      {"parts/s/a.dat", '/', '\\', true, "parts\\s\\a.dat"},
      {"a.dat", '\\', '/', true, "a.dat"},
      {"a/a", 'a', 'a', true, "a/a"},
      {"a.dat", '\0', 'x', true, "a.dat"},
      {"a b c", ' ', '\0', true, "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    std::vector<char> buffer(row.before, row.before + std::strlen(row.before) + 1);
    replaceChar(buffer.data(), row.oldChar, row.newChar, row.all);
    EXPECT_STREQ(row.after, buffer.data());
  }
  replaceChar(nullptr, 'a', 'b', true);
}

TEST(PrintIndentedTest, WritesTheBlanksThenTheMessage) {
  testing::internal::CaptureStdout();
  // The indent is written once in front of the message, so three blanks precede "part"; the call
  // with 0 adds none.
  printIndented(3, "%s %d\n", "part", 7);
  printIndented(0, "x\n");
  EXPECT_EQ("   part 7\nx\n", testing::internal::GetCapturedStdout());
}
