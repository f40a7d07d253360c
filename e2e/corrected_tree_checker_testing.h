#ifndef KNOBFLIP_E2E_CORRECTED_TREE_CHECKER_TESTING_H
#define KNOBFLIP_E2E_CORRECTED_TREE_CHECKER_TESTING_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

/// Reads model trees from disk the way an LDraw renderer does, on its own, without the tool's loader:
/// a file's lines before its second "0 FILE" line (or a "0 NOFILE" after its first) are its own model,
/// every later "0 FILE" section a model of that file (the first of a name counts); a reference finds a
/// section of its own file first (by name ignoring letter case, '\' read as '/', white space runs read
/// as one blank), then a file by the library search: as given from the top folder, then in the
/// library's P, PARTS and MODELS folders, letter case ignored. Its name is the word after the
/// fourteen numbers or, where that finds nothing, the rest of the line.
///
/// A model is a stud when its file's path or its section's name ends in "stud.dat", or, for a checker
/// of hollow studs too, when its last component (after the last '/' or '\') is "stud2.dat".
///
/// It walks an original tree and its corrected tree side by side and lists every way the corrected one
/// fails: a stud reference that shows mirrored, a mirrored one not flipped, a line changed otherwise,
/// a copy that does not begin with the lines of its original file, or appends anything but sections.
class CorrectedTreeChecker {
 public:
  /// Models are searched from TOPFOLDER and in the library LIBRARY; with HOLLOWSTUDS the hollow stud
  /// counts as a stud.
  CorrectedTreeChecker(const std::string& topFolder, const std::string& library, bool hollowStuds = false);
  ~CorrectedTreeChecker();

  /// The problems of the corrected tree of the file CORRECTED against the original tree of the file
  /// ORIGINAL (names as given from the top folder), one per line; empty when there are none.
  std::string check(const std::string& original, const std::string& corrected);

  /// Every file that the walks of this checker read, as found on disk.
  const std::set<std::string>& filesRead() const { return read; }
  /// The number of stud references that showed mirrored in the original trees walked (once for each
  /// way each model is used).
  int mirroredStuds() const { return mirrored; }

  /// A reference drawn by a tree: the last component of its model's name in lower case ("stud.dat"),
  /// the placing accumulated along the chain, its 3x3 part row by row, then the translation, and
  /// whether that mirrors.
  struct Placement {
    std::string name;
    std::vector<double> transform;
    bool mirrored;
  };
  /// Every reference to a model named one of NAMES (last components in lower case) that the tree of
  /// the file TOP (named as given from the top folder) draws, each time it draws it; the walk does
  /// not enter those models.
  std::vector<Placement> placements(const std::string& top, const std::set<std::string>& names);

 private:
  struct File;
  struct Model;
  struct Reference;

  File* load(const std::string& path);
  Model* resolve(const File* in, const std::string& name);
  Model* modelOf(const std::string& line, const File* in, Reference* reference);
  void walk(Model* original, Model* corrected, const std::vector<double>& transform, std::string* problems);
  void place(Model* model, const std::vector<double>& transform, const std::set<std::string>& names,
             std::vector<Placement>* found);
  void checkCopy(const File* original, const File* copy, std::string* problems);
  std::string findOnDisk(const std::string& name);
  /// Whether the model of a file found at, or a section named, NAME is a stud.
  bool isStudName(const std::string& name) const;
  /// The names of the entries of FOLDER by their names in lower case.
  const std::map<std::string, std::vector<std::string>>& listing(const std::string& folder);

  std::string topFolder;
  std::string library;
  bool hollowStuds;
  std::map<std::string, std::unique_ptr<File>> files;
  std::set<std::string> read;
  // The files found for names, by the key of the name, and the folders listed.
  std::map<std::string, std::string> found;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> listings;
  std::set<std::string> walked;
  std::set<std::string> onChain;
  std::set<std::pair<const File*, const File*>> copies;
  int mirrored = 0;
};

#endif
