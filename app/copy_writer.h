#ifndef KNOBFLIP_APP_COPY_WRITER_H
#define KNOBFLIP_APP_COPY_WRITER_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/model_folder_copies.h"
#include "app/run_modes.h"
#include "app/section_variants.h"
#include "foundation/mat4.h"
#include "foundation/platform/platform.h"
#include "foundation/ref_object.h"
#include "loader/brx_lines.h"
#include "loader/brx_model_line.h"

class BRXModel;
class CopyOutput;
class ModelCorrection;
class OriginalFiles;

/// Writes, keeps or deletes the corrected copies of the models of one command-line file, and
/// counts and reports what it did. A copy is written to a temporary file beside it and moved into
/// place only once complete, so a failure never leaves a partial copy or harms an earlier one.
/// Each copy is written and reported before writeCopy returns.
class CopyWriter : public RefObject {
 public:
  /// A writer (count 1) for the MODES of the command line; it never writes, keeps or deletes a
  /// copy whose path is one of ORIGINALS, which it retains. MODELFOLDER is the folder part of the
  /// command-line file's path (see ModelFolderCopies), where the copies of library files go when the
  /// modes say so.
  CopyWriter(const RunModes& modes, OriginalFiles* originals, const std::string& modelFolder = std::string());

  void dealloc() override;

  /// Writes the corrected copy of MODEL for use under TRANSFORM beside its file, or keeps or
  /// deletes it as the modes say. CORRECTION (retained as long as needed) says which lines of MODEL
  /// the copy changes: the stud references it flips, and the references whose sub-files got copies
  /// of their own, which it points at those copies. The model of a section of an MPD file has no file
  /// of its own: its corrected form goes, as a variant section, into the copies of its file that name
  /// it. A copy that would hold two sub-models of one name is not written.
  /// Virtual so that the scan can be tested with a writer that records what it is asked for.
  virtual void writeCopy(BRXModel* model, const Mat4& transform, ModelCorrection* correction);

  /// Once the copies are all written or deleted: removes the folders below the model's folder that
  /// the copies of library files were to go to and that are empty now (see ModelFolderCopies).
  void removeEmptyFolders();

  /// Writes LINE, a stud reference that shows mirrored, to OUTPUT with its local Z axis flipped;
  /// when CONTINUED, the rest of its text goes on in the next piece and is kept. False on a write
  /// error.
  bool writeStudLine(CopyOutput& output, BRXModelLine* line, bool continued);

  /// Copies written, and copies deleted.
  int32_t getCreatedCount() const { return createdCount; }
  int32_t getDeletedCount() const { return deletedCount; }
  /// Whether some copy could not be written or deleted, so the correction is incomplete.
  bool hasFailed() const { return failed; }

 protected:
  ~CopyWriter() override = default;

 private:
  /// Writes into PATH where the copy of MODEL for use under TRANSFORM goes: beside its file, or
  /// below the model's folder; false, with errno set, when a folder on the way cannot be made, or,
  /// in delete mode, is missing or no folder.
  bool copyPathOf(BRXModel* model, const Mat4& transform, std::string* path);
  /// Whether the copy whose claimKey is KEY may be the copy of MODEL's file for use under TRANSFORM:
  /// no other file's copy took it, or the name by which references find it, before.
  bool claim(const std::string& key, BRXModel* model, const Mat4& transform);
  /// What tells the copy PATH apart from every other: its folder's identity and its name in it, as
  /// the file system compares names; PATH itself where the folder cannot be identified.
  std::string claimKey(const std::string& path);
  /// Removes the copy PATH, which leads to what KIND says, and the temporaries for it that
  /// interrupted runs left.
  void deleteCopy(const std::string& path, platform::PathKind kind);
  /// Removes the temporaries for the copy PATH that runs left which ended before they finished.
  void deleteLeftoverTemporaries(const std::string& path);
  /// Writes the copy PATH of MODEL, holding the variant sections HELD, through a temporary file,
  /// and reports it; whether it was written.
  bool writeNewCopy(const std::string& path, BRXModel* model, const Mat4& transform,
                    ModelCorrection* correction, const std::vector<const SectionVariants::Variant*>& held);
  /// Writes the copy PATH of MODEL, holding the variant sections HELD, through a temporary file;
  /// false, with ERROR the reason (0 when none is known), when it could not be written.
  bool replaceCopy(const std::string& path, BRXModel* model, const Mat4& transform,
                   ModelCorrection* correction, const std::vector<const SectionVariants::Variant*>& held,
                   int* error);
  /// Writes the copy of MODEL to OUTPUT: every line of its file, its own model's corrected, then the
  /// variant sections HELD; false on a write error.
  bool writeContent(CopyOutput& output, BRXModel* model, const Mat4& transform, ModelCorrection* correction,
                    const std::vector<const SectionVariants::Variant*>& held);
  /// Writes the lines [BEGIN, END) of LINES to OUTPUT, changed as CORRECTION says for use under
  /// TRANSFORM, or, with CORRECTION null, as written; false on a write error.
  bool writeLines(CopyOutput& output, const BRXLines& lines, uint32_t begin, uint32_t end,
                  const Mat4& transform, ModelCorrection* correction);
  /// Prints FORMAT, the message of a copy PATH that could not be written or deleted, with REASON,
  /// and marks the correction incomplete.
  void fail(const char* format, const std::string& path, const char* reason);

  const RunModes modes;
  bool failed;
  int32_t deletedCount;
  int32_t createdCount;
  OriginalFiles* originals;
  // The file each copy path was written or kept for, so that two files whose names differ only in
  // their extension cannot both claim one copy. (One file may be loaded as two models: the
  // command-line file is loaded again when a sub-file names it.)
  std::map<std::string, platform::FileIdentity> claimed;
  // The same for the names by which references find the copies, in lower case.
  std::map<std::string, platform::FileIdentity> claimedNames;
  // The claim keys of the copies this run wrote. Safe mode keeps the copies that earlier runs left,
  // but replaces one of its own: the command-line file loaded again as a sub-file gets its copy
  // first, with the reference that leads back to it cut, and its copy as the command-line file later.
  std::set<std::string> written;
  // Where the copies of library files go; null where they go beside their files.
  std::unique_ptr<ModelFolderCopies> modelFolderCopies;
  // The sections decided on so far, for the copies of their files.
  SectionVariants variants;
};

#endif
