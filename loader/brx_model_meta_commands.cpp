// The MPD sections, part declarations and BFC meta-commands of a model file.
#include <string>

#include "foundation/dictionary.h"
#include "foundation/string_utils.h"
#include "loader/brx_comment_line.h"
#include "loader/brx_lines.h"
#include "loader/brx_model.h"
#include "loader/brx_section_key.h"

namespace {

// The name of an "0 FILE" line as read, or false. Kept off the stack: the pass recurses through
// here. Only a section start gets the buffer, as every comment line is asked.
bool readSectionName(BRXCommentLine* line, std::string* name) {
  if (!line->getSectionName(nullptr, 0)) {
    return false;
  }
  // Section names are cut to fit a text buffer.
  name->assign(kTextBufferSize, '\0');
  line->getSectionName(&(*name)[0], kTextBufferSize);
  // The buffer was filled with zeros, so cutting at the first one leaves the name's real length:
  // "b.ldr" ends with size 5.
  name->resize(name->find('\0'));
  return true;
}

// The key of the section NAME in the tree's cache: '\' read as '/', as in every name of a reference.
std::string cacheKeyOf(std::string name) {
  // Works on the by-value copy, so the caller's name keeps its backslashes: "s\sub.ldr" gives the
  // key "s/sub.ldr".
  replaceChar(&name[0], '\\', '/', true);
  return name;
}

// The type is tested first because the cast holds only for comment lines. The null buffer asks
// whether a name is there without copying it.
bool isSectionStart(const BRXLines& lines, uint32_t index) {
  return lines.getType(index) == BRXLineTypeComment &&
         static_cast<BRXCommentLine*>(lines.getObject(index))->getSectionName(nullptr, 0);
}

bool isNoFileLine(const BRXLines& lines, uint32_t index) {
  return lines.getType(index) == BRXLineTypeComment &&
         static_cast<BRXCommentLine*>(lines.getObject(index))->isNoFileLine();
}

}  // namespace

// Declares the sections ahead of parsing. A model made here has no lines yet; handleSectionStart
// hands them over later. That lets a reference in the first section find a section declared
// further down.
void BRXModel::noteComment(BRXCommentLine* line) {
  const bool perFile = wantsSectionsPerFile();
  std::string section;
  if (readSectionName(line, &section)) {
    // The first section is the model itself.
    if (!mpdReadStarted) {
      mpdReadStarted = true;
      mpd = true;
      // The first name gets no model of its own. Its key is kept so that findOwnSection can answer
      // it with this model.
      if (perFile) {
        firstSectionKey = duplicateString(sectionKeyOf(section.c_str()).c_str());
      }
      return;
    }
    if (ownLineCount == 0) {
      ownLineCount = line->getLineNumber() - 1;
    }
    if (perFile) {
      noteOwnSection(section);
      return;
    }
    section = cacheKeyOf(section);
    Dictionary* cache = getSubModelCache();
    // A name already in the tree's cache, from this file or another, gets no second model;
    // handleSectionStart reports it if that model has its lines by then.
    if (cache != nullptr && cache->objectForKey(section.c_str()) == nullptr) {
      BRXModel* sectionModel = new BRXModel();
      // The section carries the name of the file that holds it, not its own; its own name goes to
      // registerSubModel.
      sectionModel->setFilename(filename);
      sectionModel->fileIdentity = fileIdentity;
      sectionModel->identified = identified;
      sectionModel->nestingDepth = nestingDepth + 1;
      if (registerSubModel(sectionModel, section.c_str(), nullptr)) {
        currentSection = sectionModel;
      }
    }
    return;
  }
  // Before the first section such a line has no effect here, as mpdReadStarted is still false.
  if (perFile && mpdReadStarted && line->isNoFileLine()) {
    // What follows, up to the next section, belongs to no model.
    if (ownLineCount == 0) {
      ownLineCount = line->getLineNumber() - 1;
    }
    // With no current section, a part declaration in the lines that follow marks no model.
    currentSection = nullptr;
    return;
  }
  // Before the first section a declaration marks this model. Inside the first section no current
  // section is set, so it marks nothing; in a later one it marks that section's model.
  if (line->declaresPart()) {
    if (!mpdReadStarted) {
      part = true;
    } else if (currentSection != nullptr) {
      currentSection->part = true;
    }
  }
}

// Expects firstSectionKey to be set, which noteComment does at the first section before it gets
// here; the comparison below needs it.
void BRXModel::noteOwnSection(const std::string& section) {
  const std::string key = sectionKeyOf(section.c_str());
  // A name declared again keeps its first declaration, the file's own first name included.
  if (key == firstSectionKey || (sections != nullptr && sections->objectForKey(key.c_str()) != nullptr)) {
    return;
  }
  if (sections == nullptr) {
    sections = new Dictionary(1);
  }
  BRXModel* sectionModel = new BRXModel();
  sectionModel->setFilename(filename);
  sectionModel->fileIdentity = fileIdentity;
  sectionModel->identified = identified;
  sectionModel->setName(key.c_str());
  sectionModel->sectionName = duplicateString(section.c_str());
  // The length follows the copy: if there is no copy, it is 0 rather than the length of a name
  // that is not held.
  sectionModel->sectionNameLength = sectionModel->sectionName != nullptr ? section.size() : 0;
  sectionModel->nestingDepth = nestingDepth + 1;
  sectionModel->rootModel = rootModel;
  sections->setObjectForKey(sectionModel, key.c_str());
  if (TypedObjectArray<BRXModel>* treeModels = getTreeModels()) {
    treeModels->addObject(sectionModel);
  }
  // Gives up the creating reference after the dictionary has taken the model. The current section
  // pointer is set without a retain and relies on the dictionary to keep the model alive.
  sectionModel->release();
  currentSection = sectionModel;
}

// Gives null when no first section key was noted, and this model itself for the file's first name.
// The result is not retained for the caller.
BRXModel* BRXModel::findOwnSection(const char* subName) {
  if (firstSectionKey == nullptr) {
    return nullptr;
  }
  const std::string key = sectionKeyOf(subName);
  if (key == firstSectionKey) {
    return this;
  }
  return sections == nullptr ? nullptr : static_cast<BRXModel*>(sections->objectForKey(key.c_str()));
}

// Returns how many lines after INDEX are dealt with by this call: 0 for an ordinary comment, the
// section's length for a later section, or -1 when parsing that section fails.
int32_t BRXModel::handleComment(int32_t index, BRXCommentLine* line) {
  std::string section;
  if (readSectionName(line, &section)) {
    return handleSectionStart(index, section.c_str());
  }
  if (mpdParseStarted && line->isNoFileLine() && wantsSectionsPerFile()) {
    // Another no-file line inside the stretch does not end it; just the next section start or the
    // end of the lines does.
    return linesUpToSectionEnd(index, false);
  }
  if (line->isBFCLine()) {
    return handleBFCCommand(line);
  }
  return 0;
}

// Counts the lines strictly between INDEX and the boundary. With INDEX 3 and the next section
// start at 7, the result is 3; without a boundary the count runs to the last line.
int32_t BRXModel::linesUpToSectionEnd(int32_t index, bool atNoFile) {
  const bool noFileEnds = atNoFile && wantsSectionsPerFile();
  const BRXLines lines = getLines();
  const int32_t count = static_cast<int32_t>(lines.getCount());
  int32_t end = index + 1;
  while (end < count) {
    if (isSectionStart(lines, static_cast<uint32_t>(end)) ||
        (noFileEnds && isNoFileLine(lines, static_cast<uint32_t>(end)))) {
      break;
    }
    ++end;
  }
  return end - index - 1;
}

BRXModel* BRXModel::sectionModelFor(const char* section) {
  if (wantsSectionsPerFile()) {
    return findOwnSection(section);
  }
  Dictionary* cache = getSubModelCache();
  return cache == nullptr ? nullptr : static_cast<BRXModel*>(cache->objectForKey(cacheKeyOf(section).c_str()));
}

int32_t BRXModel::handleSectionStart(int32_t index, const char* section) {
  // The first section is the model itself, so its lines go on being parsed here and none are
  // skipped.
  if (!mpdParseStarted) {
    mpdParseStarted = true;
    return 0;
  }
  const int32_t sectionLines = linesUpToSectionEnd(index, true);
  BRXModel* sectionModel = sectionModelFor(section);
  // A model without a line table was declared but not yet filled. One that has a table was loaded
  // before, from a file or an earlier section of the name, and its lines stay as they are.
  if (sectionModel != nullptr && sectionModel->lineTable == nullptr) {
    // The lines stay this model's: their sub-file lookups and errors go through this model.
    sectionModel->lineTable = retainObject(lineTable);
    sectionModel->firstLine = firstLine + static_cast<uint32_t>(index) + 1;
    sectionModel->lineCount = static_cast<uint32_t>(sectionLines);
    sectionModel->ownLineCount = sectionLines;
    if (!sectionModel->parse()) {
      return -1;
    }
  } else if (sectionModel != nullptr) {
    raiseLineError(BRXErrorMPD, getLines().getObject(static_cast<uint32_t>(index)),
                   "MPD sub-file already loaded: ignoring");
  }
  // Skipped even when the section was refused or has no model, so its lines are not parsed as this
  // model's.
  return sectionLines;
}

int32_t BRXModel::handleBFCCommand(BRXCommentLine* line) {
  // An INVERTNEXT still pending here was followed by another BFC command, not a reference. It is
  // dropped before the settings are applied, or this command's own INVERTNEXT would be lost with
  // it.
  if (bfcInvertNext) {
    dropInvertNext(line->getLine(), line->getLineNumber());
  }
  // Runs before the state is tested, since the first command may itself turn certification on and
  // then have its settings applied.
  certifyFrom(line);
  if (bfcCertify == BFCCertifyOn) {
    applyBFCSettings(line);
  } else if (line->hasBFCWord("CLIP") || line->hasBFCWord("NOCLIP") || line->hasBFCWord("CW") ||
             line->hasBFCWord("CCW") || line->hasBFCWord("INVERTNEXT")) {
    // One error covers the whole command, however many of these words it holds.
    raiseLineError(BRXErrorBFCError, line, "BFC command after NOCERTIFY command.");
  }
  return 0;
}

void BRXModel::dropInvertNext(const char* text, int32_t lineNumber) {
  // The message has two lines: buildError keeps the first as the message and moves the second into
  // the extra information.
  raiseErrorOnLine(BRXErrorBFCError, text, lineNumber,
                   "First action following BFC INVERTNEXT isn't linetype 1.\nIgnoring BFC INVERTNEXT command.");
  bfcInvertNext = false;
}

// The first command settles the state; later ones are reported but do not change it here.
// NOCERTIFY, or an action already seen, settles it as off; anything else as on.
void BRXModel::certifyFrom(BRXCommentLine* line) {
  const bool noCertify = line->hasBFCWord("NOCERTIFY");
  if (bfcCertify == BFCCertifyUnknown) {
    if (noCertify) {
      bfcCertify = BFCCertifyOff;
      if (actionSeen) {
        raiseLineError(BRXErrorBFCError, line, "NOCERTIFY command isn't the first action in file.");
      }
    } else if (actionSeen) {
      bfcCertify = BFCCertifyOff;
      raiseLineError(BRXErrorBFCError, line,
                     "First BFC command isn't the first action in file; changing to NOCERTIFY.");
    } else {
      bfcCertify = BFCCertifyOn;
      // Certification turns clipping on by default; a NOCLIP in the same command is applied
      // afterwards and turns it off again.
      bfcClip = true;
    }
    // Leaves before the checks for repeated words, so the CERTIFY that settled the state is not
    // reported as coming late.
    return;
  }
  const bool on = bfcCertify == BFCCertifyOn;
  if (line->hasBFCWord("CERTIFY")) {
    if (on) {
      raiseLineError(BRXErrorBFCWarning, line, "CERTIFY command after other BFC commands.");
    } else {
      raiseLineError(BRXErrorBFCError, line, "CERTIFY command after NOCERTIFY command.");
    }
  }
  // Tested apart from CERTIFY, so a command with both words gets two reports, CERTIFY's first.
  if (noCertify) {
    if (on) {
      raiseLineError(BRXErrorBFCError, line, "NOCERTIFY command after CERTIFY command.");
    } else {
      raiseLineError(BRXErrorBFCWarning, line, "Repeat NOCERTIFY command.");
    }
  }
}

// Clipping and winding are judged separately: a contradictory pair leaves its own setting as it
// was, while the other still takes effect. "CLIP NOCLIP CW" after NOCLIP keeps clipping off and
// sets clockwise winding.
void BRXModel::applyBFCSettings(BRXCommentLine* line) {
  if (line->hasBFCWord("CLIP")) {
    if (line->hasBFCWord("NOCLIP")) {
      raiseLineError(BRXErrorBFCError, line, "CLIP and NOCLIP both specified in one BFC command.");
    } else {
      bfcClip = true;
    }
  } else if (line->hasBFCWord("NOCLIP")) {
    bfcClip = false;
  }
  if (line->hasBFCWord("CCW")) {
    if (line->hasBFCWord("CW")) {
      raiseLineError(BRXErrorBFCError, line, "CW and CCW both specified in one BFC command.");
    } else {
      bfcWindingCCW = true;
    }
  } else if (line->hasBFCWord("CW")) {
    bfcWindingCCW = false;
  }
  if (line->hasBFCWord("INVERTNEXT")) {
    bfcInvertNext = true;
  }
}
