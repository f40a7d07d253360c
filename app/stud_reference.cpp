#include "app/stud_reference.h"

#include "foundation/string_utils.h"
#include "loader/brx_model.h"
#include "loader/brx_model_line.h"

BRXModelLine* loadedReference(BRXLine* line) {
  if (line->getLineType() != BRXLineTypeModel || line->isContinuation()) return nullptr;
  BRXModelLine* reference = static_cast<BRXModelLine*>(line);
  return reference->getModel() != nullptr ? reference : nullptr;
}

bool isStud(BRXModel* model) {
  // A section has no file of its own: its own name tells.
  const char* name = model->isSection() ? model->getSectionName() : model->getFilename();
  return name != nullptr && endsWith(name, "stud.dat");
}
