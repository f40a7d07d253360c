// The whole correction on real LDraw parts and models, staged from the real library into the
// test's own library folder: only the files the models need.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/child_process_testing.h"
#include "e2e/end_to_end_testing.h"
#include "foundation/platform/system_differences_testing.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRealLibrary = fs::path(KNOBFLIP_SHARED_DIR) / "ldraw";
// Made absolute in the folder the tests start in, as the binary's path is.
const std::string kProbe = fs::absolute(KNOBFLIP_MODEL_TREE_PROBE).string();

// The sample car placed through a mirror, and real bricks placed both plain and mirrored.
const char kMirroredCar[] = "0 The sample car, mirrored\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 car.ldr\n";
const char kBricks[] =
    "0 Real bricks, plain and mirrored\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "1 4 0 -24 0 1 0 0 0 1 0 0 0 -1 3001.dat\n"
    "1 1 80 0 0 0 0 1 0 1 0 1 0 0 3020.DAT\n"
    "1 1 80 -8 0 0 0 1 0 1 0 -1 0 0 3020.dat\n"
    "1 14 -80 0 0 1 0 0 0 1 0 0 0 1 PARTS\\3039.DAT\n"
    "1 14 -80 -24 0 -1 0 0 0 1 0 0 0 1 parts\\3039.dat\n";
const char* const kTops[] = {"mirrored-car.ldr", "bricks.ldr"};

// What the probe program reports when run with ARGUMENTS in FOLDER, on the library LIBRARY: a
// process of its own, whose loader settles its library directory afresh.
std::string probe(const std::vector<std::string>& arguments, const std::string& library,
                  const std::string& folder) {
  std::vector<std::string> environment = {"LDRAWDIR=" + library};
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  const ChildResult result = runChild(kProbe, arguments, folder, environment);
  EXPECT_EQ(0, result.exitCode) << result.err;
  return fromTextMode(result.out);
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::istringstream stream(line);
  return {std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>()};
}

// What is wrong with the line COPIED of a copy that differs from the line ORIGINAL: it must be the
// reference with the sub-file name's extension changed, or the stud reference with its third
// column negated. Empty when it is one of them.
std::string lineProblem(const std::string& original, const std::string& copied) {
  const std::vector<std::string> before = fieldsOf(original);
  const std::vector<std::string> after = fieldsOf(copied);
  if (before.size() != 15 || after.size() != 15 || before[0] != "1" || after[0] != "1")
    return "not a reference";
  const fs::path name(before[14]);
  if (isCopyName(after[14])) {
    const bool sameName = fs::path(after[14]).replace_extension(name.extension()) == name;
    return sameName &&
                   original.substr(0, original.rfind(before[14])) == copied.substr(0, copied.rfind(after[14]))
               ? ""
               : "redirected badly";
  }
  if (after[14] != before[14]) return "name changed";
  // x y z a b c d e f g h i: the third column, c f i, changes sign, nothing else.
  for (int field = 2; field < 14; ++field) {
    const float was = std::strtof(before[field].c_str(), nullptr);
    const float is = std::strtof(after[field].c_str(), nullptr);
    const float expected = (field == 7 || field == 10 || field == 13) ? -was : was;
    if (std::abs(is - expected) > 1e-5f * (1 + std::abs(expected))) return "field " + std::to_string(field);
  }
  return std::strtol(after[1].c_str(), nullptr, 0) == std::strtol(before[1].c_str(), nullptr, 0) ? ""
                                                                                                 : "colour";
}

class RealDataTest : public EndToEndTest {
 protected:
  void SetUp() override {
    if (!fs::exists(kRealLibrary / "models" / "car.ldr")) GTEST_SKIP() << kRealLibrary << " is not present";
    EndToEndTest::SetUp();
    Write(kTops[0], kMirroredCar);
    Write(kTops[1], kBricks);
    // What the trees need, found by the loader itself in the real library, whatever the letter case.
    const std::string real = fs::canonical(kRealLibrary).string();
    std::istringstream files(probe({"files", real, kTops[0], kTops[1]}, real, Path()));
    for (std::string file; std::getline(files, file);) {
      fs::create_directories(fs::path(LibraryPath(file)).parent_path());
      fs::copy_file(kRealLibrary / file, LibraryPath(file));
      ++staged;
    }
  }

  // Every file below the test folder, the work and the library folder, keyed by its path.
  Tree Everything() {
    Tree everything;
    for (const auto& [name, text] : Snapshot()) everything["work/" + name] = text;
    for (const auto& [name, text] : Snapshot("../ldraw")) everything["ldraw/" + name] = text;
    return everything;
  }

  int staged = 0;
};

TEST_F(RealDataTest, EveryStudEndsUpUnmirroredAndDeleteLeavesTheLibraryAsItWas) {
  ASSERT_GT(staged, 100);
  const Tree before = Everything();
  const std::string original = probe({"studs", kTops[0], kTops[1]}, LibraryPath(), Path());
  EXPECT_NE(std::string::npos, original.find("mirrored-car.ldr: studs")) << original;
  EXPECT_EQ(std::string::npos, original.find("mirrored 0\n")) << "nothing to correct: " << original;

  EXPECT_EQ("File created or updated: mirrored-car.kfs.\nFile created or updated: bricks.kfs.\n",
            Run({kTops[0], kTops[1]}));
  EXPECT_EQ(0, ExitCode());
  const Tree after = Everything();
  int copies = 0;
  for (const auto& [name, text] : after) {
    if (before.count(name) != 0) {
      EXPECT_EQ(before.at(name), text) << "original changed: " << name;
      continue;
    }
    ASSERT_TRUE(isCopyName(name)) << "unexpected file " << name;
    ++copies;
    // The original is the file of the same folder and stem that is not a copy.
    std::string source;
    for (const auto& [candidate, content] : before) {
      if (fs::path(candidate).replace_extension() == fs::path(name).replace_extension()) source = content;
    }
    const std::vector<std::string> was = linesOf(source);
    const std::vector<std::string> is = linesOf(text);
    ASSERT_EQ(was.size(), is.size()) << name;
    for (std::size_t i = 0; i < was.size(); ++i) {
      if (was[i] != is[i]) {
        EXPECT_EQ("", lineProblem(was[i], is[i])) << name << ":" << i + 1 << ": " << is[i];
      }
    }
  }
  EXPECT_GT(copies, 2);

  const std::string corrected = probe({"studs", "mirrored-car.kfs", "bricks.kfs"}, LibraryPath(), Path());
  std::istringstream originalLines(original);
  std::istringstream correctedLines(corrected);
  for (std::string was, is; std::getline(originalLines, was) && std::getline(correctedLines, is);) {
    // The same studs, none of them mirrored any more.
    const std::string studs = was.substr(was.find(": "), was.find(", mirrored") - was.find(": "));
    EXPECT_EQ(is.substr(0, is.find(':')) + studs + ", mirrored 0", is);
  }

  // Copies that both models use go with the first.
  const std::string deleted = Run({"-d", kTops[0], kTops[1]});
  std::smatch counts;
  ASSERT_TRUE(std::regex_match(deleted, counts, std::regex("Deleted (\\d+) files.\nDeleted (\\d+) files.\n")))
      << deleted;
  EXPECT_EQ(copies, std::stoi(counts[1]) + std::stoi(counts[2]));
  EXPECT_EQ(before, Everything());
}

}  // namespace
