#ifndef KNOBFLIP_APP_MODEL_FOLDER_COPIES_H
#define KNOBFLIP_APP_MODEL_FOLDER_COPIES_H

#include <map>
#include <set>
#include <string>
#include <vector>

class BRXModel;

/// Where the copies of library files go when they are written into the model's folder instead of
/// the library (-l): below the folder of the command-line file, under the names by which the files
/// were first loaded, so that the search of a renderer, which looks there first, finds them ahead
/// of the library's files. Folders on the way are made as needed; a folder or copy that exists in
/// another letter case is the one used. Used on one thread.
class ModelFolderCopies {
 public:
  /// For the command-line file whose path, as the run names it, starts with MODELFOLDER: its folder
  /// part up to its last separator, or "" for a name without one (the working directory).
  explicit ModelFolderCopies(std::string modelFolder);

  /// Whether the copy of MODEL goes below the model's folder: its file was found in the library
  /// and its name stays inside the folder (it is not absolute and no part of it is "..").
  static bool holds(BRXModel* model);

  /// Writes into PATH the path of the copy COPYNAME ('/' between its parts) below the model's
  /// folder, as the system shows it, with the spelling of the folders and copy found on disk. With
  /// MAKEFOLDERS the folders missing on the way are made; false, with errno set, when one cannot be
  /// (ENOTDIR where a file or a link stands in its place), PATH then naming the copy all the same.
  /// Without it, false with ENOENT or ENOTDIR where a folder on the way is missing or is no folder:
  /// no copy can be there.
  bool place(const std::string& copyName, bool makeFolders, std::string* path);

  /// Removes, deepest first, every folder that place made, or met without MAKEFOLDERS, that is
  /// empty now. A folder that cannot be removed stays, silently.
  void removeEmptyFolders();

 private:
  /// The entries of a folder below the model's folder, by their names in lower case: the spellings
  /// of each, in byte order, those noted here after them.
  using Entries = std::map<std::string, std::vector<std::string>>;

  /// The entries of FOLDER ('/' between its parts, ending in '/', "" for the model's folder),
  /// listed on the first request and kept up to date with what place makes there.
  Entries& entriesOf(const std::string& folder);
  /// The spelling on disk of NAME in FOLDER: NAME itself where FOLDER holds it, else the entry
  /// that matches it ignoring letter case; NAME where none does.
  std::string onDisk(const std::string& folder, const std::string& name);
  /// Notes NAME as an entry of FOLDER: one that place made there or named a copy.
  void noteEntry(const std::string& folder, const std::string& name);
  /// The path of RELATIVE (below the model's folder) for the system's calls.
  std::string pathOf(const std::string& relative) const;
  /// Whether FOLDER (as entriesOf takes it) is a folder there, or can be made when MAKE; false with
  /// errno set when it cannot be (see place), also when it is missing and not made.
  bool enter(const std::string& folder, bool make);

  const std::string modelFolder;
  std::map<std::string, Entries> listings;
  // The folders known to be real folders, and those to remove again where they are empty.
  std::set<std::string> entered;
  std::set<std::string> removable;
};

#endif
