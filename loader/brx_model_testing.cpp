/*
 * Gives loader tests a small library on disk, a text record of posted load errors and a fixture
 * that builds a model tree from text. A global environment starts the recorder and points LDRAWDIR
 * at the library before the first test. Each test then works in its own folder: SetUp enters it,
 * empties the record and notes the model count, Load writes and loads a file there, and TearDown
 * releases the tree and compares the count. Recorder and library are shared by the whole process;
 * between tests only the recorded text is reset.
 */
#include "loader/brx_model_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "foundation/alert_center.h"
#include "foundation/platform/fresh_folder_testing.h"
#include "foundation/string_array.h"
#include "loader/brx_load_error.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // Separated by '/' on every system, as the loader separates the paths it builds.
  folder = fs::path(makeFreshFolder("knobflip-")).generic_string();
  // ADD_FAILURE marks the test failed but does not stop it, and it works in a constructor, where
  // the fatal assertions cannot be used.
  if (folder.empty()) ADD_FAILURE() << "no temporary folder";
}

TempFolder::~TempFolder() {
  std::error_code error;
  // The overload with an error code keeps the destructor from throwing; a folder that cannot be
  // removed is left behind silently.
  fs::remove_all(folder, error);
}

std::string TempFolder::write(const std::string& relativePath, const std::string& content) const {
  fs::path path = fs::path(folder) / relativePath;
  fs::create_directories(path.parent_path());
  // The unnamed stream closes at the end of this statement, so the content is on disk before the
  // path is returned. Binary mode keeps each "\n" a single byte on every system.
  std::ofstream(path, std::ios::binary) << content;
  return path.generic_string();
}

std::string TempFolder::makeFolder(const std::string& relativePath) const {
  fs::path path = fs::path(folder) / relativePath;
  fs::create_directories(path);
  return path.generic_string();
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& folder)
    : saved(fs::current_path().string()) {
  // The old directory is already in saved here, since member initializers run before the body.
  fs::current_path(folder);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() { fs::current_path(saved); }

namespace {

// The loader separates folders with '/'; a backslash in a name given to it stays, on every system.
std::string afterLastSlash(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Hears every load error of the process; lives until the process ends, as the center requires.
class LoadErrorRecorder : public RefObject {
 public:
  void record(Alert* alert) {
    // The cast relies on recorder() subscribing this method to BRXLoadError::kAlertKind alone.
    BRXLoadError* error = static_cast<BRXLoadError*>(alert);
    std::string line = error->getLevel() == LevelError ? "E " : "W ";
    line += error->getTypeName();
    line += " ";
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole name stays;
    // "parts/s/3001s01.dat" becomes "3001s01.dat".
    line += error->getFilename() == nullptr ? "<none>" : afterLastSlash(error->getFilename());
    // -1 stands for an error without a line number, and the ":<number>" part is then left out.
    if (error->getLineNumber() != -1) {
      line += ":" + std::to_string(error->getLineNumber());
    }
    line += ": ";
    line += error->getMessage() == nullptr ? "<null>" : error->getMessage();
    if (StringArray* details = static_cast<StringArray*>(error->getDetails())) {
      for (uint32_t i = 0; i < details->getCount(); ++i) {
        line += std::string(" | ") + details->stringAtIndex(i);
      }
    }
    text += line + "\n";
  }

  std::string text;
};

LoadErrorRecorder* recorder() {
  // The initializer runs once, on the first call, so the process has one subscription however
  // often this is called. Errors posted before that call are not recorded.
  static LoadErrorRecorder* instance = [] {
    LoadErrorRecorder* created = new LoadErrorRecorder;
    AlertCenter::subscribe(BRXLoadError::kAlertKind, created,
                           static_cast<AlertCallback>(&LoadErrorRecorder::record));
    return created;
  }();
  return instance;
}

// A small library in the letter case of a real one; the models refer to its files in any case.
const char* const kLibraryFiles[][2] = {
    {"p/stud.dat", "0 Stud\n4 16 1 0 1 -1 0 1 -1 0 -1 1 0 -1\n"},
    {"p/stu2.dat", "0 Stud Low Resolution\n"},
    {"p/stu23.dat", "0 Stud Tube Low Resolution\n"},
    {"p/stud3.dat", "0 Stud Tube\n"},
    {"p/both.dat", "0 Found in p\n"},
    {"parts/both.dat", "0 Found in parts\n"},
    {"parts/3001.dat",
     "0 Brick  2 x  4\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\3001s01.dat\n1 16 10 0 0 1 0 0 0 1 0 0 0 1 "
     "STUD.DAT\n"},
    {"parts/s/3001s01.dat", "0 ~Brick  2 x  4 without Front Face\n"},
    {"models/sample.ldr", "0 Sample model\n"},
};

class TestLibraryEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    recorder();
    setEnvironmentVariable("LDRAWDIR", testLibraryDirectory().c_str());
  }
};

// The variable exists for its initializer, which registers the environment during static
// initialization, ahead of the test run. GoogleTest owns the object and deletes it.
[[maybe_unused]] testing::Environment* const gTestLibrary =
    testing::AddGlobalTestEnvironment(new TestLibraryEnvironment);

}  // namespace

std::string treeDumpOf(BRXRootModel* root) {
  // GoogleTest allows one capture of standard output at a time, so the caller must not have one
  // open.
  testing::internal::CaptureStdout();
  root->print();
  return testing::internal::GetCapturedStdout();
}

std::string postedLoadErrors() { return recorder()->text; }

void clearPostedLoadErrors() { recorder()->text.clear(); }

const std::string& testLibraryDirectory() {
  static TempFolder library;
  // A static initialized by a lambda writes the files once, on the first call; library is declared
  // above it because the lambda writes through it. The folder goes when statics are destroyed at
  // exit.
  static const bool written = [] {
    for (const auto& file : kLibraryFiles) {
      library.write(file[0], file[1]);
    }
    return true;
  }();
  static_cast<void>(written);
  return library.path();
}

void ModelTreeTest::SetUp() {
  workingDirectory = new ScopedWorkingDirectory(folder.path());
  clearPostedLoadErrors();
  modelCountBefore = BRXModel::getModelCount();
}

void ModelTreeTest::TearDown() {
  // The tree must go before the count is compared, or its own models would show up as leaks. A
  // test that holds further models has to release them before this runs.
  releaseObject(root);
  root = nullptr;
  EXPECT_EQ(modelCountBefore, BRXModel::getModelCount()) << "models left alive after the tree was released";
  // Leaves the folder before the folder member's destructor removes it; some systems refuse to
  // remove a current directory.
  delete workingDirectory;
  workingDirectory = nullptr;
}

// Each call replaces the previous tree, whose reference the fixture gives up. The result of the
// load goes to loaded, and the root is returned even when that is false. The fixture keeps
// ownership, so the caller must not release it.
BRXRootModel* ModelTreeTest::Load(const std::string& text, bool sectionsPerFile,
                                  std::function<bool(BRXModel*)> textKept) {
  Write("main.ldr", text);
  releaseObject(root);
  root = new BRXRootModel();
  // Both settings are made before load so that they apply while the files are read.
  root->setSectionsPerFile(sectionsPerFile);
  root->setTextKept(std::move(textKept));
  loaded = root->load("main.ldr");
  return root;
}

BRXLine* ModelTreeTest::LineAt(BRXModel* model, uint32_t index) {
  if (model == nullptr || index >= model->getLines().getCount()) {
    return nullptr;
  }
  return model->getLines().getObject(index);
}

BRXModelLine* ModelTreeTest::ModelLineAt(BRXModel* model, uint32_t index) {
  BRXLine* line = LineAt(model, index);
  // The line type is checked before the downcast, which itself checks nothing.
  return line != nullptr && line->getLineType() == BRXLineTypeModel ? static_cast<BRXModelLine*>(line)
                                                                    : nullptr;
}

BRXDrawLine* ModelTreeTest::DrawLineAt(BRXModel* model, uint32_t index) {
  BRXLine* line = LineAt(model, index);
  return line != nullptr && line->isDrawingLine() ? static_cast<BRXDrawLine*>(line) : nullptr;
}

BRXModel* ModelTreeTest::SubModelAt(BRXModel* model, uint32_t index) {
  BRXModelLine* line = ModelLineAt(model, index);
  return line == nullptr ? nullptr : line->getModel();
}
