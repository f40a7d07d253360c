#include <windows.h>

#include <string>
#include <thread>

#include "e2e/child_process_testing.h"

namespace {

// The tests give names in UTF-8; the child gets them through the wide functions, as a user's
// program starts it.
std::wstring wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring converted(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &converted[0], length);
  return converted;
}

// What the POSIX runner reports for a child that its alarm ended, so a hang reads the same on both.
const DWORD kKilledExitCode = 128 + 14;

// Quotes ARGUMENT so that the C library's command-line parser of the child gives it back unchanged:
// backslashes count only before a double quote, and a double quote needs one of its own.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string text = "\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    for (; i < argument.size() && argument[i] == '\\'; ++i) ++backslashes;
    if (i == argument.size()) {
      text.append(backslashes * 2, '\\');
      break;
    }
    text.append(argument[i] == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    text.push_back(argument[i]);
  }
  return text + "\"";
}

std::string commandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = quoted(program);
  for (const std::string& argument : arguments) line += " " + quoted(argument);
  return line;
}

// "NAME=value" strings, each ended by a NUL, and one more NUL after the last.
std::string environmentBlock(const std::vector<std::string>& environment) {
  std::string block;
  for (const std::string& variable : environment) block += variable + '\0';
  return block + '\0';
}

// Reads from PIPE until the child closes its end.
void drain(HANDLE pipe, std::string* sink) {
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) sink->append(chunk, got);
}

// An anonymous pipe whose write end the child inherits and whose read end stays with this process.
bool makePipe(HANDLE* read, HANDLE* write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(read, write, &inherit, 0)) return false;
  if (SetHandleInformation(*read, HANDLE_FLAG_INHERIT, 0)) return true;
  CloseHandle(*read);
  CloseHandle(*write);
  return false;
}

}  // namespace

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::vector<std::string>& environment) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (input == INVALID_HANDLE_VALUE) return result;
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!makePipe(&outRead, &outWrite)) {
    CloseHandle(input);
    return result;
  }
  if (!makePipe(&errRead, &errWrite)) {
    CloseHandle(outRead);
    CloseHandle(outWrite);
    CloseHandle(input);
    return result;
  }

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process = {};
  std::wstring line = wide(commandLine(program, arguments));
  std::wstring block = wide(environmentBlock(environment));
  // Under load Wine now and then ends a new process before it has run, and the start fails: no test
  // is about that, so the start is tried again, three times at most.
  BOOL started = FALSE;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started =
        CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       block.data(), wide(directory).c_str(), &startup, &process);
    if (!started) startError = GetLastError();
  }
  // Only the child may hold the write ends now, so that the reads end when it does.
  CloseHandle(input);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started) {
    // Both pipes are read at once; reading only one could block the child on the other.
    std::thread errReader(drain, errRead, &result.err);
    std::thread outReader(drain, outRead, &result.out);
    if (WaitForSingleObject(process.hProcess, 60 * 1000) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, kKilledExitCode);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    outReader.join();
    errReader.join();
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  // Told where a test shows what the child wrote, so that a child that never ran says why.
  if (!started) result.err = "CreateProcess failed with error " + std::to_string(startError) + "\n";
  return result;
}
