// The correction of real models made by other people, plain and MPD, each staged with its siblings and
// what it needs from the complete library, as it is and placed through a mirror, with and without -m,
// and with -a, and with -l by a user who cannot write the library, as are the benchmark models. Every
// corrected tree is walked as a renderer reads it, and deleting the copies restores the tree.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/corrected_tree_checker_testing.h"
#include "e2e/end_to_end_testing.h"
#include "foundation/platform/fresh_folder_testing.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = fs::path(KNOBFLIP_SHARED_DIR) / "corpus";
const fs::path kArchive = fs::path(KNOBFLIP_SHARED_DIR) / "ldraw-complete.tar.xz";
const fs::path kBench = fs::path(KNOBFLIP_SHARED_DIR) / "bench";
// The library that the benchmark models were made for.
const fs::path kBenchLibrary = fs::path(KNOBFLIP_SHARED_DIR) / "ldraw";
// The user and group that the runs with -l are made as: nobody, who may not write the library.
const int kOtherUser = 65534;

struct CorpusModel {
  std::string name;
  bool mpd;
};

// The models of the manifest, in its order.
std::vector<CorpusModel> corpusModels() {
  std::vector<CorpusModel> models;
  std::ifstream manifest(kCorpus / "MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::istringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    if (fields.size() > 5) models.push_back({fields[0], fields[5] == "MPD"});
  }
  return models;
}

bool isCopy(const std::string& name) {
  const std::string extension = fs::path(name).extension().string();
  return extension == ".kfs" || extension == ".kf2";
}

std::string lastLineOf(const std::string& text) {
  const std::size_t start = text.rfind('\n', text.size() < 2 ? 0 : text.size() - 2);
  return start == std::string::npos ? text : text.substr(start + 1);
}

class CorpusTest : public EndToEndTest {
 protected:
  // The complete library, unpacked once for the test program.
  static void SetUpTestSuite() {
    if (!fs::exists(kArchive) || !fs::exists(kCorpus / "MANIFEST.tsv")) return;
    unpacked = makeFreshFolder("knobflip-library-");
    const std::string command = "tar -xJf '" + kArchive.string() + "' -C '" + unpacked + "'";
    if (unpacked.empty() || std::system(command.c_str()) != 0) TearDownTestSuite();
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!unpacked.empty()) fs::remove_all(unpacked, ignored);
    unpacked.clear();
  }

  void SetUp() override {
    if (unpacked.empty()) GTEST_SKIP() << "no corpus or complete library in " << KNOBFLIP_SHARED_DIR;
    EndToEndTest::SetUp();
  }

  // Stages MODEL, found in SOURCE, into its own folder below the work folder, with its siblings
  // beside it, a file that places it through a mirror, and a library of the files the two trees need
  // from LIBRARY (the complete one by default); returns the folder.
  std::string Stage(const CorpusModel& model, const fs::path& source = kCorpus, std::string library = "") {
    if (library.empty()) library = unpacked;
    const std::string folder = fs::path(model.name).stem().string();
    MakeFolder(folder + "/model");
    fs::copy_file(source / model.name, Path(folder + "/model/" + model.name));
    const fs::path siblings = source / (model.name + ".siblings");
    if (fs::exists(siblings)) fs::copy(siblings, Path(folder + "/model"), fs::copy_options::recursive);
    Write(folder + "/model/mirror.ldr", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 " + model.name + "\n");
    CorrectedTreeChecker needs(Path(folder + "/model"), library);
    needs.check("mirror.ldr", "mirror.ldr");
    mirroredStuds = needs.mirroredStuds();
    for (const std::string& file : needs.filesRead()) {
      const fs::path relative = fs::path(file).lexically_relative(library);
      if (relative.empty() || *relative.begin() == "..") continue;
      const fs::path staged = fs::path(Path(folder + "/ldraw")) / relative;
      fs::create_directories(staged.parent_path());
      fs::copy_file(file, staged);
    }
    for (const char* library : {"/ldraw/parts", "/ldraw/p", "/ldraw/models"}) MakeFolder(folder + library);
    SetEnv("LDRAWDIR", Path(folder + "/ldraw"));
    return folder;
  }

  // Deletes the copies that ARGUMENTS made in FOLDER, the same arguments given with -d, and checks
  // that FOLDER is then exactly BEFORE again.
  void ExpectDeletionRestores(const std::string& folder, const std::vector<std::string>& arguments,
                              const Tree& before) {
    std::vector<std::string> deletion = {"-d"};
    deletion.insert(deletion.end(), arguments.begin(), arguments.end());
    RunIn(folder + "/model", deletion);
    EXPECT_EQ(0, ExitCode());
    EXPECT_EQ(before, Snapshot(folder));
  }

  // Corrects TOP in FOLDER with ARGUMENTS and checks the result: exactly the originals stay as they
  // were, the corrected tree passes the checker (which counts hollow studs as studs where -a does),
  // every copy is part of it, and deleting the copies restores the tree. Returns the number of copies;
  // RESULT, when given, gets the result line.
  int CorrectAndRestore(const std::string& folder, const std::string& top,
                        const std::vector<std::string>& options, std::string* result = nullptr) {
    const Tree before = Snapshot(folder);
    std::vector<std::string> arguments = options;
    arguments.push_back(top);
    const std::string output = RunIn(folder + "/model", arguments);
    EXPECT_EQ(0, ExitCode()) << output;
    const std::string copyName = fs::path(top).stem().string() + ".kfs";
    const bool created = lastLineOf(output) == "File created or updated: " + copyName + ".\n";
    EXPECT_TRUE(created || lastLineOf(output) == "No changes needed for " + top + ".\n") << output;
    if (result != nullptr) *result = lastLineOf(output);

    const bool hollowStuds = std::find(options.begin(), options.end(), "-a") != options.end();
    CorrectedTreeChecker checker(Path(folder + "/model"), Path(folder + "/ldraw"), hollowStuds);
    EXPECT_EQ("", checker.check(top, created ? copyName : top));
    int copies = 0;
    for (const auto& [name, text] : Snapshot(folder)) {
      if (before.count(name) != 0) {
        EXPECT_EQ(before.at(name), text) << "original changed: " << name;
        continue;
      }
      ++copies;
      EXPECT_TRUE(isCopy(name)) << "unexpected file " << name;
      EXPECT_EQ(1u, checker.filesRead().count(fs::path(Path(folder + "/" + name)).lexically_normal().string()))
          << "copy outside the corrected tree: " << name;
    }
    ExpectDeletionRestores(folder, arguments, before);
    return copies;
  }

#ifndef _WIN32
  // Why the runs cannot be made as the other user here, or "" when they can: only root can drop to
  // another user (and permission bits alone stop nothing for root), through setpriv in the child.
  std::string CannotRunAsOtherUser() {
    if (geteuid() != 0) return "the test runs as a user who cannot run the tool as another";
    if (!fs::exists(kSetpriv)) return "no " + kSetpriv;
    const char* wrapper = std::getenv("KNOBFLIP_WRAPPER");
    ownWrapper = wrapper != nullptr ? wrapper : "";
    otherUserWrapper = kSetpriv + " --reuid=65534 --regid=65534 --clear-groups " + ownWrapper;
    AsOtherUser(true);
    const std::string usage = Run({});
    AsOtherUser(false);
    if (ExitCode() != 0 || usage.find("Usage:") == std::string::npos) {
      return "the other user cannot run " + std::string(KNOBFLIP_BINARY) + " here: " + Stderr();
    }
    return std::string();
  }

  // Has the runs that follow made as the other user, or as the test's own.
  void AsOtherUser(bool other) {
    const std::string& wrapper = other ? otherUserWrapper : ownWrapper;
    if (wrapper.empty()) {
      unsetenv("KNOBFLIP_WRAPPER");
    } else {
      setenv("KNOBFLIP_WRAPPER", wrapper.c_str(), 1);
    }
  }

  // Hands the model folder of FOLDER, and all it holds, to the other user, its folders writable by
  // their owner as they were not in the corpus; the library stays root's.
  void HandOver(const std::string& folder) {
    const std::string model = Path(folder + "/model");
    ASSERT_EQ(0, lchown(model.c_str(), kOtherUser, kOtherUser));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(model)) {
      ASSERT_EQ(0, lchown(entry.path().c_str(), kOtherUser, kOtherUser)) << entry.path();
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
  }

  // Corrects TOP in FOLDER with -l and OPTIONS as the other user, and checks the result against
  // RESULT, that of the run without -l on a writable library: the same exit code (0) and result
  // line, the library and every original as they were, the corrected tree passes the checker (which
  // finds each copy in the model's folder first), only copies and their folders added in the model's
  // folder, and deleting the copies restores the model's folder exactly, folders included.
  void CorrectIntoModelFolder(const std::string& folder, const std::string& top,
                              const std::vector<std::string>& options, const std::string& result) {
    const Tree before = Snapshot(folder);
    std::vector<std::string> arguments = {"-l"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(top);
    const std::string output = RunIn(folder + "/model", arguments);
    EXPECT_EQ(0, ExitCode()) << output;
    EXPECT_EQ(result, lastLineOf(output)) << output;
    const std::string copyName = fs::path(top).stem().string() + ".kfs";
    const bool created = result == "File created or updated: " + copyName + ".\n";
    CorrectedTreeChecker checker(Path(folder + "/model"), Path(folder + "/ldraw"));
    EXPECT_EQ("", checker.check(top, created ? copyName : top));
    for (const auto& [name, text] : Snapshot(folder)) {
      if (before.count(name) != 0) {
        EXPECT_EQ(before.at(name), text) << "original changed: " << name;
        continue;
      }
      EXPECT_EQ(0u, name.rfind("model/", 0)) << "written outside the model's folder: " << name;
      if (name.back() == '/') continue;
      EXPECT_TRUE(isCopy(name)) << "unexpected file " << name;
      EXPECT_EQ(1u,
                checker.filesRead().count(fs::path(Path(folder + "/" + name)).lexically_normal().string()))
          << "copy outside the corrected tree: " << name;
    }
    ExpectDeletionRestores(folder, arguments, before);
  }

  // Corrects the mirror file of MODEL, staged from SOURCE with LIBRARY, without -l as root and then
  // with -l as the other user (see CorrectIntoModelFolder).
  void CompareIntoModelFolder(const CorpusModel& model, const fs::path& source = kCorpus,
                              const std::string& library = "") {
    const std::string folder = Stage(model, source, library);
    const std::vector<std::string> options =
        model.mpd ? std::vector<std::string>{"-m"} : std::vector<std::string>{};
    std::string result;
    CorrectAndRestore(folder, "mirror.ldr", options, &result);
    HandOver(folder);
    AsOtherUser(true);
    CorrectIntoModelFolder(folder, "mirror.ldr", options, result);
    AsOtherUser(false);
  }

  const std::string kSetpriv = "/usr/bin/setpriv";
  // What runs the binary (KNOBFLIP_WRAPPER) for the test's own user, and for the other.
  std::string ownWrapper;
  std::string otherUserWrapper;
#endif

  // How many stud references show mirrored in the mirror file's tree, set by Stage.
  int mirroredStuds = 0;
  static std::string unpacked;
};

std::string CorpusTest::unpacked;

TEST_F(CorpusTest, WithTheOptionEveryModelIsCorrectedAsItIsAndThroughAMirror) {
  const std::vector<CorpusModel> models = corpusModels();
  EXPECT_EQ(70u, models.size());
  for (const CorpusModel& model : models) {
    SCOPED_TRACE(model.name);
    const std::string folder = Stage(model);
    CorrectAndRestore(folder, model.name, {"-m"});
    EXPECT_EQ(mirroredStuds > 0, CorrectAndRestore(folder, "mirror.ldr", {"-m"}) > 0);
  }
}

// With -a the hollow studs are corrected too, in every model the plain and the MPD ones alike, and
// some mirror more studs than the stud primitives alone.
TEST_F(CorpusTest, WithHollowStudsEveryModelIsCorrectedAsItIsAndThroughAMirror) {
  int moreStudsMirrored = 0;
  for (const CorpusModel& model : corpusModels()) {
    SCOPED_TRACE(model.name);
    const std::string folder = Stage(model);
    CorrectedTreeChecker needs(Path(folder + "/model"), Path(folder + "/ldraw"), true);
    needs.check("mirror.ldr", "mirror.ldr");
    moreStudsMirrored += needs.mirroredStuds() > mirroredStuds;
    CorrectAndRestore(folder, model.name, {"-a", "-m"});
    EXPECT_EQ(needs.mirroredStuds() > 0, CorrectAndRestore(folder, "mirror.ldr", {"-a", "-m"}) > 0);
  }
  EXPECT_LT(0, moreStudsMirrored);
}

TEST_F(CorpusTest, WithoutTheOptionPlainModelsAreCorrectedAndMPDModelsRefused) {
  for (const CorpusModel& model : corpusModels()) {
    SCOPED_TRACE(model.name);
    const std::string folder = Stage(model);
    if (!model.mpd) {
      CorrectAndRestore(folder, model.name, {});
      CorrectAndRestore(folder, "mirror.ldr", {});
      continue;
    }
    const Tree before = Snapshot(folder);
    for (const std::string& top : {model.name, std::string("mirror.ldr")}) {
      const std::string output = RunIn(folder + "/model", {top});
      EXPECT_NE(std::string::npos, output.find(model.name + " is an MPD file.  MPD files are not supported.\n"))
          << output;
      EXPECT_EQ("Processing aborted for " + top + ".\n", lastLineOf(output));
      EXPECT_EQ(0, ExitCode());
    }
    EXPECT_EQ(before, Snapshot(folder));
  }
}

#ifndef _WIN32
// The library belongs to root and the model's folder to the user who runs the tool, as where the
// library was installed by the system: with -l every copy goes into the model's folder.
TEST_F(CorpusTest, WithModelFolderCopiesAReadOnlyLibraryStaysAsItIs) {
  const std::string reason = CannotRunAsOtherUser();
  if (!reason.empty()) GTEST_SKIP() << reason;
  for (const CorpusModel& model : corpusModels()) {
    SCOPED_TRACE(model.name);
    CompareIntoModelFolder(model);
  }
  // The whole-library benchmark model reads most of the complete library: it is left to the benchmarks.
  for (const char* name : {"model_1000.ldr", "model_10000.ldr"}) {
    SCOPED_TRACE(name);
    if (!fs::exists(kBench / name)) GTEST_SKIP() << "no benchmark model " << name;
    CompareIntoModelFolder({name, false}, kBench, kBenchLibrary.string());
  }
}
#endif

}  // namespace
