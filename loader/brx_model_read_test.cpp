#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader/brx_comment_line.h"
#include "loader/brx_model.h"
#include "loader/brx_model_testing.h"

namespace {

using ModelFileTextTest = ModelTreeTest;

// The most characters that one read of a line gives.
const std::size_t kPieceLength = 2047;

// Each stored text with a '+' in front when it continues the text before it.
std::vector<std::string> piecesOf(BRXModel* model) {
  std::vector<std::string> pieces;
  const BRXLines lines = model->getLines();
  for (uint32_t i = 0; i < lines.getCount(); ++i) {
    pieces.push_back((lines.isContinuation(i) ? "+" : "") + std::string(lines.getText(i)));
  }
  return pieces;
}

// A physical line longer than one read is stored in pieces; each piece after the first is marked,
// so that joining them gives back the line as written, less its line end.
TEST_F(ModelFileTextTest, LongLinesAreMarkedPieceByPiece) {
  const std::string a(2047, 'a');
  const std::string b(2047, 'b');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> pieces;
  } rows[] = {
      {"ShortLines", "0 x\r\n0 y\n0 z", {"0 x", "0 y", "0 z"}},
      {"ExactlyOnePiece", a + "\n0 y\n", {a, "0 y"}},
      {"OnePieceWithCarriageReturn", a.substr(1) + "\r\n0 y\n", {a.substr(1), "0 y"}},
      {"OnePieceAtTheEnd", a, {a}},
      {"TwoPieces", a + "bc\n0 y\n", {a, "+bc", "0 y"}},
      {"ThreePieces", a + b + "c\r\n", {a, "+" + b, "+c"}},
      {"LineEndSplitAfterTheFirstPiece", a + "\r\n0 y\n", {a, "+", "0 y"}},
      {"CarriageReturnInsideTheLineIsText", a.substr(1) + "\rb\n", {a.substr(1) + "\r", "+b"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Load(row.text);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(row.pieces, piecesOf(root));
  }
}

// A line is its text up to the first NUL, as a read into a C string leaves it; a piece cut short
// that way never continues, even where the read stopped inside the physical line.
TEST_F(ModelFileTextTest, TextEndsAtTheFirstNul) {
  const std::string a(100, 'a');
  const std::string rest(kPieceLength - a.size() - 1, 'a');
  const std::string nul(1, '\0');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> pieces;
  } rows[] = {
      {"ShortLine", "0 x" + nul + "y\r\n0 z\n", {"0 x", "0 z"}},
      {"FullPieceWithNul", a + nul + rest + "bc\n0 z\n", {a, "bc", "0 z"}},
      {"FullPieceWithNulBeforeLineFeed", a + nul + rest + "\n0 z\n", {a, "", "0 z"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Load(row.text);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(row.pieces, piecesOf(root));
  }
}

// Lines keep their text in the text of the file they were read from; a line held beyond its
// model, or cleared, still has it or lets go of it cleanly.
TEST_F(ModelFileTextTest, LineTextOutlivesTheModelThatReadIt) {
  Load("0 first\n0 second\r\n" + std::string(kPieceLength, 'a') + "b\n");
  ASSERT_TRUE(loaded);
  const BRXLines lines = root->getLines();
  BRXLine* kept[] = {retainObject(lines.getObject(1)), retainObject(lines.getObject(2)),
                     retainObject(lines.getObject(3))};
  lines.getObject(0)->clearLine();
  EXPECT_EQ(nullptr, lines.getObject(0)->getLine());
  releaseObject(root);
  root = nullptr;
  EXPECT_STREQ("0 second", kept[0]->getLine());
  EXPECT_EQ(std::string(kPieceLength, 'a'), kept[1]->getLine());
  EXPECT_STREQ("b", kept[2]->getLine());
  for (BRXLine* line : kept) line->release();
}

// A model that lets go of its file's text once loaded keeps what its line objects say, their texts
// and a comment's normalised text included, also in a line held beyond the tree; its geometry lines
// have no text any more. The others keep their text.
TEST_F(ModelFileTextTest, LettingGoOfTheTextLeavesTheLineObjectsTheirs) {
  Write("sub.dat", "0 Sub  part\n0 written normalised\n2 24 0 0 0 1 1 1\n" + referenceTo("leaf.dat"));
  Write("leaf.dat", "0 leaf\n");
  Load(referenceTo("sub.dat") + "2 24 0 0 0 1 1 1\n", false,
       [](BRXModel* model) { return std::string(model->getFilename()).find("sub.dat") == std::string::npos; });
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(root->holdsText());
  EXPECT_STREQ("2 24 0 0 0 1 1 1", root->getLines().getText(1));
  BRXModel* sub = SubModelAt(root, 0);
  ASSERT_NE(nullptr, sub);
  EXPECT_FALSE(sub->holdsText());
  const BRXLines lines = sub->getLines();
  ASSERT_EQ(4u, lines.getCount());
  EXPECT_STREQ("0 Sub  part", lines.getText(0));
  EXPECT_STREQ("0 Sub  part", LineAt(sub, 0)->getLine());
  EXPECT_STREQ("0 Sub part", static_cast<BRXCommentLine*>(LineAt(sub, 0))->getNormalizedText());
  EXPECT_STREQ("0 written normalised", static_cast<BRXCommentLine*>(LineAt(sub, 1))->getNormalizedText());
  EXPECT_EQ(nullptr, lines.getText(2));
  EXPECT_EQ(16u, lines.getLength(2));
  BRXModelLine* reference = ModelLineAt(sub, 3);
  ASSERT_NE(nullptr, reference);
  EXPECT_EQ(referenceTo("leaf.dat"), std::string(lines.getText(3)) + "\n");
  BRXLine* kept = retainObject(LineAt(sub, 1));
  releaseObject(root);
  root = nullptr;
  EXPECT_STREQ("0 written normalised", kept->getLine());
  EXPECT_STREQ("0 written normalised", static_cast<BRXCommentLine*>(kept)->getNormalizedText());
  kept->release();
}

// A continuation piece that happens to start like a reference keeps its marks in a copy of the line.
TEST_F(ModelFileTextTest, CopiedLinesKeepTheirMark) {
  Load(std::string(2047, ' ') + "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n");
  ASSERT_TRUE(loaded);
  BRXLine* piece = root->getLines().getObject(1);
  ASSERT_TRUE(piece->isContinuation());
  ASSERT_TRUE(piece->startsLate());
  BRXLine* copy = static_cast<BRXLine*>(piece->copy());
  EXPECT_TRUE(copy->isContinuation());
  EXPECT_TRUE(copy->startsLate());
  copy->release();
}

// A later piece of a long line is text of the line before it, as a renderer reads the line whole:
// it starts or ends no section, declares no part and gives no BFC command. A first piece is read as
// ever, however long its line, and so is a later piece after blanks alone, where the line starts.
TEST_F(ModelFileTextTest, LaterPiecesAreNoMetaCommands) {
  const std::string comment = "0 " + std::string(kPieceLength - 2, 'x');
  const std::string blanks(kPieceLength, ' ');
  const struct {
    const char* name;
    std::string text;
    bool sectionsPerFile;
    bool mpd;
    bool part;
    BRXBFCCertify certify;
    int32_t ownLines;
  } rows[] = {
      {"SectionAfterAComment", comment + "0 FILE other.ldr\n0 x\n", false, false, false, BFCCertifyUnknown,
       3},
      {"SectionAfterBlanks", blanks + "0 FILE other.ldr\n0 FILE b.ldr\n", false, true, false,
       BFCCertifyUnknown, 2},
      {"SectionInAFirstPiece", "0 FILE other.ldr" + blanks + "\n0 x\n", false, true, false, BFCCertifyUnknown,
       3},
      {"NoFile", "0 FILE main.mpd\n" + comment + "0 NOFILE\n0 x\n", true, true, false, BFCCertifyUnknown, 4},
      {"PartDeclaration", comment + "0 !LDRAW_ORG Part UPDATE 2004-01\n", false, false, false,
       BFCCertifyUnknown, 2},
      {"BFCCommand", comment + "0 BFC CERTIFY CW\n", false, false, false, BFCCertifyUnknown, 2},
      {"BFCCommandInAFirstPiece", "0 BFC CERTIFY CW" + blanks + "\n", false, false, false, BFCCertifyOn, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    clearPostedLoadErrors();
    Load(row.text, row.sectionsPerFile);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(row.mpd, root->isMPD());
    EXPECT_EQ(row.part, root->isPart());
    EXPECT_EQ(row.certify, root->getBFCCertify());
    EXPECT_EQ(row.ownLines, root->getOwnLineCount());
    EXPECT_EQ("", postedLoadErrors());
  }
}

// A reference in a later piece after blanks alone is one to a renderer, where the line has its
// start; it is refused as a line too long to follow, which leaves the tree incomplete. After text it
// is part of that text, and nothing is reported.
TEST_F(ModelFileTextTest, ReferenceInALaterPieceIsRefusedAfterBlanksAlone) {
  const std::string blanks(kPieceLength, ' ');
  const std::string comment = "0 " + std::string(kPieceLength - 2, 'x');
  const std::string refused = "The line is longer than 2047 characters: its reference is not followed.\n";
  const struct {
    const char* name;
    std::string text;
    std::string errors;
  } rows[] = {
      {"AfterBlanks", blanks + "\t" + referenceTo("stud.dat"), "E Parse error main.ldr:2: " + refused},
      {"AfterTwoPiecesOfBlanks", blanks + blanks + referenceTo("stud.dat"),
       "E Parse error main.ldr:3: " + refused},
      {"AfterAComment", comment + referenceTo("stud.dat"), ""},
      {"AfterBlanksThenAComment", blanks + comment + referenceTo("stud.dat"), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    clearPostedLoadErrors();
    Load(row.text);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(row.errors, postedLoadErrors());
    EXPECT_EQ(row.errors.empty(), root->isComplete());
    if (!row.errors.empty()) {
      EXPECT_EQ(nullptr, SubModelAt(root, root->getLines().getCount() - 1));
    }
  }
}

}  // namespace
