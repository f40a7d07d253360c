/*
 * Folds a name in one pass, so that "S\My  Part.DAT" and "s/my part.dat" share one key.
 */
#include "loader/brx_section_key.h"

#include "foundation/ascii_case.h"
#include "loader/brx_line_scanner.h"

std::string sectionKeyOf(const char* name) {
  std::string key;
  for (const char* p = name; *p != '\0'; ++p) {
    if (BRXLineScanner::isSpace(*p)) {
      // White space at either end is shortened too, but not removed.
      if (key.empty() || key.back() != ' ') key += ' ';
    } else {
      key += *p == '\\' ? '/' : lowerAscii(*p);
    }
  }
  return key;
}
