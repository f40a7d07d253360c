/*
 * One list keeps runs of passed lines and held reports in pass order, and post replays it front to
 * back. Each entry retains its model, and its alert if any, until replayed.
 */
#include "loader/brx_pending_posts.h"

#include "foundation/alert.h"
#include "loader/brx_model.h"
#include "loader/brx_parse_ahead.h"

BRXPendingPosts::~BRXPendingPosts() { finish(); }

void BRXPendingPosts::addLine(BRXModel* model, uint32_t index) {
  // The lines between two that a pass went through were passed too, unless it skipped them, and
  // what they posted was held behind the first.
  if (extendable && entries.back().model == model) {
    entries.back().last = index;
    return;
  }
  entries.push_back({model, nullptr, index, index});
  model->retain();
  extendable = true;
}

bool BRXPendingPosts::hold(BRXModel* model, Alert* alert) {
  if (entries.empty()) return false;
  entries.push_back({model, alert, 0, 0});
  model->retain();
  alert->retain();
  extendable = false;
  // The 256th report empties the list, itself included, so it has already been broadcast on
  // return.
  if (++alerts >= kMostAlerts) post();
  return true;
}

void BRXPendingPosts::noteOffered(const std::shared_ptr<BRXParseAhead>& ahead) { offered.push_back(ahead); }

void BRXPendingPosts::post() {
  for (const Entry& entry : entries) {
    if (entry.alert != nullptr) {
      entry.model->broadcast(entry.alert);
      entry.alert->release();
    } else {
      entry.model->postParsedLines(entry.first, entry.last);
    }
    entry.model->release();
  }
  entries.clear();
  alerts = 0;
  extendable = false;
}

void BRXPendingPosts::finish() {
  post();
  // This also covers chunks that no entry named, which post did not wait for.
  for (const std::shared_ptr<BRXParseAhead>& ahead : offered) ahead->withdrawAll();
  offered.clear();
}
