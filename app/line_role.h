#ifndef KNOBFLIP_APP_LINE_ROLE_H
#define KNOBFLIP_APP_LINE_ROLE_H

#include "foundation/mat4.h"

class BRXLine;
class BRXModelLine;

/// What one line of a model, placed by a transform, is to the correction. StudScan decides each
/// line's role with roleOf and notes the lines that the copy changes in a ModelCorrection, which
/// the writer follows; the names that a copy holds are worked out from the same roles.
struct LineRole {
  enum Kind {
    /// Copied as written: no model line, a later piece of a long line, or a reference whose
    /// sub-file did not load.
    kText,
    /// A reference to a stud that shows the right way round: copied as written.
    kStud,
    /// A reference to a stud that shows mirrored: its copy gets the local Z axis flipped.
    kMirroredStud,
    /// A reference to any other sub-file: scanned under `accumulated`, and pointed at the sub-file's
    /// copy when that needs one.
    kSubFile,
  };

  Kind kind;
  /// The line as a reference for every kind but kText, for which it is null.
  BRXModelLine* reference;
  /// The transform that places the referenced sub-file: the model's times the line's own. All zero for
  /// kText.
  Mat4 accumulated;
};

/// The role of LINE, a line object or null for a geometry line, in a model placed by TRANSFORM, where
/// the hollow stud counts as a stud when HOLLOWSTUDS (see isStud). Decided in this order: whether the
/// line is a reference to a loaded sub-file, then its accumulated transform, whether the sub-file is a
/// stud, and for a stud whether the accumulated transform mirrors.
LineRole roleOf(BRXLine* line, const Mat4& transform, bool hollowStuds);

#endif
