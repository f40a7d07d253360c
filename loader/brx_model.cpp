/*
 * Turns the text of a model file into a table of typed lines, then walks that table once, in
 * order, to parse them and carry BFC and MPD state from line to line. The reading step must come
 * first, since the pass works on the table it builds, and the text may be let go of only after the
 * pass. Copying and dumping can come back to a model through its references, so each sets a flag
 * on the model to stop there. What a tree shares lives in its root model; without a root the
 * getters answer null or a default.
 */
#include "loader/brx_model.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/arena.h"
#include "foundation/dictionary.h"
#include "foundation/string_utils.h"
#include "loader/brx_color.h"
#include "loader/brx_comment_line.h"
#include "loader/brx_draw_line.h"
#include "loader/brx_file_text.h"
#include "loader/brx_geometry_line.h"
#include "loader/brx_line_table.h"
#include "loader/brx_root_model.h"

namespace {

std::size_t lengthOf(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

}  // namespace

int32_t BRXModel::modelCount = 0;
// Goes up with each model made, copies included, and is not lowered in dealloc as modelCount is,
// so a serial is not reused: make two models (0 and 1), free the first, and the next one gets
// serial 2 while modelCount is back at 2.
uint32_t BRXModel::modelsMade = 0;

BRXModel::BRXModel()
    : filename(nullptr),
      filenameLength(0),
      name(nullptr),
      firstSectionKey(nullptr),
      sections(nullptr),
      sectionName(nullptr),
      sectionNameLength(0),
      lineTable(nullptr),
      firstLine(0),
      lineCount(0),
      rootModel(nullptr),
      ownLineCount(0),
      currentSection(nullptr),
      nestingDepth(0),
      fileIdentity{0, 0},
      serial(modelsMade++),
      foundInParts(false),
      foundInLibrary(false),
      fromLibrary(false),
      subFileUnreadable(false),
      subFileKnownMissing(false),
      identified(false),
      mpdReadStarted(false),
      mpdParseStarted(false),
      actionSeen(false),
      bfcClip(false),
      bfcWindingCCW(true),
      bfcInvertNext(false),
      part(false),
      mpd(false),
      printing(false),
      copying(false),
      bfcCertify(BFCCertifyUnknown) {
  ++modelCount;
}

// The strings and the line table are copied, but the sections dictionary is shared with a
// reference of its own, and rootModel is taken over without one. The lengths are measured on the
// new strings, so filename and sectionName must stay declared before their lengths. The table is
// copied whole even for a section's model, which keeps firstLine and passedModelLines valid as
// positions. The serial is new, and the flags for printing and copying start clear because no dump
// or copy of the new model is under way.
BRXModel::BRXModel(const BRXModel& source)
    : RefObject(),
      filename(duplicateString(source.filename)),
      filenameLength(lengthOf(filename)),
      name(duplicateString(source.name)),
      firstSectionKey(duplicateString(source.firstSectionKey)),
      sections(retainObject(source.sections)),
      sectionName(duplicateString(source.sectionName)),
      sectionNameLength(lengthOf(sectionName)),
      lineTable(source.lineTable != nullptr ? static_cast<BRXLineTable*>(source.lineTable->copy()) : nullptr),
      firstLine(source.firstLine),
      lineCount(source.lineCount),
      passedModelLines(source.passedModelLines),
      rootModel(source.rootModel),
      ownLineCount(source.ownLineCount),
      currentSection(nullptr),
      nestingDepth(source.nestingDepth),
      fileIdentity(source.fileIdentity),
      serial(modelsMade++),
      foundInParts(source.foundInParts),
      foundInLibrary(source.foundInLibrary),
      fromLibrary(source.fromLibrary),
      subFileUnreadable(source.subFileUnreadable),
      subFileKnownMissing(source.subFileKnownMissing),
      identified(source.identified),
      mpdReadStarted(source.mpdReadStarted),
      mpdParseStarted(source.mpdParseStarted),
      actionSeen(source.actionSeen),
      bfcClip(source.bfcClip),
      bfcWindingCCW(source.bfcWindingCCW),
      bfcInvertNext(source.bfcInvertNext),
      part(source.part),
      mpd(source.mpd),
      printing(false),
      copying(false),
      bfcCertify(source.bfcCertify) {
  ++modelCount;
}

RefObject* BRXModel::copy() {
  // Copying a model copies the models its lines refer to; a reference back into a model still
  // being copied is where the copy stops.
  if (copying) {
    return nullptr;
  }
  // Set on the source before the constructor runs, because copying the line table in there is what
  // can lead back here. If A refers to B and B to A, the inner request to copy A gets null.
  copying = true;
  BRXModel* result = new BRXModel(*this);
  copying = false;
  return result;
}

// Releases what the model owns. rootModel and currentSection are plain pointers without a
// reference, so they are not released here.
void BRXModel::dealloc() {
  releaseLines();
  delete[] filename;
  filename = nullptr;
  filenameLength = 0;
  delete[] name;
  name = nullptr;
  delete[] firstSectionKey;
  firstSectionKey = nullptr;
  delete[] sectionName;
  sectionName = nullptr;
  sectionNameLength = 0;
  releaseObject(sections);
  sections = nullptr;
  --modelCount;
  RefObject::dealloc();
}

void BRXModel::colorComponentsOf(uint32_t number, int32_t* red, int32_t* green, int32_t* blue,
                                 int32_t* alpha) {
  colorComponentsOfNumber(number, red, green, blue, alpha);
}

uint32_t BRXModel::packedColorOf(uint32_t number) {
  int32_t red = 0, green = 0, blue = 0, alpha = 0;
  // Goes through the virtual method, so a subclass that overrides the components changes the
  // packed colour with them.
  colorComponentsOf(number, &red, &green, &blue, &alpha);
  return packRGBA(red, green, blue, alpha);
}

const char* BRXModel::getFilename() const { return filename; }

void BRXModel::setFilename(const char* newFilename) {
  // Copied before the old name is deleted, so that the argument may be the string getFilename
  // returned.
  char* copied = duplicateString(newFilename);
  delete[] filename;
  filename = copied;
  filenameLength = lengthOf(copied);
}

const char* BRXModel::getName() const { return name; }

void BRXModel::setName(const char* newName) {
  char* copied = duplicateString(newName);
  delete[] name;
  name = copied;
}

bool BRXModel::loadFromFile(std::FILE* file, const platform::FileFacts* facts) {
  // After a failed read nothing is parsed, although the table with the lines read so far stays in
  // place.
  if (!read(file, facts)) return false;
  const bool parsed = parse();
  // The pass is done with the text; the root tells whether anything reads it again.
  if (rootModel != nullptr && !rootModel->keepsTextOf(this)) lineTable->letGoOfText();
  return parsed;
}

void BRXModel::print(int indent) {
  const char* certification = "";
  if (bfcCertify == BFCCertifyOff) {
    certification = " (BFC Off)";
  } else if (bfcCertify == BFCCertifyOn) {
    certification = " (BFC On)";
  }
  printIndented(indent, "BRXModel%s%s: %s\n", part ? " (Part)" : "", certification,
                filename == nullptr ? "<Unknown>" : filename);
  // A model that refers to itself, directly or around a cycle, is listed but not entered again.
  if (lineTable == nullptr || printing) {
    return;
  }
  printing = true;
  const BRXLines lines = getLines();
  for (uint32_t i = 0; i < lines.getCount(); ++i) {
    // Geometry lines have no object and so do not appear in the dump.
    if (BRXLine* line = lines.getObject(i)) line->print(indent + 1);
  }
  printing = false;
}

bool BRXModel::parse() {
  // A pass may load sub-files, and a failed load leaves the cache again: a memo from before or
  // from a pass within could name a model that the cache no longer holds.
  BRXReferenceMemo* memo = getReferenceMemo();
  if (memo != nullptr) memo->forget();
  const bool parsed = parseLines();
  if (memo != nullptr) memo->forget();
  return parsed;
}

bool BRXModel::parseLines() {
  // Without this a second pass would list each model line twice. The positions stored count from
  // this model's first line, not from the start of the shared table.
  passedModelLines.clear();
  const BRXLines lines = getLines();
  const bool checks = checksGeometry();
  for (uint32_t i = 0; i < lines.getCount(); ++i) {
    const BRXLineType type = lines.getType(i);
    BRXLine* line = lines.getObject(i);
    // Relies on the drawing types standing together in BRXLineType, from the model line to the
    // conditional line.
    const bool drawing = type >= BRXLineTypeModel && type <= BRXLineTypeConditionalLine;
    if (line == nullptr) {
      if (checks) checkGeometryLine(lines, i, type);
    } else if (!line->parse()) {
      // A line that fails to parse is reported and the pass goes on; only a negative answer from
      // handleComment ends it early.
      postToCenter(line->getError());
    }
    if (drawing) {
      actionSeen = true;
      if (line != nullptr) {
        // Must come before the flag is cleared below: a model line after INVERTNEXT is stamped
        // with it set, and the line after that one no longer is.
        static_cast<BRXDrawLine*>(line)->stampBFCState(bfcCertify, bfcClip, bfcWindingCCW, bfcInvertNext);
      }
    }
    if (type == BRXLineTypeComment) {
      const int32_t skip = handleComment(static_cast<int32_t>(i), static_cast<BRXCommentLine*>(line));
      if (skip < 0) {
        return false;
      }
      i += static_cast<uint32_t>(skip);
    } else if (type == BRXLineTypeModel) {
      bfcInvertNext = false;
      passedModelLines.push_back(i);
    }
    // A model line has cleared the flag by now, so only another kind of drawing line can get here
    // with INVERTNEXT still pending.
    if (drawing && bfcInvertNext) {
      dropInvertNext(lines.getText(i), lines.getLineNumber(i));
    }
  }
  return true;
}

// Stands in for the parse call that a geometry line without an object cannot get; the values read
// are thrown away. It needs the text, so it has to run before the table lets go of it. The message
// goes through "%s" so that a percent sign in it is not taken as a format.
void BRXModel::checkGeometryLine(const BRXLines& lines, uint32_t index, BRXLineType type) {
  BRXGeometryLine geometry;
  if (!geometry.read(type, lines.getText(index))) {
    raiseErrorOnLine(BRXErrorParse, lines.getText(index), lines.getLineNumber(index), "%s",
                     geometry.getErrorMessage());
  }
}

// Also makes the model ready to be read again: getLines is empty from here on, and the positions
// of passed model lines, which would point into the released table, go with it.
void BRXModel::releaseLines() {
  releaseObject(lineTable);
  lineTable = nullptr;
  firstLine = 0;
  lineCount = 0;
  passedModelLines.clear();
}

BRXLines BRXModel::getLines() const { return lineTable == nullptr ? BRXLines() : BRXLines(lineTable, firstLine, lineCount); }

bool BRXModel::wantsLowResStuds() { return rootModel != nullptr && rootModel->lowResStuds; }

int32_t BRXModel::getOwnLineCount() { return ownLineCount; }

bool BRXModel::read(std::FILE* file, const platform::FileFacts* facts) {
  releaseLines();
  // A read error ends the text as the end of the file does; a model cut short there must not pass
  // for the whole file, or a copy written from it would lose the rest.
  int error = 0;
  // A model outside any tree keeps its lines in an arena of its own.
  Arena* arena = retainObject(getLineArena());
  if (arena == nullptr) arena = new Arena();
  BRXFileText* text = BRXFileText::read(file, arena, &error, facts);
  if (file != nullptr) {
    std::fclose(file);
  }
  if (const platform::FileFacts* facts = text->getFileFacts()) {
    fileIdentity = facts->identity;
    identified = true;
  }
  BRXLineTable::Builder lines(text, arena);
  int32_t lineNumber = 0;
  bool continuing = false;
  // Whether the pieces read so far of the physical line that goes on are all blank.
  bool blankSoFar = false;
  bool loneCarriageReturnSeen = false;
  BRXFileText::Piece piece;
  while (text->nextPiece(&piece)) {
    BRXLineType type = BRXLineTypeBlank;
    // Numbers go up by one for each piece, as entries in the table do, so they agree with
    // getLineNumber, which is the position plus one.
    BRXLine* line = BRXLine::createLine(this, piece.text, ++lineNumber, arena, &type);
    if (line != nullptr) {
      line->setContinuation(continuing);
      line->setCutShort(piece.continues);
      line->setStartsLate(continuing && blankSoFar);
    }
    lines.add(piece.text, piece.length, type, continuing, piece.continues, line);
    // Uses continuing as it was for this piece, so it must come before the update below. For a
    // physical line read as blank, blank, text, text, the value after each piece is true, true,
    // false, false; the second and third pieces therefore start late, and the fourth does not.
    blankSoFar = type == BRXLineTypeBlank && (!continuing || blankSoFar);
    continuing = piece.continues;
    // Reported at most once per read, however many such line ends follow. It does not make the
    // read fail, since error is left alone.
    if (!loneCarriageReturnSeen && piece.loneCarriageReturn) {
      loneCarriageReturnSeen = true;
      // The text itself is left out of the report: its carriage returns would garble it.
      raiseFatalError(BRXErrorParse,
                      "Line %d is ended by a carriage return alone; such line ends are not supported, "
                      "and the lines after it are read as part of it.",
                      static_cast<int>(lineNumber));
    }
    if (type == BRXLineTypeComment) {
      noteComment(static_cast<BRXCommentLine*>(line));
    }
  }
  lineTable = lines.make();
  firstLine = 0;
  lineCount = lineTable->getCount();
  text->release();
  arena->release();
  // Still zero when nothing has marked off where this model's own lines end; then all of them are
  // its own.
  if (ownLineCount == 0) {
    ownLineCount = static_cast<int32_t>(lineCount);
  }
  currentSection = nullptr;
  // The shift by 20 turns bytes into MiB, as 1 << 20 is 1,048,576 bytes. The read has failed in
  // both branches, so the result below is false.
  if (error == EFBIG) {
    raiseFatalError(BRXErrorGeneral, "The file holds more than its size when opened and %d MiB more: not read.",
                    static_cast<int>(BRXFileText::kGrowthAllowance >> 20));
  } else if (error != 0) {
    raiseUnreadableFile(filename, "Could not read the file to its end", error);
  }
  return error == 0;
}

BRXModel* BRXModel::getRootModel() const { return rootModel; }

uint32_t BRXModel::edgeColorOf(uint32_t number) {
  return edgeColorOfNumber(number, rootModel != nullptr && rootModel->blackEdges);
}

Dictionary* BRXModel::getSubModelCache() {
  if (rootModel == nullptr) return nullptr;
  // Created in the root and kept there, so every model of the tree gets the same dictionary;
  // callers get no reference of their own.
  if (rootModel->subModelCache == nullptr) rootModel->subModelCache = new Dictionary(0);
  return rootModel->subModelCache;
}

BRXReferenceMemo* BRXModel::getReferenceMemo() { return rootModel == nullptr ? nullptr : &rootModel->referenceMemo; }

bool BRXModel::checksGeometry() const { return rootModel == nullptr || rootModel->geometryChecked; }

bool BRXModel::wantsSectionsPerFile() { return rootModel != nullptr && rootModel->sectionsPerFile; }

Arena* BRXModel::getLineArena() {
  if (rootModel == nullptr) return nullptr;
  if (rootModel->lineArena == nullptr) rootModel->lineArena = new Arena();
  return rootModel->lineArena;
}

TypedObjectArray<BRXModel>* BRXModel::getTreeModels() {
  if (rootModel == nullptr) return nullptr;
  if (rootModel->treeModels == nullptr) rootModel->treeModels = new TypedObjectArray<BRXModel>();
  return rootModel->treeModels;
}

void BRXModel::markTreeIncomplete() {
  if (rootModel != nullptr) rootModel->incomplete = true;
}

const char* BRXModel::getWorkingDirectory() {
  return rootModel == nullptr || rootModel->workingDirectory.empty() ? nullptr
                                                                      : rootModel->workingDirectory.c_str();
}

std::unordered_set<std::string>* BRXModel::getMissingSubFiles() {
  return rootModel != nullptr && rootModel->loading ? &rootModel->missingSubFiles : nullptr;
}

bool BRXModel::isFirstUnreadableFile(const char* path) {
  if (rootModel == nullptr) return true;
  platform::FileIdentity identity;
  // A file that cannot even be identified is reported each time rather than never.
  return !platform::identifyFile(path, &identity) || rootModel->unreadableFiles.insert(identity).second;
}
