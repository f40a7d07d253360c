// The sample models of the real LDraw library, loaded from a copy of just the files they need.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ascii_case.h"
#include "loader/brx_model_testing.h"
#include "loader/brx_root_model.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(KNOBFLIP_SHARED_DIR) / "ldraw";

// Every file of the library by its lower-cased path below it: the files name each other in any case.
std::map<std::string, std::string> libraryIndex() {
  std::map<std::string, std::string> index;
  for (const char* folder : {"parts", "p", "models"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kLibrary / folder)) {
      if (entry.is_regular_file()) {
        const std::string relative = fs::relative(entry.path(), kLibrary).generic_string();
        index[lowerAscii(relative)] = relative;
      }
    }
  }
  return index;
}

// The files that MODEL (below the library) needs, MODEL included, found as the loader finds them
// from the models folder: as given, then in p, parts and models. A stud also brings its
// low-resolution variant (stud4.dat: stu24.dat), which the loader loads beside it.
std::set<std::string> filesNeededBy(const std::string& model) {
  const std::map<std::string, std::string> index = libraryIndex();
  auto find = [&index](const std::string& name) -> std::string {
    for (const char* folder : {"models/", "p/", "parts/", "models/"}) {
      const auto found = index.find(folder + name);
      if (found != index.end()) return found->second;
    }
    return std::string();
  };
  std::set<std::string> needed;
  std::vector<std::string> pending{model};
  while (!pending.empty()) {
    const std::string file = pending.back();
    pending.pop_back();
    if (file.empty() || !needed.insert(file).second) continue;
    std::ifstream in(kLibrary / file);
    for (std::string text; std::getline(in, text);) {
      std::istringstream fields(text);
      std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
      if (words.size() < 15 || words[0] != "1") continue;
      std::string name = lowerAscii(words[14]);
      std::replace(name.begin(), name.end(), '\\', '/');
      pending.push_back(find(name));
      if (name.compare(0, 4, "stud") == 0) pending.push_back(find(name.substr(0, 3) + "2" + name.substr(4)));
    }
  }
  return needed;
}

// Loads MODEL from the copy and describes what is wrong: every load error, and every part that the
// tree dump does not list as a part. Empty when all is well.
std::string problemsLoading(const std::string& model, const std::string& copy,
                            const std::set<std::string>& files) {
  clearPostedLoadErrors();
  BRXRootModel* root = new BRXRootModel();
  const bool loaded = root->load(fs::path(model).filename().string().c_str());
  std::string problems = loaded ? "" : "load failed\n";
  problems += postedLoadErrors();
  const std::string dump = treeDumpOf(root);
  root->release();
  for (const std::string& file : files) {
    if (file.compare(0, 6, "parts/") != 0) continue;
    const std::string listed = "BRXModel (Part)";
    const std::string path = ": " + copy + "/" + file + "\n";
    bool found = false;
    for (std::size_t at = dump.find(path); at != std::string::npos && !found; at = dump.find(path, at + 1)) {
      const std::size_t lineStart = dump.rfind('\n', at) + 1;
      found = dump.compare(dump.find_first_not_of(' ', lineStart), listed.size(), listed) == 0;
    }
    if (!found) problems += "not listed as a part: " + file + "\n";
  }
  return problems;
}

// Copies what the sample models need and loads each from the copy: one line per model.
std::string reportOnSampleModels() {
  TempFolder copy;
  std::map<std::string, std::set<std::string>> needed;
  for (const char* model : {"models/car.ldr", "models/pyramid.ldr"}) {
    needed[model] = filesNeededBy(model);
    for (const std::string& file : needed[model]) {
      fs::create_directories((fs::path(copy.path()) / file).parent_path());
      fs::copy_file(kLibrary / file, fs::path(copy.path()) / file, fs::copy_options::overwrite_existing);
    }
  }
  ScopedEnvironment library("LDRAWDIR", copy.path().c_str());
  ScopedWorkingDirectory inModels(copy.path() + "/models");
  std::string report;
  for (const auto& [model, files] : needed) {
    const std::string problems = problemsLoading(model, copy.path(), files);
    report += model + " (" + std::to_string(files.size()) +
              " files): " + (problems.empty() ? "fine\n" : "\n" + problems);
  }
  return report;
}

// The library directory is settled once per process, so the loads run in a process of their own.
TEST(RealDataDeathTest, SampleModelsLoadWithoutErrorsAndListEveryPart) {
  if (!fs::exists(kLibrary / "models/car.ldr")) GTEST_SKIP() << kLibrary << " is not present";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::fputs(reportOnSampleModels().c_str(), stderr);
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "^models/car.ldr \\(171 files\\): fine\nmodels/pyramid.ldr \\(23 files\\): fine\n");
}

}  // namespace
