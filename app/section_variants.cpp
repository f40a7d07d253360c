#include "app/section_variants.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/copy_name.h"
#include "app/line_role.h"
#include "app/mirroring.h"
#include "app/model_correction.h"
#include "foundation/string_utils.h"
#include "loader/brx_comment_line.h"
#include "loader/brx_model.h"
#include "loader/brx_section_key.h"

namespace {

// How often each key is a sub-model name of a copy.
using NameUses = std::map<std::string, int>;

// A reference of a copy that the loader resolved to a file: its name as the copy writes it, and
// whether the copy redirects it to a copy of the file.
struct FileReferenceName {
  std::string name;
  bool redirected;
};

// The sub-file name of REFERENCE as a copy writes it: as written, or, when REDIRECTED, with the copy
// extension for the transform ACCUMULATED.
std::string nameInCopy(BRXModelLine* reference, bool redirected, const Mat4& accumulated) {
  if (redirected) return redirectedName(reference, accumulated);
  const char* name = reference->getLine() + reference->getNameStart();
  return std::string(name, static_cast<std::size_t>(reference->getNameEnd() - reference->getNameStart()));
}

// Adds the names of the references that the loader resolved to files among the lines [BEGIN, END)
// of LINES, as a copy writes them: corrected under TRANSFORM with CORRECTION, or, with CORRECTION
// null, as written.
void addFileReferences(const BRXLines& lines, uint32_t begin, uint32_t end, const Mat4& transform,
                       ModelCorrection* correction, std::vector<FileReferenceName>* names) {
  std::set<BRXModelLine*> redirected;
  TypedObjectArray<BRXModelLine>* redirects = correction != nullptr ? correction->getRedirects() : nullptr;
  for (uint32_t i = 0; redirects != nullptr && i < redirects->getCount(); ++i) {
    redirected.insert(redirects->objectAtIndex(i));
  }
  for (uint32_t i = begin; i < end; ++i) {
    // Stud or not, a reference that is not redirected keeps its name as written.
    const LineRole role = roleOf(lines.getObject(i), transform, false);
    if (role.kind == LineRole::kText || role.reference->getModel()->isSection()) continue;
    const bool isRedirected = redirected.count(role.reference) != 0;
    names->push_back({nameInCopy(role.reference, isRedirected, role.accumulated), isRedirected});
  }
}

uint32_t lineCountOf(BRXModel* model) { return model->getLines().getCount(); }

// The number of leading lines of MODEL that are its own.
uint32_t ownLineCountOf(BRXModel* model) {
  const uint32_t own = static_cast<uint32_t>(model->getOwnLineCount());
  return own < lineCountOf(model) ? own : lineCountOf(model);
}

}  // namespace

SectionVariants::~SectionVariants() {
  for (Variant& variant : variants) releaseObject(variant.correction);
}

void SectionVariants::add(BRXModel* section, const Mat4& transform, ModelCorrection* correction) {
  const char* name = section->getSectionName();
  indexOf[{section, mirrors(transform)}] = variants.size();
  variants.push_back(
      {section, transform, retainObject(correction), replaceExtension(name, std::strlen(name), transform)});
}

std::vector<const SectionVariants::Variant*> SectionVariants::namedBy(const Mat4& transform,
                                                                      ModelCorrection* correction) const {
  std::vector<bool> named(variants.size(), false);
  std::vector<std::pair<const Mat4*, ModelCorrection*>> pending{{&transform, correction}};
  while (!pending.empty()) {
    const Mat4* placing = pending.back().first;
    TypedObjectArray<BRXModelLine>* references = pending.back().second->getRedirects();
    pending.pop_back();
    for (uint32_t i = 0; i < references->getCount(); ++i) {
      BRXModelLine* reference = references->objectAtIndex(i);
      if (!reference->getModel()->isSection()) continue;
      Mat4 accumulated;
      multiplyMatrix(*placing, reference->getMatrix(), accumulated);
      const auto found = indexOf.find({reference->getModel(), mirrors(accumulated)});
      if (found == indexOf.end() || named[found->second]) continue;
      named[found->second] = true;
      pending.push_back({&variants[found->second].transform, variants[found->second].correction});
    }
  }
  std::vector<const Variant*> result;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (named[i]) result.push_back(&variants[i]);
  }
  return result;
}

std::string SectionVariants::clashIn(BRXModel* model, const Mat4& transform, ModelCorrection* correction,
                                     const std::vector<const Variant*>& variants) {
  // Only an MPD file has section names to clash with.
  if (!model->isMPD()) return "";
  const BRXLines lines = model->getLines();
  const uint32_t own = ownLineCountOf(model);
  std::vector<FileReferenceName> fileReferences;
  addFileReferences(lines, 0, own, transform, correction, &fileReferences);
  addFileReferences(lines, own, lineCountOf(model), transform, nullptr, &fileReferences);
  NameUses uses;
  std::set<std::string> sectionKeys;
  std::string name(kTextBufferSize, '\0');
  for (uint32_t i = 0; i < lineCountOf(model); ++i) {
    if (lines.getType(i) == BRXLineTypeComment &&
        static_cast<BRXCommentLine*>(lines.getObject(i))->getSectionName(&name[0], name.size())) {
      sectionKeys.insert(sectionKeyOf(name.c_str()));
      ++uses[sectionKeyOf(name.c_str())];
    }
  }
  for (const Variant* variant : variants) {
    ++uses[sectionKeyOf(variant->name.c_str())];
    addFileReferences(variant->section->getLines(), 0, lineCountOf(variant->section), variant->transform,
                      variant->correction, &fileReferences);
  }
  for (const FileReferenceName& reference : fileReferences) ++uses[sectionKeyOf(reference.name.c_str())];
  for (const Variant* variant : variants) {
    if (uses[sectionKeyOf(variant->name.c_str())] > 1) return variant->name;
  }
  // A reference redirected to a file's copy would find a section of the copy's name in its place.
  for (const FileReferenceName& reference : fileReferences) {
    if (reference.redirected && sectionKeys.count(sectionKeyOf(reference.name.c_str())) != 0) {
      return reference.name;
    }
  }
  return "";
}
