#include "app/copy_writer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "app/copy_name.h"
#include "app/copy_output.h"
#include "app/mirroring.h"
#include "app/model_correction.h"
#include "app/native_path.h"
#include "app/number_text.h"
#include "app/original_files.h"
#include "foundation/ascii_case.h"
#include "foundation/platform/platform.h"
#include "loader/brx_model.h"
#include "loader/brx_root_model.h"

namespace {

const char kCannotWrite[] = "Couldn't write file %s: %s\n";
const char kCannotDelete[] = "Couldn't delete file %s: %s\n";
const char kOriginal[] = "it is an original file of this model";
const char kClaimed[] = "it is the copy of another file of this model";
const char kTwoSubModels[] = "it would hold two sub-models named ";
const char kSectionStart[] = "0 FILE ";

// Room for what the temporary name adds to the copy's path, and more.
const std::size_t kTemporaryNameRoom = 32;

// The most that a corrected stud line holds before its name: "1", the colour number and the twelve
// numbers, each after a blank, and the blank before the name.
const std::size_t kStudLineNumbersSize = 2 + 11 + 12 * kNumberTextSize + 1;
static_assert(kStudLineNumbersSize <= CopyOutput::kLargestReserve, "a stud line's numbers fit the room reserved");

// The text of REFERENCE with its sub-file name changed to the name of the copy for TRANSFORM.
std::string redirectedLine(BRXModelLine* reference, const Mat4& transform) {
  const char* text = reference->getLine();
  return std::string(text, static_cast<std::size_t>(reference->getNameStart())) +
         redirectedName(reference, transform) + (text + reference->getNameEnd());
}

}  // namespace

CopyWriter::CopyWriter(const RunModes& modes, OriginalFiles* originals, const std::string& modelFolder)
    : modes(modes),
      failed(false),
      deletedCount(0),
      createdCount(0),
      originals(retainObject(originals)),
      modelFolderCopies(modes.copiesInModelFolder ? new ModelFolderCopies(modelFolder) : nullptr) {}

void CopyWriter::dealloc() {
  releaseObject(originals);
  originals = nullptr;
  RefObject::dealloc();
}

void CopyWriter::writeCopy(BRXModel* model, const Mat4& transform, ModelCorrection* correction) {
  if (model->isSection()) {
    // Written with the copy of its file, which the scan finishes later.
    if (!modes.deleteMode) variants.add(model, transform, correction);
    return;
  }
  std::string path;
  if (!copyPathOf(model, transform, &path)) {
    // A copy to delete whose folder is missing, or is not a folder, is not there.
    if (!modes.deleteMode) fail(kCannotWrite, path, platform::describeError(errno));
    return;
  }
  // What is at the copy's path is asked once, and never by opening it.
  platform::FileIdentity identity;
  const platform::PathKind kind = platform::pathKind(path.c_str(), &identity);
  const int unknownReason = errno;
  if (kind == platform::PathKind::kRegularFile && originals->contains(identity)) {
    fail(modes.deleteMode ? kCannotDelete : kCannotWrite, path, kOriginal);
    return;
  }
  if (modes.deleteMode) {
    deleteCopy(path, kind);
    return;
  }
  const std::string key = claimKey(path);
  if (!claim(key, model, transform)) {
    fail(kCannotWrite, path, kClaimed);
  } else if (kind == platform::PathKind::kOther) {
    fail(kCannotWrite, path, platform::describeError(platform::kNotARegularFile));
  } else if (!modes.overwrite && kind == platform::PathKind::kUnknown) {
    // A copy that may be there is not overwritten in safe mode.
    fail(kCannotWrite, path, platform::describeError(unknownReason));
  } else if (!modes.overwrite && kind == platform::PathKind::kRegularFile && written.count(key) == 0) {
    if (modes.verbose) std::printf("Already have %s\n", path.c_str());
  } else {
    const std::vector<const SectionVariants::Variant*> held = variants.namedBy(transform, correction);
    const std::string clash = SectionVariants::clashIn(model, transform, correction, held);
    if (!clash.empty()) {
      fail(kCannotWrite, path, (kTwoSubModels + clash).c_str());
    } else if (writeNewCopy(path, model, transform, correction, held)) {
      written.insert(key);
    }
  }
}

void CopyWriter::removeEmptyFolders() {
  if (modelFolderCopies != nullptr) modelFolderCopies->removeEmptyFolders();
}

bool CopyWriter::copyPathOf(BRXModel* model, const Mat4& transform, std::string* path) {
  if (modelFolderCopies != nullptr && ModelFolderCopies::holds(model)) {
    return modelFolderCopies->place(makeCopyName(model->getName(), transform), !modes.deleteMode, path);
  }
  *path = toNativeSeparators(makeCopyName(model->getFilename(), transform).c_str());
  return true;
}

bool CopyWriter::claim(const std::string& key, BRXModel* model, const Mat4& transform) {
  platform::FileIdentity source;
  if (!OriginalFiles::identify(model, &source)) return true;
  if (!(claimed.emplace(key, source).first->second == source)) return false;
  // A reference finds its sub-file by name, from the working folder and then in the library, so the
  // copies of two files that references name alike (a library part and a file beside the model that
  // differ in their extension only) would be found as one, in whichever folders they are. The name a
  // file was loaded under has '/' between its parts already.
  const char* name = model->getName();
  if (name == nullptr) return true;
  return claimedNames.emplace(lowerAscii(makeCopyName(name, transform)), source).first->second == source;
}

std::string CopyWriter::claimKey(const std::string& path) {
  // One folder has many spellings: relative to the model's folder, absolute from the command line's,
  // or through a link. Its identity tells them apart as the file system does.
  const std::size_t separator = path.find_last_of("/\\");
  const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator + 1);
  platform::FileIdentity identity;
  if (!platform::identifyFile(folder.c_str(), &identity)) return path;
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  return std::to_string(identity.volume) + ":" + std::to_string(identity.index) + "/" +
         (platform::fileNamesAreCaseSensitive() ? name : lowerAscii(name));
}

void CopyWriter::deleteCopy(const std::string& path, platform::PathKind kind) {
  switch (kind) {
    case platform::PathKind::kNothing:
      break;
    case platform::PathKind::kOther:
      fail(kCannotDelete, path, platform::describeError(platform::kNotARegularFile));
      break;
    case platform::PathKind::kRegularFile:
    case platform::PathKind::kUnknown:
      if (modes.verbose) std::printf("Deleting file %s\n", path.c_str());
      if (platform::removeFile(path.c_str())) {
        ++deletedCount;
      } else if (errno != ENOENT) {
        // A copy that another run removed meanwhile is gone all the same.
        fail(kCannotDelete, path, platform::describeError(errno));
      }
      break;
  }
  deleteLeftoverTemporaries(path);
}

void CopyWriter::deleteLeftoverTemporaries(const std::string& path) {
  for (const std::string& temporary : platform::temporariesBeside(path.c_str())) {
    // Only what a run of this tool makes there is removed: a file, never a folder or a link, and
    // never a file of the model that happens to be named like a temporary.
    platform::FileIdentity identity;
    if (platform::pathKind(temporary.c_str(), &identity) != platform::PathKind::kRegularFile ||
        originals->contains(identity)) {
      continue;
    }
    // One that a live run is writing is no leftover: it stays, silently.
    const bool removed = platform::removeLeftoverTemporary(temporary.c_str());
    const int reason = errno;
    if (!removed && reason == platform::kTemporaryInUse) continue;
    if (modes.verbose) std::printf("Deleting temporary file %s\n", temporary.c_str());
    if (!removed && reason != ENOENT) fail(kCannotDelete, temporary, platform::describeError(reason));
  }
}

bool CopyWriter::writeNewCopy(const std::string& path, BRXModel* model, const Mat4& transform,
                              ModelCorrection* correction,
                              const std::vector<const SectionVariants::Variant*>& held) {
  int error = 0;
  if (!replaceCopy(path, model, transform, correction, held, &error)) {
    fail(kCannotWrite, path, platform::describeError(error));
    return false;
  }
  ++createdCount;
  return true;
}

bool CopyWriter::replaceCopy(const std::string& path, BRXModel* model, const Mat4& transform,
                             ModelCorrection* correction,
                             const std::vector<const SectionVariants::Variant*>& held, int* error) {
  std::vector<char> temporary(path.size() + kTemporaryNameRoom);
  errno = 0;
  std::FILE* file = platform::createTemporaryBeside(path.c_str(), temporary.data(), temporary.size());
  if (file == nullptr) {
    *error = errno;
    return false;
  }
  CopyOutput output(file);
  bool complete =
      writeContent(output, model, transform, correction, held) && output.flush() && std::fflush(file) == 0;
  *error = errno;
  if (std::fclose(file) != 0 && complete) {
    complete = false;
    *error = errno;
  }
  if (complete && !platform::replaceFile(temporary.data(), path.c_str())) {
    complete = false;
    *error = errno;
  }
  if (complete) {
    platform::forgetTemporary();
  } else {
    platform::removePendingTemporary();
  }
  return complete;
}

bool CopyWriter::writeContent(CopyOutput& output, BRXModel* model, const Mat4& transform,
                              ModelCorrection* correction,
                              const std::vector<const SectionVariants::Variant*>& held) {
  // Every line of the file, its own model's corrected; those of its sections as written, the
  // corrected sections after them.
  const BRXLines lines = model->getLines();
  const uint32_t count = lines.getCount();
  const uint32_t own = std::min(count, static_cast<uint32_t>(model->getOwnLineCount()));
  if (!writeLines(output, lines, 0, own, transform, correction) ||
      !writeLines(output, lines, own, count, transform, nullptr)) {
    return false;
  }
  for (const SectionVariants::Variant* variant : held) {
    const std::string start = kSectionStart + variant->name + "\n";
    const BRXLines sectionLines = variant->section->getLines();
    if (!output.write(start.data(), start.size()) ||
        !writeLines(output, sectionLines, 0, sectionLines.getCount(), variant->transform,
                    variant->correction)) {
      return false;
    }
  }
  return true;
}

bool CopyWriter::writeLines(CopyOutput& output, const BRXLines& lines, uint32_t begin, uint32_t end,
                            const Mat4& transform, ModelCorrection* correction) {
  const uint32_t count = lines.getCount();
  // What the correction changes comes in file order, so one pass over the lines finds each.
  static const std::vector<uint32_t> kNoLines;
  const std::vector<uint32_t>& flipped = correction != nullptr ? correction->getFlippedStuds() : kNoLines;
  TypedObjectArray<BRXModelLine>* redirects = correction != nullptr ? correction->getRedirects() : nullptr;
  auto nextFlipped = std::lower_bound(flipped.begin(), flipped.end(), begin);
  uint32_t nextRedirect = 0;
  for (uint32_t i = begin; i < end; ++i) {
    const bool continued = i + 1 < count && lines.isContinuation(i + 1);
    BRXLine* object = lines.getObject(i);
    bool written;
    if (nextFlipped != flipped.end() && *nextFlipped == i) {
      ++nextFlipped;
      written = writeStudLine(output, static_cast<BRXModelLine*>(object), continued);
    } else if (redirects != nullptr && object != nullptr &&
               object == redirects->objectAtIndex(nextRedirect)) {
      ++nextRedirect;
      BRXModelLine* reference = static_cast<BRXModelLine*>(object);
      Mat4 accumulated;
      multiplyMatrix(transform, reference->getMatrix(), accumulated);
      const std::string redirected = redirectedLine(reference, accumulated);
      written = output.write(redirected.data(), redirected.size());
    } else {
      written = output.write(lines.getText(i), lines.getLength(i));
    }
    // The pieces of one long line go back together as they were read.
    if (!written || (!continued && !output.put('\n'))) return false;
  }
  return true;
}

bool CopyWriter::writeStudLine(CopyOutput& output, BRXModelLine* line, bool continued) {
  // The numbers of a stud that shows mirrored are finite: a transform that is not shows nothing so.
  const ModelLineNumbers n = flipLocalZ(line->getNumbers());
  // Formatted where it goes: a line, of the many a copy may hold, costs no allocation.
  char* out = output.reserve(kStudLineNumbersSize);
  if (out == nullptr) return false;
  *out++ = '1';
  *out++ = ' ';
  out = std::to_chars(out, out + 11, line->getColorNumber()).ptr;
  for (float number : n) out = writeNumber(number, out);
  *out++ = ' ';
  output.commit(out);
  // The name as written ends the line; where the line goes on in the next piece, whatever follows
  // the name stays too, so that the piece still joins on as it did.
  const char* name = line->getLine() + line->getNameStart();
  const std::size_t kept =
      continued ? std::strlen(name) : static_cast<std::size_t>(line->getNameEnd() - line->getNameStart());
  return output.write(name, kept);
}

void CopyWriter::fail(const char* format, const std::string& path, const char* reason) {
  std::printf(format, path.c_str(), reason);
  failed = true;
}
