#ifndef KNOBFLIP_E2E_CHILD_PROCESS_TESTING_H
#define KNOBFLIP_E2E_CHILD_PROCESS_TESTING_H

#include <string>
#include <vector>

/// What a finished child process left behind.
struct ChildResult {
  std::string out;   ///< everything written to standard output
  std::string err;   ///< everything written to standard error
  int exitCode = -1; ///< the exit status, 128 + N when killed by signal N, -1 when it never ran
};

/// Runs PROGRAM with ARGUMENTS (without the program name) in DIRECTORY with exactly the variables
/// of ENVIRONMENT ("NAME=value"), no standard input, and waits for it. A child still running after
/// a minute is killed.
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::vector<std::string>& environment);

#ifndef _WIN32
/// A child started by startChild that has not been waited for: its process id and the read ends of
/// its standard output and error.
struct RunningChild {
  int pid = -1;
  int out = -1;
  int err = -1;
};

/// Starts PROGRAM as runChild runs it, without waiting for it (POSIX: the tests that signal a run
/// or run two at once).
RunningChild startChild(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& directory, const std::vector<std::string>& environment);

/// Waits for CHILD to end and returns what it left behind.
ChildResult waitForChild(const RunningChild& child);
#endif

#endif
