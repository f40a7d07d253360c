#ifndef KNOBFLIP_LOADER_BRX_MODEL_TESTING_H
#define KNOBFLIP_LOADER_BRX_MODEL_TESTING_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/platform/scoped_environment_testing.h"
#include "loader/brx_model_line.h"
#include "loader/brx_root_model.h"
#include "loader/model_text_testing.h"

/// A fresh folder below the system's temporary folder, removed with its contents at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return folder; }
  /// Writes CONTENT to RELATIVEPATH below the folder, making the folders on the way; returns the
  /// full path.
  std::string write(const std::string& relativePath, const std::string& content) const;
  /// Makes the folder RELATIVEPATH below this one; returns the full path.
  std::string makeFolder(const std::string& relativePath) const;

 private:
  std::string folder;
};

/// Makes FOLDER the working directory until the end of scope.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& folder);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::string saved;
};

/// Every load error posted in the test process since the last clear, one line each:
/// "W|E <type name> <file name without folders>[:<line number>]: <message>[ | <extra line>]...".
std::string postedLoadErrors();
void clearPostedLoadErrors();

/// What the tree dump of ROOT (root->print()) writes to standard output.
std::string treeDumpOf(BRXRootModel* root);

/// The LDraw library of the test process, with lower-case "parts", "p" and "models" folders;
/// LDRAWDIR names it before the first test runs. Its files are listed in brx_model_testing.cpp.
const std::string& testLibraryDirectory();

/// A working folder of its own for each test, a root model loaded from text written there, and
/// a check that releasing the tree frees every model.
class ModelTreeTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Writes CONTENT to NAME in the working folder.
  void Write(const std::string& name, const std::string& content) { folder.write(name, content); }
  /// Writes TEXT as "main.ldr" and loads it as a new root model, which the test holds; with
  /// SECTIONSPERFILE the sections of each MPD file belong to that file alone; TEXTKEPT, where given,
  /// tells which files keep their text (see BRXRootModel::setTextKept).
  BRXRootModel* Load(const std::string& text, bool sectionsPerFile = false,
                     std::function<bool(BRXModel*)> textKept = nullptr);
  /// The object of the line at INDEX of MODEL, or null when there is none (a geometry line has none).
  static BRXLine* LineAt(BRXModel* model, uint32_t index);
  /// The line at INDEX of MODEL as a model line, or null when it is none.
  static BRXModelLine* ModelLineAt(BRXModel* model, uint32_t index);
  /// The line at INDEX of MODEL as a drawing line with an object (a model line), or null when it is
  /// none.
  static BRXDrawLine* DrawLineAt(BRXModel* model, uint32_t index);
  /// The sub-model that the model line at INDEX of MODEL holds, or null.
  static BRXModel* SubModelAt(BRXModel* model, uint32_t index);

  TempFolder folder;
  BRXRootModel* root = nullptr;
  bool loaded = false;

 private:
  ScopedWorkingDirectory* workingDirectory = nullptr;
  int32_t modelCountBefore = 0;
};

#endif
