// The tool under failing file operations: a preloaded library makes the n-th call of one kind of
// operation fail, and a model whose correction writes four copies is run once for every n that a
// clean run reaches, in normal, safe and delete mode. Whatever fails, no original changes, no
// temporary or partial file stays, every copy is as before or as a clean run writes it, a run that
// exits 0 did all that a clean run does, and a copy that could not be written or deleted is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/io_fault_testing.h"

#ifdef KNOBFLIP_FAULT_SHIM

namespace {

const char kStud[] = "0 Stud\n4 16 1 0 1 -1 0 1 -1 0 -1 1 0 -1\n";

// car.ldr mirrors wheel.dat, which holds hub.dat: both need mirrored copies; body.dat holds a
// mirroring stud itself; car.ldr holds one and needs a copy for all of them.
const std::map<std::string, std::string> kOriginals = {
    {"car.ldr",
     "0 Car\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 wheel.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 body.dat\n"
     "1 4 10 0 20 -1 0 0 0 1 0 0 0 1 stud.dat\n"},
    {"wheel.dat", "0 Wheel\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 hub.dat\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n"},
    {"hub.dat", "0 Hub\n1 4 0 -4 0 1 0 0 0 1 0 0 0 1 stud.dat\n"},
    {"body.dat", "0 Body\n1 4 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n"},
};

// What a run prints when it fails: a load error of level error, or a file or copy that failed.
const char* const kFailureMessages[] = {"General error in: ",    "File not found error in: ",
                                        "File read error in: ",  "Couldn't write file ",
                                        "Couldn't delete file ", "Couldn't find directory for file ",
                                        "Failed to load ",       "Correction incomplete for "};

struct Fault {
  const char* kind;
  const char* error;
  int errorNumber;
  int times;  // calls failed from the chosen one on; 0: all of them, as a full disk does
};

const Fault kFaults[] = {
    {"open_read", "EACCES", EACCES, 1},
    {"read", "EIO", EIO, 1},
    {"open_write", "ENOSPC", ENOSPC, 1},
    {"write", "ENOSPC", ENOSPC, 1},
    {"flush", "EIO", EIO, 1},
    {"close", "EIO", EIO, 1},
    {"rename", "EACCES", EACCES, 1},
    {"remove", "EBUSY", EBUSY, 1},
    {"chdir", "EACCES", EACCES, 1},
    {"getcwd", "EACCES", EACCES, 1},
    {"read_folder", "EIO", EIO, 1},
    {"stat", "EIO", EIO, 1},
    {"open_write", "ENOSPC", ENOSPC, 0},
    {"write", "ENOSPC", ENOSPC, 0},
    {"flush", "ENOSPC", ENOSPC, 0},
    {"close", "EIO", EIO, 0},
    {"rename", "EROFS", EROFS, 0},
    {"remove", "EROFS", EROFS, 0},
};

struct Mode {
  const char* name;
  const char* option;  // empty: none
};

const Mode kModes[] = {{"Normal", ""}, {"Safe", "-s"}, {"Delete", "-d"}};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

using Tree = std::map<std::string, std::string>;

void PrintTo(const Fault& fault, std::ostream* out) {
  *out << fault.kind << " " << fault.error << (fault.times == 0 ? " from then on" : "");
}

// One call that the library failed, as its log tells.
struct FailedCall {
  std::string kind;
  std::string function;
  std::string path;
};

struct FaultLog {
  std::vector<FailedCall> failed;
  std::map<std::string, long> calls;
};

FaultLog readLog(const std::string& path) {
  FaultLog log;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    std::string what, kind;
    words >> what >> kind;
    if (what == "calls") {
      words >> log.calls[kind];
    } else if (what == "failed") {
      FailedCall call{kind, "", ""};
      long number = 0;
      words >> number >> call.function;
      std::getline(words >> std::ws, call.path);
      log.failed.push_back(call);
    }
  }
  return log;
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class IoFaultTest : public FaultInjectionTest, public ::testing::WithParamInterface<std::tuple<Mode, Fault>> {
 protected:
  void SetUp() override {
    FaultInjectionTest::SetUp();
    WriteLibrary("p/stud.dat", kStud);
    logPath = Path() + "/../fault.log";
  }

  // Leaves exactly FILES in the work folder.
  void Lay(const Tree& files) {
    for (const auto& entry : Snapshot()) std::remove(Path(entry.first).c_str());
    for (const auto& [name, text] : files) Write(name, text);
  }

  // Runs the tool in MODE with the fault at call NUMBER (0: none) and returns its output and the log.
  std::string RunWithFault(const Mode& mode, const Fault& fault, long number, FaultLog* log) {
    std::remove(logPath.c_str());
    InjectFaults(fault.kind, number, fault.times, fault.error, "", logPath);
    std::vector<std::string> arguments;
    if (*mode.option != '\0') arguments.push_back(mode.option);
    arguments.push_back("car.ldr");
    std::string output = Run(arguments);
    *log = readLog(logPath);
    return output;
  }

  // What the folder holds before the run of MODE: in normal mode a stale copy that a failed write
  // must leave alone; in safe mode half of the copies; in delete mode all of them.
  Tree StartFor(const Mode& mode, const Tree& copies) {
    Tree start(kOriginals.begin(), kOriginals.end());
    if (std::string(mode.name) == "Normal") start["car.kfs"] = "0 Stale copy of an earlier run\n";
    if (std::string(mode.name) == "Safe") {
      start["car.kfs"] = copies.at("car.kfs");
      start["wheel.kf2"] = copies.at("wheel.kf2");
    }
    if (std::string(mode.name) == "Delete") {
      for (const auto& [name, text] : copies) start[name] = text;
    }
    return start;
  }

  std::string logPath;
};

// Whether a call of KIND on the file NAME failed.
bool failedOn(const FaultLog& log, const std::string& kind, const std::string& name) {
  return std::any_of(log.failed.begin(), log.failed.end(), [&](const FailedCall& call) {
    return call.kind == kind && baseName(call.path) == name;
  });
}

// The copy among NAMES that PATH (the copy itself or its temporary) is about.
std::string copyOfPath(const std::string& path, const Tree& names) {
  std::string best;
  const std::string base = baseName(path);
  for (const auto& entry : names) {
    if (kOriginals.count(entry.first) == 0 && base.find(entry.first) != std::string::npos &&
        entry.first.size() > best.size()) {
      best = entry.first;
    }
  }
  return best;
}

// Whether the failed CALL on COPY (empty: on no copy) kept the copy from being written, kept or
// deleted as asked. Streams of the temporary count; the copy itself is never opened, and of the
// questions about it only the one that tells safe mode whether it is there counts. (Delete mode
// tries the removal anyway, and normal mode the write.)
bool mattered(const FailedCall& call, const std::string& copy, const Mode& mode) {
  if (copy.empty()) return false;
  const bool onTemporary = baseName(call.path) != copy;
  if (call.kind == "open_write" || call.kind == "rename" || call.kind == "remove") return true;
  if (call.kind == "write" || call.kind == "flush" || call.kind == "close") return onTemporary;
  return call.kind == "stat" && !onTemporary && std::string(mode.name) == "Safe";
}

// Whether TEXT is a whole copy of the original whose name COPY shares its stem with: every line in
// place, only references changed.
bool isCompleteCopy(const std::string& copy, const std::string& text) {
  const std::string stem = copy.substr(0, copy.rfind('.'));
  for (const auto& [name, original] : kOriginals) {
    if (name.substr(0, name.rfind('.')) != stem) continue;
    std::istringstream expected(original);
    std::istringstream written(text);
    std::string want, got;
    while (std::getline(expected, want)) {
      if (!std::getline(written, got) || (got != want && want.rfind("1 ", 0) != 0)) return false;
    }
    return !std::getline(written, got);
  }
  return false;
}

bool mentionsFailure(const std::string& output) {
  for (const char* message : kFailureMessages) {
    if (output.find(message) != std::string::npos) return true;
  }
  return false;
}

// Whether OUTPUT reports COPY as not written or not deleted for the reason ERROR.
bool reportsCopy(const std::string& output, const std::string& copy, int error) {
  const std::string tail = copy + ": " + std::strerror(error) + "\n";
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    line += "\n";
    const bool failure =
        line.rfind("Couldn't write file ", 0) == 0 || line.rfind("Couldn't delete file ", 0) == 0;
    if (failure && line.size() >= tail.size() &&
        line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

TEST_P(IoFaultTest, NothingIsLostWhereverTheOperationFails) {
  const Mode& mode = std::get<0>(GetParam());
  const Fault& fault = std::get<1>(GetParam());
  const Fault none{fault.kind, fault.error, fault.errorNumber, 1};
  FaultLog log;

  // The copies a clean run writes, then the clean run of this mode from its own start.
  Lay(Tree(kOriginals.begin(), kOriginals.end()));
  ASSERT_EQ("File created or updated: car.kfs.\n", RunWithFault(kModes[0], none, 0, &log));
  Tree copies = Snapshot();
  for (const auto& original : kOriginals) copies.erase(original.first);
  ASSERT_EQ(4u, copies.size());
  const Tree start = StartFor(mode, copies);
  Lay(start);
  const std::string cleanOutput = RunWithFault(mode, none, 0, &log);
  ASSERT_EQ(0, ExitCode()) << cleanOutput;
  const Tree clean = Snapshot();
  const long calls = log.calls[fault.kind];
  Tree known = clean;
  known.insert(start.begin(), start.end());

  for (long number = 1; number <= calls; ++number) {
    SCOPED_TRACE(std::string(fault.kind) + " call " + std::to_string(number) + " of " +
                 std::to_string(calls));
    Lay(start);
    const std::string output = RunWithFault(mode, fault, number, &log);
    ASSERT_FALSE(log.failed.empty()) << "the fault was not injected";
    EXPECT_TRUE(ExitCode() == 0 || ExitCode() == 1) << "exit code " << ExitCode() << "\n" << Stderr();
    EXPECT_EQ(std::string::npos, Stderr().find("Sanitizer")) << Stderr();
    EXPECT_EQ(std::string::npos, Stderr().find("runtime error")) << Stderr();

    const Tree after = Snapshot();
    // A call that failed while the tree loaded makes its file count as missing, as the loader
    // reports with -v; the copies then hold fewer corrections, but whole ones.
    bool duringLoad = true;
    for (const FailedCall& call : log.failed) duringLoad = duringLoad && copyOfPath(call.path, known).empty();
    for (const auto& [name, text] : kOriginals) {
      auto found = after.find(name);
      EXPECT_TRUE(found != after.end() && found->second == text) << "original " << name << " changed";
    }
    for (const auto& [name, text] : after) {
      if (kOriginals.count(name) != 0) continue;
      const bool asBefore = start.count(name) != 0 && start.at(name) == text;
      const bool asClean = clean.count(name) != 0 && clean.at(name) == text;
      // A temporary that could not be removed may keep the whole copy that a failed move put back.
      const std::string copy = copyOfPath(name, known);
      const bool unremoved = ExitCode() == 1 && !copy.empty() && copy != name && clean.count(copy) != 0 &&
                             clean.at(copy) == text && failedOn(log, "remove", name);
      EXPECT_TRUE(asBefore || asClean || unremoved || (duringLoad && isCompleteCopy(name, text)))
          << name << " is neither as before nor complete:\n"
          << text;
    }

    if (ExitCode() != 0) {
      EXPECT_TRUE(mentionsFailure(output)) << "exit code 1 without a reason:\n" << output;
    } else if (duringLoad) {
      EXPECT_FALSE(mentionsFailure(output)) << output;
    } else {
      EXPECT_EQ(clean, after) << "a run that succeeded did less than a clean run\n" << output;
      EXPECT_EQ(cleanOutput, output);
    }
    for (const FailedCall& call : log.failed) {
      const std::string copy = copyOfPath(call.path, known);
      if (!mattered(call, copy, mode)) continue;
      EXPECT_EQ(1, ExitCode()) << call.function << " " << call.path << " failed unnoticed\n" << output;
      EXPECT_TRUE(reportsCopy(output, copy, fault.errorNumber))
          << call.function << " " << call.path << " failed, but " << copy << " is not reported:\n"
          << output;
    }
  }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Mode, Fault>>& info) {
  const Fault& fault = std::get<1>(info.param);
  std::string name = std::string(std::get<0>(info.param).name) + "_" + fault.kind + "_" + fault.error;
  if (fault.times == 0) name += "_FromThenOn";
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryCall, IoFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kModes), ::testing::ValuesIn(kFaults)),
                         caseName);

}  // namespace

#endif
