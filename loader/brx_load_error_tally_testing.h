#ifndef KNOBFLIP_LOADER_BRX_LOAD_ERROR_TALLY_TESTING_H
#define KNOBFLIP_LOADER_BRX_LOAD_ERROR_TALLY_TESTING_H

#include <cstdint>
#include <map>
#include <string>

#include "foundation/alert_center.h"
#include "loader/brx_load_error.h"

/// Counts every load error posted in the process by its type's display name, from its creation on.
/// The alert center does not retain it: keep it alive as long as loads can post errors.
class BRXLoadErrorTally : public RefObject {
 public:
  BRXLoadErrorTally() {
    AlertCenter::subscribe(BRXLoadError::kAlertKind, this,
                           static_cast<AlertCallback>(&BRXLoadErrorTally::count));
  }

  void count(Alert* alert) {
    ++countsByType[static_cast<BRXLoadError*>(alert)->getTypeName()];
    ++total;
  }

  std::map<std::string, int64_t> countsByType;
  int64_t total = 0;
};

#endif
