#pragma once
// Formulas typed into numeric fields: arithmetic, functions, constants, number
// bases, bit and comparison operators, and length suffixes converted into the
// field's unit. One parser holds the state of one evaluation.
#include <cstdint>

namespace vorlan {

// Error codes of an evaluation.
enum : int32_t {
  FORMULA_OK = 0,
  FORMULA_SYNTAX = 1,
  FORMULA_DIVISION_BY_ZERO = 2,
  FORMULA_NO_OPERAND = 3,  // unit suffix, unary minus or NOT without a number
  FORMULA_UNMATCHED_CLOSE = 5,
  FORMULA_RANGE = 6,
  FORMULA_STACK_FULL = 7,
  FORMULA_OPERANDS = 12,  // binary operator without two numbers
};

// Length units of a field.
enum : int32_t {
  UNIT_NONE = 0,
  UNIT_KM = 1,
  UNIT_M = 2,
  UNIT_CM = 3,
  UNIT_MM = 4,
  UNIT_UM = 5,
  UNIT_NM = 6,
  UNIT_MILES = 7,
  UNIT_YARDS = 8,
  UNIT_FEET = 9,
  UNIT_INCHES = 10,
};

// Angle modes for the trigonometric functions.
enum : int32_t { ANGLE_DEGREES = 0, ANGLE_RADIANS = 1, ANGLE_GRADS = 2 };

class FormulaParser {
 public:
  static constexpr int32_t kStackSize = 40;      // deeper formulas are error 7
  static constexpr int32_t kVariableCount = 10;
  static constexpr int32_t kNameLength = 15;
  static constexpr int32_t kTextLength = 255;    // longer texts are cut

  FormulaParser();

  // 1, or 0 when all entries are taken. The value is read when the variable is used.
  int32_t AddVariable(const char* name, float* value);
  // 1 with the value in out, or 0 with out = 0 and the code in errorOut.
  int32_t Evaluate(const char* text, int32_t* errorOut, float* out, int32_t lengthUnit,
                   int32_t angleMode, int32_t numberBase);

 private:
  struct Entry {
    int32_t token;
    float value;
  };
  struct Variable {
    char name[kNameLength + 1];
    float* value;
  };

  int32_t Scan();
  bool ScanNumber(int32_t base, bool real);
  bool ScanWord(const char* word) const;
  int32_t EvaluateLevel(int32_t depth);
  bool Push(int32_t token, float value);
  bool Reduce(int32_t downToLevel);
  bool ApplyTop();
  bool ApplyPrefixOperators();
  float ApplyFunction(int32_t function, float x);
  void Fail(int32_t code);

  char text_[kTextLength + 1];
  int32_t cursor_ = 0;
  int32_t base_ = 10;
  int32_t angleMode_ = 0;
  int32_t error_ = 0;
  int32_t unit_ = 0;
  int32_t top_ = -1;
  Entry stack_[kStackSize];
  int32_t token_ = 0;
  float value_ = 0.0f;
  Variable variables_[kVariableCount];
};

// Builds a parser with the variable "huhu" (99.9) and evaluates; 0 on error.
float EvaluateFormula(const char* text, int32_t* errorOut, int32_t lengthUnit = 0,
                      int32_t angleMode = 0, int32_t numberBase = 10);

}  // namespace vorlan
