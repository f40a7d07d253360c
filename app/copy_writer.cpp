#include "app/copy_writer.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/copy_name.h"
#include "app/line_role.h"
#include "app/mirroring.h"
#include "app/native_path.h"
#include "app/original_files.h"
#include "foundation/platform/platform.h"
#include "loader/brx_model.h"

namespace {

const char kCannotWrite[] = "Couldn't write file %s: %s\n";
const char kCannotDelete[] = "Couldn't delete file %s: %s\n";
const char kOriginal[] = "it is an original file of this model";
const char kClaimed[] = "it is the copy of another file of this model";

// Room for what the temporary name adds to the copy's path, and more.
const std::size_t kTemporaryNameRoom = 32;

// The line type, colour and twelve numbers of a corrected stud line, with the blank before its name.
const char kStudLineFormat[] = "1 %d %g %g %g %g %g %g %g %g %g %g %g %g ";
const int kStudNumbersSize = 512;

// Whether PATH exists. When that cannot be told, ERROR gets the reason (else 0) and the answer is
// true: a copy that may be there is neither overwritten in safe mode nor passed over in delete mode.
bool exists(const std::string& path, int* error) {
  *error = 0;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file != nullptr) {
    std::fclose(file);
    return true;
  }
  if (errno == ENOENT || errno == ENOTDIR) return false;
  *error = errno != 0 ? errno : EIO;
  return true;
}

// The system's words for ERROR; a failure that left no error number still gets a reason.
const char* reasonFor(int error) { return std::strerror(error != 0 ? error : EIO); }

// The text of REFERENCE with its sub-file name changed to the name of the copy for TRANSFORM.
std::string redirectedLine(BRXModelLine* reference, const Mat4& transform) {
  const char* text = reference->getLine();
  const int32_t start = reference->getNameStart();
  const int32_t end = reference->getNameEnd();
  return std::string(text, static_cast<std::size_t>(start)) +
         replaceExtension(text + start, static_cast<std::size_t>(end - start), transform) + (text + end);
}

bool writeText(std::FILE* file, const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, file) == length;
}

}  // namespace

CopyWriter::CopyWriter(const RunModes& modes, OriginalFiles* originals)
    : modes(modes), failed(false), deletedCount(0), createdCount(0), originals(retainObject(originals)) {}

void CopyWriter::dealloc() {
  releaseObject(originals);
  originals = nullptr;
  RefObject::dealloc();
}

void CopyWriter::writeCopy(BRXModel* model, const Mat4& transform,
                           TypedObjectArray<BRXModelLine>* redirects) {
  const std::string path = toNativeSeparators(makeCopyName(model->getFilename(), transform).c_str());
  if (originals->contains(path.c_str())) {
    fail(modes.deleteMode ? kCannotDelete : kCannotWrite, path, kOriginal);
  } else if (modes.deleteMode) {
    deleteCopy(path);
  } else if (!claim(path, model)) {
    fail(kCannotWrite, path, kClaimed);
  } else if (int error = 0; !modes.overwrite && exists(path, &error)) {
    if (error != 0) {
      fail(kCannotWrite, path, reasonFor(error));
    } else if (modes.verbose) {
      std::printf("Already have %s\n", path.c_str());
    }
  } else if (replaceCopy(path, model, transform, redirects)) {
    ++createdCount;
  }
}

bool CopyWriter::claim(const std::string& path, BRXModel* model) {
  platform::FileIdentity source;
  if (!platform::identifyFile(model->getFilename(), &source)) return true;
  return claimed.emplace(path, source).first->second == source;
}

void CopyWriter::deleteCopy(const std::string& path) {
  int unknown = 0;
  if (!exists(path, &unknown)) return;
  if (modes.verbose) std::printf("Deleting file %s\n", path.c_str());
  if (std::remove(path.c_str()) == 0) {
    ++deletedCount;
  } else if (unknown == 0 || errno != ENOENT) {
    // A copy whose presence could not be told and that turns out to be absent is no failure.
    fail(kCannotDelete, path, reasonFor(errno));
  }
}

bool CopyWriter::replaceCopy(const std::string& path, BRXModel* model, const Mat4& transform,
                             TypedObjectArray<BRXModelLine>* redirects) {
  std::vector<char> temporary(path.size() + kTemporaryNameRoom);
  errno = 0;
  std::FILE* file = platform::createTemporaryBeside(path.c_str(), temporary.data(), temporary.size());
  if (file == nullptr) {
    fail(kCannotWrite, path, reasonFor(errno));
    return false;
  }
  bool complete = writeLines(file, model, transform, redirects) && std::fflush(file) == 0;
  int error = errno;
  if (std::fclose(file) != 0 && complete) {
    complete = false;
    error = errno;
  }
  if (complete && !platform::replaceFile(temporary.data(), path.c_str())) {
    complete = false;
    error = errno;
  }
  if (!complete) {
    std::remove(temporary.data());
    fail(kCannotWrite, path, reasonFor(error));
  }
  return complete;
}

bool CopyWriter::writeLines(std::FILE* file, BRXModel* model, const Mat4& transform,
                            TypedObjectArray<BRXModelLine>* redirects) {
  TypedObjectArray<BRXLine>* lines = model->getLineObjects();
  const uint32_t count = lines == nullptr ? 0 : lines->getCount();
  // The redirected references come in file order, so one pass over both finds each.
  uint32_t nextRedirect = 0;
  for (uint32_t i = 0; i < count; ++i) {
    BRXLine* line = lines->objectAtIndex(i);
    const bool continued = i + 1 < count && lines->objectAtIndex(i + 1)->isContinuation();
    const char* text = line->getLine() != nullptr ? line->getLine() : "";
    const LineRole role = roleOf(line, transform);
    bool written;
    if (role.kind == LineRole::kSubFile && role.reference == redirects->objectAtIndex(nextRedirect)) {
      ++nextRedirect;
      const std::string redirected = redirectedLine(role.reference, role.accumulated);
      written = writeText(file, redirected.data(), redirected.size());
    } else if (role.kind == LineRole::kMirroredStud) {
      written = writeStudLine(file, role.reference, continued);
    } else {
      written = writeText(file, text, std::strlen(text));
    }
    // The pieces of one long line go back together as they were read.
    if (!written || (!continued && std::fputc('\n', file) == EOF)) return false;
  }
  return true;
}

bool CopyWriter::writeStudLine(std::FILE* file, BRXModelLine* line, bool continued) {
  Mat4 flipped;
  multiplyMatrix(line->getMatrix(), localZFlip(), flipped);
  const ModelLineNumbers n = numbersOfTransform(flipped);
  char numbers[kStudNumbersSize];
  std::snprintf(numbers, sizeof numbers, kStudLineFormat, static_cast<int>(line->getColorNumber()),
                static_cast<double>(n[0]), static_cast<double>(n[1]), static_cast<double>(n[2]),
                static_cast<double>(n[3]), static_cast<double>(n[4]), static_cast<double>(n[5]),
                static_cast<double>(n[6]), static_cast<double>(n[7]), static_cast<double>(n[8]),
                static_cast<double>(n[9]), static_cast<double>(n[10]), static_cast<double>(n[11]));
  // The name as written ends the line; where the line goes on in the next piece, whatever follows
  // the name stays too, so that the piece still joins on as it did.
  const char* name = line->getLine() + line->getNameStart();
  const std::size_t kept =
      continued ? std::strlen(name) : static_cast<std::size_t>(line->getNameEnd() - line->getNameStart());
  return writeText(file, numbers, std::strlen(numbers)) && writeText(file, name, kept);
}

void CopyWriter::fail(const char* format, const std::string& path, const char* reason) {
  std::printf(format, path.c_str(), reason);
  failed = true;
}
