#include "app/pending_copies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Copies are reported on the giving thread in the order given, whichever is written first; the
// first write here takes longest.
TEST(PendingCopiesTest, ReportsInTheOrderGivenWhateverFinishesFirst) {
  std::vector<std::string> reports;
  const std::thread::id giver = std::this_thread::get_id();
  {
    PendingCopies copies;
    for (int i = 0; i < 6; ++i) {
      const int delay = i == 0 ? 50 : 0;
      const bool written = i % 2 == 0;
      copies.add(
          "copy" + std::to_string(i),
          [delay, written](bool) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            return PendingCopies::Outcome{written, written ? 0 : 28};
          },
          [&reports, &giver, i](const PendingCopies::Outcome& outcome) {
            EXPECT_EQ(giver, std::this_thread::get_id());
            reports.push_back(std::to_string(i) +
                              (outcome.written ? " written" : " error " + std::to_string(outcome.error)));
          },
          true);
    }
    copies.finish();
    EXPECT_TRUE(copies.empty());
  }
  EXPECT_EQ((std::vector<std::string>{"0 written", "1 error 28", "2 written", "3 error 28", "4 written",
                                      "5 error 28"}),
            reports);
}

// Written in turn, a copy is reported before add returns, and its write is told it runs on the
// giver; given to the pool, it is reported once finished.
TEST(PendingCopiesTest, ACopyWrittenInTurnIsReportedAtOnce) {
  int reported = 0;
  std::vector<bool> onPool;
  PendingCopies copies;
  const auto write = [&onPool](bool pool) {
    onPool.push_back(pool);
    return PendingCopies::Outcome{true, 0};
  };
  const auto report = [&reported](const PendingCopies::Outcome&) { ++reported; };
  copies.add("a", write, report, false);
  EXPECT_EQ(1, reported);
  EXPECT_TRUE(copies.empty());
  EXPECT_EQ(std::vector<bool>{false}, onPool);
  copies.add("a", write, report, true);
  copies.finish();
  EXPECT_EQ(2, reported);
}

// A pending copy is told apart by its key; an empty key stands for any copy.
TEST(PendingCopiesTest, HoldsMatchesTheKeyOrAnUnknownOne) {
  PendingCopies copies;
  copies.add(
      "a",
      [](bool) {
        return PendingCopies::Outcome{true, 0};
      },
      [](const PendingCopies::Outcome&) {}, true);
  if (copies.empty()) GTEST_SKIP() << "no thread of the pool took the copy";
  EXPECT_TRUE(copies.holds("a"));
  EXPECT_FALSE(copies.holds("b"));
  EXPECT_TRUE(copies.holds(""));
  copies.finish();
  EXPECT_FALSE(copies.holds("a"));
  EXPECT_FALSE(copies.holds(""));
}

// A key stays held while any copy of it is pending, and an empty key makes every key held.
TEST(PendingCopiesTest, HoldsEachKeyUntilItsLastCopyIsReported) {
  PendingCopies copies;
  const auto write = [](bool) { return PendingCopies::Outcome{true, 0}; };
  const auto report = [](const PendingCopies::Outcome&) {};
  copies.add("a", write, report, true);
  if (copies.empty()) GTEST_SKIP() << "no thread of the pool took the copy";
  copies.add("a", write, report, true);
  EXPECT_TRUE(copies.holds("a"));
  EXPECT_FALSE(copies.holds("b"));
  copies.add("", write, report, true);
  EXPECT_TRUE(copies.holds("b"));
  copies.finish();
  for (const char* key : {"a", "b", ""}) EXPECT_FALSE(copies.holds(key)) << key;
  copies.add("b", write, report, true);
  EXPECT_TRUE(copies.holds("b"));
  EXPECT_FALSE(copies.holds("a"));
  copies.finish();
}

}  // namespace
