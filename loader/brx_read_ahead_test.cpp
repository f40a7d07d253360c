// Sub-files searched for and read on a thread of their own while a tree loads: the tree, its
// reports and their order are those of a load on the main thread alone, whatever the thread finds
// that the pass does not take, and nothing it opened stays open.
#include "loader/brx_read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/platform/platform.h"
#include "foundation/platform/system_differences_testing.h"
#include "foundation/string_utils.h"
#include "foundation/worker_pool.h"
#include "loader/brx_model_testing.h"

namespace {

// A sub-file NAME that refers to each of CHILDREN.
std::string fileReferringTo(const std::string& title, const std::vector<std::string>& children) {
  std::string text = "0 " + title + "\n";
  for (const std::string& child : children) text += referenceTo(child);
  return text + "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n";
}

// How many files the process holds open.
std::size_t openFileCount() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    static_cast<void>(entry);
    ++count;
  }
  return count;
}

class ReadAheadTest : public ModelTreeTest {
 protected:
  void TearDown() override {
    WorkerPool::finish();
    WorkerPool::setThreadLimit(WorkerPool::kMaxThreads);
    ModelTreeTest::TearDown();
  }

  // What loading TEXT gives, with the worker pool's threads (and so the read-ahead thread) or on
  // the main thread alone: whether it loaded, the reports in their order and the tree's dump.
  std::string LoadedOutcome(const std::string& text, bool sectionsPerFile, bool withThreads) {
    WorkerPool::finish();
    WorkerPool::setThreadLimit(withThreads ? WorkerPool::kMaxThreads : 0);
    clearPostedLoadErrors();
    if (root != nullptr) root->release();
    root = nullptr;
    Load(text, sectionsPerFile);
    return (loaded ? "loaded\n" : "not loaded\n") + postedLoadErrors() + treeDumpOf(root);
  }
};

// Trees whose sub-files the thread finds before the pass, after it, or never, and some it finds
// that the pass does not take.
TEST_F(ReadAheadTest, LoadsTheTreeThatTheMainThreadAloneLoads) {
  // Sub-files shared at several depths, written in other letter cases and with '\' between folders.
  Write("wheel.dat", fileReferringTo("Wheel", {"hub.dat", "s\\rim.dat", "Tyre.dat"}));
  Write("hub.dat", fileReferringTo("Hub", {"axle.dat", "s/rim.dat"}));
  Write("s/rim.dat", fileReferringTo("Rim", {"axle.dat"}));
  Write("tyre.dat", fileReferringTo("Tyre", {}));
  Write("axle.dat", fileReferringTo("Axle", {"AXLE.DAT"}));
  // A folder where a sub-file should be, a section that shadows a file of its name, a name with a
  // blank that only the whole rest of the line gives, and a reference with a number missing.
  folder.makeFolder("door.dat");
  Write("seat.dat", fileReferringTo("Seat on disk", {"hub.dat"}));
  Write("roof rack.dat", fileReferringTo("Rack", {"wheel.dat"}));
  const std::string mpd = "0 FILE main.ldr\n" + referenceTo("wheel.dat") + referenceTo("seat.dat") +
                          referenceTo("door.dat") + referenceTo("missing.dat") + referenceTo("roof rack.dat") +
                          "1 16 0 0 0 1 0 0 0 1 0 0 axle.dat\n" + referenceTo("wheel.dat") +
                          "0 FILE seat.dat\n" + referenceTo("tyre.dat") + referenceTo("axle.dat");
  // More sub-files than the thread holds for the pass, each with one of its own, and the same
  // names again in the reverse order, so that the pass finds most of them loaded.
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "brick" + std::to_string(i) + ".dat";
    Write(name, fileReferringTo(name, {"plate" + std::to_string(i % 7) + ".dat", "stud.dat"}));
    many.push_back(name);
  }
  for (int i = 0; i < 7; ++i) Write("plate" + std::to_string(i) + ".dat", fileReferringTo("Plate", {}));
  std::string bricks = fileReferringTo("Bricks", many);
  for (auto name = many.rbegin(); name != many.rend(); ++name) bricks += referenceTo(*name);

  for (const std::string& text : {mpd, bricks}) {
    for (const bool sectionsPerFile : {false, true}) {
      SCOPED_TRACE(text.substr(0, text.find('\n')) + (sectionsPerFile ? ", sections per file" : ""));
      const std::string alone = LoadedOutcome(text, sectionsPerFile, false);
      EXPECT_EQ(alone, LoadedOutcome(text, sectionsPerFile, true));
    }
  }
}

TEST_F(ReadAheadTest, LeavesNoFileOpen) {
  // Under Wine the folder also lists what each thread holds, and closes it some time after the
  // thread has ended.
  if (kOnWindows) GTEST_SKIP() << "the files a process holds open are listed only on POSIX systems";
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "part" + std::to_string(i) + ".dat";
    Write(name, fileReferringTo(name, {"stud.dat"}));
    many.push_back(name);
  }
  // Every other one is a section of the root: the thread finds a file for it that the pass never
  // takes.
  std::string text = fileReferringTo("Parts", many);
  for (int i = 0; i < 200; i += 2) text += "0 FILE part" + std::to_string(i) + ".dat\n" + referenceTo("stud.dat");
  const std::size_t before = openFileCount();
  LoadedOutcome("0 FILE main.ldr\n" + text, false, true);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(before, openFileCount());
}

TEST_F(ReadAheadTest, HandsOverWhatItFoundForTheNamesReferred) {
  Write("a.dat", "0 A\n" + referenceTo("b.dat"));
  Write("b.dat", "0 B\n");
  const std::string rootPath = folder.write("root.ldr", "0 Root\n" + referenceTo("a.dat") + referenceTo("gone.dat"));
  // A name that the thread has not come to is the caller's, so the thread is given time to come to
  // them all, more each time on a busy machine; the last that it comes to is taken first.
  std::unique_ptr<BRXReadAhead> ahead;
  BRXReadAhead::Found found;
  for (int pause = 1; pause <= 10000 && ahead == nullptr; pause *= 10) {
    ahead = BRXReadAhead::start(rootPath.c_str(), testLibraryDirectory().c_str(), folder.path().c_str());
    ASSERT_NE(nullptr, ahead);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    if (!ahead->take("gone.dat", &found)) ahead.reset();
  }
  ASSERT_NE(nullptr, ahead);
  EXPECT_EQ(nullptr, found.file);
  EXPECT_EQ(BRXSubFileNowhere, found.place);

  ASSERT_TRUE(ahead->take("a.dat", &found));
  ASSERT_NE(nullptr, found.file);
  EXPECT_EQ(BRXSubFileAsGiven, found.place);
  EXPECT_EQ(std::string("a.dat"), found.path);
  BRXFileText::Bytes text;
  int error = -1;
  EXPECT_TRUE(ahead->takeText(found.file, &text, &error));
  EXPECT_EQ(0, error);
  EXPECT_EQ("0 A\n" + referenceTo("b.dat"), std::string(text.text.get(), text.length));
  // Handed over once.
  EXPECT_FALSE(ahead->takeText(found.file, &text, &error));
  std::fclose(found.file);

  ASSERT_TRUE(ahead->take("b.dat", &found));
  ASSERT_NE(nullptr, found.file);
  std::fclose(found.file);
  // A name that no file refers to is the caller's to search.
  EXPECT_FALSE(ahead->take("c.dat", &found));
}

}  // namespace
