#ifndef KNOBFLIP_APP_NUMBER_TEXT_H
#define KNOBFLIP_APP_NUMBER_TEXT_H

#include <string>

/// Appends a blank and VALUE to TEXT: as "%g" writes it where that reads back as the same float, so
/// that the common short numbers keep their form, else in the shortest form that does. A number that
/// is not finite is written as "%g" writes it.
void appendNumber(float value, std::string* text);

#endif
