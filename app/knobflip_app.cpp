#include "app/knobflip_app.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/copy_name.h"
#include "app/copy_writer.h"
#include "app/knobflip_version.h"
#include "app/native_path.h"
#include "app/original_files.h"
#include "app/stud_scan.h"
#include "foundation/alert_center.h"
#include "foundation/ascii_case.h"
#include "foundation/platform/platform.h"
#include "foundation/string_utils.h"
#include "loader/brx_load_error.h"
#include "loader/brx_root_model.h"

namespace {

const char kBothModes[] = "Warning: -s and -d both specified; ignoring -d.\n";

const char kBanner[] = "Knobflip v" KNOBFLIP_SHORT_VERSION "\n\n";

const char kUsage[] =
    "Usage:\n"
    "    Knobflip [options] filename [filename2, filename3, ...]\n\n"
    "Options:\n"
    "    -d   Delete .kfs and .kf2 files created by a previous run of Knobflip\n"
    "         for the specified filename or filenames.  (Cannot be used with -s.)\n"
    "    -s   Safe mode.  Do not overwrite existing .kfs and .kf2 files.  If you\n"
    "         have run the file before, this will probably produce no new output.\n"
    "         (Cannot be used with -d.)\n"
    "    -v   Give verbose error and status messages.  Error messages will include\n"
    "         errors that don't effect the functionality of Knobflip, but\n"
    "         might prevent both the original file and the .kfs file from rendering\n"
    "         correctly.\n"
    "    -m   Correct MPD files too (files that hold several models in 0 FILE\n"
    "         sections).  Without -m such files are refused.\n"
    "    -l   Write the copies of library files into the folder of the model\n"
    "         file instead of into the LDraw library, for a library that you\n"
    "         cannot or would rather not write to.\n"
    "    -a   Also correct hollow studs (stud2.dat), on which some renderers\n"
    "         draw a logo too.\n"
    "    --   No more options follow.  Use this as the final option to process a\n"
    "         file with a filename that begins with '-'.\n\n"
    "Multiple options must be separated by spaces.\n"
    "Filenames cannot include wildcard characters (such as '*' and '?').\n"
    "If you don't have an ldraw.ini file that specifies your LDraw directory, set\n"
    "the LDRAWDIR environment variable to contain the full path to your LDraw\n"
    "directory.\n";

void printDirectoryNotFound(const char* path) { std::printf("Couldn't find directory for file %s\n", path); }

// Enters the directory part of PATH, the text before SLASH (its last '/'), and writes the working
// directory followed by the rest of PATH into BUFFER.
bool enterDirectoryOf(char* path, char* slash, char* buffer, unsigned size) {
  // Entered with its '/': an empty directory part is then the root, as in "/car.dat", and "C:" the
  // root of drive C on Windows rather than the working directory kept for that drive.
  const char following = slash[1];
  slash[1] = '\0';
  bool entered = platform::changeDirectory(path);
  slash[1] = following;
  if (!entered || !platform::currentDirectory(buffer, size)) return false;
  std::size_t used = std::strlen(buffer);
  // A root is reported with its separator, the system's own; do not double it.
  char separator[] = "/";
  platform::useNativeSeparators(separator);
  const char* rest = (used > 0 && buffer[used - 1] == separator[0]) ? slash + 1 : slash;
  if (used + std::strlen(rest) >= size) return false;
  std::strcpy(buffer + used, rest);
  return true;
}

}  // namespace

int KnobflipApp::run(int argc, const char* const* argv) {
  // Asked for help or the version, the tool answers that alone, before it looks at anything else.
  if (answerHelpOrVersion(argc, argv)) return 0;
  char startDirectory[kTextBufferSize];
  // Without its start directory the run cannot find relative names again after the first file.
  bool inStartDirectory = platform::currentDirectory(startDirectory, sizeof startDirectory);
  AlertCenter::subscribe(BRXLoadError::kAlertKind, this,
                         static_cast<AlertCallback>(&KnobflipApp::printLoadError));
  // Settled before any file's folder is entered, so that a relative library directory counts from
  // the folder the tool was started in.
  BRXModel::libraryDirectory();

  int result = 0;
  char fullPath[kTextBufferSize];
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (processOption(argument)) continue;
    filenameSeen = true;
    if (!inStartDirectory) {
      printDirectoryNotFound(argument);
      result = 1;
    } else if (!resolvePath(argument, fullPath, sizeof fullPath) || !processFile(argument, fullPath)) {
      result = 1;
    }
    inStartDirectory = inStartDirectory && platform::changeDirectory(startDirectory);
  }
  if (!filenameSeen) printUsage();
  return result;
}

bool KnobflipApp::answerHelpOrVersion(int argc, const char* const* argv) {
  for (int i = 1; i < argc && !equalsNoCase(argv[i], "--"); ++i) {
    const char* argument = argv[i];
    if (equalsNoCase(argument, "--help") || equalsNoCase(argument, "-h") || equalsNoCase(argument, "-?")) {
      printUsage();
      return true;
    }
    if (equalsNoCase(argument, "--version")) {
      std::fputs("knobflip " KNOBFLIP_VERSION "\n", stdout);
      return true;
    }
  }
  return false;
}

bool KnobflipApp::processFile(const char* argument, const char* fullPath) {
  BRXRootModel* model = new BRXRootModel();
  // Sections can be corrected only where each file keeps its own, as renderers read them.
  model->setSectionsPerFile(modes.mpdFiles);
  // A geometry line that does not read is reported as a warning, which only the verbose mode shows.
  model->setGeometryChecked(modes.verbose);
  // The text of a file that needs no copy is read no more once its lines are known.
  const bool hollowStuds = modes.hollowStuds;
  model->setTextKept([hollowStuds](BRXModel* loaded) { return StudScan::mayNeedCopy(loaded, hollowStuds); });
  bool done = model->load(fullPath);
  if (done) {
    done = correct(argument, model);
  } else {
    std::printf("Failed to load %s\n", argument);
  }
  model->release();
  return done;
}

bool KnobflipApp::correct(const char* argument, BRXRootModel* root) {
  OriginalFiles* originals = new OriginalFiles(root);
  // The folder part of the path that the model's own copy is named with.
  const std::string path = root->getFilename();
  const std::size_t separator = path.find_last_of("/\\");
  CopyWriter* writer =
      new CopyWriter(modes, originals, separator == std::string::npos ? std::string() : path.substr(0, separator + 1));
  StudScan* scan = new StudScan(writer, modes);
  const bool corrected = scan->processModel(root, identityMatrix());
  writer->removeEmptyFolders();
  // Copies that could be written stay written even where part of the tree was left unread.
  const bool complete = !writer->hasFailed() && !scan->hitNestingLimit() && root->isComplete();
  if (!complete) {
    std::printf("Correction incomplete for %s.\n", argument);
  } else if (corrected && modes.deleteMode) {
    std::printf("Deleted %d files.\n", static_cast<int>(writer->getDeletedCount()));
  } else if (corrected && writer->getCreatedCount() > 0) {
    std::printf("File created or updated: %s.\n", makeCopyName(argument, identityMatrix()).c_str());
  } else if (corrected) {
    // Every copy needed was there already: only safe mode keeps copies.
    std::printf("No updates for %s due to Safe Mode.\n", argument);
  } else if (scan->isAborted()) {
    std::printf("Processing aborted for %s.\n", argument);
  } else if (modes.deleteMode) {
    std::printf("No files to delete for %s.\n", argument);
  } else {
    std::printf("No changes needed for %s.\n", argument);
  }
  scan->release();
  writer->release();
  originals->release();
  return complete;
}

bool KnobflipApp::processOption(const char* argument) {
  if (optionsEnded) return false;
  // Options are matched whole, ignoring letter case.
  bool safe = equalsNoCase(argument, "-s");
  bool remove = equalsNoCase(argument, "-d");
  bool loud = equalsNoCase(argument, "-v");
  bool multiPart = equalsNoCase(argument, "-m");
  bool intoModelFolder = equalsNoCase(argument, "-l");
  bool hollow = equalsNoCase(argument, "-a");
  if (equalsNoCase(argument, "--")) {
    optionsEnded = true;
  } else if ((safe || remove || loud || multiPart || intoModelFolder || hollow) && filenameSeen) {
    // Named in lower case, whichever case was given.
    std::printf("Error: -%c specified after a filename; ignoring.\n", lowerAscii(argument[1]));
  } else if (safe) {
    // Safe mode wins over delete mode, whichever came first.
    if (modes.deleteMode) std::fputs(kBothModes, stdout);
    modes.deleteMode = false;
    modes.overwrite = false;
  } else if (remove) {
    if (modes.overwrite) {
      modes.deleteMode = true;
    } else {
      std::fputs(kBothModes, stdout);
    }
  } else if (loud) {
    modes.verbose = true;
  } else if (multiPart) {
    modes.mpdFiles = true;
  } else if (intoModelFolder) {
    modes.copiesInModelFolder = true;
  } else if (hollow) {
    modes.hollowStuds = true;
  } else if (argument[0] == '-') {
    std::printf("Unknown option: %s\n", argument);
  } else {
    return false;
  }
  return true;
}

void KnobflipApp::printUsage() {
  std::fputs(kBanner, stdout);
  std::fputs(kUsage, stdout);
}

void KnobflipApp::printLoadError(Alert* alert) {
  if (alert == nullptr) return;
  // Only load errors are posted with this kind.
  BRXLoadError* error = static_cast<BRXLoadError*>(alert);
  if (!modes.verbose && error->getLevel() != LevelError) return;

  std::printf("%s", error->getTypeName());
  if (error->getLineNumber() >= 0) std::printf(" on line %d", static_cast<int>(error->getLineNumber()));
  std::printf(" in: ");
  if (error->getFilename() != nullptr) {
    std::printf("%s:\n", toNativeSeparators(error->getFilename()).c_str());
  } else {
    std::printf("<Unknown file>:\n");
  }
  if (error->getMessage() != nullptr) std::printf("    %s\n", error->getMessage());
  if (error->getLineText() != nullptr) std::printf("    %s\n", error->getLineText());
}

bool KnobflipApp::resolvePath(const char* path, char* buffer, unsigned size) {
  bool resolved = false;
  // A path that does not fit is refused, never cut short and used.
  if (std::strlen(path) < size) {
    char* copy = duplicateString(path, 0);
    replaceChar(copy, '\\', '/', true);
    char* slash = std::strrchr(copy, '/');
    if (slash != nullptr) {
      resolved = enterDirectoryOf(copy, slash, buffer, size);
    } else {
      std::strcpy(buffer, copy);
      resolved = true;
    }
    delete[] copy;
  }
  if (!resolved) printDirectoryNotFound(path);
  return resolved;
}
