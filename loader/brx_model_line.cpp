#include "loader/brx_model_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/string_utils.h"
#include "loader/brx_color.h"
#include "loader/brx_file_text.h"
#include "loader/brx_line_scanner.h"
#include "loader/brx_model.h"
#include "loader/brx_reference_memo.h"

namespace {

const int kModelLineFields = 15;

// Where each number of a model line, in the order written, stands in the column-major transform.
const int kMatrixIndexOfNumber[12] = {12, 13, 14, 0, 4, 8, 1, 5, 9, 2, 6, 10};

// Where TEXT ends less its trailing white space, looked for from FROM on.
int32_t endOfText(const char* text, int32_t from) {
  int32_t end = static_cast<int32_t>(std::strlen(text));
  while (end > from && BRXLineScanner::isSpace(text[end - 1])) --end;
  return end;
}

}  // namespace

Mat4 transformOfNumbers(const ModelLineNumbers& numbers) {
  Mat4 transform = identityMatrix();
  for (int i = 0; i < 12; ++i) transform[kMatrixIndexOfNumber[i]] = numbers[i];
  return transform;
}

ModelLineNumbers numbersOfTransform(const Mat4& transform) {
  ModelLineNumbers numbers;
  for (int i = 0; i < 12; ++i) numbers[i] = transform[kMatrixIndexOfNumber[i]];
  return numbers;
}

BRXModelLine::BRXModelLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXDrawLine(ownerModel, line, lineNumber, arena),
      colorNumber(0),
      model(nullptr),
      lowResModel(nullptr),
      numbers(),
      nameStart(0),
      nameEnd(0),
      modelRetained(true) {}

BRXModelLine::BRXModelLine(const BRXModelLine& source)
    : BRXDrawLine(source),
      colorNumber(source.colorNumber),
      model(static_cast<BRXModel*>(copyObject(source.model))),
      lowResModel(static_cast<BRXModel*>(copyObject(source.lowResModel))),
      numbers(source.numbers),
      nameStart(source.nameStart),
      nameEnd(source.nameEnd),
      modelRetained(true) {}

RefObject* BRXModelLine::copy() { return new BRXModelLine(*this); }

void BRXModelLine::dealloc() {
  replaceSubModels(nullptr, nullptr);
  BRXLine::dealloc();
}

BRXLineType BRXModelLine::getLineType() const { return BRXLineTypeModel; }

bool BRXModelLine::scan(ModelLineNumbers* fields, char* name) {
  int32_t lineType = 0;
  const char* const text = getLine() != nullptr ? getLine() : "";
  BRXLineScanner scanner(text);
  scanner.readDecimal(&lineType);
  scanner.readInteger(&colorNumber);
  for (float& number : *fields) scanner.readFloat(&number);
  // The name starts after the white space that the word's read skips.
  int32_t wordStart = static_cast<int32_t>(scanner.position());
  while (BRXLineScanner::isSpace(text[wordStart])) ++wordStart;
  scanner.readWord(name, kTextBufferSize);
  // A name that fills the buffer and goes on is too long to be a file of this system. One that
  // runs into a carriage return is followed by more lines that a carriage return alone ended: a
  // corrected line would lose them.
  const char* const rest = text + scanner.position();
  const bool complete =
      scanner.count() == kModelLineFields &&
      (rest[0] == '\0' ? !isCutShort()
                       : BRXLineScanner::isSpace(rest[0]) && (rest[0] != '\r' || rest[1] == '\0'));
  if (complete) {
    nameStart = static_cast<uint16_t>(wordStart);
    nameEnd = static_cast<uint16_t>(scanner.position());
  }
  return complete;
}

bool BRXModelLine::parse() {
  ModelLineNumbers read = {};
  // A longer name could not be opened anyway: paths are built in buffers of the same size.
  char name[kTextBufferSize];
  name[0] = '\0';
  // A renderer reads a long line whole, so a reference that starts in a later piece, after blanks
  // alone, is one to it: it is refused as too long, as one cut short is, rather than passed over as
  // text with the stud it may place left mirrored.
  if (startsLate() || !scan(&read, name)) {
    setValid(false);
    // A carriage return in the text is a line end that the reader did not take for one; the
    // model reports that, once, instead.
    if ((isCutShort() || startsLate()) && std::strchr(getLine(), '\r') == nullptr) {
      // The reference is cut where the reader stopped, or starts in a later piece of its line:
      // what it names is not followed, and the error's level leaves the correction incomplete.
      setError(BRXErrorParse, "The line is longer than %d characters: its reference is not followed.",
               static_cast<int>(BRXFileText::kPieceLength));
      getError()->setLevel(LevelError);
    } else {
      setError(BRXErrorParse, "Error parsing model line.");
    }
    return false;
  }
  BRXModel* owner = getOwnerModel();
  BRXModel* found = nullptr;
  BRXModel* lowRes = nullptr;
  BRXReferenceMemo* memo = owner->getReferenceMemo();
  if (memo != nullptr && memo->recall(owner, name, &found, &lowRes)) {
    // The searches it stands for would have found the file, and so found it readable.
    owner->noteSubFileFound();
  } else if (!findSubModels(owner, name, &found, &lowRes)) {
    return false;
  }
  replaceSubModels(found, lowRes);
  const float* n = read.data();
  return setTransform(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11]);
}

bool BRXModelLine::findSubModels(BRXModel* owner, const char* name, BRXModel** found, BRXModel** lowRes) {
  const char* usedName = name;
  *found = owner->findSubModel(name, false);
  std::string wholeName;
  if (*found == nullptr) {
    // Names may hold blanks: where the first word names nothing, the rest of the line may.
    const int32_t wholeEnd = endOfText(getLine(), nameEnd);
    if (wholeEnd > nameEnd) {
      wholeName.assign(getLine() + nameStart, static_cast<std::size_t>(wholeEnd - nameStart));
      *found = owner->findSubModel(wholeName.c_str(), false);
      if (*found != nullptr) {
        nameEnd = static_cast<uint16_t>(wholeEnd);
        usedName = wholeName.c_str();
      }
    }
  }
  if (*found == nullptr) {
    setValid(false);
    setError(owner->wasSubFileUnreadable() ? BRXErrorFileRead : BRXErrorFileNotFound,
             "Error loading submodel %s", name);
    return false;
  }
  *lowRes = owner->findSubModel(usedName, true);
  // A missing variant is remembered only where a search again would answer the same, silently.
  const bool lowResSettled =
      *lowRes != nullptr || !BRXModel::hasLowResVariant(name) || owner->isSubFileKnownMissing();
  BRXReferenceMemo* memo = owner->getReferenceMemo();
  if (memo != nullptr && usedName == name && lowResSettled) {
    memo->remember(owner, name, *found, *lowRes);
  }
  return true;
}

// Retains the new sub-models before releasing the old ones, so a line parsed twice keeps one
// reference on each. The root of the tree, which a section of the root file may name, is held
// without a reference: it outlives its lines, and one of its own would keep it alive for ever.
void BRXModelLine::replaceSubModels(BRXModel* newModel, BRXModel* newLowResModel) {
  const bool retainNew = newModel == nullptr || getOwnerModel() == nullptr ||
                         newModel != getOwnerModel()->getRootModel();
  if (retainNew) retainObject(newModel);
  retainObject(newLowResModel);
  if (modelRetained) releaseObject(model);
  releaseObject(lowResModel);
  model = newModel;
  modelRetained = retainNew;
  lowResModel = newLowResModel;
}

uint32_t BRXModelLine::getColor() const {
  if (model == nullptr) return 0;
  int32_t red = 0, green = 0, blue = 0, alpha = 0;
  getOwnerModel()->colorComponentsOf(static_cast<uint32_t>(colorNumber), &red, &green, &blue, &alpha);
  return packRGBA(red, green, blue, alpha);
}

bool BRXModelLine::setTransform(float x, float y, float z, float a, float b, float c, float d, float e,
                                float f, float g, float h, float i) {
  numbers = {x, y, z, a, b, c, d, e, f, g, h, i};
  return true;
}

BRXModel* BRXModelLine::getModel() const {
  BRXModel* owner = getOwnerModel();
  if (owner == nullptr) return nullptr;
  if (owner->wantsLowResStuds() && lowResModel != nullptr) return lowResModel;
  return model;
}

void BRXModelLine::print(int indent) {
  BRXDrawLine::print(indent);
  if (BRXModel* subModel = getModel()) subModel->print(indent);
}
