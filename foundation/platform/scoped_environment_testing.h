#ifndef KNOBFLIP_FOUNDATION_PLATFORM_SCOPED_ENVIRONMENT_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_SCOPED_ENVIRONMENT_TESTING_H

#include <cstdlib>
#include <string>

/// Gives the environment variable NAME of this process the value VALUE, or removes it for null.
inline void setEnvironmentVariable(const char* name, const char* value) {
#ifdef _WIN32
  // The Windows C library has no unsetenv: a variable given the empty value is removed.
  _putenv_s(name, value == nullptr ? "" : value);
#else
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
#endif
}

/// Gives the environment variable NAME the value VALUE (unset for null) until the end of scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    wasSet_ = old != nullptr;
    if (wasSet_) oldValue_ = old;
    setEnvironmentVariable(name, value);
  }
  ~ScopedEnvironment() { setEnvironmentVariable(name_.c_str(), wasSet_ ? oldValue_.c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::string oldValue_;
  bool wasSet_;
};

#endif
