#ifndef KNOBFLIP_E2E_END_TO_END_TESTING_H
#define KNOBFLIP_E2E_END_TO_END_TESTING_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/child_process_testing.h"
#include "foundation/platform/scoped_user_ini_testing.h"
#include "foundation/platform/system_differences_testing.h"

/// Whether PATH names a corrected copy: it ends in ".kfs" or ".kf2".
bool isCopyName(const std::string& path);
/// Whether PATH names a temporary that a copy is written to: ".car.kfs." and six letters or digits
/// on POSIX, "car.kfs.tmp", a process number, "-" and a serial number on Windows.
bool isTemporaryName(const std::string& path);

/// The lines of TEXT without their ends, "\n" or "\r\n".
std::vector<std::string> linesOf(const std::string& text);

/// One run of the binary in a table of cases: its arguments, what it prints, its exit code.
struct Invocation {
  std::vector<std::string> arguments;
  std::string output;
  int exitCode;
};

/// Runs the real knobflip binary in a fresh temporary folder per test. The folder holds "work/"
/// (where files are written and the binary runs) and "ldraw/" with empty parts/ and p/ folders, which
/// LDRAWDIR names. Relative paths of the helpers are taken from the work folder, with '/' between parts.
/// Paths come back with the system's separators, and what the binary prints with "\n" line ends,
/// whatever its text streams put there.
class EndToEndTest : public ::testing::Test {
 protected:
  /// Path -> contents of every file below a folder; folders appear as "name/" with empty contents.
  using Tree = std::map<std::string, std::string>;

  void SetUp() override;
  void TearDown() override;

  /// Absolute path of RELATIVE below the work folder, as the system reports the folder (no symlinks).
  std::string Path(const std::string& relative = "") const;
  /// Absolute path of RELATIVE below the library folder.
  std::string LibraryPath(const std::string& relative = "") const;

  /// Writes TEXT byte for byte to RELATIVE, creating its folders.
  void Write(const std::string& relative, const std::string& text) const;
  /// Writes TEXT to RELATIVE below the library folder ("parts/3001.dat").
  void WriteLibrary(const std::string& relative, const std::string& text) const;
  /// Writes each of FILES, by name: below the library folder for a name that begins with "ldraw/"
  /// (the rest of the name is its path there), else below the work folder.
  void WriteFiles(const std::map<std::string, std::string>& files) const;
  /// Creates the folder RELATIVE and its parents.
  void MakeFolder(const std::string& relative) const;
  /// The bytes of RELATIVE; records a test failure and answers "" when it cannot be read.
  std::string Read(const std::string& relative) const;
  /// The text that the tool wrote to RELATIVE: a copy is written in text mode, which ends its lines
  /// in the system's way (CR LF on Windows); each of those reads back as "\n".
  std::string ReadText(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  /// Every file and folder below RELATIVE, keyed by the path below it; folders appear as "name/",
  /// pipes, devices and links that lead to no file or folder, which are not read, as "name|", and
  /// files that do not open as "name!", all with empty contents.
  Tree Snapshot(const std::string& relative = "") const;
  /// Every corrected copy (".kfs", ".kf2") below the work folder, read as text.
  Tree Copies() const;
  /// Snapshot of the work folder and, beside it, that of the library ("../ldraw/p/stud.dat").
  Tree SnapshotWithLibrary() const;
  /// Checks what every run must keep of the files BEFORE it (SnapshotWithLibrary), however it
  /// ended: every file that is not a copy is as it was, no temporary of a copy is left, every copy
  /// is as it was or whole (each line of its original in place, only sub-file references changed),
  /// and the run's standard error holds no sanitizer report.
  void ExpectKept(const Tree& before) const;

  /// Sets or replaces a variable of the child's environment; UnsetEnv removes one (LDRAWDIR too).
  void SetEnv(const std::string& name, const std::string& value);
  void UnsetEnv(const std::string& name);

  /// Runs knobflip with ARGUMENTS in the work folder and returns its standard output.
  std::string Run(const std::vector<std::string>& arguments);
  /// The same in the folder RELATIVE below the work folder.
  std::string RunIn(const std::string& relative, const std::vector<std::string>& arguments);
  /// Runs knobflip with ARGUMENTS as Run does, and checks that it exits with 0, or with 1 after
  /// saying why, and that it kept what ExpectKept checks.
  std::string RunChecked(const std::vector<std::string>& arguments);
#ifndef _WIN32
  /// Starts knobflip with ARGUMENTS in the work folder, as Run does, without waiting for it.
  RunningChild Start(const std::vector<std::string>& arguments);
  /// Waits for the run CHILD that Start started and returns its standard output; Stderr and
  /// ExitCode then tell the rest.
  std::string Finish(const RunningChild& child);
  /// Runs knobflip with ARGUMENTS as Run does, under the shell's "ulimit LIMITS".
  std::string RunWithLimits(const std::string& limits, const std::vector<std::string>& arguments);
#endif
  /// Standard error and exit code of the last run.
  const std::string& Stderr() const { return stderr_; }
  int ExitCode() const { return exitCode_; }

 private:
  /// The variables of a child's environment; makes sure the child finds no user's ldraw.ini where
  /// it is not given the test library, until Outcome.
  std::vector<std::string> ChildEnvironment();
  /// Records what the finished run RESULT left behind and returns its standard output.
  std::string Outcome(const ChildResult& result);

  std::string root_;
  std::map<std::string, std::string> environment_;
  std::unique_ptr<ScopedUserIni> noUserIni_;
  std::string stderr_;
  int exitCode_ = -1;
};

#endif
