#include "app/original_files.h"

#include "foundation/platform/platform.h"
#include "loader/brx_root_model.h"

OriginalFiles::OriginalFiles(BRXRootModel* root) : paths(new StringArray(0, 1)) {
  paths->addString(root->getFilename());
  TypedObjectArray<BRXModel>* models = root->getTreeModels();
  for (uint32_t i = 0; i < models->getCount(); ++i) {
    paths->addString(models->objectAtIndex(i)->getFilename());
  }
}

void OriginalFiles::dealloc() {
  paths->release();
  paths = nullptr;
  RefObject::dealloc();
}

bool OriginalFiles::contains(const char* path) const {
  for (uint32_t i = 0; i < paths->getCount(); ++i) {
    if (platform::isSameFile(path, paths->stringAtIndex(i))) return true;
  }
  return false;
}
