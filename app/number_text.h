#ifndef KNOBFLIP_APP_NUMBER_TEXT_H
#define KNOBFLIP_APP_NUMBER_TEXT_H

#include <cstddef>

/// The most that writeNumber writes.
inline constexpr std::size_t kNumberTextSize = 32;

/// Writes a blank and VALUE at OUT, which has room for kNumberTextSize bytes, and returns the end:
/// VALUE as "%g" writes it where that reads back as the same float, so that the common short numbers
/// keep their form, else in the shortest form that does. A number that is not finite is written as
/// "%g" writes it.
char* writeNumber(float value, char* out);

#endif
