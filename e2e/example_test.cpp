// The example that the README runs, shipped in examples/: what it prints is what the README says.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/end_to_end_testing.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = KNOBFLIP_SOURCE_DIR;

// Whether the README quotes the message TEXT (its line end left off) as code.
bool readmeQuotes(const std::string& text) {
  std::ifstream file(kSource / "README.md", std::ios::binary);
  const std::string readme{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return readme.find("`" + text.substr(0, text.size() - 1) + "`") != std::string::npos;
}

using ExampleTest = EndToEndTest;

TEST_F(ExampleTest, CorrectsAndDeletesAsTheReadmeSays) {
  // The shipped files only: a run of the README's command in the source tree leaves copies there.
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "examples")) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || extension == ".kfs" || extension == ".kf2") continue;
    Write(fs::relative(entry.path(), kSource).generic_string(),
          std::string(std::istreambuf_iterator<char>(std::ifstream(entry.path(), std::ios::binary).rdbuf()),
                      {}));
  }
  const Tree before = Snapshot();
  SetEnv("LDRAWDIR", "examples/library");

  const std::string written = Run({"examples/mirror.ldr"});
  EXPECT_EQ("File created or updated: examples/mirror.kfs.\n", written);
  EXPECT_EQ(0, ExitCode());
  EXPECT_TRUE(readmeQuotes(written)) << written;
  std::string model = ReadText("examples/mirror.ldr");
  model.replace(model.rfind("brick2x1.dat"), 12, "brick2x1.kf2");
  EXPECT_EQ(model, ReadText("examples/mirror.kfs"));
  const std::string brick = ReadText("examples/library/parts/brick2x1.kf2");
  EXPECT_NE(std::string::npos, brick.find("1 16 10 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n")) << brick;

  const std::string deleted = Run({"-d", "examples/mirror.ldr"});
  EXPECT_EQ("Deleted 2 files.\n", deleted);
  EXPECT_TRUE(readmeQuotes(deleted)) << deleted;
  EXPECT_EQ(before, Snapshot());
}

}  // namespace
