#ifndef KNOBFLIP_LOADER_BRX_MODEL_H
#define KNOBFLIP_LOADER_BRX_MODEL_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/platform/platform.h"
#include "foundation/ref_object.h"
#include "foundation/typed_object_array.h"
#include "loader/brx_line.h"
#include "loader/brx_lines.h"
#include "loader/brx_load_error.h"

class Alert;
class Arena;
class BRXCommentLine;
class BRXLineTable;
class BRXReferenceMemo;
class BRXRootModel;
class Dictionary;

/// Whether a model is certified for back-face culling: not yet said, declared off, or on.
enum BRXBFCCertify : int32_t {
  BFCCertifyUnknown = 0,
  BFCCertifyOff = 1,
  BFCCertifyOn = 2,
};

/// One model file in memory: its lines in file order, where it was read from, and its part, MPD
/// and BFC state. Loading reads every line, then parses them in one pass, which loads sub-models
/// and posts the reports of the lines as it meets them, in file order.
///
/// Where it is implemented (the declarations below keep their own order):
///   brx_model.cpp                copying, colours, names, reading a file and the per-line pass,
///                                the tree dump and what the models of a tree share;
///   brx_model_errors.cpp         building and posting load errors;
///   brx_model_meta_commands.cpp  MPD sections, part declarations and BFC meta-commands;
///   brx_model_search.cpp         the sub-file search and the sub-model cache;
///   brx_library_directory.cpp    where the LDraw library is (libraryDirectory, isLibraryDirectory).
class BRXModel : public RefObject {
 public:
  /// Sub-file references nested deeper than this below the root are not followed, and reported.
  static constexpr int32_t kMaxNestingDepth = 1024;

  /// An empty model (count 1): no file, no lines, uncertified, counter-clockwise winding.
  BRXModel();

  RefObject* copy() override;
  void dealloc() override;

  /// Writes the 0 to 255 components of colour NUMBER.
  virtual void colorComponentsOf(uint32_t number, int32_t* red, int32_t* green, int32_t* blue,
                                 int32_t* alpha);
  /// The colour of NUMBER packed as red, green, blue, alpha from the most significant byte.
  virtual uint32_t packedColorOf(uint32_t number);
  /// The colour number of the edges of colour NUMBER, as the root model maps it.
  uint32_t edgeColorOf(uint32_t number);
  /// The model of the sub-file NAME (or of its low-resolution stud variant): from the tree's cache,
  /// or found, registered and loaded. Null when there is none; not retained for the caller.
  virtual BRXModel* findSubModel(const char* name, bool lowRes);
  virtual const char* getFilename() const;
  /// The length of getFilename, kept from when it was set; 0 for none.
  std::size_t getFilenameLength() const { return filenameLength; }
  /// Stores a copy of NEWFILENAME (null stays null).
  virtual void setFilename(const char* newFilename);
  virtual const char* getName() const;
  virtual void setName(const char* newName);
  /// Reads FILE (and closes it), then parses the lines; false when the pass fails. FACTS, when
  /// given, is what the system reported of FILE as it opened.
  virtual bool loadFromFile(std::FILE* file, const platform::FileFacts* facts = nullptr);
  /// Dumps this model and, one space further in, the trees of its sub-models to standard output.
  virtual void print(int indent);
  /// Parses every line in order, driving the BFC and MPD state; false only when an MPD section fails.
  virtual bool parse();
  /// The sub-model cache of the tree, created on first use; null for a model outside any tree.
  Dictionary* getSubModelCache();
  /// What the tree's last resolved reference found; null for a model outside any tree.
  BRXReferenceMemo* getReferenceMemo();
  virtual bool wantsLowResStuds();
  /// A new error about no line in particular; the caller owns its one reference.
  virtual BRXLoadError* makeError(BRXErrorType type, const char* format, ...) KNOBFLIP_PRINTF_FORMAT(3);
  virtual BRXLoadError* makeErrorV(BRXErrorType type, const char* format, va_list arguments);
  /// A new error about LINE; the caller owns its one reference.
  virtual BRXLoadError* makeLineError(BRXErrorType type, BRXLine* line, const char* format, ...)
      KNOBFLIP_PRINTF_FORMAT(4);
  virtual BRXLoadError* makeLineErrorV(BRXErrorType type, BRXLine* line, const char* format,
                                       va_list arguments);
  /// Every line of the file, or of the section; none until read, and none once released.
  BRXLines getLines() const;
  /// How many leading lines belong to this model itself (in an MPD file, its own section).
  virtual int32_t getOwnLineCount();
  /// The positions in getLineObjects, ascending, of the model lines that this model's pass went
  /// through: the only lines of the model that can refer to a loaded sub-file.
  const std::vector<uint32_t>& getPassedModelLines() const { return passedModelLines; }
  /// Whether the model holds its file's text, as it does unless its tree let go of it once the
  /// model was loaded (see BRXRootModel::setTextKept). Without it a geometry line has no text.
  bool holdsText() const { return lineTable != nullptr && lineTable->holdsText(); }
  /// Opens the first candidate for sub-file NAME; PATH (kTextBufferSize bytes) gets its path as found on
  /// disk, FACTS what the system reported of the file as it opened.
  virtual std::FILE* openSubFile(const char* name, char* path, platform::FileFacts* facts);
  /// Caches MODEL under NAME (taking over the creator's reference) and loads it from FILE if given,
  /// of which the system reported FACTS; on failure removes it again and returns false.
  virtual bool registerSubModel(BRXModel* model, const char* name, std::FILE* file,
                                const platform::FileFacts* facts = nullptr);
  /// Reads every line of FILE into the line array and closes it; false, after an error-level report,
  /// when the file could not be read to its end. FACTS as for loadFromFile.
  virtual bool read(std::FILE* file, const platform::FileFacts* facts = nullptr);
  /// Acts on a comment line met by the pass; returns how many following lines to skip, or < 0.
  virtual int32_t handleComment(int32_t index, BRXCommentLine* line);
  /// Hands the lines of the MPD section starting at INDEX to the sub-model NAME; returns the skip count.
  virtual int32_t handleSectionStart(int32_t index, const char* name);
  virtual int32_t handleBFCCommand(BRXCommentLine* line);
  /// Notes MPD sections and part declarations while reading.
  virtual void noteComment(BRXCommentLine* line);
  /// Builds an error about no line, posts it and releases it.
  virtual void raiseError(BRXErrorType type, const char* format, ...) KNOBFLIP_PRINTF_FORMAT(3);
  /// Builds an error about LINE, posts it and releases it.
  virtual void raiseLineError(BRXErrorType type, BRXLine* line, const char* format, ...)
      KNOBFLIP_PRINTF_FORMAT(4);
  /// Builds an error about the line LINENUMBER, of text LINETEXT, posts it and releases it.
  void raiseErrorOnLine(BRXErrorType type, const char* lineText, int32_t lineNumber, const char* format, ...)
      KNOBFLIP_PRINTF_FORMAT(5);
  /// Posts ALERT through the alert center; nothing for null. A load error of level error marks the
  /// tree incomplete.
  void postToCenter(Alert* alert);
  /// Every model registered in the tree, held so that releasing the root can break reference
  /// cycles between them; null for a model outside any tree.
  TypedObjectArray<BRXModel>* getTreeModels();
  /// Whether the sections of an MPD file belong to that file alone: a reference finds a section of
  /// its own file first (by its key, the file's first "0 FILE" name naming the file's own model) and
  /// never one of another file, and a "0 NOFILE" line ends a section. Otherwise every section is a
  /// sub-model of the whole tree. The root model's setting.
  bool wantsSectionsPerFile();
  /// Whether the pass reads every geometry line, to report those it cannot read: the root model's
  /// setting; always outside any tree.
  bool checksGeometry() const;
  /// Notes that part of the tree could not be loaded, so that a correction of it is incomplete.
  void markTreeIncomplete();
  /// Whether the tree meets the unreadable file PATH for the first time; true outside any tree.
  bool isFirstUnreadableFile(const char* path);
  /// The arena that holds the lines of the tree's files and their text, so that a tree of millions
  /// of lines takes its memory in a few large blocks; null for a model outside any tree.
  Arena* getLineArena();
  /// The working directory while the tree loads, from which sub-files named as given are searched;
  /// null when not known (the system is then asked).
  const char* getWorkingDirectory();
  /// The sub-file names searched for in vain while the tree loads (cache keys in lower case), so
  /// that a name many lines give is searched once; null outside a load of a tree.
  std::unordered_set<std::string>* getMissingSubFiles();

  /// The LDraw library directory, settled on the first call for the whole process; "" when none.
  static const char* libraryDirectory();
  /// Whether DIRECTORY holds "parts" and "p" folders.
  static bool isLibraryDirectory(const char* directory);
  /// How many models are alive in the process.
  static int32_t getModelCount() { return modelCount; }
  /// Distinct for every model the process makes, counted from 0 in the order made: an index for
  /// tables kept per model.
  uint32_t getSerial() const { return serial; }

  /// The root model of the tree; null outside any tree.
  BRXModel* getRootModel() const;
  bool isPart() const { return part; }
  /// Whether the file was found in the library's P, PARTS or MODELS folder rather than under its
  /// name as given; getName then is the name it was first loaded under ('\' read as '/').
  bool isFromLibrary() const { return fromLibrary; }
  bool isMPD() const { return mpd; }
  BRXBFCCertify getBFCCertify() const { return static_cast<BRXBFCCertify>(bfcCertify); }
  bool getBFCClip() const { return bfcClip; }
  bool getBFCWindingCCW() const { return bfcWindingCCW; }
  bool getBFCInvertNext() const { return bfcInvertNext; }
  /// Whether the last sub-file that this model searched for was there but could not be opened.
  bool wasSubFileUnreadable() const { return subFileUnreadable; }
  /// Whether the tree knows the last sub-file that this model searched for to be missing, so that
  /// it answers null again, at once and silently, until the tree is loaded.
  bool isSubFileKnownMissing() const { return subFileKnownMissing; }
  /// Notes that the sub-file asked for last was found without a search, as a search would have.
  void noteSubFileFound() { subFileUnreadable = false; }
  /// Whether the sub-file NAME may have a low-resolution variant: only studs have one.
  static bool hasLowResVariant(const char* name);
  /// How many references lie between the root model and this one (0 for the root).
  int32_t getNestingDepth() const { return nestingDepth; }
  /// For the model of a section of a file whose sections belong to it: its "0 FILE" name as read
  /// (blanks collapsed, '\' kept); null for every other model.
  const char* getSectionName() const { return sectionName; }
  /// The length of getSectionName; 0 for none.
  std::size_t getSectionNameLength() const { return sectionNameLength; }
  bool isSection() const { return sectionName != nullptr; }
  /// Writes the identity of the file the model was read from, as it was read, into IDENTITY; false
  /// when the system did not tell it.
  bool getFileIdentity(platform::FileIdentity* identity) const {
    if (identified) *identity = fileIdentity;
    return identified;
  }

 protected:
  friend class BRXRootModel;

  BRXModel(const BRXModel& source);
  BRXModel& operator=(const BRXModel&) = delete;
  ~BRXModel() override = default;

  /// Builds an error about no line with level LevelError, posts it and releases it.
  void raiseFatalError(BRXErrorType type, const char* format, ...) KNOBFLIP_PRINTF_FORMAT(3);
  /// Reports, once per file of the tree and with level LevelError, that the file PATH is there but
  /// could not be read: WHAT failed, for the reason ERRORNUMBER.
  void raiseUnreadableFile(const char* path, const char* what, int errorNumber);

  static int32_t modelCount;
  static uint32_t modelsMade;

  char* filename;
  std::size_t filenameLength;
  char* name;
  // Only where sections belong to their file. For the file's model: the key of its first "0 FILE"
  // name, and its later sections by key. For a section's model: its "0 FILE" name.
  char* firstSectionKey;
  Dictionary* sections;
  char* sectionName;
  std::size_t sectionNameLength;
  // The lines of the file, shared by the file's model and the models of its sections: this model's
  // are the LINECOUNT lines from FIRSTLINE on. Null until read.
  BRXLineTable* lineTable;
  uint32_t firstLine;
  uint32_t lineCount;
  std::vector<uint32_t> passedModelLines;
  // The root of the tree the model is part of, which answers what the models of a tree share; null
  // outside any tree.
  BRXRootModel* rootModel;
  int32_t ownLineCount;
  BRXModel* currentSection;
  // References between the root and this model, for the nesting limit.
  int32_t nestingDepth;
  // Of the file the model was read from, when identified is set.
  platform::FileIdentity fileIdentity;
  const uint32_t serial;
  unsigned foundInParts : 1;
  // Set while the sub-file searched for last was found in a folder of the library.
  unsigned foundInLibrary : 1;
  unsigned fromLibrary : 1;
  // Set when the last sub-file search found the file but could not open it.
  unsigned subFileUnreadable : 1;
  // Set when the last sub-file search answered null from, or into, the tree's missing names.
  unsigned subFileKnownMissing : 1;
  unsigned identified : 1;
  unsigned mpdReadStarted : 1;
  unsigned mpdParseStarted : 1;
  unsigned actionSeen : 1;
  unsigned bfcClip : 1;
  unsigned bfcWindingCCW : 1;
  unsigned bfcInvertNext : 1;
  unsigned part : 1;
  unsigned mpd : 1;
  // Set while this model is being dumped or copied, so that a reference cycle ends there.
  unsigned printing : 1;
  unsigned copying : 1;
  signed bfcCertify : 3;

 private:
  /// Releases the lines.
  void releaseLines();
  /// The pass of parse, between which and any other the tree forgets its last reference.
  bool parseLines();
  /// Reports that a pending INVERTNEXT reached the line LINENUMBER, of text TEXT, which cannot take
  /// it, and forgets it.
  void dropInvertNext(const char* text, int32_t lineNumber);
  /// Reads the geometry line at INDEX of LINES, of TYPE, and reports it when it cannot be read.
  void checkGeometryLine(const BRXLines& lines, uint32_t index, BRXLineType type);
  /// The certification step of a BFC command, with its reports.
  void certifyFrom(BRXCommentLine* line);
  /// The clipping, winding and INVERTNEXT words of a BFC command in a certified model.
  void applyBFCSettings(BRXCommentLine* line);
  /// The model that NAME names among this file's own: its own model or one of its sections.
  BRXModel* findOwnSection(const char* name);
  /// Notes a later "0 FILE" section NAME of a file whose sections belong to it, while reading.
  void noteOwnSection(const std::string& name);
  /// The model that takes the lines of the section NAME at parse time; null when none does.
  BRXModel* sectionModelFor(const char* name);
  /// How many lines follow INDEX up to the next "0 FILE" line (or, when ATNOFILE, also a "0 NOFILE"
  /// line of a file whose sections belong to it), or up to the end.
  int32_t linesUpToSectionEnd(int32_t index, bool atNoFile);
};

#endif
