#include "app/copy_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "loader/brx_model_testing.h"

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Small pieces across the buffer's end, a piece larger than the buffer, formatted room and single
// characters arrive whole and in order.
TEST(CopyOutputTest, WritesEveryPieceInOrder) {
  TempFolder folder;
  const std::string path = folder.path() + "/copy.ldr";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::string expected;
  {
    CopyOutput output(file);
    for (int i = 0; i < 20000; ++i) {
      const std::string line = "0 line " + std::to_string(i);
      ASSERT_TRUE(output.write(line.data(), line.size()));
      ASSERT_TRUE(output.put('\n'));
      expected += line + "\n";
    }
    const std::string large(200 * 1024, 'x');
    ASSERT_TRUE(output.write(large.data(), large.size()));
    expected += large;
    char* room = output.reserve(CopyOutput::kLargestReserve);
    ASSERT_NE(nullptr, room);
    std::memcpy(room, "1 16", 4);
    output.commit(room + 4);
    expected += "1 16";
    EXPECT_TRUE(output.flush());
  }
  ASSERT_EQ(0, std::fclose(file));
  EXPECT_EQ(expected, contentOf(path));
}

// Once the file refuses bytes, nothing written later succeeds, so a copy cannot pass for complete.
TEST(CopyOutputTest, AFailedWriteFailsEveryLaterOne) {
  TempFolder folder;
  const std::string path = folder.write("original.ldr", "0 original\n");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  {
    CopyOutput output(file);
    const std::string line(1000, 'x');
    bool written = true;
    for (int i = 0; i < 100 && written; ++i) written = output.write(line.data(), line.size());
    EXPECT_FALSE(written && output.flush());
    EXPECT_FALSE(output.put('\n'));
    EXPECT_EQ(nullptr, output.reserve(1));
    EXPECT_FALSE(output.flush());
  }
  std::fclose(file);
  EXPECT_EQ("0 original\n", contentOf(path));
}

}  // namespace
