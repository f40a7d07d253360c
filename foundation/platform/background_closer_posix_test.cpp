#include "foundation/platform/background_closer_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "foundation/platform/platform_testing.h"

namespace {

namespace fs = std::filesystem;

using BackgroundCloserTest = PlatformTest;

bool isOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

std::size_t openDescriptorCount() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(BackgroundCloserTest, EveryDescriptorGivenIsClosedOnceItFinishes) {
  std::vector<int> descriptors;
  for (int i = 0; i < 5; ++i) {
    descriptors.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(descriptors.back(), 0);
    platform::BackgroundCloser::close(descriptors.back());
  }
  platform::BackgroundCloser::finish();
  for (const int descriptor : descriptors) EXPECT_FALSE(isOpen(descriptor)) << descriptor;
  // It serves again after finishing.
  const int again = open("/dev/null", O_RDONLY | O_CLOEXEC);
  platform::BackgroundCloser::close(again);
  platform::BackgroundCloser::finish();
  EXPECT_FALSE(isOpen(again));
}

// The file that a move replaces is held until the move is done, then let go: once the closer has
// finished, nothing of it stays open, and the new file is in its place.
TEST_F(BackgroundCloserTest, FileReplacedByAMoveIsLetGo) {
  Write("car.kfs", "old");
  Write("new", "new");
  const std::size_t before = openDescriptorCount();
  ASSERT_TRUE(platform::replaceFile("new", "car.kfs"));
  platform::BackgroundCloser::finish();
  EXPECT_EQ(before, openDescriptorCount());
  EXPECT_EQ("new", Read("car.kfs"));
  EXPECT_FALSE(fs::exists("new"));
}

}  // namespace
