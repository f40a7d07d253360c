#ifndef KNOBFLIP_APP_ORIGINAL_FILES_H
#define KNOBFLIP_APP_ORIGINAL_FILES_H

#include <set>

#include "foundation/platform/platform.h"
#include "foundation/ref_object.h"

class BRXModel;
class BRXRootModel;

/// The files of a loaded model tree: the root model's, every sub-model's, and those the tree refers
/// to that are there but could not be read. A corrected copy must never take the place of one of
/// them.
class OriginalFiles : public RefObject {
 public:
  /// Notes the file of ROOT, of every model of its tree and every unreadable file of the tree
  /// (count 1, owned by the caller).
  explicit OriginalFiles(BRXRootModel* root);

  /// Whether IDENTITY is that of one of the files: whether a path that leads to it, as the file
  /// system resolves paths (links, letter case), names one of them.
  bool contains(const platform::FileIdentity& identity) const;

  /// Writes the identity of the file of MODEL into IDENTITY: as the system told it when the file
  /// was read, else as it tells it for the model's path now; false when it tells none.
  static bool identify(BRXModel* model, platform::FileIdentity* identity);

 protected:
  ~OriginalFiles() override = default;

 private:
  void note(BRXModel* model);

  // Each file is looked at once, however many copies are checked against it.
  std::set<platform::FileIdentity> identities;
};

#endif
