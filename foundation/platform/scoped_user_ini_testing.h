#ifndef KNOBFLIP_FOUNDATION_PLATFORM_SCOPED_USER_INI_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_SCOPED_USER_INI_TESTING_H

#include <memory>
#include <string>

/// Stands in for the user's ldraw.ini, in the place where readIniLibraryDirectory looks for it,
/// and puts back what was there when it goes out of scope.
class ScopedUserIni {
 public:
  /// FOLDER is one the test owns, for a system that lets the place be chosen.
  explicit ScopedUserIni(const std::string& folder);
  ~ScopedUserIni();
  ScopedUserIni(const ScopedUserIni&) = delete;
  ScopedUserIni& operator=(const ScopedUserIni&) = delete;

  /// Makes TEXT, byte for byte, the content of the file.
  void write(const std::string& text);

 private:
  struct Place;
  std::unique_ptr<Place> place_;
};

#endif
