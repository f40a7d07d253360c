#ifndef KNOBFLIP_APP_MODEL_CORRECTION_H
#define KNOBFLIP_APP_MODEL_CORRECTION_H

#include <cstdint>
#include <vector>

#include "foundation/ref_object.h"
#include "foundation/typed_object_array.h"
#include "loader/brx_model_line.h"

/// What the corrected copy of one model under one transform changes, as the scan decided it: the
/// stud references that show mirrored, whose local Z axis the copy flips, and the references whose
/// sub-files got copies of their own (or variants), which the copy points at them. The scan notes
/// both as it meets them, so each is in file order, the order in which the writer goes through the
/// lines; the writer changes exactly these lines and copies every other one as it was read.
class ModelCorrection : public RefObject {
 public:
  /// A correction (count 1) that changes nothing yet.
  ModelCorrection();

  void dealloc() override;

  /// Notes that the copy flips the stud reference at INDEX among the model's lines, after every
  /// index noted before.
  void flipStud(uint32_t index) { flippedStuds.push_back(index); }
  /// Notes that the copy points REFERENCE (retained), after every reference noted before, at its
  /// sub-file's copy.
  void redirect(BRXModelLine* reference) { redirects->addObject(reference); }

  /// The indexes among the model's lines of the stud references flipped, ascending.
  const std::vector<uint32_t>& getFlippedStuds() const { return flippedStuds; }
  /// The redirected references in file order; the correction keeps its reference.
  TypedObjectArray<BRXModelLine>* getRedirects() const { return redirects; }

 protected:
  ~ModelCorrection() override = default;

 private:
  std::vector<uint32_t> flippedStuds;
  TypedObjectArray<BRXModelLine>* redirects;
};

#endif
