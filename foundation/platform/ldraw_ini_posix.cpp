// The user's ldraw.ini, read with the rules of the Windows private-profile reader so that one file
// means the same on every system.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ascii_case.h"
#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

const char kBlanks[] = " \t\r\n\v\f";

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

/// Reads the next line of FILE, without its line feed, into LINE. False at the end of the file.
bool readLine(std::FILE* file, std::string* line) {
  line->clear();
  int c = std::fgetc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(file)) line->push_back(static_cast<char>(c));
  return true;
}

/// The value with its surrounding blanks and one pair of enclosing double quotes removed.
std::string profileValue(const std::string& text) {
  std::string value = trimmed(text);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  // A NUL read from the file ends the string that the caller sees.
  value.resize(std::strlen(value.c_str()));
  return value;
}

/// Finds KEY in the first section named SECTION of the profile FILE; names ignore letter case.
bool findProfileValue(std::FILE* file, const char* section, const char* key, std::string* value) {
  bool inSection = false;
  std::string line;
  for (bool first = true; readLine(file, &line); first = false) {
    if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == ';') continue;
    const std::size_t close = text.find(']');
    if (text[0] == '[' && close != std::string::npos) {
      if (inSection) return false;
      inSection = equalsNoCase(trimmed(text.substr(1, close - 1)), section);
      continue;
    }
    const std::size_t equals = text.find('=');
    if (!inSection || equals == std::string::npos || !equalsNoCase(trimmed(text.substr(0, equals)), key)) {
      continue;
    }
    *value = profileValue(text.substr(equals + 1));
    return true;
  }
  return false;
}

/// Where the user's ldraw.ini lives: the XDG configuration folder, by default ~/.config.
std::string iniPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') return std::string(config) + "/ldraw.ini";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/ldraw.ini";
  return std::string();
}

}  // namespace

std::size_t readIniLibraryDirectory(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  const std::string path = iniPath();
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::string value;
  const bool found = findProfileValue(file, "LDraw", "BaseDirectory", &value);
  std::fclose(file);
  if (!found || !copyBounded(value, buffer, size)) return 0;
  return value.size();
}

}  // namespace platform
