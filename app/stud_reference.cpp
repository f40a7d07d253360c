#include "app/stud_reference.h"

#include <string_view>

#include "foundation/string_utils.h"
#include "loader/brx_model.h"
#include "loader/brx_model_line.h"

BRXModelLine* loadedReference(BRXLine* line) {
  if (line == nullptr || line->getLineType() != BRXLineTypeModel || line->isContinuation()) return nullptr;
  BRXModelLine* reference = static_cast<BRXModelLine*>(line);
  return reference->getModel() != nullptr ? reference : nullptr;
}

bool isStud(BRXModel* model) {
  // A section has no file of its own: its own name tells.
  const std::string_view name =
      model->isSection() ? std::string_view(model->getSectionName(), model->getSectionNameLength())
                         : std::string_view(model->getFilename(), model->getFilenameLength());
  return endsWith(name, "stud.dat");
}
