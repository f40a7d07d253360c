#include "app/copy_name.h"

#include <cmath>
#include <cstring>

bool mirrors(const Mat4& transform) { return isFinite(transform) && determinant3(transform) < 0; }

bool isFinite(const Mat4& transform) {
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(transform[i])) return false;
  }
  return true;
}

std::string replaceExtension(const char* name, std::size_t length, const Mat4& transform) {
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
