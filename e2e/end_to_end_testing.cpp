#include "e2e/end_to_end_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#include "e2e/child_process_testing.h"
#include "foundation/platform/fresh_folder_testing.h"
#include "foundation/platform/scoped_user_ini_testing.h"
#include "foundation/platform/system_differences_testing.h"

namespace fs = std::filesystem;

namespace {

// Sanitizer settings and the search path reach the child; nothing else of the caller's environment
// does, so a user's LDRAWDIR or ldraw.ini cannot change what the tests see.
const char* const kInherited[] = {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

void writeFile(const std::string& path, const std::string& text) {
  const fs::path native = nativePath(path);
  fs::create_directories(native.parent_path());
  std::ofstream file(native, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) ADD_FAILURE() << "cannot write " << path;
}

// The binary's path as the build wrote it, made absolute in the folder the tests start in: an
// emulator may see it as relative to a drive, which a test changing folders would change.
const std::string kBinary = fs::absolute(KNOBFLIP_BINARY).string();

// KNOBFLIP_WRAPPER, when set, is a command (absolute path, then its arguments, separated by blanks)
// that runs the binary, such as a memory checker; the binary's path and arguments follow it.
std::vector<std::string> commandFor(const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  if (const char* wrapper = std::getenv("KNOBFLIP_WRAPPER")) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(kBinary);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

void EndToEndTest::SetUp() {
  root_ = makeFreshFolder("knobflip-e2e-");
  ASSERT_FALSE(root_.empty()) << "no temporary folder";
  fs::create_directories(root_ + "/work");
  fs::create_directories(root_ + "/home");
  fs::create_directories(LibraryPath("parts"));
  fs::create_directories(LibraryPath("p"));
  for (const char* name : kInherited) {
    if (const char* value = std::getenv(name)) environment_[name] = value;
  }
  environment_["HOME"] = root_ + "/home";
  environment_["LDRAWDIR"] = LibraryPath();
}

void EndToEndTest::TearDown() {
  if (root_.empty()) return;
  std::error_code error;
  // Tests may leave folders without permissions; give them back so the tree can go.
  for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::end(it);
       it.increment(error)) {
    if (it->is_directory(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(root_, error);
}

std::string EndToEndTest::Path(const std::string& relative) const {
  return shownPath(relative.empty() ? root_ + "/work" : root_ + "/work/" + relative);
}

std::string EndToEndTest::LibraryPath(const std::string& relative) const {
  return shownPath(relative.empty() ? root_ + "/ldraw" : root_ + "/ldraw/" + relative);
}

void EndToEndTest::Write(const std::string& relative, const std::string& text) const {
  writeFile(Path(relative), text);
}

void EndToEndTest::WriteLibrary(const std::string& relative, const std::string& text) const {
  writeFile(LibraryPath(relative), text);
}

void EndToEndTest::MakeFolder(const std::string& relative) const {
  fs::create_directories(nativePath(Path(relative)));
}

std::string EndToEndTest::Read(const std::string& relative) const {
  std::ifstream file(nativePath(Path(relative)), std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot read " << relative;
    return std::string();
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string EndToEndTest::ReadText(const std::string& relative) const { return fromTextMode(Read(relative)); }

bool EndToEndTest::Exists(const std::string& relative) const {
  std::error_code error;
  return fs::exists(fs::symlink_status(nativePath(Path(relative)), error));
}

EndToEndTest::Tree EndToEndTest::Snapshot(const std::string& relative) const {
  Tree tree;
  fs::path top = nativePath(Path(relative));
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
    std::string name = entry.path().lexically_relative(top).generic_u8string();
    if (entry.is_directory()) {
      tree[name + "/"] = std::string();
    } else if (!entry.is_regular_file()) {
      // A pipe or device is not read: that could wait for ever.
      tree[name + "|"] = std::string();
    } else {
      tree[name] = Read((nativePath(relative) / nativePath(name)).generic_u8string());
    }
  }
  return tree;
}

EndToEndTest::Tree EndToEndTest::Copies() const {
  Tree copies;
  for (const auto& [name, bytes] : Snapshot()) {
    const std::string extension = name.substr(name.size() < 4 ? 0 : name.size() - 4);
    if (extension == ".kfs" || extension == ".kf2") copies[name] = ReadText(name);
  }
  return copies;
}

void EndToEndTest::SetEnv(const std::string& name, const std::string& value) { environment_[name] = value; }

void EndToEndTest::UnsetEnv(const std::string& name) { environment_.erase(name); }

std::string EndToEndTest::Run(const std::vector<std::string>& arguments) { return RunIn("", arguments); }

std::vector<std::string> EndToEndTest::ChildEnvironment() {
  std::vector<std::string> environment;
  for (const auto& [name, value] : environment_) environment.push_back(name + "=" + value);
  // Without the test library the binary reads the user's ldraw.ini: it must find none.
  const auto library = environment_.find("LDRAWDIR");
  if (!noUserIni_ && (library == environment_.end() || library->second != LibraryPath())) {
    noUserIni_ = std::make_unique<ScopedUserIni>(root_ + "/no-user-ini");
  }
  return environment;
}

std::string EndToEndTest::Outcome(const ChildResult& result) {
  noUserIni_.reset();
  stderr_ = fromTextMode(result.err);
  exitCode_ = result.exitCode;
  return fromTextMode(result.out);
}

std::string EndToEndTest::RunIn(const std::string& relative, const std::vector<std::string>& arguments) {
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<std::string> command = commandFor(arguments);
  return Outcome(runChild(command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
                          Path(relative), environment));
}

#ifndef _WIN32
RunningChild EndToEndTest::Start(const std::vector<std::string>& arguments) {
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<std::string> command = commandFor(arguments);
  return startChild(command.front(), std::vector<std::string>(command.begin() + 1, command.end()), Path(),
                    environment);
}

std::string EndToEndTest::Finish(const RunningChild& child) { return Outcome(waitForChild(child)); }

std::string EndToEndTest::RunWithLimits(const std::string& limits, const std::vector<std::string>& arguments) {
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<std::string> command = {"-c", "ulimit " + limits + " && exec \"$@\"", "sh"};
  for (const std::string& word : commandFor(arguments)) command.push_back(word);
  return Outcome(runChild("/bin/sh", command, Path(), environment));
}
#endif
