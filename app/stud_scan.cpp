#include "app/stud_scan.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "app/copy_writer.h"
#include "app/line_role.h"
#include "app/model_correction.h"
#include "app/native_path.h"
#include "app/stud_reference.h"
#include "loader/brx_model.h"

namespace {

// MODEL as the scan's messages name it: its file, and for a section its name in that file.
std::string shownName(BRXModel* model) {
  const std::string path = toNativeSeparators(model->getFilename());
  return model->isSection() ? std::string(model->getSectionName()) + " in " + path : path;
}

}  // namespace

StudScan::StudScan(CopyWriter* writer, const RunModes& modes)
    : writer(retainObject(writer)), depth(0), modes(modes), aborted(false), nestingLimitHit(false) {}

void StudScan::dealloc() {
  releaseObject(writer);
  writer = nullptr;
  RefObject::dealloc();
}

bool StudScan::processModel(BRXModel* model, const Mat4& transform) {
  return processPlaced(model, transform, orientationOf(transform));
}

bool StudScan::processPlaced(BRXModel* model, const Mat4& transform, Orientation placing) {
  const int orientation = static_cast<int>(placing);
  // Growing a deque at its end leaves the reference valid while the recursion adds further models.
  const std::size_t serial = model->getSerial();
  if (states.size() <= serial) states.resize(serial + 1);
  ModelState& state = states[serial];
  if (state.scanning) {
    if (!state.cycleReported[orientation]) {
      std::printf("Circular reference to %s ignored.\n", shownName(model).c_str());
      state.cycleReported[orientation] = true;
    }
    return false;
  }
  if (state.outcome[orientation] != kUndecided) return state.outcome[orientation] == kNeedsCopy && !aborted;
  if (depth > BRXModel::kMaxNestingDepth) {
    std::printf("Sub-file %s is nested more than %d levels deep: not scanned.\n", shownName(model).c_str(),
                static_cast<int>(BRXModel::kMaxNestingDepth));
    nestingLimitHit = true;
    return false;
  }
  bool needsCopy = false;
  if (model->isMPD() && !modes.mpdFiles) {
    std::printf("%s is an MPD file.  MPD files are not supported.\n",
                toNativeSeparators(model->getFilename()).c_str());
    aborted = true;
  } else if (!aborted) {
    needsCopy = decide(model, transform, placing, state);
  }
  state.outcome[orientation] = needsCopy ? kNeedsCopy : kNoCopy;
  return needsCopy;
}

bool StudScan::decide(BRXModel* model, const Mat4& transform, Orientation placing, ModelState& state) {
  ModelCorrection* correction = new ModelCorrection();
  state.scanning = true;
  ++depth;
  const bool needsCopy = scanModel(model, transform, placing, correction);
  --depth;
  state.scanning = false;
  // Every sub-file copy that the correction redirects to is complete before this copy is begun.
  if (needsCopy) writer->writeCopy(model, transform, correction);
  correction->release();
  return needsCopy;
}

bool StudScan::mayNeedCopy(BRXModel* model, bool hollowStuds) {
  if (model->isMPD()) return true;
  const BRXLines lines = model->getLines();
  for (const uint32_t i : model->getPassedModelLines()) {
    const BRXModelLine* reference = loadedReference(lines.getObject(i));
    if (reference == nullptr) continue;
    BRXModel* subModel = reference->getModel();
    if (isStud(subModel, hollowStuds) || subModel->holdsText()) return true;
  }
  return false;
}

bool StudScan::scanModel(BRXModel* model, const Mat4& transform, Orientation placing,
                         ModelCorrection* correction) {
  // The determinant of a product is the product of the determinants: below a flat placing nothing
  // shows mirrored, whatever sign the rounding of the products gives theirs.
  const bool flat = placing == Orientation::kFlatOrNotFinite;
  bool needsCopy = false;
  const BRXLines lines = model->getLines();
  // Only the model's own lines: those of an MPD file's later sections belong to their sections.
  const uint32_t count = lines.getCount() == 0 ? 0 : static_cast<uint32_t>(model->getOwnLineCount());
  // Every reference is followed, also after the answer is known: each sub-file gets its copies.
  // Only a model line that the model's pass went through can refer to a loaded sub-file.
  for (const uint32_t i : model->getPassedModelLines()) {
    if (i >= count) break;
    const LineRole role = roleOf(lines.getObject(i), transform, modes.hollowStuds);
    if (role.kind == LineRole::kMirroredStud && !flat) {
      needsCopy = true;
      correction->flipStud(i);
    } else if (role.kind == LineRole::kSubFile &&
               processPlaced(role.reference->getModel(), role.accumulated,
                             flat ? placing : orientationOf(role.accumulated))) {
      needsCopy = true;
      correction->redirect(role.reference);
    }
  }
  return needsCopy;
}
