#ifndef KNOBFLIP_APP_SECTION_VARIANTS_H
#define KNOBFLIP_APP_SECTION_VARIANTS_H

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/mat4.h"

class BRXModel;
class ModelCorrection;

/// The corrected forms of the sections of MPD files that one scan decided on. A section has no file
/// of its own, so its corrected form is a variant section inside the copy of its file: "0 FILE" with
/// the section's name given the copy extension of its orientation, then its lines corrected. A copy
/// holds the variants that its corrected lines name, directly or through variants it holds, each
/// once, in the order the scan finished them: sub-variants first.
class SectionVariants {
 public:
  struct Variant {
    BRXModel* section;
    Mat4 transform;
    /// What the variant changes of the section's lines.
    ModelCorrection* correction;
    /// Its "0 FILE" name in a copy.
    std::string name;
  };

  SectionVariants() = default;
  ~SectionVariants();
  SectionVariants(const SectionVariants&) = delete;
  SectionVariants& operator=(const SectionVariants&) = delete;

  /// Notes the variant of SECTION under TRANSFORM, finished now, with its CORRECTION (retained).
  void add(BRXModel* section, const Mat4& transform, ModelCorrection* correction);

  /// The variants that the copy of a file's model under TRANSFORM, whose CORRECTION redirects
  /// references to copies and variants, holds, in the order they were finished.
  std::vector<const Variant*> namedBy(const Mat4& transform, ModelCorrection* correction) const;

  /// The name of the first of VARIANTS, the variants of the copy of MODEL under TRANSFORM with
  /// CORRECTION, that another sub-model name of the copy shares (as references find sections: see
  /// sectionKeyOf): one of the file's "0 FILE" names, another variant, or the name of a reference
  /// that the loader resolved to a file. Failing that, the first name of a reference of the copy
  /// redirected to a file's copy that one of the file's "0 FILE" names shares: a renderer would find
  /// that section in place of the copy. Empty when every name is unique.
  static std::string clashIn(BRXModel* model, const Mat4& transform, ModelCorrection* correction,
                             const std::vector<const Variant*>& variants);

 private:
  std::vector<Variant> variants;
  // The index in VARIANTS of each section's variant, by whether it mirrors.
  std::map<std::pair<BRXModel*, bool>, std::size_t> indexOf;
};

#endif
