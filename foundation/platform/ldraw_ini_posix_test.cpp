/*
 * Checks that readIniLibraryDirectory finds ldraw.ini through XDG_CONFIG_HOME, or through HOME
 * when that is unset, telling the two files apart by the value each holds.
 */
#include <gtest/gtest.h>

#include "foundation/platform/platform.h"
#include "foundation/platform/platform_testing.h"
#include "foundation/platform/scoped_environment_testing.h"

namespace {

using LdrawIniTest = PlatformTest;

TEST_F(LdrawIniTest, IniIsLookedForInTheConfigurationFolder) {
  const ScopedEnvironment home("HOME", root_.c_str());
  Write(".config/ldraw.ini", "[LDraw]\nBaseDirectory=/home\n");
  Write("xdg/ldraw.ini", "[LDraw]\nBaseDirectory=/xdg\n");
  char buffer[1024];
  // An empty variable counts as unset: both rounds read .config under HOME.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    const ScopedEnvironment config("XDG_CONFIG_HOME", unset);
    EXPECT_EQ(5u, platform::readIniLibraryDirectory(buffer, sizeof buffer));
    EXPECT_STREQ("/home", buffer);
  }
  const ScopedEnvironment config("XDG_CONFIG_HOME", (root_ + "/xdg").c_str());
  EXPECT_EQ(4u, platform::readIniLibraryDirectory(buffer, sizeof buffer));
  EXPECT_STREQ("/xdg", buffer);
  // HOME still has a usable file, but a set XDG_CONFIG_HOME is the only place looked in.
  const ScopedEnvironment missing("XDG_CONFIG_HOME", (root_ + "/none").c_str());
  EXPECT_EQ(0u, platform::readIniLibraryDirectory(buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
}

}  // namespace
