/*
 * Loads small trees and checks what the root model reports, shares, frees and copies. Most tests
 * pass the text of main.ldr to Load, which sets loaded and root, and then walk down the references
 * with SubModelAt, whose index counts lines from zero. Where models are counted, the test compares
 * getModelCount with a value taken earlier, so the moment of that first reading decides what the
 * difference means.
 */
#include "loader/brx_root_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/dictionary.h"
#include "foundation/platform/scoped_user_ini_testing.h"
#include "loader/brx_model_testing.h"

namespace {

using RootModelTest = ModelTreeTest;

// The backslash must survive in both the file name and the report: the user sees the path as it
// was typed, even though the load failed.
TEST_F(RootModelTest, MissingFileFailsWithAnErrorNamingThePathAsGiven) {
  root = new BRXRootModel();
  EXPECT_FALSE(root->load("sub\\absent.ldr"));
  EXPECT_STREQ("sub\\absent.ldr", root->getFilename());
  EXPECT_EQ("E File not found error sub\\absent.ldr: Could not find main model file.\n", postedLoadErrors());
}

// The library directory is settled once per process, so this runs in a process of its own.
TEST(RootModelDeathTest, WithoutALibraryTheFileIsNotOpened) {
  if (BRXModel::isLibraryDirectory("/usr/share/ldraw")) GTEST_SKIP() << "a library is installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The inner block ends before std::exit, which does not destroy local objects: the model, the
  // folder and the changed environment are cleaned up first, and only the report outlives them.
  // The leading 0 in the pattern is the false result of load.
  EXPECT_EXIT(
      {
        std::string report;
        {
          TempFolder folder;
          const std::string empty = folder.makeFolder("empty");
          ScopedEnvironment library("LDRAWDIR", empty.c_str());
          ScopedEnvironment home("HOME", empty.c_str());
          ScopedUserIni userIni(empty);
          ScopedWorkingDirectory inFolder(folder.path());
          folder.write("main.ldr", "0 main\n");
          clearPostedLoadErrors();
          BRXRootModel* model = new BRXRootModel();
          const bool result = model->load("main.ldr");
          report = std::to_string(result) + " " + model->getFilename() + " " + postedLoadErrors();
          model->release();
        }
        std::fputs(report.c_str(), stderr);
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "^0 main.ldr E General error main.ldr: Could not find LDraw directory\\.\n");
}

// The root is not found under its own file name, so the reference reads main.ldr a second time.
// That second model is found again by its own reference, which ends the recursion at two models.
TEST_F(RootModelTest, FileOfTheRootsOwnNameIsASeparateSubModel) {
  const int32_t modelsBefore = BRXModel::getModelCount();
  Load(referenceTo("main.ldr"));
  ASSERT_TRUE(loaded);
  BRXModel* sameName = SubModelAt(root, 0);
  ASSERT_NE(nullptr, sameName);
  EXPECT_NE(root, sameName);
  EXPECT_EQ(sameName, SubModelAt(sameName, 0));
  EXPECT_EQ(modelsBefore + 2, BRXModel::getModelCount());
  EXPECT_EQ(nullptr, root->getName());
}

// Three references in two letter cases and at two depths must give one brick, named as in the
// first reference.
TEST_F(RootModelTest, EveryModelOfTheTreeSharesOneCacheWhileItLoads) {
  Write("wheel.ldr", referenceTo("3001.dat"));
  Load(referenceTo("3001.dat") + referenceTo("wheel.ldr") + referenceTo("3001.DAT"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ("", postedLoadErrors());
  BRXModel* brick = SubModelAt(root, 0);
  ASSERT_NE(nullptr, brick);
  EXPECT_EQ(brick, SubModelAt(root, 2));
  EXPECT_EQ(brick, SubModelAt(SubModelAt(root, 1), 0));
  EXPECT_STREQ("3001.dat", brick->getName());
  EXPECT_EQ(root, root->getRootModel());
  EXPECT_EQ(root, brick->getRootModel());
}

// The questions are put to the brick, not to the root, so they pass only if a sub-model hands them
// on: colour 4 gives edge colour 12.
TEST_F(RootModelTest, TreeWideQuestionsAreAnsweredByTheRoot) {
  Load(referenceTo("3001.dat"));
  BRXModel* brick = SubModelAt(root, 0);
  ASSERT_NE(nullptr, brick);
  EXPECT_EQ(12u, brick->edgeColorOf(4));
  EXPECT_EQ(0u, brick->edgeColorOf(24));
  EXPECT_FALSE(brick->wantsLowResStuds());
  EXPECT_EQ(root->getSubModelCache(), brick->getSubModelCache());
}

TEST_F(RootModelTest, AfterTheLoadOnlyTheLinesKeepSubModelsAlive) {
  // The two models counted later are the root and both.dat; the unused section must be gone by
  // then.
  const int32_t modelsBefore = BRXModel::getModelCount();
  // The section "unused.ldr" is registered while reading, but no line refers to it.
  Load("0 FILE main.ldr\n" + referenceTo("both.dat") + "0 FILE unused.ldr\n0 x\n");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(modelsBefore + 2, BRXModel::getModelCount());
  Dictionary* cache = root->getSubModelCache();
  EXPECT_EQ(0u, cache->getCount()) << "a new, empty cache";
}

// Copying follows the references; one back into a model still being copied ends there.
TEST_F(RootModelTest, CopyOfATreeWithACycleEndsAndIsFreedWhole) {
  Write("loop.dat", referenceTo("loop.dat"));
  Load("0 BFC CERTIFY\n" + referenceTo("loop.dat"));
  // Taken after the load, so the original root and loop are already counted and the copy adds two
  // more.
  const int32_t modelsBefore = BRXModel::getModelCount();
  BRXRootModel* copied = static_cast<BRXRootModel*>(root->copy());
  EXPECT_EQ(modelsBefore + 2, BRXModel::getModelCount());
  EXPECT_STREQ("main.ldr", copied->getFilename());
  EXPECT_EQ(BFCCertifyOn, copied->getBFCCertify());
  BRXModel* loop = SubModelAt(copied, 1);
  ASSERT_NE(nullptr, loop);
  EXPECT_NE(SubModelAt(root, 1), loop);
  EXPECT_STREQ("loop.dat", loop->getFilename());
  // The copied loop does not refer to itself or to the original: the reference that closed the
  // cycle is left null.
  EXPECT_EQ(nullptr, SubModelAt(loop, 0));
  copied->release();
  EXPECT_EQ(modelsBefore, BRXModel::getModelCount());
}

}  // namespace
