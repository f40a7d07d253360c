/*
 * Checks which names reach the disk when a model looks up a sub-file, which file answers, and
 * under which key the model is kept. The fixture replaces the root with a model that writes down
 * each name passed to openSubFile, a step findSubModel takes only after the cache and the set of
 * known missing names have given no answer. An empty record therefore means that the lookup was
 * settled in memory. Rows of a table share one root and run in order, so a row can find models
 * cached by the rows before it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "loader/brx_model.h"
#include "loader/brx_model_testing.h"

namespace {

// A root model that records every name it searches the disk for.
class SearchRecordingModel : public BRXRootModel {
 public:
  // The name arrives as findSubModel prepared it, with forward slashes and, for a low-resolution
  // lookup, its fourth character already replaced. The base call still does the real search, so
  // recording changes no result.
  std::FILE* openSubFile(const char* name, char* path, platform::FileFacts* facts) override {
    searched.push_back(name);
    return BRXRootModel::openSubFile(name, path, facts);
  }

  std::vector<std::string> searched;
};

class SubModelLookupTest : public ModelTreeTest {
 protected:
  void SetUp() override {
    ModelTreeTest::SetUp();
    recording = new SearchRecordingModel();
    // One object under two types: lookups go through root, while recording gives access to the
    // names searched.
    root = recording;
  }

  std::string LibraryPath(const std::string& relative) const {
    return testLibraryDirectory() + "/" + relative;
  }

  SearchRecordingModel* recording = nullptr;
};

// The first lookup registers the model under "s/3001s01.dat", the name asked for with its slash
// turned. The later spellings match that key whatever their letter case, so one search serves all
// three.
TEST_F(SubModelLookupTest, BackslashesBecomeSlashesAndLetterCaseFindsTheSameModel) {
  BRXModel* model = root->findSubModel("s\\3001s01.dat", false);
  ASSERT_NE(nullptr, model);
  EXPECT_EQ(LibraryPath("parts/s/3001s01.dat"), model->getFilename());
  EXPECT_STREQ("s/3001s01.dat", model->getName());
  EXPECT_STREQ("s/3001s01.dat", root->getSubModelCache()->keyAtIndex(0));
  EXPECT_EQ(model, root->findSubModel("S/3001S01.DAT", false));
  EXPECT_EQ(model, root->findSubModel("S\\3001s01.dat", false));
  EXPECT_EQ(std::vector<std::string>{"s/3001s01.dat"}, recording->searched);
  EXPECT_EQ(root, model->getRootModel());
}

// The 3001.dat in the working folder hides the library's part of that name and so is no part
// itself. For Here.dat the filename takes the spelling on the disk, not the one asked for.
TEST_F(SubModelLookupTest, NameAsGivenThenPThenPartsThenModels) {
  Write("here.dat", "0 here\n");
  Write("3001.dat", "0 not the library's\n");
  const struct {
    const char* name;
    std::string filename;
    bool part;
  } rows[] = {
      {"3001.dat", "3001.dat", false},
      {"s\\3001s01.dat", LibraryPath("parts/s/3001s01.dat"), true},
      // Found in PARTS just before, but a part only where it was found there itself.
      {"both.dat", LibraryPath("p/both.dat"), false},
      {"SAMPLE.LDR", LibraryPath("models/sample.ldr"), false},
      {"Here.dat", "here.dat", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    BRXModel* model = root->findSubModel(row.name, false);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(row.filename, model->getFilename());
    EXPECT_EQ(row.part, model->isPart());
  }
}

// These lookups run outside a load, where no missing names are remembered. Inside one, the second
// name would match the first in lower case and cost no search.
TEST_F(SubModelLookupTest, MissingFileIsNotReportedAndIsSearchedAgainNextTime) {
  EXPECT_EQ(nullptr, root->findSubModel("nothere.dat", false));
  EXPECT_EQ(nullptr, root->findSubModel("NOTHERE.DAT", false));
  EXPECT_EQ((std::vector<std::string>{"nothere.dat", "NOTHERE.DAT"}), recording->searched);
  EXPECT_EQ("", postedLoadErrors());
  EXPECT_EQ(0u, root->getSubModelCache()->getCount());
}

// A file of many references to one missing name costs one search while the tree loads, and every
// line still reports the name it misses; the next load searches afresh.
TEST_F(SubModelLookupTest, MissingFileIsSearchedOncePerLoad) {
  // The second name differs in letter case alone, so it matches the remembered missing name, yet
  // its warning shows the spelling of its own line.
  const std::string path = folder.write("many.ldr", referenceTo("nothere.dat") + referenceTo("NotHere.dat") +
                                                        referenceTo("nothere.dat"));
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    recording->searched.clear();
    clearPostedLoadErrors();
    EXPECT_TRUE(recording->load(path.c_str()));
    EXPECT_EQ(std::vector<std::string>{"nothere.dat"}, recording->searched);
    EXPECT_EQ(
        "W File not found error many.ldr:1: Error loading submodel nothere.dat\n"
        "W File not found error many.ldr:2: Error loading submodel NotHere.dat\n"
        "W File not found error many.ldr:3: Error loading submodel nothere.dat\n",
        postedLoadErrors());
  }
}

// The fourth character becomes '2', so "stud3.dat" turns into "stu23.dat". The third row must
// follow the first, whose cached model answers it without a search. "stu" fails the prefix test,
// which also keeps the replacement within the name.
TEST_F(SubModelLookupTest, LowResolutionVariantIsSearchedOnlyForStuds) {
  const struct {
    const char* name;
    std::vector<std::string> searched;
    const char* key;  // null: no model
    std::string filename;
  } rows[] = {
      {"stud.dat", {"stu2.dat"}, "BRX-LOWRES:stu2.dat", LibraryPath("p/stu2.dat")},
      {"STUD3.DAT", {"STU23.DAT"}, "BRX-LOWRES:STU23.DAT", LibraryPath("p/stu23.dat")},
      {"Stud.dat", {}, "BRX-LOWRES:stu2.dat", LibraryPath("p/stu2.dat")},
      {"stud4.dat", {"stu24.dat"}, nullptr, ""},
      {"box.dat", {}, nullptr, ""},
      {"stu", {}, nullptr, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    recording->searched.clear();
    BRXModel* model = root->findSubModel(row.name, true);
    EXPECT_EQ(row.searched, recording->searched);
    if (row.key == nullptr) {
      EXPECT_EQ(nullptr, model);
      continue;
    }
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(model, root->getSubModelCache()->objectForKey(row.key));
    EXPECT_EQ(row.filename, model->getFilename());
  }
  // The key prefix keeps the variant apart from a plain reference to stu2.dat, which would get a
  // model of its own.
  EXPECT_EQ(nullptr, root->getSubModelCache()->objectForKey("stu2.dat"));
}

// A model whose pass fails, as an MPD file's can.
class FailingModel : public BRXModel {
 public:
  bool parse() override { return false; }
};

// registerSubModel takes over the caller's reference: the cache keeps the section alive, and a
// model whose load fails must not outlive the call.
TEST_F(SubModelLookupTest, RegisteringStoresBeforeLoadingAndRemovesAFailedLoad) {
  const int32_t modelsBefore = BRXModel::getModelCount();
  BRXModel* section = new BRXModel();
  // Without a file there is nothing to load: the section is registered, named after its key and
  // left with no lines.
  EXPECT_TRUE(root->registerSubModel(section, "Section.ldr", nullptr));
  EXPECT_EQ(section, root->getSubModelCache()->objectForKey("section.ldr"));
  EXPECT_STREQ("Section.ldr", section->getName());
  EXPECT_EQ(root, section->getRootModel());
  EXPECT_EQ(0u, section->getLines().getCount());

  std::FILE* file = std::fopen(folder.write("bad.dat", referenceTo("bad.dat")).c_str(), "rb");
  ASSERT_NE(nullptr, file);
  EXPECT_FALSE(root->registerSubModel(new FailingModel(), "bad.dat", file));
  EXPECT_EQ(nullptr, root->getSubModelCache()->objectForKey("bad.dat"));
  EXPECT_EQ(1u, root->getSubModelCache()->getCount());
  EXPECT_EQ(modelsBefore + 1, BRXModel::getModelCount()) << "the failed model is gone";
}

}  // namespace
