#ifndef KNOBFLIP_LOADER_BRX_SECTION_KEY_H
#define KNOBFLIP_LOADER_BRX_SECTION_KEY_H

#include <string>

/// The form in which a section of an MPD file is matched by name: NAME with '\' read as '/', every
/// run of white space read as one blank and every ASCII capital in lower case. A reference finds a
/// section whose "0 FILE" name has the same key.
std::string sectionKeyOf(const char* name);

#endif
