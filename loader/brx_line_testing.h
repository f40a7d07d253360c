#ifndef KNOBFLIP_LOADER_BRX_LINE_TESTING_H
#define KNOBFLIP_LOADER_BRX_LINE_TESTING_H

#include <map>
#include <string>
#include <vector>

#include "loader/brx_line.h"
#include "loader/brx_model.h"

/// A model for line tests: answers sub-model lookups from models added by the test, without a
/// file search, and records every lookup as "name" or "lowres:name".
class FakeOwnerModel : public BRXModel {
 public:
  /// Makes a lookup of KEY (with LOWRES) answer MODEL; the fake takes over the caller's reference.
  void addSubModel(const std::string& key, bool lowRes, BRXModel* subModel) {
    subModels[(lowRes ? "lowres:" : "") + key] = subModel;
  }
  void setLowResStuds(bool wanted) { lowResStuds = wanted; }

  BRXModel* findSubModel(const char* name, bool lowRes) override {
    const std::string key = (lowRes ? "lowres:" : "") + std::string(name);
    lookups.push_back(key);
    const auto found = subModels.find(key);
    return found == subModels.end() ? nullptr : found->second;
  }
  bool wantsLowResStuds() override { return lowResStuds; }

  void dealloc() override {
    for (auto& entry : subModels) releaseObject(entry.second);
    subModels.clear();
    BRXModel::dealloc();
  }

  std::vector<std::string> lookups;

 private:
  std::map<std::string, BRXModel*> subModels;
  bool lowResStuds = false;
};

/// Holds a fake owner and the lines made from it for one test, and releases them at the end.
class LineTestBench {
 public:
  LineTestBench() : owner(new FakeOwnerModel) {}
  ~LineTestBench() {
    for (BRXLine* line : lines) releaseObject(line);
    owner->release();
  }
  LineTestBench(const LineTestBench&) = delete;
  LineTestBench& operator=(const LineTestBench&) = delete;

  /// A line made from TEXT by createLine, owned by the bench; null for a geometry line.
  BRXLine* make(const char* text, int32_t lineNumber = 1) {
    return keep(BRXLine::createLine(owner, text, lineNumber));
  }
  /// Takes over the reference to LINE and returns it.
  template <typename T>
  T* keep(T* line) {
    lines.push_back(line);
    return line;
  }

  FakeOwnerModel* owner;

 private:
  std::vector<BRXLine*> lines;
};

#endif
