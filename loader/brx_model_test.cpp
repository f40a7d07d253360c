#include "loader/brx_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/string_array.h"
#include "loader/brx_model_testing.h"

namespace {

using ModelLineArrayTest = ModelTreeTest;

// Gives each line as "number:type:text", so that one comparison covers order, numbering, type and
// text.
std::vector<std::string> lineTexts(BRXModel* model) {
  std::vector<std::string> texts;
  const BRXLines lines = model->getLines();
  for (uint32_t i = 0; i < lines.getCount(); i++) {
    texts.push_back(std::to_string(lines.getLineNumber(i)) + ":" + std::to_string(lines.getType(i)) + ":" +
                    lines.getText(i));
  }
  return texts;
}

// Both carriage returns before a line feed go with the line end, while the blanks of a blank line
// stay in its text. Blank lines are stored with type 6 and keep their place in the numbering; the
// last line counts although no line feed ends it.
TEST_F(ModelLineArrayTest, KeepsEveryLineInFileOrderWithoutItsLineEnd) {
  Load("0 first\r\n\r\n2 24 0 0 0 1 0 0\r\r\n   \t\n0 last");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(
      (std::vector<std::string>{"1:0:0 first", "2:6:", "3:2:2 24 0 0 0 1 0 0", "4:6:   \t", "5:0:0 last"}),
      lineTexts(root));
  EXPECT_EQ(5, root->getOwnLineCount());
  EXPECT_EQ("", postedLoadErrors());
}

TEST_F(ModelLineArrayTest, EmptyFileHasAnEmptyLineArray) {
  Load("");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(0u, root->getLines().getCount());
  EXPECT_EQ(0, root->getOwnLineCount());
}

using ModelPassTest = ModelTreeTest;

TEST_F(ModelPassTest, PostsTheErrorOfEveryLineThatFailsAndGoesOn) {
  Load("x\n2 24 0 0 0 10 0\n3 16 0 0 0 1 0 0 0 1 0\n" + referenceTo("nothere.dat") + referenceTo("stud.dat"));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(
      "W Parse error main.ldr:1: Couldn't parse line.\n"
      "W Parse error main.ldr:2: Error parsing line line.\n"
      "W File not found error main.ldr:4: Error loading submodel nothere.dat\n",
      postedLoadErrors());
  EXPECT_EQ(nullptr, SubModelAt(root, 3));
  EXPECT_NE(nullptr, SubModelAt(root, 4));
}

// The reference at index 1 finds no file but still carries the state in force at its place. NOCLIP
// changes only what comes after it, so clipping is on at index 1 and off at index 3.
TEST_F(ModelPassTest, StampsTheBFCStateOnEveryDrawingLineEvenWhenItFailsToParse) {
  Load("0 BFC CERTIFY CW\n" + referenceTo("nothere.dat") + "0 BFC NOCLIP\n" + referenceTo("stud.dat"));
  const struct {
    uint32_t index;
    bool clip;
  } rows[] = {{1, true}, {3, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    BRXDrawLine* line = DrawLineAt(root, row.index);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(BFCCertifyOn, line->getBFCCertify());
    EXPECT_EQ(row.clip, line->getBFCClip());
    EXPECT_FALSE(line->getBFCWindingCCW());
    EXPECT_FALSE(line->getBFCInvert());
  }
}

// The report is a message of two lines; the posted form puts " | " between the message and its
// details.
const char kInvertNextReport[] =
    "First action following BFC INVERTNEXT isn't linetype 1. | Ignoring BFC INVERTNEXT command.\n";
const char kQuad[] = "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n";
const char kTriangle[] = "3 16 0 0 0 1 0 0 0 1 0\n";

TEST_F(ModelPassTest, InvertNextGoesToTheNextDrawingLineAndOnlyAModelLineTakesIt) {
  const struct {
    const char* name;
    std::string text;
    int invertedIndex;  // the model line that receives the invert flag; -1 for none
    std::string errors;
  } rows[] = {
      {"model line", "0 BFC INVERTNEXT\n" + referenceTo("stud.dat") + kTriangle, 1, ""},
      {"past comments, blank and unparsed lines",
       "0 BFC INVERTNEXT\n0 plain comment\n\nx\n" + referenceTo("stud.dat") + kTriangle, 4,
       "W Parse error main.ldr:4: Couldn't parse line.\n"},
      {"model line that finds no sub-file", "0 BFC INVERTNEXT\n" + referenceTo("nothere.dat") + kTriangle, 1,
       "W File not found error main.ldr:2: Error loading submodel nothere.dat\n"},
      {"quad", std::string("0 BFC INVERTNEXT\n") + kQuad + kTriangle, -1,
       std::string("W BFC error main.ldr:2: ") + kInvertNextReport},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    clearPostedLoadErrors();
    Load(row.text);
    EXPECT_EQ(row.errors, postedLoadErrors());
    if (row.invertedIndex >= 0) {
      ASSERT_NE(nullptr, DrawLineAt(root, static_cast<uint32_t>(row.invertedIndex)));
      EXPECT_TRUE(DrawLineAt(root, static_cast<uint32_t>(row.invertedIndex))->getBFCInvert());
    }
    EXPECT_FALSE(root->getBFCInvertNext()) << "the flag is used up";
  }
}

TEST_F(ModelPassTest, BFCLineResolvesAPendingInvertNextBeforeItsOwnCommands) {
  Load("0 BFC INVERTNEXT\n0 BFC CW INVERTNEXT\n" + referenceTo("stud.dat"));
  EXPECT_EQ(std::string("W BFC error main.ldr:2: ") + kInvertNextReport, postedLoadErrors());
  EXPECT_FALSE(root->getBFCWindingCCW());
  ASSERT_NE(nullptr, DrawLineAt(root, 2));
  EXPECT_TRUE(DrawLineAt(root, 2)->getBFCInvert());
}

// A plain comment does not use up the flag, and reaching the end of the file neither reports nor
// clears it.
TEST_F(ModelPassTest, InvertNextAtTheEndOfTheFileStaysPendingSilently) {
  Load("0 BFC INVERTNEXT\n0 the end\n");
  EXPECT_EQ("", postedLoadErrors());
  EXPECT_TRUE(root->getBFCInvertNext());
}

using ModelErrorTest = ModelTreeTest;

// With 1026 characters given, the first 1023 are kept and "cut" is dropped. A carriage return
// before the line feed does not show in the posted text either.
TEST_F(ModelErrorTest, MessageIsCutAtItsFirstLineFeedAndTheOtherLinesBecomeDetails) {
  Load("0 x\n");
  BRXLine* line = root->getLines().getObject(0);
  const std::string longest(1023, 'm');
  const struct {
    const char* name;
    std::string message;
    std::string posted;
  } rows[] = {
      {"one line", "one line\r\n", "one line"},
      {"three lines", "a\nb\nc\n", "a | b | c"},
      // The split puts the empty pieces last.
      {"empty line inside", "a\n\nb", "a | b | "},
      {"longer than the buffer", longest + "cut", longest},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    clearPostedLoadErrors();
    // The text goes in as an argument of "%s", so that it is not read as a format itself. The
    // caller owns the error and releases it after posting.
    BRXLoadError* error = root->makeLineError(BRXErrorMPD, line, "%s", row.message.c_str());
    EXPECT_EQ(LevelWarning, error->getLevel());
    EXPECT_STREQ("0 x", error->getLineText());
    root->postToCenter(error);
    error->release();
    EXPECT_EQ("W MPD error main.ldr:1: " + row.posted + "\n", postedLoadErrors());
  }
}

// Without a line, the text is null and the number is -1, which no real line can have. Posting a
// null error is allowed and posts nothing.
TEST_F(ModelErrorTest, ErrorAboutNoLineNamesOnlyTheFile) {
  Load("0 x\n");
  BRXLoadError* error = root->makeError(BRXErrorBFCWarning, "%d problems", 2);
  EXPECT_EQ(BRXErrorBFCWarning, error->getType());
  EXPECT_STREQ("2 problems", error->getMessage());
  EXPECT_STREQ("main.ldr", error->getFilename());
  EXPECT_EQ(nullptr, error->getLineText());
  EXPECT_EQ(-1, error->getLineNumber());
  EXPECT_EQ(nullptr, error->getDetails());
  error->release();
  root->postToCenter(nullptr);
  EXPECT_EQ("", postedLoadErrors());
}

using TreeDumpTest = ModelTreeTest;

// The dump follows references, not models: wheel.ldr is one cached model but appears twice, with
// its stud below it each time. The low-resolution stud is counted yet not listed, since no line
// refers to it.
TEST_F(TreeDumpTest, ListsEveryReferenceOneLevelDeeperWithItsPartAndBFCState) {
  Write("wheel.ldr", "0 BFC NOCERTIFY\n" + referenceTo("Stud.dat"));
  const int32_t modelsBefore = BRXModel::getModelCount();
  Load("0 BFC CERTIFY\n" + referenceTo("3001.dat") + referenceTo("wheel.ldr") + referenceTo("WHEEL.LDR") +
       "2 24 0 0 0 1 0 0\n");
  const std::string library = testLibraryDirectory();
  // main, 3001.dat, 3001s01.dat, stud.dat, the low-resolution stu2.dat and wheel.ldr.
  EXPECT_EQ("Model Count: " + std::to_string(modelsBefore + 6) +
                "\n"
                "BRXModel (BFC On): main.ldr\n"
                " BRXModel (Part): " +
                library + "/parts/3001.dat\n  BRXModel (Part): " + library +
                "/parts/s/3001s01.dat\n  BRXModel: " + library +
                "/p/stud.dat\n"
                " BRXModel (BFC Off): wheel.ldr\n  BRXModel: " +
                library +
                "/p/stud.dat\n"
                " BRXModel (BFC Off): wheel.ldr\n  BRXModel: " +
                library + "/p/stud.dat\n",
            treeDumpOf(root));
}

// A model that refers back to itself would otherwise be dumped without end.
TEST_F(TreeDumpTest, ReferenceBackIntoTheDumpedChainIsListedButNotEntered) {
  Write("loop.dat", referenceTo("loop.dat"));
  Load(referenceTo("loop.dat"));
  testing::internal::CaptureStdout();
  root->print(2);
  EXPECT_EQ("  BRXModel: main.ldr\n   BRXModel: loop.dat\n    BRXModel: loop.dat\n",
            testing::internal::GetCapturedStdout());
}

// This model belongs to no cache or tree, so the test releases it itself.
TEST_F(TreeDumpTest, ModelWithoutFileOrLinesIsUnknown) {
  BRXModel* model = new BRXModel();
  testing::internal::CaptureStdout();
  model->print(1);
  EXPECT_EQ(" BRXModel: <Unknown>\n", testing::internal::GetCapturedStdout());
  model->release();
}

}  // namespace
