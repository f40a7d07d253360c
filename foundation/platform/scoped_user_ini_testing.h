#ifndef KNOBFLIP_FOUNDATION_PLATFORM_SCOPED_USER_INI_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_SCOPED_USER_INI_TESTING_H

#include <memory>
#include <string>

/// Stands in for the user's ldraw.ini where readIniLibraryDirectory looks for it: while it lives,
/// the reader finds none, or the one that write makes, and what was there comes back at the end.
/// On Windows every process looks in the same place, so one lives at a time on the machine; a
/// second waits for the first to end.
class ScopedUserIni {
 public:
  /// FOLDER is an empty one that the test owns, for a system that lets the place be chosen.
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
