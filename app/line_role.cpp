/*
 * Gives one model line its role, working out the accumulated transform only for references and
 * asking about mirroring only for studs.
 */
#include "app/line_role.h"

#include "app/mirroring.h"
#include "app/stud_reference.h"
#include "loader/brx_model_line.h"

LineRole roleOf(BRXLine* line, const Mat4& transform, bool hollowStuds) {
  // Empty braces zero the fields, which the early return for kText relies on.
  LineRole role{};
  role.reference = loadedReference(line);
  if (role.reference == nullptr) {
    role.kind = LineRole::kText;
    return role;
  }
  multiplyMatrix(transform, role.reference->getMatrix(), role.accumulated);
  if (!isStud(role.reference->getModel(), hollowStuds)) {
    role.kind = LineRole::kSubFile;
  } else {
    // A mirroring parent and a mirroring line cancel out, giving kStud.
    role.kind = mirrors(role.accumulated) ? LineRole::kMirroredStud : LineRole::kStud;
  }
  return role;
}
