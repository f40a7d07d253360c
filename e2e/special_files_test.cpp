// What is not a plain model file, where the tool reads or writes: pipes, devices, sockets and folders
// given, referenced or standing where a copy goes, files that never end, runs at once, and runs that
// meet limits of the system or are interrupted. Every run ends, and afterwards no original has
// changed, no temporary is left and every copy is whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "e2e/end_to_end_testing.h"
#include "loader/model_text_testing.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorrectedStud = "1 16 0 0 0 -1 0 0 0 1 0 0 0 -1 stud.dat\n";

class SpecialFileTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    WriteLibrary("p/stud.dat", "0 Stud\n");
  }
};

// A folder where a copy goes is never written, kept or removed, in any mode, and the rest of the
// correction goes on.
TEST_F(SpecialFileTest, FolderAtACopysPathIsNeverTakenForTheCopy) {
  Write("car.ldr", referenceTo("sub.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX));
  Write("sub.dat", referenceTo("stud.dat"));
  for (const std::string folder : {"sub.kf2/", "sub.kf2/inside/"}) {
    SCOPED_TRACE(folder);
    MakeFolder(folder);
    EXPECT_EQ("Couldn't write file sub.kf2: it is not a regular file\nCorrection incomplete for car.ldr.\n",
              RunChecked({"car.ldr"}));
    EXPECT_EQ(1, ExitCode());
    EXPECT_EQ(referenceTo("sub.kf2", kMirrorX) + kCorrectedStud, ReadText("car.kfs"));
    EXPECT_EQ(
        "Couldn't write file sub.kf2: it is not a regular file\nAlready have car.kfs\n"
        "Correction incomplete for car.ldr.\n",
        RunChecked({"-s", "-v", "car.ldr"}));
    EXPECT_EQ(1, ExitCode());
    EXPECT_EQ(
        "Couldn't delete file sub.kf2: it is not a regular file\nDeleting file car.kfs\n"
        "Correction incomplete for car.ldr.\n",
        RunChecked({"-d", "-v", "car.ldr"}));
    EXPECT_EQ(1, ExitCode());
    EXPECT_TRUE(fs::is_directory(Path(folder)));
    EXPECT_FALSE(Exists("car.kfs"));
  }
}

// Temporaries that interrupted runs left beside the copies are removed in delete mode and named in
// verbose mode, apart from the count of copies; what only looks like one stays.
TEST_F(SpecialFileTest, DeleteRemovesTheTemporariesThatInterruptedRunsLeft) {
  Write("car.ldr", referenceTo("stud.dat", kMirrorX));
  const std::string leftover = kOnWindows ? "car.kfs.tmp4242-7" : ".car.kfs.AbC123";
  const std::vector<std::string> lookalikes =
      kOnWindows ? std::vector<std::string>{"car.kfs.tmp", "car.kfs.tmpx-1", "car.kfs.tmp1-"}
                 : std::vector<std::string>{".car.kfs.AbC12", ".car.kfs.AbC1234", ".car.kfs.AbC_12",
                                            "car.kfs.AbC123"};
  Write(leftover, "1 16 0 0 0 -1 0 0 0 1 0");
  for (const std::string& name : lookalikes) Write(name, "kept\n");
  MakeFolder(kOnWindows ? "car.kfs.tmp1-2" : ".car.kfs.Folder");
  EXPECT_EQ("File created or updated: car.kfs.\n", Run({"car.ldr"}));
  EXPECT_EQ("Deleting file car.kfs\nDeleting temporary file " + leftover + "\nDeleted 1 files.\n",
            RunChecked({"-d", "-v", "car.ldr"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_FALSE(Exists(leftover));
  for (const std::string& name : lookalikes) EXPECT_EQ("kept\n", Read(name));
  // Without the copy its leftovers go all the same, silently without "-v".
  Write(leftover, "1 16");
  EXPECT_EQ("Deleted 0 files.\n", RunChecked({"-d", "car.ldr"}));
  EXPECT_FALSE(Exists(leftover));
}

// A file of the model whose name reads as a temporary of one of its copies is an original all the
// same: delete mode leaves it, as it leaves every original.
TEST_F(SpecialFileTest, DeleteLeavesAnOriginalNamedLikeATemporary) {
  const std::string original = kOnWindows ? "sub.kf2.tmp4242-7" : ".sub.kf2.backup";
  Write("car.ldr", referenceTo("sub.dat", kMirrorX) + referenceTo(original));
  Write("sub.dat", referenceTo("stud.dat"));
  Write(original, "0 Kept\n");
  // Run, not RunChecked: its check takes every file so named for a temporary left behind.
  EXPECT_EQ("File created or updated: car.kfs.\n", Run({"car.ldr"}));
  EXPECT_EQ("Deleted 2 files.\n", Run({"-d", "car.ldr"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_TRUE(Exists(original));
}

#ifndef _WIN32

// Makes a socket file at PATH that no one listens on.
void makeSocket(const std::string& path) {
  const int socketDescriptor = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socketDescriptor, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  EXPECT_EQ(0, bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address));
  close(socketDescriptor);
}

// A pipe, device or socket is never read, whether named on the command line or referenced as
// written, from the library or by an absolute path: it is reported as a file that cannot be read.
// (A pipe would have kept the run waiting for a writer, a device such as /dev/zero filled memory.)
TEST_F(SpecialFileTest, PipesDevicesAndSocketsAreNeverRead) {
  ASSERT_EQ(0, mkfifo(Path("pipe.dat").c_str(), 0644));
  ASSERT_EQ(0, mkfifo(LibraryPath("parts/libpipe.dat").c_str(), 0644));
  makeSocket(Path("socket.dat"));
  const std::vector<std::string> references = {"pipe.dat", "libpipe.dat", Path("pipe.dat"), "/dev/zero",
                                               "socket.dat"};
  for (const std::string& reference : references) {
    SCOPED_TRACE(reference);
    Write("car.ldr", referenceTo(reference, kMirrorX) + referenceTo("stud.dat", kMirrorX));
    const std::string output = RunChecked({"car.ldr"});
    EXPECT_NE(std::string::npos, output.find("File read error in: ")) << output;
    EXPECT_NE(std::string::npos, output.find("    Could not open the file: it is not a regular file\n"))
        << output;
    EXPECT_EQ(std::string::npos, output.find("rror loading")) << output;
    EXPECT_EQ("Correction incomplete for car.ldr.\n",
              output.substr(output.rfind('\n', output.size() - 2) + 1));
    EXPECT_EQ(1, ExitCode());
    EXPECT_EQ(referenceTo(reference, kMirrorX) + kCorrectedStud, ReadText("car.kfs"));
  }
  for (const std::string named : {"pipe.dat", "/dev/zero", "socket.dat"}) {
    SCOPED_TRACE(named);
    EXPECT_EQ("File not found error in: " + named +
                  ":\n    Could not find main model file.\nFailed to load " + named + "\n",
              RunChecked({named}));
    EXPECT_EQ(1, ExitCode());
  }
}

// A file is read to the size reported for it and 1 MiB more: one of /proc, reported as empty, is
// read whole when it is small, and refused when it goes on beyond that, as a page map does.
TEST_F(SpecialFileTest, FileIsReadNoFurtherThanItsSizeAndAnAllowance) {
  if (!fs::exists("/proc/self/pagemap")) GTEST_SKIP() << "no /proc file system";
  Write("car.ldr", referenceTo("/proc/self/status") + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ("File created or updated: car.kfs.\n", RunChecked({"car.ldr"}));
  EXPECT_EQ(0, ExitCode());
  Write("car.ldr", referenceTo("/proc/self/pagemap") + referenceTo("stud.dat", kMirrorX));
  EXPECT_EQ(
      "General error in: /proc/self/pagemap:\n"
      "    The file holds more than its size when opened and 1 MiB more: not read.\n"
      "Correction incomplete for car.ldr.\n",
      RunChecked({"car.ldr"}));
  EXPECT_EQ(1, ExitCode());
}

// What is at PATH, not followed: "|" for a pipe, the target of a link, "?" for anything else.
std::string whatIsAt(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return "nothing";
  if (S_ISFIFO(status.st_mode)) return "|";
  if (!S_ISLNK(status.st_mode)) return "?";
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target);
  return length < 0 ? "?" : std::string(target, static_cast<std::size_t>(length));
}

// What is no regular file where a copy goes, a pipe or a link that leads to none, is never opened,
// so no mode waits on it, and never replaced or removed; a link to a regular file there counts as
// the copy.
TEST_F(SpecialFileTest, NoRegularFileAtACopysPathIsNeverOpenedReplacedOrRemoved) {
  Write("car.ldr", referenceTo("sub.dat", kMirrorX) + referenceTo("stud.dat", kMirrorX));
  Write("sub.dat", referenceTo("stud.dat"));
  const std::string copy = Path("sub.kf2");
  const struct {
    const char* what;
    const char* target;  // of the link; none for a pipe
  } rows[] = {{"pipe", nullptr},
              {"link to nothing", "none.dat"},
              {"link in a loop", "sub.kf2"},
              {"link to a folder", "."}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(0, row.target == nullptr ? mkfifo(copy.c_str(), 0644) : symlink(row.target, copy.c_str()));
    const std::string before = whatIsAt(copy);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"car.ldr"}, {"-s", "car.ldr"}, {"-d", "car.ldr"}}) {
      SCOPED_TRACE(arguments.front());
      const std::string verb = arguments.front() == "-d" ? "delete" : "write";
      EXPECT_EQ("Couldn't " + verb +
                    " file sub.kf2: it is not a regular file\nCorrection incomplete for car.ldr.\n",
                RunChecked(arguments));
      EXPECT_EQ(1, ExitCode());
      EXPECT_EQ(before, whatIsAt(copy));
    }
    ASSERT_EQ(0, std::remove(copy.c_str()));
  }
  Write("kept.txt", "0 kept\n");
  fs::create_symlink("kept.txt", copy);
  EXPECT_EQ("Already have sub.kf2\nFile created or updated: car.kfs.\n", RunChecked({"-s", "-v", "car.ldr"}));
  EXPECT_EQ("0 kept\n", Read("kept.txt"));
}

// A link at a copy's path that leads to a copy the run writes before it counts as what that copy
// made it, however long the first takes to write: replaced in normal mode, kept in safe mode.
TEST_F(SpecialFileTest, LinkToACopyWrittenBeforeCountsAsThatCopy) {
  std::string big;
  std::string bigCopy;
  for (int i = 0; i < 20000; ++i) {
    big += referenceTo("stud.dat", kMirrorX);
    bigCopy += kCorrectedStud;
  }
  Write("a.dat", big);
  Write("b.dat", referenceTo("stud.dat", kMirrorX));
  Write("car.ldr", referenceTo("a.dat") + referenceTo("b.dat"));
  const struct {
    std::vector<std::string> arguments;
    const char* output;
    bool linkKept;
  } rows[] = {{{"-v", "car.ldr"}, "File created or updated: car.kfs.\n", false},
              {{"-s", "-v", "car.ldr"}, "Already have b.kfs\nFile created or updated: car.kfs.\n", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.front());
    for (const auto& [name, text] : Copies()) std::remove(Path(name).c_str());
    fs::create_symlink("a.kfs", Path("b.kfs"));
    EXPECT_EQ(row.output, Run(row.arguments));
    EXPECT_EQ(0, ExitCode());
    EXPECT_TRUE(ReadText("a.kfs") == bigCopy) << "a.kfs is not the whole copy";
    EXPECT_EQ(row.linkKept, fs::is_symlink(Path("b.kfs")));
    if (!row.linkKept) {
      EXPECT_EQ(kCorrectedStud, ReadText("b.kfs"));
    }
  }
}

// Two delete runs at once: a copy that the other run removed first is gone all the same, neither a
// failure nor counted twice.
TEST_F(SpecialFileTest, DeleteRunsAtOnceBothSucceed) {
  const int files = 40;
  std::string car;
  for (int i = 0; i < files; ++i) {
    const std::string name = "s" + std::to_string(i) + ".dat";
    car += referenceTo(name, kMirrorX);
    Write(name, referenceTo("stud.dat"));
  }
  Write("car.ldr", car);
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    ASSERT_EQ("File created or updated: car.kfs.\n", Run({"car.ldr"}));
    const Tree before = SnapshotWithLibrary();
    const RunningChild first = Start({"-d", "car.ldr"});
    const RunningChild second = Start({"-d", "car.ldr"});
    int deleted = 0;
    for (const RunningChild& child : {first, second}) {
      const std::string output = Finish(child);
      EXPECT_EQ(0, ExitCode()) << output;
      int count = -1;
      EXPECT_EQ(1, std::sscanf(output.c_str(), "Deleted %d files.\n", &count)) << output;
      deleted += count;
    }
    ExpectKept(before);
    EXPECT_EQ(files + 1, deleted);
    for (const auto& entry : Snapshot()) EXPECT_FALSE(isCopyName(entry.first)) << entry.first;
  }
}

// Beyond the file-size limit a copy fails as a write does, reported with the system's reason, and
// what was at its path stays as it was. A copy larger than the limit but smaller than the buffer it
// is written through meets the limit only when it is flushed: moved into place before that, it would
// replace the earlier copy with a cut one. The run is not ended by the signal that the limit raises.
TEST_F(SpecialFileTest, FileSizeLimitFailsTheWrite) {
  const struct {
    const char* what;
    int studs;  // 40 bytes each, beyond the limit of 16 KiB
    bool copyThere;
  } rows[] = {{"larger than the write buffer", 2000, false},
              {"within the write buffer", 1000, false},
              {"larger than the write buffer, over an earlier copy", 2000, true},
              {"within the write buffer, over an earlier copy", 1000, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string car;
    for (int i = 0; i < row.studs; ++i) car += referenceTo("stud.dat", kMirrorX);
    Write("car.ldr", car);
    // The copy of an earlier car of one stud.
    if (row.copyThere) Write("car.kfs", kCorrectedStud);
    const Tree before = SnapshotWithLibrary();
    EXPECT_EQ("Couldn't write file car.kfs: File too large\nCorrection incomplete for car.ldr.\n",
              RunWithLimits("-f 32", {"car.ldr"}));
    EXPECT_EQ(1, ExitCode());
    ExpectKept(before);
    if (row.copyThere) {
      EXPECT_TRUE(Read("car.kfs") == kCorrectedStud) << "the earlier copy was replaced";
    } else {
      EXPECT_FALSE(Exists("car.kfs"));
    }
    std::remove(Path("car.kfs").c_str());
  }
}

// With no more than 16 files open at once, a tree of many distinct sub-files (each part with
// primitives of its own, shared with others, and a stud) loads and is corrected as without a limit:
// each file is closed once read. Run twice, in the verbose mode, with the copies of the first
// removed before the second.
TEST_F(SpecialFileTest, ATreeOfManySubFilesIsCorrectedAlikeWithSixteenFilesOpenAtMost) {
  if (std::getenv("KNOBFLIP_WRAPPER") != nullptr)
    GTEST_SKIP() << "the wrapper needs more files open than the limit";
  std::string model;
  for (int part = 0; part < 300; ++part) {
    const std::string name = "part" + std::to_string(part) + ".dat";
    std::string text = "0 Part " + std::to_string(part) + "\n" + referenceTo("stud.dat");
    for (int primitive = part; primitive < part + 3; ++primitive) {
      text += referenceTo("prim" + std::to_string(primitive % 200) + ".dat");
    }
    WriteLibrary("parts/" + name, text + "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n");
    model += referenceTo(name) + referenceTo(name, kMirrorX);
  }
  for (int primitive = 0; primitive < 200; ++primitive) {
    WriteLibrary("p/prim" + std::to_string(primitive) + ".dat", "0 Primitive\n2 24 0 0 0 1 0 0\n");
  }
  Write("model.ldr", model + referenceTo("missing.dat"));
  const Tree before = SnapshotWithLibrary();
  const std::string unlimited = Run({"-v", "model.ldr"});
  const int unlimitedExit = ExitCode();
  const Tree unlimitedTree = SnapshotWithLibrary();
  for (const auto& entry : unlimitedTree) {
    if (isCopyName(entry.first)) fs::remove(Path(entry.first));
  }
  ASSERT_EQ(before, SnapshotWithLibrary());
  EXPECT_EQ(unlimited, RunWithLimits("-n 16", {"-v", "model.ldr"}));
  EXPECT_EQ(unlimitedExit, ExitCode());
  EXPECT_EQ(unlimitedTree, SnapshotWithLibrary());
  EXPECT_NE(std::string::npos, unlimited.find("File created or updated: ")) << unlimited;
}

// Running out of memory ends the run with a message and exit status 1, not an abort; the copies
// written before stay, and no partial file is left.
TEST_F(SpecialFileTest, RunningOutOfMemoryEndsTheRunCleanly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
#endif
  if (std::getenv("KNOBFLIP_WRAPPER") != nullptr)
    GTEST_SKIP() << "the wrapper needs more memory than the limit";
  Write("small.ldr", referenceTo("stud.dat", kMirrorX));
  std::string big = referenceTo("stud.dat", kMirrorX);
  for (int i = 0; i < 400000; ++i) big += "3 16 0 0 0 1 0 0 0 1 0\n";
  Write("big.ldr", big);
  const Tree before = SnapshotWithLibrary();
  EXPECT_EQ("File created or updated: small.kfs.\nOut of memory.\n",
            RunWithLimits("-v 30000", {"small.ldr", "big.ldr"}));
  EXPECT_EQ(1, ExitCode());
  ExpectKept(before);
  EXPECT_EQ(kCorrectedStud, ReadText("small.kfs"));
  EXPECT_FALSE(Exists("big.kfs"));
}

// Whether the folder DIRECTORY holds a temporary of a copy.
bool holdsTemporary(const std::string& directory) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    if (isTemporaryName(entry.path().filename().string())) return true;
  }
  return false;
}

// A run interrupted while it writes a copy removes the temporary before it ends as the signal ends
// it; SIGKILL cannot be handled, and the next delete run removes what it left.
TEST_F(SpecialFileTest, InterruptedRunLeavesNoTemporary) {
  std::string car;
  std::string copy;
  for (int i = 0; i < 100000; ++i) {
    car += referenceTo("stud.dat", kMirrorX);
    copy += flipped("stud.dat", kMirrorX);
  }
  Write("car.ldr", car);
  const Tree before = SnapshotWithLibrary();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal);
    bool interrupted = false;
    // The run must be caught while it writes; a run that finished first is tried again.
    for (int attempt = 0; attempt < 10 && !interrupted; ++attempt) {
      std::remove(Path("car.kfs").c_str());
      const RunningChild child = Start({"car.ldr"});
      while (!holdsTemporary(Path()) && !Exists("car.kfs")) usleep(100);
      interrupted = !Exists("car.kfs");
      kill(child.pid, signal);
      Finish(child);
    }
    ASSERT_TRUE(interrupted) << "no run was caught while it wrote";
    EXPECT_EQ(128 + signal, ExitCode());
    // A copy that was moved into place before the signal came is whole.
    if (Exists("car.kfs")) {
      EXPECT_TRUE(copy == ReadText("car.kfs")) << "the copy left is not the whole copy";
    }
    if (signal == SIGKILL) {
      EXPECT_EQ("Deleted " + std::string(Exists("car.kfs") ? "1" : "0") + " files.\n",
                Run({"-d", "car.ldr"}));
    }
    ExpectKept(before);
  }
}

// A delete run while another run writes the copy leaves that run's temporary alone, silently: it is
// no leftover. The writer is stopped once its temporary exists and is held, so that the delete run
// meets it for certain. (POSIX: the writer cannot be stopped so on Windows, where a temporary that
// another process holds open cannot be removed either.)
TEST_F(SpecialFileTest, DeleteLeavesTheTemporaryOfALiveRun) {
  // Whether the folder holds a temporary that a run holds as in use, as the system lists the locks
  // that processes hold; where it lists none, whether it holds a temporary at all.
  const auto holdsHeldTemporary = [this] {
    std::ifstream locks("/proc/locks");
    if (!locks) return holdsTemporary(Path());
    std::set<std::string> lockedInodes;
    for (std::string line; std::getline(locks, line);) {
      std::istringstream fields(line);
      std::string number, kind, mode, access, pid, file;
      if (fields >> number >> kind >> mode >> access >> pid >> file && kind == "FLOCK") {
        lockedInodes.insert(file.substr(file.rfind(':') + 1));
      }
    }
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Path(), error)) {
      struct stat status;
      if (isTemporaryName(entry.path().filename().string()) && stat(entry.path().c_str(), &status) == 0 &&
          lockedInodes.count(std::to_string(status.st_ino)) != 0) {
        return true;
      }
    }
    return false;
  };
  std::string car;
  std::string corrected;
  for (int i = 0; i < 100000; ++i) {
    car += referenceTo("stud.dat", kMirrorX);
    corrected += kCorrectedStud;
  }
  Write("car.ldr", car);
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-l"}}) {
    SCOPED_TRACE(options.empty() ? "beside" : "-l");
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
      std::remove(Path("car.kfs").c_str());
      std::vector<std::string> arguments = options;
      arguments.push_back("car.ldr");
      const RunningChild writer = Start(arguments);
      while (!holdsHeldTemporary() && !Exists("car.kfs")) usleep(50);
      kill(writer.pid, SIGSTOP);
      caught = holdsTemporary(Path()) && !Exists("car.kfs");
      if (caught) {
        std::vector<std::string> deletion = options;
        deletion.insert(deletion.end(), {"-v", "-d", "car.ldr"});
        EXPECT_EQ("Deleted 0 files.\n", Run(deletion));
        EXPECT_EQ(0, ExitCode());
        EXPECT_TRUE(holdsTemporary(Path()));
      }
      kill(writer.pid, SIGCONT);
      EXPECT_EQ("File created or updated: car.kfs.\n", Finish(writer));
      EXPECT_EQ(0, ExitCode());
    }
    ASSERT_TRUE(caught) << "no run was caught while it wrote";
    EXPECT_FALSE(holdsTemporary(Path()));
    EXPECT_TRUE(corrected == ReadText("car.kfs"));
  }
  // What a run that ended left is removed as before, also while it is held open by a reader.
  Write(".car.kfs.AbC123", "1 16");
  std::FILE* reader = std::fopen(Path(".car.kfs.AbC123").c_str(), "r");
  EXPECT_EQ("Deleting file car.kfs\nDeleting temporary file .car.kfs.AbC123\nDeleted 1 files.\n",
            Run({"-v", "-d", "car.ldr"}));
  if (reader != nullptr) std::fclose(reader);
  EXPECT_FALSE(holdsTemporary(Path()));
}

#endif

}  // namespace
