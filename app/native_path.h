#ifndef KNOBFLIP_APP_NATIVE_PATH_H
#define KNOBFLIP_APP_NATIVE_PATH_H

#include <string>

/// PATH (separated by '/', as the loader keeps paths) in the form shown to users and used for the
/// files the tool writes: unchanged on POSIX, with '\' on Windows.
std::string toNativeSeparators(const char* path);

#endif
