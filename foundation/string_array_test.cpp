/*
 * Exercises an owning array of C strings through its public calls: copying on entry, range checks,
 * joining, searching, deep copying and reading text files. Each test creates its own arrays with
 * new and gives them up with release, and content is mostly compared in one go through Contents.
 * The file tests share a fixture that writes a file into a fresh folder, reads it back and
 * captures stderr, so that strings, result and message can be checked together. The last test
 * sends the same reading path through a sorted array.
 */
#include "foundation/string_array.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/platform/fresh_folder_testing.h"
#include "foundation/platform/system_differences_testing.h"
#include "foundation/sorted_string_array.h"

namespace {

// A null element becomes "(null)", because a std::string cannot be built from a null pointer. A
// stored text "(null)" would look the same, so the tests do not store one.
std::vector<std::string> Contents(const StringArray* array) {
  std::vector<std::string> contents;
  for (uint32_t i = 0; i < array->getCount(); i++) {
    const char* string = array->stringAtIndex(i);
    contents.push_back(string == nullptr ? "(null)" : string);
  }
  return contents;
}

}  // namespace

TEST(StringArrayTest, AddStringAppendsCopiesAndAcceptsDuplicates) {
  StringArray* array = new StringArray(0, 1);
  char text[] = "stud.dat";
  EXPECT_EQ(0, array->addString(text));
  EXPECT_EQ(1, array->addString(text));
  EXPECT_EQ(2, array->addString(nullptr));
  // Had the array kept the caller's pointer, this change would turn the stored strings into
  // "Stud.dat".
  text[0] = 'S';
  // The cast makes this a comparison of two pointers, so it checks the addresses and not the text.
  EXPECT_NE(static_cast<const char*>(text), array->stringAtIndex(0));
  EXPECT_EQ((std::vector<std::string>{"stud.dat", "stud.dat", "(null)"}), Contents(array));
  EXPECT_STREQ("stud.dat", (*array)[1]);
  // Index 3 equals the count and is out of range. The null at index 2 is a stored element, so a
  // null result alone does not tell the two apart.
  EXPECT_EQ(nullptr, array->stringAtIndex(3));
  array->release();
}

TEST(StringArrayTest, BuildsFromACArrayOfStrings) {
  const char* strings[] = {"b", "a", "b"};
  StringArray* array = new StringArray(strings, 3, 0);
  EXPECT_EQ((std::vector<std::string>{"b", "a", "b"}), Contents(array));
  EXPECT_EQ(3u, array->getCapacity());
  EXPECT_EQ(0, array->isCaseSensitive());
  array->release();
}

TEST(StringArrayTest, InsertReplaceAndRemoveRespectTheRange) {
  StringArray* array = new StringArray(0, 1);
  array->addString("a");
  // An index equal to the count is accepted and appends. The next insertion at 1 then moves "c" to
  // index 2.
  array->insertStringAtIndex("c", 1);
  array->insertStringAtIndex("b", 1);
  // The count is 3, so 4 lies past the append position and the call must change nothing.
  array->insertStringAtIndex("z", 4);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Contents(array));

  EXPECT_TRUE(array->replaceStringAtIndex("B", 1));
  // Replacing needs an existing element, so index 3 fails here although an insertion at 3 would
  // append.
  EXPECT_FALSE(array->replaceStringAtIndex("D", 3));
  EXPECT_TRUE(array->removeStringAtIndex(0));
  EXPECT_FALSE(array->removeStringAtIndex(-1));
  // The removal at 0 left "B" and "c", so 2 is now the first index out of range.
  EXPECT_FALSE(array->removeStringAtIndex(2));
  EXPECT_TRUE(array->removeString("c"));
  EXPECT_FALSE(array->removeString("c"));
  EXPECT_EQ((std::vector<std::string>{"B"}), Contents(array));
  array->removeAll();
  EXPECT_EQ(0u, array->getCount());
  array->release();
}

TEST(StringArrayTest, AppendJoinsInPlaceOfTheStoredString) {
  StringArray* array = new StringArray(0, 1);
  array->addString("abc");
  EXPECT_TRUE(array->appendToStringAtIndex("def", 0));
  // An empty string is a valid addition that leaves "abcdef" as it is, whereas the null further
  // down is refused.
  EXPECT_TRUE(array->appendToStringAtIndex("", 0));
  EXPECT_FALSE(array->appendToStringAtIndex("def", 1));
  EXPECT_FALSE(array->appendToStringAtIndex(nullptr, 0));
  array->addString(nullptr);
  // A stored null has no text to extend, so the call fails and the element stays null.
  EXPECT_FALSE(array->appendToStringAtIndex("x", 1));
  EXPECT_EQ((std::vector<std::string>{"abcdef", "(null)"}), Contents(array));
  array->release();
}

TEST(StringArrayTest, IndexOfStringFollowsTheCaseSetting) {
  struct Row {
    int32_t caseSensitive;
    const char* query;
    int32_t expected;
  };
  // The array searched holds "box.dat", "Stud.dat", null and "stud.dat". Without case sensitivity
  // "STUD.DAT" equals the strings at 1 and 3, and the lower index must win. An empty query is not
  // null, so it does not match index 2.
  const Row rows[] = {
      {1, "Stud.dat", 1}, {1, "STUD.DAT", -1}, {0, "STUD.DAT", 1}, {0, nullptr, 2}, {1, "", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.caseSensitive) + (row.query ? row.query : "(null)"));
    StringArray* array = new StringArray(0, row.caseSensitive);
    array->addString("box.dat");
    array->addString("Stud.dat");
    array->addString(nullptr);
    array->addString("stud.dat");
    EXPECT_EQ(row.expected, array->indexOfString(row.query));
    array->release();
  }
}

TEST(StringArrayTest, CopyIsIndependent) {
  StringArray* array = new StringArray(0, 0);
  array->addString("a");
  array->addString(nullptr);
  StringArray* duplicate = array->copy();
  EXPECT_EQ(Contents(array), Contents(duplicate));
  EXPECT_EQ(0, duplicate->isCaseSensitive());
  // Different addresses show that the text was duplicated. The replacement below then confirms
  // that a change to one array does not reach the other.
  EXPECT_NE(array->stringAtIndex(0), duplicate->stringAtIndex(0));
  duplicate->replaceStringAtIndex("b", 0);
  EXPECT_STREQ("a", array->stringAtIndex(0));
  duplicate->release();
  array->release();
}

TEST(StringArrayTest, CopyContentsIntoRefusesAFilledDestination) {
  StringArray* array = new StringArray(0, 1);
  array->addString("a");
  StringArray* filled = new StringArray(0, 1);
  filled->addString("x");
  array->copyContentsInto(filled);
  EXPECT_EQ((std::vector<std::string>{"x"}), Contents(filled));

  // The starting capacity of 0 does not make the copy refuse: this destination is empty and
  // receives the string, while the filled one above is left alone.
  StringArray* tooSmall = new StringArray(0, 1);
  array->copyContentsInto(tooSmall);
  EXPECT_EQ((std::vector<std::string>{"a"}), Contents(tooSmall));
  tooSmall->release();
  filled->release();
  array->release();
}

// Gives each test its own folder and one fixed file path inside it, so a later Write replaces what
// an earlier one left.
class ReadFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = makeFreshFolder("knobflip-read-");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // folder.
    ASSERT_FALSE(folder.empty()) << "no temporary folder";
  }

  void TearDown() override {
    // The error_code form reports a failed deletion through its argument instead of throwing out
    // of the teardown.
    std::error_code error;
    std::filesystem::remove_all(nativePath(folder), error);
  }

  // Named in UTF-8, as the tool takes names on every system.
  std::string Path() const { return folder + "/модель.ldr"; }

  void Write(const std::string& contents) {
    // Binary mode writes the line ends byte for byte on every system, which the rows about
    // carriage returns depend on.
    std::ofstream file(nativePath(Path()), std::ios::binary | std::ios::trunc);
    file << contents;
    ASSERT_TRUE(file.good());
  }

  // Reads the file into ARRAY and returns what went to stderr.
  std::string Read(StringArray* array, bool* result) {
    // The capture has to begin before the call and be collected after it, once per read, or the
    // message would be missed.
    testing::internal::CaptureStderr();
    *result = array->readFile(Path().c_str());
    return testing::internal::GetCapturedStderr();
  }

  std::string folder;
};

TEST_F(ReadFileTest, AddsOneStringPerLine) {
  struct Row {
    const char* name;
    std::string contents;
    std::vector<std::string> lines;
  };
  // A line of 1023 characters is refused, so 1022 is the longest that fits. The row with a
  // carriage return uses 1021 letters, since the carriage return counts as the 1022nd character
  // where it is not translated away.
  const std::string longest(1022, 'x');
  const Row rows[] = {
      {"line feeds", "0 a\n\n1 b\n", {"0 a", "", "1 b"}},
      {"carriage returns", "0 a\r\n\r\n1 b\r\n", {"0 a", "", "1 b"}},
      // Read in text mode, CR LF reaches the reader as a line feed where the C library translates it.
      {"one carriage return removed", "a\r\r\n\r\n", {kTextModeTranslatesLineEnds ? "a" : "a\r", ""}},
      {"last line without line feed", "a\nb", {"a", "b"}},
      {"last line keeps its carriage return", "a\nb\r", {"a", "b\r"}},
      {"empty file", "", {}},
      {"longest line", longest + "\n", {longest}},
      {"longest line with carriage return", longest.substr(1) + "\r\n", {longest.substr(1)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Write(row.contents);
    StringArray* array = new StringArray(0, 1);
    // Starts at the opposite of the expected value, so the check passes only if the read sets it.
    bool result = false;
    EXPECT_EQ("", Read(array, &result));
    EXPECT_TRUE(result);
    EXPECT_EQ(row.lines, Contents(array));
    array->release();
  }
}

TEST_F(ReadFileTest, StopsAtALineTooLongAndKeepsTheLinesBefore) {
  // Each entry reaches the limit of 1023 in its own way. In the second, 1022 letters and the
  // carriage return add up to 1023; where text mode drops the carriage return, 1023 letters are
  // needed.
  const std::string tooLong[] = {std::string(1023, 'x') + "\n",
                                 std::string(kTextModeTranslatesLineEnds ? 1023 : 1022, 'x') + "\r\n",
                                 std::string(1023, 'x'), std::string(5000, 'x') + "\n"};
  for (const std::string& line : tooLong) {
    SCOPED_TRACE(line.size());
    // The text "after" must not turn up in the array, because reading stops at the long line.
    // Behind the entry without a line feed it joins that line, making 1028 characters.
    Write("first\n" + line + "after\n");
    StringArray* array = new StringArray(0, 1);
    bool result = true;
    EXPECT_EQ("Line too long.\n", Read(array, &result));
    EXPECT_FALSE(result);
    EXPECT_EQ((std::vector<std::string>{"first"}), Contents(array));
    array->release();
  }
}

TEST_F(ReadFileTest, MissingFileAddsNothing) {
  StringArray* array = new StringArray(0, 1);
  array->addString("kept");
  // Calls readFile directly because the fixture's Read is tied to the one path that Write fills.
  EXPECT_FALSE(array->readFile((folder + "/absent.ldr").c_str()));
  EXPECT_EQ((std::vector<std::string>{"kept"}), Contents(array));
  array->release();
}

// The array ignores case, so "a" counts as a duplicate of the "A" read before it and the first
// spelling stays. The second "b" is dropped as well, leaving three of the five lines.
TEST_F(ReadFileTest, SortedArrayKeepsTheDistinctLinesInOrder) {
  Write("b\nA\na\nc\nb\n");
  SortedStringArray* array = new SortedStringArray(0, 0);
  bool result = false;
  EXPECT_EQ("", Read(array, &result));
  EXPECT_TRUE(result);
  EXPECT_EQ((std::vector<std::string>{"A", "b", "c"}), Contents(array));
  array->release();
}
