// The whole correction on real LDraw parts and models, staged from the real library into the
// test's own library folder: only the files the models need.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/stud_reference.h"
#include "e2e/end_to_end_testing.h"
#include "foundation/mat4.h"
#include "foundation/platform/scoped_environment_testing.h"
#include "foundation/platform/system_differences_testing.h"
#include "loader/brx_model_line.h"
#include "loader/brx_root_model.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRealLibrary = fs::path(KNOBFLIP_SHARED_DIR) / "ldraw";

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

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs WORK in a forked process, where the loader settles its library directory afresh from
// LIBRARY, in FOLDER; returns what WORK returned.
std::string inOwnProcess(const std::string& library, const std::string& folder,
                         const std::function<std::string()>& work) {
  const fs::path result = fs::path(folder) / "result.txt";
  EXPECT_EXIT(
      {
        setEnvironmentVariable("LDRAWDIR", library.c_str());
        if (chdir(folder.c_str()) != 0) std::exit(2);
        std::ofstream(result, std::ios::binary) << work();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::string text = readFile(result);
  fs::remove(result);
  return text;
}

// The files of the trees of TOPS below LIBRARY, one per line, relative to it.
std::string filesOfTrees(const std::string& library) {
  std::set<std::string> files;
  for (const char* top : kTops) {
    BRXRootModel* root = new BRXRootModel();
    root->load(top);
    TypedObjectArray<BRXModel>* models = root->getTreeModels();
    for (uint32_t i = 0; i < models->getCount(); ++i) {
      files.insert(
          fs::path(models->objectAtIndex(i)->getFilename()).lexically_relative(library).generic_string());
    }
    root->release();
  }
  std::string list;
  for (const std::string& file : files) list += file + "\n";
  return list;
}

// Counts the stud references of MODEL's tree under TRANSFORM, and those that show mirrored, once for
// each way a model is used.
void countStuds(BRXModel* model, const Mat4& transform, std::set<std::pair<BRXModel*, bool>>* seen,
                int* studs, int* mirrored) {
  if (!seen->insert({model, determinant3(transform) < 0}).second) return;
  TypedObjectArray<BRXLine>* lines = model->getLineObjects();
  for (uint32_t i = 0; lines != nullptr && i < lines->getCount(); ++i) {
    BRXModelLine* reference = loadedReference(lines->objectAtIndex(i));
    if (reference == nullptr) continue;
    Mat4 accumulated;
    multiplyMatrix(transform, reference->getMatrix(), accumulated);
    if (isStud(reference->getModel())) {
      ++*studs;
      if (determinant3(accumulated) < 0) ++*mirrored;
    } else {
      countStuds(reference->getModel(), accumulated, seen, studs, mirrored);
    }
  }
}

// "name: studs S, mirrored M" for each of NAMES, loaded from the working folder.
std::string studReport(const std::vector<std::string>& names) {
  std::string report;
  for (const std::string& name : names) {
    BRXRootModel* root = new BRXRootModel();
    const bool loaded = root->load(name.c_str());
    std::set<std::pair<BRXModel*, bool>> seen;
    int studs = 0;
    int mirrored = 0;
    if (loaded) countStuds(root, identityMatrix(), &seen, &studs, &mirrored);
    root->release();
    report += name + ": studs " + std::to_string(studs) + ", mirrored " + std::to_string(mirrored) + "\n";
  }
  return report;
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::istringstream stream(line);
  return {std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>()};
}

bool isCopyName(const std::string& name) {
  const std::string extension = fs::path(name).extension().string();
  return extension == ".kfs" || extension == ".kf2";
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

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class RealDataTest : public EndToEndTest {
 protected:
  void SetUp() override {
    if (!kDeathTestsCanFork)
      GTEST_SKIP() << "the loads need copies of this process, which this system cannot make";
    if (!fs::exists(kRealLibrary / "models" / "car.ldr")) GTEST_SKIP() << kRealLibrary << " is not present";
    EndToEndTest::SetUp();
    Write(kTops[0], kMirroredCar);
    Write(kTops[1], kBricks);
    // What the trees need, found by the loader itself in the real library, whatever the letter case.
    const std::string real = fs::canonical(kRealLibrary).string();
    std::istringstream files(inOwnProcess(real, Path(), [&real] { return filesOfTrees(real); }));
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
  const std::string original = inOwnProcess(LibraryPath(), Path(), [] {
    return studReport({kTops[0], kTops[1]});
  });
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

  const std::string corrected = inOwnProcess(LibraryPath(), Path(), [] {
    return studReport({"mirrored-car.kfs", "bricks.kfs"});
  });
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
