/*
 * Runs a program with fork and exec, collects what it writes to two pipes and turns the way it
 * ended into one number. runChild is startChild followed by waitForChild; a test can call the two
 * itself to act on the child in between. The pipes are drained before waitpid, because a child
 * blocked on a full pipe would not end. A failed pipe or fork leaves the pid at -1, and
 * waitForChild then returns an untouched result.
 */
#include "e2e/child_process_testing.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pointers lead into STRINGS, which must outlive them unchanged; execve finds the end by the
// closing null.
std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Only async-signal-safe calls between fork and exec: the test runner may hold locks.
[[noreturn]] void becomeChild(int outPipe[2], int errPipe[2], const std::string& directory, char** argv,
                              char** envp) {
  int input = open("/dev/null", O_RDONLY);
  if (input < 0 || dup2(input, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0) _exit(126);
  close(outPipe[0]);
  close(errPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  if (chdir(directory.c_str()) != 0) _exit(126);
  // A pending alarm survives exec and ends a child that hangs.
  alarm(60);
  execve(argv[0], argv, envp);
  // Reached only when execve fails: 127 then means no exec, 126 a failed setup.
  _exit(127);
}

// Reads both pipes until the child has closed them; reading only one could block the child on the other.
void drain(int outFd, int errFd, ChildResult& result) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openCount = 2;
  while (openCount > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report a hang-up without POLLIN, so any event leads to the read, which
      // returns 0 at the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can be read on alone.
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
}

}  // namespace

RunningChild startChild(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& directory, const std::vector<std::string>& environment) {
  std::vector<std::string> command{program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointersTo(command);
  std::vector<char*> envp = pointersTo(environment);

  RunningChild running;
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0) return running;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return running;
  }
  pid_t child = fork();
  if (child == 0) becomeChild(outPipe, errPipe, directory, argv.data(), envp.data());
  // While this process held a write end, drain would not see the end of that pipe.
  close(outPipe[1]);
  close(errPipe[1]);
  if (child < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return running;
  }
  running.pid = child;
  running.out = outPipe[0];
  running.err = errPipe[0];
  return running;
}

ChildResult waitForChild(const RunningChild& child) {
  ChildResult result;
  if (child.pid < 0) return result;
  drain(child.out, child.err, result);
  int status = 0;
  if (waitpid(child.pid, &status, 0) != child.pid) return result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  // A child ended by its alarm, signal 14, gives 128 + 14 = 142.
  if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  return result;
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::vector<std::string>& environment) {
  return waitForChild(startChild(program, arguments, directory, environment));
}
