#ifndef KNOBFLIP_LOADER_BRX_REFERENCE_MEMO_H
#define KNOBFLIP_LOADER_BRX_REFERENCE_MEMO_H

#include <string>

class BRXModel;

/// The sub-models that the last resolved reference of a pass found, by the name it gave. A model
/// names one sub-file in long runs of lines (a plate's studs, a wall of bricks), and each reference
/// of such a run then costs a comparison of names instead of two searches of the sub-model cache.
/// The tree forgets it whenever a pass begins or ends: between those a loaded model stays in the
/// cache, so what the memo holds is what the cache would answer.
class BRXReferenceMemo {
 public:
  /// Writes what the reference NAME of a line of OWNER found, when it was the last one remembered.
  bool recall(const BRXModel* owner, const char* name, BRXModel** model, BRXModel** lowResModel) const {
    if (owner != lastOwner || owner == nullptr || lastName.compare(name) != 0) return false;
    *model = lastModel;
    *lowResModel = lastLowResModel;
    return true;
  }

  /// Remembers that the reference NAME of a line of OWNER found MODEL and LOWRESMODEL.
  void remember(const BRXModel* owner, const char* name, BRXModel* model, BRXModel* lowResModel) {
    lastOwner = owner;
    lastName.assign(name);
    lastModel = model;
    lastLowResModel = lowResModel;
  }

  void forget() { lastOwner = nullptr; }

 private:
  const BRXModel* lastOwner = nullptr;
  std::string lastName;
  BRXModel* lastModel = nullptr;
  BRXModel* lastLowResModel = nullptr;
};

#endif
