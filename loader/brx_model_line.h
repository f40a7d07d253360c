#ifndef KNOBFLIP_LOADER_BRX_MODEL_LINE_H
#define KNOBFLIP_LOADER_BRX_MODEL_LINE_H

#include <array>
#include <cstdint>

#include "foundation/mat4.h"
#include "loader/brx_draw_line.h"

/// The twelve numbers of a model line in the order written: the translation X Y Z, then the rows
/// A B C, D E F and G H I of the 3x3 part.
using ModelLineNumbers = std::array<float, 12>;

/// The transform, column-major, that NUMBERS of a model line give.
Mat4 transformOfNumbers(const ModelLineNumbers& numbers);

/// The numbers of a model line that give TRANSFORM; its last row is taken to be 0 0 0 1.
ModelLineNumbers numbersOfTransform(const Mat4& transform);

/// A line of type 1: places a sub-model with a colour and a transform. Parsing finds (or loads)
/// the sub-model through the owner model, so loading a file loads its whole reference tree.
class BRXModelLine : public BRXDrawLine {
 public:
  BRXModelLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena = nullptr);

  /// A copy that owns copies of the sub-models.
  RefObject* copy() override;
  void dealloc() override;
  /// Reads '1 colour x y z a b c d e f g h i file' and retains the sub-model and, for a stud,
  /// its low-resolution variant. The file is the next word; where that names nothing, the rest of
  /// the line less its trailing white space, when that names something.
  bool parse() override;
  /// Dumps the tree of the sub-model at the same indent.
  void print(int indent) override;
  BRXLineType getLineType() const override;

  /// The sub-model to use: the low-resolution variant when the tree asks for one and it exists;
  /// null after a failed parse. Not retained for the caller.
  virtual BRXModel* getModel() const;
  /// Sets the translation X Y Z and the rows A B C, D E F, G H I of the 3x3 part; returns true.
  virtual bool setTransform(float x, float y, float z, float a, float b, float c, float d, float e, float f,
                            float g, float h, float i);

  /// The transform, column-major.
  Mat4 getMatrix() const { return transformOfNumbers(numbers); }
  /// The transform's twelve numbers in the order written.
  const ModelLineNumbers& getNumbers() const { return numbers; }
  /// The colour number as written in the line.
  int32_t getColorNumber() const { return colorNumber; }
  /// Where the sub-file name stands in the text: its first character and the one after its last;
  /// both 0 until a parse has read it.
  int32_t getNameStart() const { return nameStart; }
  int32_t getNameEnd() const { return nameEnd; }
  /// The colour packed as red, green, blue, alpha from the most significant byte, as the owner
  /// model maps the colour number; 0 until a parse has found the sub-model.
  uint32_t getColor() const;

 protected:
  BRXModelLine(const BRXModelLine& source);
  ~BRXModelLine() override = default;

 private:
  void replaceSubModels(BRXModel* newModel, BRXModel* newLowResModel);
  /// Searches OWNER's tree for the sub-model that the line names, first by its first word NAME,
  /// and its low-resolution variant, into FOUND and LOWRES; false, with the line's error set,
  /// when it names none.
  bool findSubModels(BRXModel* owner, const char* name, BRXModel** found, BRXModel** lowRes);
  /// Reads the colour number, the FIELDS and the first word of the name, into NAME of
  /// kTextBufferSize bytes; whether the line holds a whole reference, of which it then notes where
  /// the name stands.
  bool scan(ModelLineNumbers* fields, char* name);

  // First, where it fills the room that the base leaves before the pointers.
  int32_t colorNumber;
  BRXModel* model;
  BRXModel* lowResModel;
  // The transform's numbers in the order written, which take less room than the transform: a tree
  // holds many lines.
  ModelLineNumbers numbers;
  // A line is at most 2047 characters.
  uint16_t nameStart;
  uint16_t nameEnd;
  // False when MODEL is the root of the tree, which the line holds without a reference.
  bool modelRetained;
};

#endif
