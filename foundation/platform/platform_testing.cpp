/*
 * Gives each test its own folder and puts the working directory back afterwards. SetUp notes the
 * old directory before it moves into the new folder, and TearDown undoes the steps in reverse. The
 * helpers fold a call's success, its buffer and any content read into one string, so that a test
 * compares a single value.
 */
#include "foundation/platform/platform_testing.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/platform/fresh_folder_testing.h"
#include "foundation/platform/platform.h"
#include "foundation/platform/system_differences_testing.h"

namespace fs = std::filesystem;

void PlatformTest::SetUp() {
  char saved[PATH_MAX];
  ASSERT_TRUE(platform::currentDirectory(saved, sizeof saved));
  saved_ = saved;
  root_ = makeFreshFolder("knobflip-platform-");
  ASSERT_FALSE(root_.empty()) << "no temporary folder";
  ASSERT_TRUE(platform::changeDirectory(root_.c_str()));
}

void PlatformTest::TearDown() {
  userIni_.reset();
  ASSERT_TRUE(platform::changeDirectory(saved_.c_str()));
  fs::remove_all(root_);
}

// Binary mode keeps "\n" and "\r\n" as given. The unnamed stream closes at the end of its
// statement, so the content is written when this returns.
void PlatformTest::Write(const std::string& path, const std::string& content) {
  const fs::path file = nativePath(root_) / nativePath(path);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

std::string PlatformTest::Read(const std::string& path) {
  std::ifstream in(nativePath(path), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string PlatformTest::Open(const std::string& path, std::size_t size, Opener open) {
  char found[1024] = "unchanged";
  std::FILE* file = open(path.c_str(), found, size);
  if (file == nullptr) return std::string("(none) ") + found;
  std::string content;
  // An int keeps the byte 0xFF apart from EOF.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) content.push_back(static_cast<char>(c));
  std::fclose(file);
  return std::string(found) + " " + content;
}

std::string PlatformTest::WorkingDirectory() {
  char directory[PATH_MAX];
  return platform::currentDirectory(directory, sizeof directory) ? directory : "(unreadable)";
}

std::string PlatformTest::Absolute(const std::string& path, std::size_t size) {
  char buffer[1024] = "unchanged";
  if (platform::makeAbsolute(path.c_str(), buffer, size)) return buffer;
  return std::string("(refused) ") + buffer;
}

void PlatformTest::StandInForUserIni() {
  if (!userIni_) userIni_ = std::make_unique<ScopedUserIni>(root_);
}

void PlatformTest::WriteUserIni(const std::string& text) {
  StandInForUserIni();
  userIni_->write(text);
}
