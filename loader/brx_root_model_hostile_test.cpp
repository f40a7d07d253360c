// Trees that no modeller writes on purpose but that a library or a damaged file can hold: each must
// load without a crash or a hang, report what it refuses, and free every model when released (the
// fixture checks the model count).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "loader/brx_model_testing.h"
#include "loader/brx_root_model.h"

namespace {

std::string levelName(int level) { return "l" + std::to_string(level) + ".dat"; }

class HostileLoadTest : public ModelTreeTest {
 protected:
  /// The model that the first line of MODEL places, or null.
  static BRXModel* firstSubModel(BRXModel* model) {
    BRXModelLine* line = ModelLineAt(model, 0);
    return line == nullptr ? nullptr : line->getModel();
  }
};

// A cycle through three files must end in the cache, not recurse for ever.
TEST_F(HostileLoadTest, CycleThroughThreeFilesLoadsEachOnce) {
  Write("a.dat", referenceTo("b.dat"));
  Write("b.dat", referenceTo("c.dat"));
  Write("c.dat", referenceTo("A.DAT"));
  Load(referenceTo("a.dat"));
  ASSERT_TRUE(loaded);
  BRXModel* a = firstSubModel(root);
  BRXModel* b = firstSubModel(a);
  BRXModel* c = firstSubModel(b);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(a, firstSubModel(c));
  EXPECT_EQ(4, BRXModel::getModelCount());
  EXPECT_EQ("", postedLoadErrors());
}

// A file that places itself gets its own, partly loaded model back.
TEST_F(HostileLoadTest, SelfReferenceGetsItsOwnModel) {
  Write("self.dat", "0 Self\n" + referenceTo("self.dat"));
  Load(referenceTo("self.dat"));
  ASSERT_TRUE(loaded);
  BRXModel* self = firstSubModel(root);
  ASSERT_NE(nullptr, self);
  ASSERT_NE(nullptr, ModelLineAt(self, 1));
  EXPECT_EQ(self, ModelLineAt(self, 1)->getModel());
  EXPECT_EQ(2, BRXModel::getModelCount());
}

// The deepest chain allowed loads whole; one level more is refused and reported, and the rest stays.
TEST_F(HostileLoadTest, NestingUpToTheLimitLoadsAndOneBeyondIsRefused) {
  const int limit = BRXModel::kMaxNestingDepth;
  for (int level = 1; level < limit; ++level) Write(levelName(level), referenceTo(levelName(level + 1)));
  Write(levelName(limit), "0 Deepest allowed\n");
  Load(referenceTo(levelName(1)));
  ASSERT_TRUE(loaded);
  EXPECT_EQ("", postedLoadErrors());
  BRXModel* model = root;
  for (int level = 1; level <= limit && model != nullptr; ++level) model = firstSubModel(model);
  ASSERT_NE(nullptr, model);
  EXPECT_EQ(limit, model->getNestingDepth());

  Write(levelName(limit), referenceTo(levelName(limit + 1)));
  Write(levelName(limit + 1), "0 Too deep\n");
  clearPostedLoadErrors();
  Load(referenceTo(levelName(1)));
  ASSERT_TRUE(loaded);
  EXPECT_NE(std::string::npos,
            postedLoadErrors().find("E General error l1024.dat: Sub-file l1025.dat is nested "
                                    "more than 1024 levels deep: not loaded."))
      << postedLoadErrors();
  EXPECT_EQ(limit + 1, BRXModel::getModelCount());
}

// A folder of the referenced name is not a file: not found, and the load goes on.
TEST_F(HostileLoadTest, SubFileThatIsAFolderIsNotFound) {
  folder.makeFolder("sub.dat");
  Load(referenceTo("sub.dat") + referenceTo("sub.dat"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(nullptr, firstSubModel(root));
  EXPECT_EQ(2u, root->getLines().getCount());
  EXPECT_EQ(1, BRXModel::getModelCount());
}

// The file search opened the file; whatever happens to its name afterwards, the load reads what was
// opened and never opens the name again.
class VanishingRootModel : public BRXRootModel {
 public:
  std::FILE* openSubFile(const char* name, char* path, platform::FileFacts* facts) override {
    std::FILE* file = BRXRootModel::openSubFile(name, path, facts);
    if (file != nullptr) std::remove(path);
    return file;
  }
};

TEST_F(HostileLoadTest, SubFileRemovedBetweenSearchAndReadIsReadAsOpened) {
  Write("main.ldr", referenceTo("gone.dat"));
  Write("gone.dat", "0 Gone\n2 24 0 0 0 1 1 1\n");
  root = new VanishingRootModel();
  ASSERT_TRUE(root->load("main.ldr"));
  BRXModel* gone = firstSubModel(root);
  ASSERT_NE(nullptr, gone);
  ASSERT_EQ(2u, gone->getLines().getCount());
  EXPECT_STREQ("2 24 0 0 0 1 1 1", gone->getLines().getText(1));
}

// A physical line longer than the reader's pieces comes back whole when the pieces are joined.
TEST_F(HostileLoadTest, LineOfAHundredThousandCharactersIsKeptInPieces) {
  std::string longLine = "0 ";
  for (int i = 0; longLine.size() < 100000; ++i) longLine += "word" + std::to_string(i) + " ";
  longLine.resize(100000);
  Load(longLine + "\n" + referenceTo("missing.dat"));
  ASSERT_TRUE(loaded);
  const BRXLines lines = root->getLines();
  std::string joined;
  const uint32_t pieces = (100000 + 2046) / 2047;
  ASSERT_EQ(pieces + 1, lines.getCount());
  for (uint32_t i = 0; i < pieces; ++i) {
    EXPECT_EQ(static_cast<int32_t>(i + 1), lines.getLineNumber(i));
    joined += lines.getText(i);
  }
  EXPECT_EQ(longLine, joined);
}

// Ten megabytes of noise, NUL bytes and stray line ends included, load as lines of some kind.
TEST_F(HostileLoadTest, TenMegabytesOfBinaryDataLoad) {
  std::mt19937 random(20240611);
  std::string noise(10 * 1024 * 1024, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  Load(noise);
  ASSERT_TRUE(loaded);
  EXPECT_GT(root->getLines().getCount(), 10000u);
}

// A name longer than any path is a parse error, not an overflow, and one of level error: the reference
// is not followed. The rest of its physical line comes in pieces of its own, which parse as nothing.
TEST_F(HostileLoadTest, NameOfFiveThousandCharactersIsRefused) {
  const std::string name(5000, 'n');
  Load(referenceTo(name + ".dat") + referenceTo("x/" + name));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(nullptr, firstSubModel(root));
  EXPECT_EQ(
      "E Parse error main.ldr:1: The line is longer than 2047 characters: its reference is not followed.\n"
      "W Parse error main.ldr:2: Couldn't parse line.\n"
      "W Parse error main.ldr:3: Couldn't parse line.\n"
      "E Parse error main.ldr:4: The line is longer than 2047 characters: its reference is not followed.\n"
      "W Parse error main.ldr:5: Couldn't parse line.\n"
      "W Parse error main.ldr:6: Couldn't parse line.\n",
      postedLoadErrors());
}

}  // namespace
