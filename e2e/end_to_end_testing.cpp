#include "e2e/end_to_end_testing.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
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

// Whether LINE is a sub-file reference, the only kind of line that a copy changes.
bool isReference(const std::string& line) {
  std::istringstream words(line);
  std::string first;
  return words >> first && first == "1";
}

// Whether COPY holds each line of ORIGINAL in its place, only its references changed.
bool isWholeCopyOf(const std::string& copy, const std::string& original) {
  const std::vector<std::string> copied = linesOf(copy);
  const std::vector<std::string> lines = linesOf(original);
  if (copied.size() != lines.size()) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (copied[i] != lines[i] && !isReference(lines[i])) return false;
  }
  return true;
}

// Whether the file NAME of a snapshot may be the original of the copy COPY: it is in the same
// folder, has the same stem with any extension or none, and is not a copy itself.
bool mayBeOriginalOf(const std::string& name, const std::string& copy) {
  const std::string stem = copy.substr(0, copy.rfind('.'));
  if (name == stem) return true;
  return name.size() > stem.size() + 1 && name.compare(0, stem.size() + 1, stem + ".") == 0 &&
         name.find_first_of("./|", stem.size() + 1) == std::string::npos && !isCopyName(name);
}

// Whether the file NAME (a key of SnapshotWithLibrary) may be the original of COPY: beside it, or,
// for a copy of a library file written into a model's folder, in a folder of the library under the
// name the copy has below that folder (some trailing part of its path), in any letter case.
bool mayBeOriginalOfCopy(const std::string& name, const std::string& copy) {
  if (mayBeOriginalOf(name, copy)) return true;
  std::string lowered = name;
  std::string copyLowered = copy;
  for (std::string* text : {&lowered, &copyLowered}) {
    for (char& c : *text)
      c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const std::string folder : {"../ldraw/p/", "../ldraw/parts/", "../ldraw/models/"}) {
    if (lowered.compare(0, folder.size(), folder) != 0) continue;
    const std::string below = lowered.substr(folder.size());
    for (std::size_t start = 0; start != std::string::npos;) {
      if (mayBeOriginalOf(below, copyLowered.substr(start))) return true;
      const std::size_t slash = copyLowered.find('/', start);
      start = slash == std::string::npos ? slash : slash + 1;
    }
  }
  return false;
}

// Whether OUTPUT, of a run that ended with 1, says why.
bool saysWhyItFailed(const std::string& output) {
  for (const char* reason : {"Couldn't find directory for file ", "Failed to load ",
                             "Correction incomplete for ", "Out of memory.\n"}) {
    if (output.find(reason) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool isCopyName(const std::string& path) {
  // By its end, not as a path's extension: a copy of ".dat" is ".kf2", a name without one.
  const std::string extension = path.substr(path.size() < 4 ? 0 : path.size() - 4);
  return extension == ".kfs" || extension == ".kf2";
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool isTemporaryName(const std::string& path) {
  static const std::regex temporary(kOnWindows ? R"((^|/)[^/]*\.kf[s2]\.tmp[0-9]+-[0-9]+$)"
                                               : R"((^|/)\.[^/]*\.kf[s2]\.[A-Za-z0-9]{6}$)");
  return std::regex_search(path, temporary);
}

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

void EndToEndTest::WriteFiles(const std::map<std::string, std::string>& files) const {
  const std::string library = "ldraw/";
  for (const auto& [name, text] : files) {
    if (name.rfind(library, 0) == 0) {
      WriteLibrary(name.substr(library.size()), text);
    } else {
      Write(name, text);
    }
  }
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
    // A link that leads nowhere, or round in a loop, is neither a folder nor a regular file.
    std::error_code error;
    if (entry.is_directory(error)) {
      tree[name + "/"] = std::string();
    } else if (!entry.is_regular_file(error)) {
      // A pipe or device is not read: that could wait for ever.
      tree[name + "|"] = std::string();
    } else if (std::ifstream file{entry.path(), std::ios::binary}) {
      tree[name] = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
      // A file that is there but does not open, as one held by another open on Windows.
      tree[name + "!"] = std::string();
    }
  }
  return tree;
}

EndToEndTest::Tree EndToEndTest::Copies() const {
  Tree copies;
  for (const auto& [name, bytes] : Snapshot()) {
    if (isCopyName(name)) copies[name] = ReadText(name);
  }
  return copies;
}

EndToEndTest::Tree EndToEndTest::SnapshotWithLibrary() const {
  Tree tree = Snapshot();
  for (const auto& [name, bytes] : Snapshot("../ldraw")) tree["../ldraw/" + name] = bytes;
  return tree;
}

void EndToEndTest::ExpectKept(const Tree& before) const {
  const Tree after = SnapshotWithLibrary();
  for (const auto& [name, bytes] : before) {
    // A folder is kept through what it holds: one that copies alone were in may go with them.
    if (isCopyName(name) || isTemporaryName(name) || name.back() == '/') continue;
    const auto found = after.find(name);
    EXPECT_TRUE(found != after.end() && found->second == bytes) << "original " << name << " changed";
  }
  for (const auto& [name, bytes] : after) {
    EXPECT_FALSE(isTemporaryName(name)) << name << " left behind";
    if (!isCopyName(name)) continue;
    const auto was = before.find(name);
    bool kept = was != before.end() && was->second == bytes;
    for (const auto& [original, text] : after)
      kept = kept || (mayBeOriginalOfCopy(original, name) && isWholeCopyOf(bytes, text));
    EXPECT_TRUE(kept) << name << " is neither as it was nor a whole copy:\n" << bytes;
  }
  EXPECT_EQ(std::string::npos, Stderr().find("Sanitizer")) << Stderr();
  EXPECT_EQ(std::string::npos, Stderr().find("runtime error")) << Stderr();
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

std::string EndToEndTest::RunChecked(const std::vector<std::string>& arguments) {
  const Tree before = SnapshotWithLibrary();
  const std::string output = Run(arguments);
  EXPECT_TRUE(ExitCode() == 0 || ExitCode() == 1) << "exit code " << ExitCode() << "\n" << Stderr();
  if (ExitCode() == 1) {
    EXPECT_TRUE(saysWhyItFailed(output)) << "exit code 1 without a reason:\n" << output;
  }
  ExpectKept(before);
  return output;
}

#ifndef _WIN32
RunningChild EndToEndTest::Start(const std::vector<std::string>& arguments) {
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<std::string> command = commandFor(arguments);
  return startChild(command.front(), std::vector<std::string>(command.begin() + 1, command.end()), Path(),
                    environment);
}

std::string EndToEndTest::Finish(const RunningChild& child) { return Outcome(waitForChild(child)); }

std::string EndToEndTest::RunWithLimits(const std::string& limits,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<std::string> command = {"-c", "ulimit " + limits + " && exec \"$@\"", "sh"};
  for (const std::string& word : commandFor(arguments)) command.push_back(word);
  return Outcome(runChild("/bin/sh", command, Path(), environment));
}
#endif
