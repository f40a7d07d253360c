#ifndef KNOBFLIP_FOUNDATION_TRACKED_OBJECT_TESTING_H
#define KNOBFLIP_FOUNDATION_TRACKED_OBJECT_TESTING_H

#include <string>
#include <utility>

#include "foundation/ref_object.h"

/// A test object that writes "NAME " into a shared log when it is deallocated, compares equal
/// to any tracked object of the same name, and copies itself as "NAME'".
class TrackedObject : public RefObject {
 public:
  TrackedObject(std::string name, std::string* log) : name(std::move(name)), log(log) {}

  RefObject* copy() override { return new TrackedObject(name + "'", log); }

  bool isEqual(const RefObject* other) const override {
    const TrackedObject* tracked = dynamic_cast<const TrackedObject*>(other);
    return tracked != nullptr && tracked->name == name;
  }

  void dealloc() override {
    *log += name + " ";
    RefObject::dealloc();
  }

  const std::string& getName() const { return name; }

 protected:
  ~TrackedObject() override = default;

 private:
  std::string name;
  std::string* log;
};

#endif
