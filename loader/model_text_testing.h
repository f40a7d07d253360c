#ifndef KNOBFLIP_LOADER_MODEL_TEXT_TESTING_H
#define KNOBFLIP_LOADER_MODEL_TEXT_TESTING_H

#include <string>

// The text of the model files that tests write, at every level from the loader to the binary.

/// 3x3 parts of a model line (rows a b c d e f g h i): unmoved, and mirrored along X.
inline const std::string kPlain = "1 0 0 0 1 0 0 0 1";
inline const std::string kMirrorX = "-1 0 0 0 1 0 0 0 1";

/// The text of a model line of colour 16 that places NAME at the origin with the 3x3 part MATRIX,
/// with its line feed.
inline std::string referenceTo(const std::string& name, const std::string& matrix = kPlain) {
  return "1 16 0 0 0 " + matrix + " " + name + "\n";
}

/// The corrected form of referenceTo(NAME, MATRIX) for a stud, kPlain or kMirrorX: the third column
/// negated.
inline std::string flipped(const std::string& name, const std::string& matrix = kPlain) {
  return std::string("1 16 0 0 0 ") + (matrix == kPlain ? "1 0 0 0 1 0 0 0 -1" : "-1 0 0 0 1 0 0 0 -1") +
         " " + name + "\n";
}

/// The line that starts the MPD section NAME, with its line feed.
inline std::string section(const std::string& name) { return "0 FILE " + name + "\n"; }

#endif
