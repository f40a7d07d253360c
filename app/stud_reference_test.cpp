#include "app/stud_reference.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "loader/brx_model.h"
#include "loader/brx_model_testing.h"

namespace {

class StudReferenceTest : public ModelTreeTest {};

// The stud test reads the end of the name that the model keeps: the file's path as found on disk,
// and for a section of a file whose sections belong to it, the section's own name, which may hold
// blanks. With hollow studs, a name whose last component is the hollow stud's is a stud too. A copy
// of the model keeps the same.
TEST_F(StudReferenceTest, StudIsTheModelWhoseOwnNameEndsInTheStudFile) {
  const struct {
    const char* name;
    std::string main;
    std::map<std::string, std::string> files;
    bool sectionsPerFile;
    // The model line that places the model in main.ldr, and, for a section of a sub-file, in that.
    std::vector<uint32_t> lines;
    bool stud;
    bool studWithHollowStuds;
  } rows[] = {
      {"TheLibraryStud", referenceTo("stud.dat"), {}, false, {0}, true, true},
      {"AnyFileEndingSo", referenceTo("mystud.dat"), {{"mystud.dat", "0 x\n"}}, false, {0}, true, true},
      {"LetterCaseAsFound", referenceTo("bigstud.dat"), {{"BIGSTUD.DAT", "0 x\n"}}, false, {0}, false, false},
      {"OnlyTheEnd", referenceTo("stud.datx"), {{"stud.datx", "0 x\n"}}, false, {0}, false, false},
      {"SectionNamedSo",
       "0 FILE main.ldr\n" + referenceTo("my stud.dat") + "0 FILE my stud.dat\n0 x\n",
       {},
       true,
       {1},
       true,
       true},
      {"SectionOfAFileNamedSo",
       referenceTo("mpdstud.dat"),
       {{"mpdstud.dat", "0 FILE mpdstud.dat\n" + referenceTo("part.ldr") + "0 FILE part.ldr\n0 x\n"}},
       true,
       {0, 1},
       false,
       false},
      {"HollowStud", referenceTo("stud2.dat"), {{"stud2.dat", "0 x\n"}}, false, {0}, false, true},
      {"HollowStudInAFolder",
       referenceTo("8/stud2.dat"),
       {{"8/stud2.dat", "0 x\n"}},
       false,
       {0},
       false,
       true},
      {"HollowStudLetterCaseAsFound",
       referenceTo("caps/stud2.dat"),
       {{"caps/STUD2.DAT", "0 x\n"}},
       false,
       {0},
       false,
       false},
      {"OnlyTheWholeHollowStudName",
       referenceTo("filstud2.dat"),
       {{"filstud2.dat", "0 x\n"}},
       false,
       {0},
       false,
       false},
      {"NotTheOpenStudWithoutEdges",
       referenceTo("stud2a.dat"),
       {{"stud2a.dat", "0 x\n"}},
       false,
       {0},
       false,
       false},
      {"SectionNamedAsTheHollowStudAfterABackslash",
       "0 FILE main.ldr\n" + referenceTo("s\\stud2.dat") + "0 FILE s\\stud2.dat\n0 x\n",
       {},
       true,
       {1},
       false,
       true},
      {"SectionNamedWithMoreBeforeTheHollowStud",
       "0 FILE main.ldr\n" + referenceTo("my stud2.dat") + "0 FILE my stud2.dat\n0 x\n",
       {},
       true,
       {1},
       false,
       false},
  };
  // Written at once: each folder is listed once per process.
  for (const auto& row : rows) {
    for (const auto& [name, text] : row.files) Write(name, text);
  }
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    BRXModel* model = Load(row.main, row.sectionsPerFile);
    ASSERT_TRUE(loaded);
    for (const uint32_t line : row.lines) model = SubModelAt(model, line);
    ASSERT_NE(nullptr, model);
    BRXModel* copy = static_cast<BRXModel*>(model->copy());
    for (BRXModel* kept : {model, copy}) {
      EXPECT_EQ(row.stud, isStud(kept, false));
      EXPECT_EQ(row.studWithHollowStuds, isStud(kept, true));
    }
    copy->release();
  }
}

}  // namespace
