#ifndef KNOBFLIP_APP_KNOBFLIP_APP_H
#define KNOBFLIP_APP_KNOBFLIP_APP_H

#include "app/run_modes.h"
#include "foundation/alert.h"
#include "foundation/ref_object.h"

class BRXRootModel;

/// The stud correction tool: reads the command line, processes every named model file in turn and
/// prints what happened. One instance lives for the whole run.
class KnobflipApp : public RefObject {
 public:
  KnobflipApp() = default;

  /// Processes ARGV[1] to ARGV[ARGC - 1] from left to right. Returns 0, or 1 when for some named
  /// file the folder the run started in could not be read or entered again, the file's own folder
  /// could not be found, it could not be loaded, or its correction is incomplete: a copy could not
  /// be written or deleted, a load error of level error left part of its tree unread (a file that
  /// could not be opened or read in full, a line ended by a carriage return alone, a reference too
  /// long to follow), or references nested beyond the limit were left unloaded or unscanned.
  /// When "--help", "-h", "-?" or "--version" stands before "--", in any letter case, only the
  /// usage text or the version is printed, for the first of them, and the result is 0.
  int run(int argc, const char* const* argv);

  /// Consumes ARGUMENT when it is an option, also a refused or unknown one, printing what it refuses;
  /// returns false when it is a file name.
  bool processOption(const char* argument);

  /// Prints the usage text.
  void printUsage();

  /// Prints the load error ALERT: always when it is of level error, every level in verbose mode.
  void printLoadError(Alert* alert);

  /// Changes into the directory of PATH ('\' read as '/') and writes the file's full path into
  /// BUFFER of SIZE bytes; a name without directory stays as given. Prints why when it fails.
  bool resolvePath(const char* path, char* buffer, unsigned size);

  bool getDeleteMode() const { return modes.deleteMode; }
  bool getOverwrite() const { return modes.overwrite; }
  bool getVerbose() const { return modes.verbose; }
  bool getMPDFiles() const { return modes.mpdFiles; }
  bool getCopiesInModelFolder() const { return modes.copiesInModelFolder; }
  bool getOptionsEnded() const { return optionsEnded; }
  bool getFilenameSeen() const { return filenameSeen; }

 protected:
  ~KnobflipApp() override = default;

 private:
  /// Prints the usage text or the version when ARGV asks for one of them before "--", the first
  /// request met deciding, and returns true; false when it asks for neither.
  bool answerHelpOrVersion(int argc, const char* const* argv);
  /// Loads the named file, found at FULLPATH, with its sub-files and corrects it; false when it
  /// does not load or its correction is incomplete.
  bool processFile(const char* argument, const char* fullPath);
  /// Scans the loaded tree of ROOT, has its copies made and prints the result for ARGUMENT; false
  /// when some copy could not be made or some part of the tree was left unloaded or unscanned.
  bool correct(const char* argument, BRXRootModel* root);

  RunModes modes;
  bool optionsEnded = false;
  bool filenameSeen = false;
};

#endif
