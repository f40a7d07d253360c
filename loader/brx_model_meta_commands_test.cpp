/*
 * Loads small model trees and checks what the BFC and section commands leave behind: the state of
 * each model, which model a reference reaches, and the exact errors posted. Texts given to Load
 * become main.ldr, and Write puts further files beside it for references to find. Tests then walk
 * from the root with SubModelAt, whose index counts lines from 0, while posted errors count them
 * from 1. A second argument of true to Load turns on sections per file; the other tests share
 * section names across the tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "loader/brx_model.h"
#include "loader/brx_model_testing.h"

namespace {

// A valid triangle in colour 16 with corners (0,0,0), (1,0,0) and (0,1,0). Placed before a BFC
// command, it is the action that makes that command come too late.
const char kTriangle[] = "3 16 0 0 0 1 0 0 0 1 0\n";

using BFCTest = ModelTreeTest;

// Rows with two commands test the second against the state the first left. In "setting after an
// action" one line gives two errors: certifyFrom switches certification off, then handleBFCCommand
// refuses the CW. The contradictory rows start from NOCLIP or CW, so that a setting left alone can
// be told from one put back to its default.
TEST_F(BFCTest, CertificationSettingsAndReportsFollowTheCommandTable) {
  const struct {
    const char* name;
    std::string text;
    BRXBFCCertify certify;
    bool clip;
    bool windingCCW;
    // The full expected report, in posting order; an empty string demands that nothing was posted.
    std::string errors;
  } rows[] = {
      {"no command", "0 BFC\n0 bfc CERTIFY\n", BFCCertifyUnknown, false, true, ""},
      {"certify", "0 BFC CERTIFY CCW\n", BFCCertifyOn, true, true, ""},
      {"any first command certifies", "0 BFC CW\n", BFCCertifyOn, true, false, ""},
      {"words are case-sensitive", "0 BFC certify nocertify\n", BFCCertifyOn, true, true, ""},
      {"nocertify", "0 BFC NOCERTIFY\n", BFCCertifyOff, false, true, ""},
      {"from unknown only nocertify counts", "0 BFC NOCERTIFY CERTIFY\n", BFCCertifyOff, false, true, ""},
      {"nocertify after an action", std::string(kTriangle) + "0 BFC NOCERTIFY\n", BFCCertifyOff, false, true,
       "W BFC error main.ldr:2: NOCERTIFY command isn't the first action in file.\n"},
      {"certify after an action", std::string(kTriangle) + "0 BFC CERTIFY\n", BFCCertifyOff, false, true,
       "W BFC error main.ldr:2: First BFC command isn't the first action in file; changing to NOCERTIFY.\n"},
      {"setting after an action", std::string(kTriangle) + "0 BFC CW\n", BFCCertifyOff, false, true,
       "W BFC error main.ldr:2: First BFC command isn't the first action in file; changing to NOCERTIFY.\n"
       "W BFC error main.ldr:2: BFC command after NOCERTIFY command.\n"},
      {"certify twice", "0 BFC CERTIFY\n0 BFC CERTIFY\n", BFCCertifyOn, true, true,
       "W BFC warning main.ldr:2: CERTIFY command after other BFC commands.\n"},
      {"certify after nocertify", "0 BFC NOCERTIFY\n0 BFC CERTIFY\n", BFCCertifyOff, false, true,
       "W BFC error main.ldr:2: CERTIFY command after NOCERTIFY command.\n"},
      {"nocertify after certify", "0 BFC CERTIFY\n0 BFC NOCERTIFY\n", BFCCertifyOn, true, true,
       "W BFC error main.ldr:2: NOCERTIFY command after CERTIFY command.\n"},
      {"repeat nocertify", "0 BFC NOCERTIFY\n0 BFC NOCERTIFY\n", BFCCertifyOff, false, true,
       "W BFC warning main.ldr:2: Repeat NOCERTIFY command.\n"},
      {"both words from a known state, certify first", "0 BFC CERTIFY\n0 BFC NOCERTIFY CERTIFY\n",
       BFCCertifyOn, true, true,
       "W BFC warning main.ldr:2: CERTIFY command after other BFC commands.\n"
       "W BFC error main.ldr:2: NOCERTIFY command after CERTIFY command.\n"},
      {"settings after nocertify are refused once", "0 BFC NOCERTIFY\n0 BFC CLIP CCW CW INVERTNEXT\n",
       BFCCertifyOff, false, true, "W BFC error main.ldr:2: BFC command after NOCERTIFY command.\n"},
      {"noclip then clip", "0 BFC NOCLIP\n0 BFC CLIP\n", BFCCertifyOn, true, true, ""},
      {"noclip", "0 BFC CERTIFY\n0 BFC NOCLIP\n", BFCCertifyOn, false, true, ""},
      {"clip and noclip", "0 BFC CERTIFY NOCLIP\n0 BFC CLIP NOCLIP CW\n", BFCCertifyOn, false, false,
       "W BFC error main.ldr:2: CLIP and NOCLIP both specified in one BFC command.\n"},
      {"cw and ccw", "0 BFC CERTIFY CW\n0 BFC CCW NOCLIP CW\n", BFCCertifyOn, false, false,
       "W BFC error main.ldr:2: CW and CCW both specified in one BFC command.\n"},
      {"cw then ccw", "0 BFC CW\n0 BFC CCW\n", BFCCertifyOn, true, true, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The posted errors outlast a load, so without this a row would also see those of the rows
    // before it.
    clearPostedLoadErrors();
    Load(row.text);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(row.errors, postedLoadErrors());
    EXPECT_EQ(row.certify, root->getBFCCertify());
    EXPECT_EQ(row.clip, root->getBFCClip());
    EXPECT_EQ(row.windingCCW, root->getBFCWindingCCW());
  }
}

// Every model starts uncertified: a certified parent does not certify what it refers to.
TEST_F(BFCTest, EachModelKeepsItsOwnState) {
  Write("plain.dat", std::string("0 BFC CERTIFY CW\n") + kTriangle);
  Load(std::string(kTriangle) + referenceTo("plain.dat") + "0 BFC CERTIFY\n");
  EXPECT_EQ(
      "W BFC error main.ldr:3: First BFC command isn't the first action in file; changing to NOCERTIFY.\n",
      postedLoadErrors());
  EXPECT_EQ(BFCCertifyOff, root->getBFCCertify());
  // Index 1 is the reference, the root's second line.
  BRXModel* plain = SubModelAt(root, 1);
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(BFCCertifyOn, plain->getBFCCertify());
  EXPECT_FALSE(plain->getBFCWindingCCW());
  // The sub-model's CW must not leak up: the root keeps its counter-clockwise default.
  EXPECT_TRUE(root->getBFCWindingCCW());
}

using MPDTest = ModelTreeTest;

TEST_F(MPDTest, LaterSectionsBecomeSubModelsThatTheFileAndTheTreeFindWithoutADiskSearch) {
  // Files of the sections' names on disk must not be what the references get.
  Write("b.ldr", "0 b on disk\n");
  Write("c.ldr", "0 c on disk\n");
  // The upper-case name also checks that a section is found whatever its letter case, and from
  // another file of the tree.
  Write("other.dat", referenceTo("C.LDR"));
  Load("0 FILE a.ldr\n" + referenceTo("B.ldr") + referenceTo("other.dat") +
       "0 FILE b.ldr\n0 BFC CERTIFY\nx\n" + kTriangle + "0 FILE c.ldr\n0 c\n");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(root->isMPD());
  EXPECT_EQ(3, root->getOwnLineCount());
  // The CERTIFY belongs to the section b.ldr and must leave the root's state untouched.
  EXPECT_EQ(BFCCertifyUnknown, root->getBFCCertify());
  // The section's bad line is parsed once, by the section, and reported as a line of the file.
  EXPECT_EQ("W Parse error main.ldr:6: Couldn't parse line.\n", postedLoadErrors());

  BRXModel* b = SubModelAt(root, 1);
  ASSERT_NE(nullptr, b);
  EXPECT_STREQ("main.ldr", b->getFilename());
  EXPECT_STREQ("b.ldr", b->getName());
  EXPECT_EQ(3, b->getOwnLineCount());
  ASSERT_EQ(3u, b->getLines().getCount());
  EXPECT_STREQ("x", b->getLines().getText(1));
  // The section shares the root's line table, so its lines still name the root as their owner.
  EXPECT_EQ(root, b->getLines().getObject(1)->getOwnerModel());
  EXPECT_EQ(BFCCertifyOn, b->getBFCCertify());
  EXPECT_FALSE(b->isPart());

  // Goes through other.dat, whose one line refers to the section c.ldr of the main file.
  BRXModel* c = SubModelAt(SubModelAt(root, 2), 0);
  ASSERT_NE(nullptr, c);
  EXPECT_STREQ("main.ldr", c->getFilename());
  ASSERT_EQ(1u, c->getLines().getCount());
  EXPECT_STREQ("0 c", c->getLines().getText(0));
}

TEST_F(MPDTest, SectionOfANameAlreadyLoadedIsReportedAndSkipped) {
  Write("loaded.ldr", "0 loaded from disk\n");
  // This section's name is in the cache by the time pack.mpd is read, because the main file refers
  // to loaded.ldr first. The order of those two references matters.
  Write("pack.mpd", "0 FILE pack.mpd\n0 FILE loaded.ldr\nx\n");
  Load("0 FILE main\n0 FILE b.ldr\n" + std::string(kTriangle) + "0 FILE B.LDR\nx\n0 FILE loaded\n" +
       referenceTo("loaded.ldr") + referenceTo("pack.mpd"));
  ASSERT_TRUE(loaded);
  // No parse error is expected for either "x" line: the lines of a refused section are skipped,
  // not parsed.
  EXPECT_EQ(
      "W MPD error main.ldr:4: MPD sub-file already loaded: ignoring\n"
      "W MPD error pack.mpd:2: MPD sub-file already loaded: ignoring\n",
      postedLoadErrors());
}

TEST_F(MPDTest, PartDeclarationMarksTheModelOfItsSection) {
  const std::string reference = referenceTo("b.ldr");
  const struct {
    const char* name;
    std::string text;
    // Lines placed ahead of the reference shift it: it is at index 2 after two lines and at 1
    // after the section name alone.
    uint32_t referenceIndex;
    // False for a declaration inside the first section, although that section is the root itself:
    // it marks neither model.
    bool rootPart;
    bool sectionPart;
  } rows[] = {
      {"before the first section", "0 Unofficial Part\n0 FILE a.ldr\n" + reference + "0 FILE b.ldr\n", 2,
       true, false},
      {"in the first section", "0 FILE a.ldr\n0 Unofficial Part\n" + reference + "0 FILE b.ldr\n", 2, false,
       false},
      {"in a later section", "0 FILE a.ldr\n" + reference + "0 FILE b.ldr\n0 LDRAW_ORG Part UPDATE 2004-01\n",
       1, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Load(row.text);
    EXPECT_EQ(row.rootPart, root->isPart());
    BRXModel* section = SubModelAt(root, row.referenceIndex);
    ASSERT_NE(nullptr, section);
    EXPECT_EQ(row.sectionPart, section->isPart());
  }
}

TEST_F(MPDTest, SectionNamesAreFoundWithBackslashesReadAsSlashes) {
  // The first two references spell one section with different slashes and letter case; the third
  // names a second section in the same folder.
  Load("0 FILE main.ldr\n" + referenceTo("s\\sub.ldr") + referenceTo("S/Sub.ldr") + referenceTo("s/other.ldr") +
       "0 FILE s\\sub.ldr\n0 sub\n0 FILE s/other.ldr\n0 other\n");
  ASSERT_TRUE(loaded);
  EXPECT_EQ("", postedLoadErrors());
  BRXModel* sub = SubModelAt(root, 1);
  ASSERT_NE(nullptr, sub);
  // The name is stored with the slash, although the section was declared with a backslash.
  EXPECT_STREQ("s/sub.ldr", sub->getName());
  // Both spellings must reach the same object, not two equal ones.
  EXPECT_EQ(sub, SubModelAt(root, 2));
  ASSERT_NE(nullptr, SubModelAt(root, 3));
  EXPECT_STREQ("0 other", SubModelAt(root, 3)->getLines().getText(0));
}

TEST_F(MPDTest, FileWithOneSectionOwnsAllItsLines) {
  Load("0 FILE a.ldr\n0 x\n0 y\n");
  EXPECT_TRUE(root->isMPD());
  // No second section start ever sets the count, so it covers the whole file, the name line
  // included.
  EXPECT_EQ(3, root->getOwnLineCount());
}

using SectionsPerFileTest = ModelTreeTest;

TEST_F(SectionsPerFileTest, ReferenceFindsASectionOfItsOwnFileByItsKeyBeforeAnyFile) {
  // The same section names in another file, and files of those names on disk.
  Write("b.ldr", "0 b on disk\n");
  // Its reference to main.ldr cannot be met by its own sections, so it loads the main file a
  // second time, as a file.
  Write("other.mpd", "0 FILE other.mpd\n" + referenceTo("b.ldr") + referenceTo("main.ldr") +
                         "0 FILE b.ldr\n0 other's b\n");
  // The references vary letter case, slashes and white space: two blanks in one, a tab in the
  // other. Both must give the key of the section declared as "s/sub  part.ldr".
  Load("0 FILE Main.ldr\n" + referenceTo("B.LDR") + referenceTo("s\\Sub  Part.ldr") +
           "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s/sub\tpart.ldr\n" + referenceTo("other.mpd") + referenceTo("c.ldr") +
           "0 FILE b.ldr\n" + referenceTo("main.ldr") + "0 FILE s/sub  part.ldr\n0 sub\n",
       true);
  ASSERT_TRUE(loaded);
  BRXModel* b = SubModelAt(root, 1);
  ASSERT_NE(nullptr, b);
  EXPECT_TRUE(b->isSection());
  EXPECT_STREQ("b.ldr", b->getSectionName());
  EXPECT_STREQ("main.ldr", b->getFilename());
  ASSERT_EQ(1u, b->getLines().getCount());
  EXPECT_EQ(root, b->getLines().getObject(0)->getOwnerModel());
  // The file's first name names the file's own model.
  EXPECT_EQ(root, SubModelAt(b, 0));

  BRXModel* sub = SubModelAt(root, 2);
  ASSERT_NE(nullptr, sub);
  // Declared with two blanks and expected with one.
  EXPECT_STREQ("s/sub part.ldr", sub->getSectionName());
  EXPECT_EQ(sub, SubModelAt(root, 3));

  BRXModel* other = SubModelAt(root, 4);
  ASSERT_NE(nullptr, other);
  EXPECT_FALSE(other->isSection());
  // Index 1 is the reference to b.ldr in other.mpd, which has to find that file's own section
  // rather than the main file's or the one on disk.
  BRXModel* othersB = SubModelAt(other, 1);
  ASSERT_NE(nullptr, othersB);
  EXPECT_NE(b, othersB);
  EXPECT_STREQ("0 other's b", othersB->getLines().getText(0));
  // Its file has no section of that name: the search finds the file.
  ASSERT_NE(nullptr, SubModelAt(other, 2));
  EXPECT_FALSE(SubModelAt(other, 2)->isSection());
  // The second load is a model of its own, distinct from the root although it comes from the same
  // file.
  EXPECT_NE(root, SubModelAt(other, 2));
  // Neither a section nor a file is called c.ldr, so the failed parse leaves the line without a
  // sub-model.
  EXPECT_EQ(nullptr, SubModelAt(root, 5));
  // Once for the file and once for its second load, through the other file.
  EXPECT_EQ(
      "W File not found error main.ldr:6: Error loading submodel c.ldr\n"
      "W File not found error main.ldr:6: Error loading submodel c.ldr\n",
      postedLoadErrors());
}

TEST_F(SectionsPerFileTest, NoFileEndsASectionAndWhatFollowsBelongsToNoModel) {
  const std::string bad = "x\n";
  Load("0 NOFILE\n0 FILE main.ldr\n" + referenceTo("b.ldr") + "0 NOFILE\n" + bad + referenceTo("gone.dat") +
           "0 FILE b.ldr\n0 b\n" + "0  NOFILE \n" + bad + "0 FILE c.ldr\n0 c\n",
       true);
  ASSERT_TRUE(loaded);
  EXPECT_EQ("", postedLoadErrors());
  EXPECT_EQ(3, root->getOwnLineCount());
  BRXModel* b = SubModelAt(root, 2);
  ASSERT_NE(nullptr, b);
  // The section ends at the no-file line, so the bad line after it is not among its lines.
  ASSERT_EQ(1u, b->getLines().getCount());
  EXPECT_STREQ("0 b", b->getLines().getText(0));
}

TEST_F(SectionsPerFileTest, NameDeclaredAgainKeepsItsFirstDeclarationTheFilesOwnNameIncluded) {
  Load("0 FILE main.ldr\n" + referenceTo("b.ldr") + "0 FILE b.ldr\n0 first\n0 FILE B.LDR\n0 second\n" +
           "0 FILE Main.ldr\n0 third\n",
       true);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(
      "W MPD error main.ldr:5: MPD sub-file already loaded: ignoring\n"
      "W MPD error main.ldr:7: MPD sub-file already loaded: ignoring\n",
      postedLoadErrors());
  ASSERT_NE(nullptr, SubModelAt(root, 1));
  // The repeated section's "0 second" must not replace the lines of the first.
  EXPECT_STREQ("0 first", SubModelAt(root, 1)->getLines().getText(0));
}

TEST_F(SectionsPerFileTest, WithoutTheSettingSectionsStaySubModelsOfTheWholeTree) {
  Write("other.mpd", "0 FILE other.mpd\n0 FILE shared.ldr\n0 shared\n");
  // The reference to other.mpd comes first, so its section is in the tree's cache when shared.ldr
  // is looked up; no file of that name is written.
  Load("0 FILE main.ldr\n" + referenceTo("other.mpd") + referenceTo("shared.ldr") + "0 NOFILE\n0 kept\n");
  ASSERT_TRUE(loaded);
  // Without the setting a no-file line is a plain comment, so all five lines stay the root's.
  EXPECT_EQ(5, root->getOwnLineCount());
  BRXModel* shared = SubModelAt(root, 2);
  ASSERT_NE(nullptr, shared);
  EXPECT_FALSE(shared->isSection());
  // The model found is the section inside other.mpd, known by the file that holds it.
  EXPECT_STREQ("other.mpd", shared->getFilename());
}

}  // namespace
