// The MPD sections, part declarations and BFC meta-commands of a model file.
#include <string>

#include "foundation/dictionary.h"
#include "foundation/string_utils.h"
#include "loader/brx_comment_line.h"
#include "loader/brx_model.h"

namespace {

// The name of an "0 FILE" line, or false. Kept off the stack: the pass recurses through here. Only
// a section start gets the buffer, as every comment line is asked.
bool sectionName(BRXCommentLine* line, std::string* name) {
  if (!line->getSectionName(nullptr, 0)) {
    return false;
  }
  // Section names are cut to fit a text buffer.
  name->assign(kTextBufferSize, '\0');
  line->getSectionName(&(*name)[0], kTextBufferSize);
  name->resize(name->find('\0'));
  return true;
}

bool isSectionStart(BRXLine* line) {
  return line->getLineType() == BRXLineTypeComment &&
         static_cast<BRXCommentLine*>(line)->getSectionName(nullptr, 0);
}

}  // namespace

void BRXModel::noteComment(BRXCommentLine* line) {
  std::string section;
  if (sectionName(line, &section)) {
    // The first section is the model itself.
    if (!mpdReadStarted) {
      mpdReadStarted = true;
      mpd = true;
      return;
    }
    if (ownLineCount == 0) {
      ownLineCount = line->getLineNumber() - 1;
    }
    Dictionary* cache = getSubModelCache();
    if (cache != nullptr && cache->objectForKey(section.c_str()) == nullptr) {
      BRXModel* sectionModel = new BRXModel();
      sectionModel->setFilename(filename);
      sectionModel->nestingDepth = nestingDepth + 1;
      if (registerSubModel(sectionModel, section.c_str(), nullptr)) {
        currentSection = sectionModel;
      }
    }
    return;
  }
  if (line->declaresPart()) {
    if (!mpdReadStarted) {
      part = true;
    } else if (currentSection != nullptr) {
      currentSection->part = true;
    }
  }
}

int32_t BRXModel::handleComment(int32_t index, BRXCommentLine* line) {
  std::string section;
  if (sectionName(line, &section)) {
    return handleSectionStart(index, section.c_str());
  }
  if (line->isBFCLine()) {
    return handleBFCCommand(line);
  }
  return 0;
}

int32_t BRXModel::handleSectionStart(int32_t index, const char* section) {
  if (!mpdParseStarted) {
    mpdParseStarted = true;
    return 0;
  }
  const int32_t count = static_cast<int32_t>(lineObjects->getCount());
  int32_t end = index + 1;
  while (end < count && !isSectionStart(lineObjects->objectAtIndex(static_cast<uint32_t>(end)))) {
    ++end;
  }
  const int32_t sectionLines = end - index - 1;
  Dictionary* cache = getSubModelCache();
  BRXModel* sectionModel = cache == nullptr ? nullptr : static_cast<BRXModel*>(cache->objectForKey(section));
  if (sectionModel != nullptr && sectionModel->lineObjects == nullptr) {
    // The lines stay this model's: their sub-file lookups and errors go through this model.
    sectionModel->lineObjects = new TypedObjectArray<BRXLine>(static_cast<uint32_t>(sectionLines));
    for (int32_t i = index + 1; i < end; ++i) {
      sectionModel->lineObjects->addObject(lineObjects->objectAtIndex(static_cast<uint32_t>(i)));
    }
    sectionModel->ownLineCount = sectionLines;
    if (!sectionModel->parse()) {
      return -1;
    }
  } else if (sectionModel != nullptr) {
    raiseLineError(BRXErrorMPD, lineObjects->objectAtIndex(static_cast<uint32_t>(index)),
                   "MPD sub-file already loaded: ignoring");
  }
  return sectionLines;
}

int32_t BRXModel::handleBFCCommand(BRXCommentLine* line) {
  if (bfcInvertNext) {
    dropInvertNext(line);
  }
  certifyFrom(line);
  if (bfcCertify == BFCCertifyOn) {
    applyBFCSettings(line);
  } else if (line->hasBFCWord("CLIP") || line->hasBFCWord("NOCLIP") || line->hasBFCWord("CW") ||
             line->hasBFCWord("CCW") || line->hasBFCWord("INVERTNEXT")) {
    raiseLineError(BRXErrorBFCError, line, "BFC command after NOCERTIFY command.");
  }
  return 0;
}

void BRXModel::dropInvertNext(BRXLine* line) {
  raiseLineError(BRXErrorBFCError, line,
                 "First action following BFC INVERTNEXT isn't linetype 1.\nIgnoring BFC INVERTNEXT command.");
  bfcInvertNext = false;
}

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
      bfcClip = true;
    }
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
  if (noCertify) {
    if (on) {
      raiseLineError(BRXErrorBFCError, line, "NOCERTIFY command after CERTIFY command.");
    } else {
      raiseLineError(BRXErrorBFCWarning, line, "Repeat NOCERTIFY command.");
    }
  }
}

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
