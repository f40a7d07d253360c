#ifndef KNOBFLIP_LOADER_BRX_LIBRARY_DIRECTORY_H
#define KNOBFLIP_LOADER_BRX_LIBRARY_DIRECTORY_H

#include <string>

/// Where the LDraw library is: the whole rule, which BRXModel::libraryDirectory and
/// BRXModel::isLibraryDirectory hand on to.
namespace library_directory {

/// Whether DIRECTORY can be the library: it holds a "parts" and a "p" folder, in any letter case.
/// Leaves the working directory as it was.
bool accepts(const char* directory);

/// Looks for the library without remembering it: LDRAWDIR, then BaseDirectory of ldraw.ini, then
/// the platform's default folders, the first that it accepts. "" when none; a relative result is
/// made absolute, and separators at the end are dropped.
std::string search();

/// The library of the process: searched on the first call and kept until exit, also when "".
const char* settled();

}  // namespace library_directory

#endif
