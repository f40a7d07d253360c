#ifndef KNOBFLIP_LOADER_BRX_ROOT_MODEL_H
#define KNOBFLIP_LOADER_BRX_ROOT_MODEL_H

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_set>

#include "foundation/platform/platform.h"
#include "loader/brx_model.h"
#include "loader/brx_reference_memo.h"

/// The model of the file a caller asks to load: the top of a model tree. It holds the tree's
/// sub-model cache while the tree loads and answers the tree-wide questions for every model in it.
class BRXRootModel : public BRXModel {
 public:
  /// An empty root model (count 1) with no cache, normal studs and coloured edges.
  BRXRootModel();

  RefObject* copy() override;
  /// Releases the cache and the whole tree, reference cycles included.
  void dealloc() override;
  /// Whether the sections of each MPD file of the tree belong to that file alone; off for a new
  /// root model, and set before load.
  void setSectionsPerFile(bool perFile) { sectionsPerFile = perFile; }
  /// Whether the passes read every geometry line, to report those they cannot read; on for a new
  /// root model. Those reports are warnings, and a geometry line changes nothing else: a run that
  /// shows no warning need not read them.
  void setGeometryChecked(bool checked) { geometryChecked = checked; }
  /// Which files of the tree keep their text once loaded: a model of the tree, its pass done, lets
  /// go of its file's text where KEPT says false of it, as for a file that nothing reads again. Every
  /// file keeps its text without it; set before load.
  void setTextKept(std::function<bool(BRXModel*)> kept) { textKept = std::move(kept); }
  /// Whether MODEL, a model of the tree whose pass is done, keeps its file's text.
  bool keepsTextOf(BRXModel* model) const { return !textKept || textKept(model); }

  /// Loads the file PATH (opened as written) with its whole tree of sub-files. False, after posting
  /// an error-level report, when there is no library directory or the file does not open.
  virtual bool load(const char* path);
  /// Whether the whole tree was loaded: false once a report of level error was made during the
  /// load, such as for a sub-file that is there but could not be read.
  bool isComplete() const { return !incomplete; }
  /// The files of the tree that are there but could not be opened or read to their end, each
  /// reported once: as much the model's files as those that loaded.
  const std::set<platform::FileIdentity>& getUnreadableFiles() const { return unreadableFiles; }
  /// Prints the number of live models, then the tree dump.
  virtual void print();
  using BRXModel::print;

 protected:
  // The models of the tree answer what they share from here.
  friend class BRXModel;

  BRXRootModel(const BRXRootModel& source);
  ~BRXRootModel() override = default;

 private:
  void releaseCache();
  void releaseUnheldTreeModels();

  Dictionary* subModelCache;
  BRXReferenceMemo referenceMemo;
  TypedObjectArray<BRXModel>* treeModels;
  std::function<bool(BRXModel*)> textKept;
  // The files of the tree reported as unreadable, so that each is reported once.
  std::set<platform::FileIdentity> unreadableFiles;
  Arena* lineArena;
  // The working directory while the tree loads; empty otherwise, or when it could not be read.
  std::string workingDirectory;
  // Kept while the tree loads, when the folder listings stay as they are; empty otherwise.
  std::unordered_set<std::string> missingSubFiles;
  unsigned lowResStuds : 1;
  unsigned blackEdges : 1;
  unsigned sectionsPerFile : 1;
  unsigned incomplete : 1;
  unsigned loading : 1;
  unsigned geometryChecked : 1;
};

#endif
