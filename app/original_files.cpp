#include "app/original_files.h"

#include "loader/brx_root_model.h"

OriginalFiles::OriginalFiles(BRXRootModel* root) {
  note(root);
  TypedObjectArray<BRXModel>* models = root->getTreeModels();
  for (uint32_t i = 0; i < models->getCount(); ++i) note(models->objectAtIndex(i));
}

bool OriginalFiles::contains(const platform::FileIdentity& identity) const {
  return identities.count(identity) != 0;
}

void OriginalFiles::note(BRXModel* model) {
  // A model whose file did not tell its identity as it was read is looked up by its path.
  platform::FileIdentity identity;
  if (model->getFileIdentity(&identity) || platform::identifyFile(model->getFilename(), &identity)) {
    identities.insert(identity);
  }
}
