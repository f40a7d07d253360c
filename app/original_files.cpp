#include "app/original_files.h"

#include "loader/brx_root_model.h"

OriginalFiles::OriginalFiles(BRXRootModel* root) {
  note(root->getFilename());
  TypedObjectArray<BRXModel>* models = root->getTreeModels();
  for (uint32_t i = 0; i < models->getCount(); ++i) note(models->objectAtIndex(i)->getFilename());
}

bool OriginalFiles::contains(const platform::FileIdentity& identity) const {
  return identities.count(identity) != 0;
}

void OriginalFiles::note(const char* path) {
  platform::FileIdentity identity;
  if (platform::identifyFile(path, &identity)) identities.insert(identity);
}
