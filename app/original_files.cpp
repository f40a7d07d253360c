/*
 * Collects file identities into one set at construction, so that contains compares identities
 * rather than paths.
 */
#include "app/original_files.h"

#include "loader/brx_root_model.h"

OriginalFiles::OriginalFiles(BRXRootModel* root) {
  note(root);
  TypedObjectArray<BRXModel>* models = root->getTreeModels();
  for (uint32_t i = 0; i < models->getCount(); ++i) note(models->objectAtIndex(i));
  identities.insert(root->getUnreadableFiles().begin(), root->getUnreadableFiles().end());
}

bool OriginalFiles::contains(const platform::FileIdentity& identity) const {
  return identities.count(identity) != 0;
}

bool OriginalFiles::identify(BRXModel* model, platform::FileIdentity* identity) {
  // The path is asked second, as it may lead to another file by now.
  return model->getFileIdentity(identity) || platform::identifyFile(model->getFilename(), identity);
}

void OriginalFiles::note(BRXModel* model) {
  platform::FileIdentity identity;
  // Models that share a file add one entry, as the set drops duplicates.
  if (identify(model, &identity)) identities.insert(identity);
}
