// Windows shows a program's version, in its file properties and to installers, from the version
// resource built into it: it must be the version the tool prints.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/knobflip_version.h"

namespace {

class VersionResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring binary = std::filesystem::absolute(KNOBFLIP_BINARY).wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(binary.c_str(), &ignored);
    ASSERT_NE(0u, size) << "knobflip.exe has no version resource";
    resource_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(binary.c_str(), 0, size, resource_.data()));
  }

  /// The text of the string NAME of the resource's US English, Unicode table; "" when there is none.
  std::string Text(const std::string& name) {
    const std::wstring path = L"\\StringFileInfo\\040904B0\\" + std::wstring(name.begin(), name.end());
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(resource_.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) ||
        length == 0) {
      return "";
    }
    // Every text of the resource is ASCII.
    const std::wstring wide(text, length - 1);
    return std::string(wide.begin(), wide.end());
  }

  std::vector<char> resource_;
};

TEST_F(VersionResourceTest, NumbersAreTheProjectVersion) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(resource_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
  const DWORD high = MAKELONG(KNOBFLIP_VERSION_MINOR, KNOBFLIP_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, KNOBFLIP_VERSION_PATCH);
  EXPECT_EQ(high, fixed->dwFileVersionMS);
  EXPECT_EQ(low, fixed->dwFileVersionLS);
  EXPECT_EQ(high, fixed->dwProductVersionMS);
  EXPECT_EQ(low, fixed->dwProductVersionLS);
  EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
}

TEST_F(VersionResourceTest, TextsNameTheToolAndItsVersion) {
  EXPECT_EQ(KNOBFLIP_VERSION, Text("FileVersion"));
  EXPECT_EQ(KNOBFLIP_VERSION, Text("ProductVersion"));
  EXPECT_EQ("Knobflip", Text("ProductName"));
  EXPECT_EQ("knobflip.exe", Text("OriginalFilename"));
  EXPECT_EQ(KNOBFLIP_DESCRIPTION, Text("FileDescription"));
}

}  // namespace
