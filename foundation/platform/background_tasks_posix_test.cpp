#include "foundation/platform/background_tasks_posix.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iterator>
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

// Opens COUNT descriptors into DESCRIPTORS, each handed over to be closed as it is opened.
void openAndHandOver(int count, std::vector<int>* descriptors) {
  for (int i = 0; i < count; ++i) {
    descriptors->push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(descriptors->back(), 0);
    platform::BackgroundTasks::close(descriptors->back());
  }
}

TEST_F(BackgroundTasksTest, EveryDescriptorGivenIsClosedOnceItFinishes) {
  std::vector<int> descriptors;
  ASSERT_NO_FATAL_FAILURE(openAndHandOver(5, &descriptors));
  platform::BackgroundTasks::finish();
  for (const int descriptor : descriptors) EXPECT_FALSE(isOpen(descriptor)) << descriptor;
  // It serves again after finishing.
  const int again = open("/dev/null", O_RDONLY | O_CLOEXEC);
  platform::BackgroundTasks::close(again);
  platform::BackgroundTasks::finish();
  EXPECT_FALSE(isOpen(again));
}

// Closes given from several threads at once, more than the threads that serve them: each is done
// once.
TEST_F(BackgroundTasksTest, ClosesGivenAtOnceAreEachDoneOnce) {
  constexpr int kGivers = 6;
  constexpr int kEach = 20;
  std::vector<std::vector<int>> descriptors(kGivers);
  std::vector<std::thread> givers;
  for (int giver = 0; giver < kGivers; ++giver) {
    givers.emplace_back([&descriptors, giver] {
      for (int i = 0; i < kEach; ++i) {
        descriptors[giver].push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
        platform::BackgroundTasks::close(descriptors[giver].back());
      }
    });
  }
  for (std::thread& giver : givers) giver.join();
  platform::BackgroundTasks::finish();
  for (int giver = 0; giver < kGivers; ++giver) {
    for (const int descriptor : descriptors[giver]) EXPECT_FALSE(isOpen(descriptor)) << descriptor;
  }
}

// A close handed over while the threads are at work with others is done all the same, without
// anyone waiting for it: the threads take it up when they are free.
TEST_F(BackgroundTasksTest, ClosesHandedOverQuicklyAreDoneWithoutWaitingForThem) {
  std::vector<int> descriptors;
  ASSERT_NO_FATAL_FAILURE(openAndHandOver(200, &descriptors));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const auto anyOpen = [&descriptors] { return std::any_of(descriptors.begin(), descriptors.end(), isOpen); };
  while (anyOpen() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(anyOpen());
  platform::BackgroundTasks::finish();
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

sigset_t startedThreadMask;

void recordMask() { pthread_sigmask(SIG_SETMASK, nullptr, &startedThreadMask); }

TEST_F(BackgroundTasksTest, AStartedThreadHoldsBackEverySignalAndItsStarterNone) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  std::thread thread;
  ASSERT_TRUE(platform::startThreadHoldingSignals(&thread, recordMask));
  thread.join();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
    EXPECT_EQ(1, sigismember(&startedThreadMask, signal)) << signal;
  }
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EQ(sigismember(&before, signal), sigismember(&after, signal)) << signal;
  }
}

}  // namespace
