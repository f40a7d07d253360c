#include "app/stud_reference.h"

#include <string_view>

#include "foundation/string_utils.h"
#include "loader/brx_model.h"
#include "loader/brx_model_line.h"

BRXModelLine* loadedReference(BRXLine* line) {
  if (line == nullptr || line->getLineType() != BRXLineTypeModel || !line->startsItsLine()) return nullptr;
  BRXModelLine* reference = static_cast<BRXModelLine*>(line);
  return reference->getModel() != nullptr ? reference : nullptr;
}

namespace {

// Whether the last component of NAME is the hollow stud's file name. The whole component is compared:
// other primitives end in the same letters, such as a stud filler, whose shape a flip would change.
bool isHollowStudName(std::string_view name) {
  constexpr std::string_view kHollowStud = "stud2.dat";
  if (!endsWith(name, kHollowStud)) return false;
  const std::size_t before = name.size() - kHollowStud.size();
  return before == 0 || name[before - 1] == '/' || name[before - 1] == '\\';
}

}  // namespace

bool isStud(BRXModel* model, bool hollowStuds) {
  // A section has no file of its own: its own name tells.
  const std::string_view name =
      model->isSection() ? std::string_view(model->getSectionName(), model->getSectionNameLength())
                         : std::string_view(model->getFilename(), model->getFilenameLength());
  return endsWith(name, "stud.dat") || (hollowStuds && isHollowStudName(name));
}
