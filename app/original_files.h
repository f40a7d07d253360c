#ifndef KNOBFLIP_APP_ORIGINAL_FILES_H
#define KNOBFLIP_APP_ORIGINAL_FILES_H

#include "foundation/ref_object.h"
#include "foundation/string_array.h"

class BRXRootModel;

/// The files a loaded model tree was read from: the root model's and every sub-model's. A corrected
/// copy must never take the place of one of them.
class OriginalFiles : public RefObject {
 public:
  /// Notes the file of ROOT and of every model of its tree (count 1, owned by the caller).
  explicit OriginalFiles(BRXRootModel* root);

  void dealloc() override;

  /// Whether PATH names one of the files, as the file system resolves paths (links, letter case).
  bool contains(const char* path) const;

 protected:
  ~OriginalFiles() override = default;

 private:
  StringArray* paths;
};

#endif
