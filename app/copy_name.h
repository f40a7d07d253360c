#ifndef KNOBFLIP_APP_COPY_NAME_H
#define KNOBFLIP_APP_COPY_NAME_H

#include <cstddef>
#include <string>

#include "foundation/mat4.h"

class BRXModelLine;

/// NAME, LENGTH bytes long, with the extension of its file-name part (from the last '.' after the
/// last '/' or '\') replaced by the extension of a copy for use under TRANSFORM: ".kf2" where it
/// mirrors, else ".kfs". A file-name part without '.' gets the extension appended.
std::string replaceExtension(const char* name, std::size_t length, const Mat4& transform);

/// The name of the corrected copy of the file SOURCE for use under TRANSFORM.
std::string makeCopyName(const char* source, const Mat4& transform);

/// The sub-file name of REFERENCE, a parsed reference line, as written, with the extension of the
/// copy for ACCUMULATED, the transform that places the sub-file: the name by which a copy points
/// the reference at the sub-file's copy.
std::string redirectedName(const BRXModelLine* reference, const Mat4& accumulated);

#endif
