#ifndef KNOBFLIP_APP_STUD_SCAN_H
#define KNOBFLIP_APP_STUD_SCAN_H

#include <cstdint>
#include <deque>

#include "app/mirroring.h"
#include "app/run_modes.h"
#include "foundation/mat4.h"
#include "foundation/ref_object.h"

class BRXModel;
class CopyWriter;
class ModelCorrection;

/// Walks the model tree of one command-line file, finds the stud references that the accumulated
/// transform mirrors and decides which files need a corrected copy, which the writer then makes.
/// What a model needs depends only on the model and on whether the chain of placings that leads to
/// it mirrors, keeps or flattens space, so each such pair is decided, and its copy made, once. What
/// it prints follows the reports of the copies made before, as the writer finishes them first.
class StudScan : public RefObject {
 public:
  /// A scan (count 1) for the MODES of the command line whose copies WRITER, made for the same
  /// modes, makes; it retains the writer. It corrects MPD files with -m, and refuses them otherwise.
  StudScan(CopyWriter* writer, const RunModes& modes);

  void dealloc() override;

  /// Decides whether MODEL, placed by TRANSFORM, needs a corrected copy, and has it made. True when
  /// it needed one. Unless it corrects them, refuses MPD files, and stops the whole scan at one.
  bool processModel(BRXModel* model, const Mat4& transform);

  /// Whether MODEL under TRANSFORM, whose chain of placings has the orientation PLACING, needs a
  /// corrected copy: it holds a mirrored stud reference, or a reference to a sub-file that needs one.
  /// Those references are noted in CORRECTION, in file order, as what the copy changes. A chain that
  /// is flat anywhere is flat: nothing below it needs a copy.
  bool scanModel(BRXModel* model, const Mat4& transform, Orientation placing, ModelCorrection* correction);

  /// Whether a scan with HOLLOWSTUDS (see isStud) may ever ask for a corrected copy of MODEL, whose
  /// pass is done: under some transform one of its references may be a stud that shows mirrored, or
  /// lead to a sub-file that needs a copy. A sub-file that still holds its text counts as one that
  /// may (it may be on the chain of files being loaded), and so does an MPD file, whose sections may
  /// be corrected as variants. Where it may not, nothing reads the file's text again.
  static bool mayNeedCopy(BRXModel* model, bool hollowStuds);

  /// Whether an MPD file stopped the scan.
  bool isAborted() const { return aborted; }
  /// Whether a reference nested too deep was left unscanned, so studs below it may stay mirrored.
  bool hitNestingLimit() const { return nestingLimitHit; }

 protected:
  ~StudScan() override = default;

 private:
  enum Outcome : int8_t { kUndecided = 0, kNeedsCopy, kNoCopy };

  struct ModelState {
    Outcome outcome[kOrientations] = {kUndecided, kUndecided, kUndecided};
    bool cycleReported[kOrientations] = {false, false, false};
    // Set while the model is on the chain of references being scanned.
    bool scanning = false;
  };

  /// As processModel, for MODEL placed by TRANSFORM at the end of a chain of orientation PLACING.
  bool processPlaced(BRXModel* model, const Mat4& transform, Orientation placing);
  /// Scans MODEL one reference deeper than the current chain and has its copy made if needed.
  bool decide(BRXModel* model, const Mat4& transform, Orientation placing, ModelState& state);

  CopyWriter* writer;
  // By model serial.
  std::deque<ModelState> states;
  // References between the command-line file and the model being scanned.
  int32_t depth;
  const RunModes modes;
  bool aborted;
  bool nestingLimitHit;
};

#endif
