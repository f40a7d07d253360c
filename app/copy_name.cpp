/*
 * Builds the name of a corrected copy by swapping the extension, from a whole path or from the
 * name's range inside a reference line.
 */
#include "app/copy_name.h"

#include <cstring>

#include "app/mirroring.h"
#include "loader/brx_model_line.h"

std::string replaceExtension(const char* name, std::size_t length, const Mat4& transform) {
  // Stays the full length when no '.' is found: "parts.v1/stud" gives "parts.v1/stud.kfs".
  std::size_t kept = length;
  // Only a '.' in the file-name part starts an extension: one in a folder name does not.
  for (std::size_t i = length; i-- > 0 && name[i] != '/' && name[i] != '\\';) {
    if (name[i] == '.') {
      kept = i;
      break;
    }
  }
  return std::string(name, kept) + (mirrors(transform) ? ".kf2" : ".kfs");
}

std::string makeCopyName(const char* source, const Mat4& transform) {
  return replaceExtension(source, std::strlen(source), transform);
}

std::string redirectedName(const BRXModelLine* reference, const Mat4& accumulated) {
  // Both ends are offsets into the line's text, which may go on after the name.
  const int32_t start = reference->getNameStart();
  return replaceExtension(reference->getLine() + start,
                          static_cast<std::size_t>(reference->getNameEnd() - start), accumulated);
}
