#include "foundation/platform/background_tasks_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/platform/platform_testing.h"

namespace {

namespace fs = std::filesystem;

using BackgroundTasksTest = PlatformTest;

bool isOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

std::size_t openDescriptorCount() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(BackgroundTasksTest, EveryDescriptorGivenIsClosedOnceItFinishes) {
  std::vector<int> descriptors;
  for (int i = 0; i < 5; ++i) {
    descriptors.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(descriptors.back(), 0);
    platform::BackgroundTasks::close(descriptors.back());
  }
  platform::BackgroundTasks::finish();
  for (const int descriptor : descriptors) EXPECT_FALSE(isOpen(descriptor)) << descriptor;
  // It serves again after finishing.
  const int again = open("/dev/null", O_RDONLY | O_CLOEXEC);
  platform::BackgroundTasks::close(again);
  platform::BackgroundTasks::finish();
  EXPECT_FALSE(isOpen(again));
}

// Tasks given from several threads at once, more than the threads that serve them: each is done
// once, and what the pages hold stays.
TEST_F(BackgroundTasksTest, TasksGivenAtOnceAreEachDoneOnce) {
  constexpr int kGivers = 6;
  constexpr int kEach = 20;
  constexpr std::size_t kBlockSize = std::size_t(2) << 20;
  std::vector<std::vector<int>> descriptors(kGivers);
  std::vector<std::vector<char>> blocks(kGivers, std::vector<char>(kEach * kBlockSize / 4, 'x'));
  std::vector<std::thread> givers;
  for (int giver = 0; giver < kGivers; ++giver) {
    givers.emplace_back([&descriptors, &blocks, giver] {
      blocks[giver].resize(kEach * kBlockSize);
      for (int i = 0; i < kEach; ++i) {
        descriptors[giver].push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
        platform::BackgroundTasks::close(descriptors[giver].back());
        platform::BackgroundTasks::preparePages(blocks[giver].data() + i * kBlockSize, kBlockSize);
      }
    });
  }
  for (std::thread& giver : givers) giver.join();
  platform::BackgroundTasks::finish();
  for (int giver = 0; giver < kGivers; ++giver) {
    for (const int descriptor : descriptors[giver]) EXPECT_FALSE(isOpen(descriptor)) << descriptor;
    const std::vector<char>& block = blocks[giver];
    EXPECT_EQ(block.size() / 4, static_cast<std::size_t>(std::count(block.begin(), block.end(), 'x')));
    EXPECT_EQ(block.size() * 3 / 4, static_cast<std::size_t>(std::count(block.begin(), block.end(), '\0')));
  }
}

// The file that a move replaces is held until the move is done, then let go: once the closer has
// finished, nothing of it stays open, and the new file is in its place.
TEST_F(BackgroundTasksTest, FileReplacedByAMoveIsLetGo) {
  Write("car.kfs", "old");
  Write("new", "new");
  const std::size_t before = openDescriptorCount();
  ASSERT_TRUE(platform::replaceFile("new", "car.kfs"));
  platform::BackgroundTasks::finish();
  EXPECT_EQ(before, openDescriptorCount());
  EXPECT_EQ("new", Read("car.kfs"));
  EXPECT_FALSE(fs::exists("new"));
}

// Pages made ready keep what they hold, whether they were written already or not, and a block
// freed before its pages were made ready is no harm.
TEST_F(BackgroundTasksTest, PreparedPagesKeepWhatTheyHold) {
  const std::size_t size = std::size_t(8) << 20;
  std::vector<char> block(size / 2, 'x');
  block.resize(size);
  platform::BackgroundTasks::preparePages(block.data(), block.size());
  char* freed = new char[size];
  platform::BackgroundTasks::preparePages(freed, size);
  delete[] freed;
  platform::BackgroundTasks::finish();
  EXPECT_EQ(size / 2, static_cast<std::size_t>(std::count(block.begin(), block.end(), 'x')));
  EXPECT_EQ(size / 2, static_cast<std::size_t>(std::count(block.begin(), block.end(), '\0')));
}

}  // namespace
