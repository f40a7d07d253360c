/*
 * Checks how a type 0 line is normalised, split into words and matched against the BFC, FILE and
 * part forms, and that a copy stands apart from its source. Most tests walk a table: each row's
 * text becomes a line through the fixture's bench, and the line's answers are compared with the
 * row's. SCOPED_TRACE names the row in a failure message.
 */
#include "loader/brx_comment_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/string_array.h"
#include "loader/brx_line_testing.h"

namespace {

std::vector<std::string> wordsOf(const BRXCommentLine* line) {
  std::vector<std::string> words;
  for (uint32_t i = 0; i < line->getWords()->getCount(); ++i)
    words.push_back(line->getWords()->stringAtIndex(i));
  return words;
}

class CommentLineTest : public ::testing::Test {
 protected:
  // The type is checked before the static_cast, which checks nothing at run time; a failed
  // expectation is only recorded, and the cast still follows.
  BRXCommentLine* comment(const char* text) {
    BRXLine* line = bench.make(text);
    EXPECT_EQ(BRXLineTypeComment, line->getLineType());
    return static_cast<BRXCommentLine*>(line);
  }

  // GoogleTest makes a new fixture for each test, so the rows of one test share this bench and no
  // other test does.
  LineTestBench bench;
};

// Words begin at the third character of the normalised text. For "0x y" that leaves " y", and the
// expected list is "y" and then an empty word; "0 " is trimmed to "0", which leaves none.
TEST_F(CommentLineTest, NormalisesBlanksAndSplitsTheWordsAfterTheLineType) {
  const struct {
    const char* text;
    const char* normalized;
    std::vector<std::string> words;
  } rows[] = {
      {"0", "0", {}},
      {"0 ", "0", {}},
      {"  0\t", "0", {}},
      {"0 x", "0 x", {"x"}},
      {"0\tBFC   CERTIFY  CCW ", "0 BFC CERTIFY CCW", {"BFC", "CERTIFY", "CCW"}},
      {" \t0  Name:\t\t car.ldr\t", "0 Name: car.ldr", {"Name:", "car.ldr"}},
      {"0 FILE  my  model.ldr", "0 FILE my model.ldr", {"FILE", "my", "model.ldr"}},
      // The first two characters are skipped whatever they are.
      {"0x y", "0x y", {"y", ""}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    BRXCommentLine* line = comment(row.text);
    EXPECT_STREQ(row.text, line->getLine());
    EXPECT_STREQ(row.normalized, line->getNormalizedText());
    EXPECT_EQ(row.words, wordsOf(line));
    EXPECT_TRUE(line->getWords()->isCaseSensitive());
    EXPECT_TRUE(line->parse());
    EXPECT_EQ(nullptr, line->getError());
  }
}

// BFC must be followed by a blank that survives trimming: "0 BFC " becomes "0 BFC" and does not
// count. Words match whole, so "CC" is not found in "CCW".
TEST_F(CommentLineTest, RecognisesBFCCommandsAndTheirWordsWithLetterCase) {
  const struct {
    const char* text;
    bool isBFC;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } rows[] = {
      {"0\tBFC   CERTIFY  CCW ", true, {"CCW", "CERTIFY"}, {"certify", "BFC", "CC", ""}},
      {"0 BFC INVERTNEXT", true, {"INVERTNEXT"}, {"BFC"}},
      {"0 BFC", false, {}, {"BFC"}},
      {"0 BFC ", false, {}, {"BFC"}},
      {"0 bfc CERTIFY", false, {}, {"CERTIFY"}},
      {"0 BFCX CERTIFY", false, {}, {"CERTIFY"}},
      {"0 // BFC CERTIFY", false, {}, {"CERTIFY"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    BRXCommentLine* line = comment(row.text);
    EXPECT_EQ(row.isBFC, line->isBFCLine());
    for (const std::string& word : row.present) EXPECT_TRUE(line->hasBFCWord(word.c_str())) << word;
    for (const std::string& word : row.absent) EXPECT_FALSE(line->hasBFCWord(word.c_str())) << word;
  }
}

TEST_F(CommentLineTest, SectionNameIsTheRestOfAFileLineCutToTheBuffer) {
  const struct {
    const char* text;
    size_t bufferSize;
    bool found;
    const char* name;
  } rows[] = {
      {"0 FILE  my  model.ldr", 1024, true, "my model.ldr"},
      {"0 FILE a", 1024, true, "a"},
      {"0 FILE abcdef", 4, true, "abc"},
      {"0 FILE abcdef", 1, true, ""},
      {"0 FILE ", 1024, false, "untouched"},
      {"0 FILE", 1024, false, "untouched"},
      {"0 file a.ldr", 1024, false, "untouched"},
      {"0 FILEa.ldr", 1024, false, "untouched"},
      {"0", 1024, false, "untouched"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.text << " / " << row.bufferSize);
    BRXCommentLine* line = comment(row.text);
    // Text put in beforehand shows that a failed call leaves the buffer alone. The failing rows
    // pass 1024, where "untouched" fits whole; with size 4 it is first cut to "unto", then
    // replaced by "abc".
    std::vector<char> buffer(row.bufferSize + 1, '#');
    std::snprintf(buffer.data(), buffer.size(), "%s", "untouched");
    EXPECT_EQ(row.found, line->getSectionName(buffer.data(), row.bufferSize));
    EXPECT_STREQ(row.name, buffer.data());
    EXPECT_EQ(row.found, line->getSectionName(nullptr, 0));
  }
}

TEST_F(CommentLineTest, SectionNameNeverWritesPastTheBuffer) {
  BRXCommentLine* line = comment("0 FILE abcdef");
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_TRUE(line->getSectionName(buffer, 4));
  EXPECT_STREQ("abc", buffer);
  // The name and its terminator take bytes 0 to 3, so byte 4 must still hold the filler.
  EXPECT_EQ('#', buffer[4]);
}

// Official needs LCAD before Part or Element, while Unofficial and LDRAW_ORG take them directly.
// Words after the match, such as UPDATE, do no harm, but "Parts" and "Unofficial_Part" are
// different words and fail.
TEST_F(CommentLineTest, DeclaresPartOnlyForTheKnownHeaderForms) {
  const struct {
    const char* text;
    bool part;
  } rows[] = {
      {"0 Unofficial Part", true},
      {"0 LDRAW_ORG Part UPDATE 2004-01", true},
      {"0 Official LCAD Element", true},
      {"0 un-official part", true},
      {"0 UNOFFICIAL ELEMENT", true},
      {"0 ldraw_org element", true},
      {"0 Official LCAD Part", true},
      {"0 Official Part", false},
      {"0 Official LCAD", false},
      {"0 Unofficial", false},
      {"0 Unofficial Model", false},
      {"0 LDraw_org Parts", false},
      {"0 Part", false},
      {"0", false},
      {"0 Unofficial_Part", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.part, comment(row.text)->declaresPart());
  }
}

TEST_F(CommentLineTest, CopyHoldsItsOwnNormalisedTextAndWords) {
  BRXCommentLine* line = comment("0  BFC  CERTIFY  CW");
  BRXCommentLine* copy = bench.keep(static_cast<BRXCommentLine*>(line->copy()));
  EXPECT_STREQ("0 BFC CERTIFY CW", copy->getNormalizedText());
  EXPECT_NE(line->getNormalizedText(), copy->getNormalizedText());
  EXPECT_NE(line->getWords(), copy->getWords());
  // A count of 1 shows that the copy's list has a single holder and is not shared with the source.
  EXPECT_EQ(1, copy->getWords()->getRetainCount());
  EXPECT_EQ(wordsOf(line), wordsOf(copy));
  EXPECT_TRUE(copy->hasBFCWord("CW"));
}

}  // namespace
