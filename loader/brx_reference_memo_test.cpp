#include "loader/brx_reference_memo.h"

#include <gtest/gtest.h>

#include <string>

#include "loader/brx_model_testing.h"

namespace {

using ReferenceMemoTest = ModelTreeTest;

// Runs of one name, broken by other names, by another letter case, by names that only the whole
// rest of the line gives and by names that find nothing: each line holds what its own search finds.
TEST_F(ReferenceMemoTest, EachReferenceOfARunFindsWhatItsOwnSearchFinds) {
  Write("a.dat", "0 a\n");
  Write("b.dat", "0 b\n");
  Write("my part.dat", "0 my part\n");
  Load(referenceTo("a.dat") + referenceTo("a.dat") + referenceTo("b.dat") + referenceTo("A.DAT") +
       referenceTo("my part.dat") + referenceTo("my part.dat") + referenceTo("absent.dat") +
       referenceTo("absent.dat") + referenceTo("a.dat"));
  ASSERT_TRUE(loaded);
  const char* const expected[] = {"a.dat",       "a.dat", "b.dat", "a.dat", "my part.dat",
                                  "my part.dat", nullptr, nullptr, "a.dat"};
  for (uint32_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    BRXModel* found = SubModelAt(root, i);
    if (expected[i] == nullptr) {
      EXPECT_EQ(nullptr, found);
      continue;
    }
    ASSERT_NE(nullptr, found);
    const std::string filename = found->getFilename();
    EXPECT_EQ(expected[i], filename.substr(filename.size() - std::string(expected[i]).size()));
  }
  EXPECT_EQ(SubModelAt(root, 0), SubModelAt(root, 3));
  EXPECT_EQ(40, ModelLineAt(root, 5)->getNameEnd());
  EXPECT_EQ(
      "W File not found error main.ldr:7: Error loading submodel absent.dat\n"
      "W File not found error main.ldr:8: Error loading submodel absent.dat\n",
      postedLoadErrors());
}

// Where the sections of an MPD file belong to it, one name finds the section of each referring
// file, however the references follow one another.
TEST_F(ReferenceMemoTest, OneNameFindsTheSectionOfEachReferringFile) {
  Write("other.mpd", section("other.mpd") + referenceTo("part.ldr") + referenceTo("part.ldr") +
                         section("part.ldr") + "0 other's part\n");
  Load(section("main.ldr") + referenceTo("part.ldr") + referenceTo("other.mpd") + referenceTo("part.ldr") +
           section("part.ldr") + "0 main's part\n",
       true);
  ASSERT_TRUE(loaded);
  BRXModel* other = SubModelAt(root, 2);
  ASSERT_NE(nullptr, other);
  ASSERT_NE(nullptr, SubModelAt(root, 1));
  EXPECT_EQ(SubModelAt(root, 1), SubModelAt(root, 3));
  ASSERT_NE(nullptr, SubModelAt(other, 1));
  EXPECT_EQ(SubModelAt(other, 1), SubModelAt(other, 2));
  EXPECT_NE(SubModelAt(root, 1), SubModelAt(other, 1));
}

}  // namespace
