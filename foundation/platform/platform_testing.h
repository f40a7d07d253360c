#ifndef KNOBFLIP_FOUNDATION_PLATFORM_PLATFORM_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_PLATFORM_TESTING_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/platform/platform.h"
#include "foundation/platform/scoped_user_ini_testing.h"

/// Runs each test in a fresh temporary folder, which is also the working directory.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Writes CONTENT into the file PATH below the root, creating its folders.
  void Write(const std::string& path, const std::string& content);
  /// The bytes of the file PATH, or "" when it cannot be read.
  static std::string Read(const std::string& path);
  /// How a test opens a file: openAnyCase or openListedAnyCase.
  using Opener = std::FILE* (*)(const char* path, char* found, std::size_t size);

  /// The path that OPEN found for PATH and the content that it read, or "(none)".
  static std::string Open(const std::string& path, std::size_t size = 1024,
                          Opener open = platform::openAnyCase);
  static std::string WorkingDirectory();
  /// What makeAbsolute makes of PATH in a buffer of SIZE bytes, or "(refused) " and what the
  /// buffer holds then.
  static std::string Absolute(const std::string& path, std::size_t size = 1024);

  /// Puts a stand-in in the place of the user's ldraw.ini until the test ends: no file, until
  /// WriteUserIni makes one. A test that reads the place calls this (or WriteUserIni) first, so
  /// that it has the place to itself for its whole body.
  void StandInForUserIni();
  /// Makes TEXT the ldraw.ini that readIniLibraryDirectory reads, until the test ends.
  void WriteUserIni(const std::string& text);

  /// The temporary folder, as the system names it.
  std::string root_;

 private:
  std::string saved_;
  std::unique_ptr<ScopedUserIni> userIni_;
};

#endif
