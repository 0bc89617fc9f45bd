/*
 * Runs formulas through the parser and compares value and error code. Most tests are tables of
 * Case rows handed to Check, which goes through EvaluateFormula with its freshly built parser. The
 * later tests call the functions directly to try nesting, overlong text and bytes above 0x7F, and
 * to use one FormulaParser with variables of their own. Together the rows fix the binding order,
 * the unit conversion and the code each kind of mistake reports.
 */
#include "platform/math/formula_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vorlan {
namespace {
namespace formula_parser_test {

struct Case {
  const char* text;
  float value;
  int32_t error;
  // Defaults let a row name only the settings that matter to it.
  int32_t unit = UNIT_NONE;
  int32_t angle = ANGLE_DEGREES;
  int32_t base = 10;
};

void Check(const Case& c) {
  // Starts at a value that is no error code, so a code left unwritten shows up.
  int32_t error = -1;
  float value = EvaluateFormula(c.text, &error, c.unit, c.angle, c.base);
  EXPECT_EQ(error, c.error) << '"' << c.text << '"';
  // The tolerance is relative for values above 1 and absolute below, since a float near 1760
  // cannot be held to 1e-5. A failed formula must also return exactly 0.
  if (c.error == 0)
    EXPECT_NEAR(value, c.value, 1e-5 * std::max(1.0f, std::fabs(c.value))) << '"' << c.text << '"';
  else
    EXPECT_EQ(value, 0.0f) << '"' << c.text << '"';
}

TEST(FormulaParser, ArithmeticAndPrecedence) {
  const Case cases[] = {
      {"2+3*4", 14, 0},         {"(2+3)*4", 20, 0},     {"-2^2", 4, 0},
      {"2^3^2", 64, 0},         {"1 || 0 == 0", 0, 0},  {"10-2-3", 5, 0},
      {"8/4/2", 1, 0},          {"2*3+4*5-6", 20, 0},   {"1-2*3+4", -1, 0},
      {"7 MOD 3", 1, 0},        {"--3", 3, 0},          {"-(2+3)", -5, 0},
      {"  1.5 * 2 ", 3, 0},     {"", 0, 0},             {"   ", 0, 0},
      {"3 > 2", 1, 0},          {"2 >= 3", 0, 0},       {"2 <= 2", 1, 0},
      {"2 != 2", 0, 0},         {"1 && 0", 0, 0},       {"2 < 3 && 3 < 4", 1, 0},
      {"1+1 == 2", 1, 0},       {"(2+3", 5, 0},         {"1e3", 1000, 0},
      {"PI", 3.1415927f, 0},    {"e", 2.7182817f, 0},   {"2*pi", 6.2831854f, 0},
  };
  // Logic and comparison share one level and run left to right, so 1 || 0 == 0 is (1 || 0) == 0,
  // which is 0.
  for (const Case& c : cases) Check(c);
}

TEST(FormulaParser, BitOperatorsWorkOn32BitIntegers) {
  const Case cases[] = {
      {"6 AND 3", 2, 0},      {"6 OR 3", 7, 0},        {"6 XOR 3", 5, 0},
      {"1 SHL 33", 2, 0},     {"-8 SHR 1", -4, 0},     {"NOT 0", -1, 0},
      {"NOT -1", 0, 0},       {"5000000000 AND 1", 1, 0},
      // Levels bind left to right across operators of different codes.
      {"1 SHL 2*3 OR 1", 65, 0},
      {"1 OR 2 SHL 1", 6, 0},
  };
  // Arithmetic binds tighter than the bit operators: 1 SHL 2*3 OR 1 shifts by 6 to 64, and OR 1
  // makes 65.
  for (const Case& c : cases) Check(c);
}

TEST(FormulaParser, UnitsBasesAndTrailingWords) {
  const Case cases[] = {
      {"1M", 100, 0, UNIT_CM},       {"10MM+1", 2, 0, UNIT_CM},   {"1KM", 1, 0, UNIT_NONE},
      {"5cm", 5, 0, UNIT_CM},        {"1FT", 12, 0, UNIT_INCHES}, {"1MI", 1760, 0, UNIT_YARDS},
      {"(1+1)M", 2000, 0, UNIT_MM},
      {"&HFF", 255, 0, UNIT_NONE, 0, 10},  {"&HFF", 255, 0, UNIT_NONE, 0, 8},
      {"&B101", 5, 0, UNIT_NONE, 0, 16},   {"&O17", 15, 0},   {"&D12", 12, 0},
      {"FF", 255, 0, UNIT_NONE, 0, 16},    {"ff+1", 256, 0, UNIT_NONE, 0, 16},
      {"17", 15, 0, UNIT_NONE, 0, 8},
      {"FF", 0, 1, UNIT_NONE, 0, 10},      {"FFG", 0, 1, UNIT_NONE, 0, 16},
      {"18", 0, 1, UNIT_NONE, 0, 8},       {"&HFFFFFFFFF", 0, 6},  {"&H", 0, 1},
      {"&X1", 0, 1},
      // An unknown word after a complete value ends the formula there.
      {"2+3 word", 5, 0},  {"25 %", 25, 0},  {"(2+3 word", 5, 0},
  };
  // In base 8 the text 17 is 8 + 7 = 15, while 18 fails because the 8 is glued to a valid digit.
  // An & prefix overrides the field's base, so &HFF is 255 even in an octal field.
  for (const Case& c : cases) Check(c);
}

TEST(FormulaParser, FunctionsAndAngleModes) {
  const float pi = 3.14159265f;
  const Case cases[] = {
      {"SIN(90)", 1, 0},                     {"sin (30)", 0.5f, 0},
      {"SIN(PI/2)", 1, 0, 0, ANGLE_RADIANS}, {"SIN(100)", 1, 0, 0, ANGLE_GRADS},
      {"COS(180)", -1, 0},                   {"TAN(45)", 1, 0},
      {"POW10(2)", 1024, 0},                 {"ROUND(-2.7)", -2, 0},
      {"ROUND(2.5)", 3, 0},                  {"TRUNC(-2.7)", -2, 0},
      {"SQR(3)", 9, 0},                      {"SQRT(16)", 4, 0},
      {"LOG10(1000)", 3, 0},                 {"LOG(E)", 1, 0},
      {"EXP(0)", 1, 0},                      {"ABS(-3)", 3, 0},
      {"COSH(0)", 1, 0},                     {"SINH(0)", 0, 0},
      {"TANH(0)", 0, 0},                     {"-ABS(2)", -2, 0},
      {"ASIN(2)", pi / 2, 0, 0, ANGLE_RADIANS},  {"ACOS(-5)", pi, 0, 0, ANGLE_RADIANS},
      {"ACOS(1)", 0, 0, 0, ANGLE_RADIANS},       {"ATAN(1)", pi / 4, 0, 0, ANGLE_RADIANS},
      {"ASIN(1)", 90, 0},                        {"ATAN(1)", 50, 0, 0, ANGLE_GRADS},
  };
  // ATAN(1) is 45 degrees, or 50 grads, since a right angle has 100 of them.
  for (const Case& c : cases) Check(c);
}

TEST(FormulaParser, ErrorCodes) {
  const Case cases[] = {
      {"1/0", 0, 2},        {"1 MOD 0", 0, 2},    {"1+2)", 0, 5},      {")", 0, 5},
      {"ABS 5", 0, 1},      {"2 3", 0, 1},        {".", 0, 1},         {"()", 0, 1},
      {"2(3)", 0, 1},       {"x", 0, 1},          {"2 NOT 3", 0, 1},   {"SIN", 0, 1},
      {"MM", 0, 3},         {"-", 0, 3},          {"NOT", 0, 3},       {"2*-", 0, 3},
      {"*5", 0, 12},        {"5+", 0, 12},        {"5+*3", 0, 12},     {"(1+)", 0, 12},
      {"1E999", 0, 6},      {"1e39", 0, 6},       {"LOG(-1)", 0, 6},   {"SQRT(-1)", 0, 6},
      {"1e38*1e38", 0, 6},  {"EXP(1000)", 0, 6},  {"(-8)^(1/3)", 0, 6},
  };
  // The empty () is a syntax error, but (1+) reports missing operands because its plus is still
  // waiting. A negative base with a fractional exponent has no real result and so counts as a
  // range error.
  for (const Case& c : cases) Check(c);
}

TEST(FormulaParser, DeepNestingLongTextsAndHighBytesStayBounded) {
  int32_t error = 0;
  // With the marker of the outermost level, 41 brackets need 42 entries, and the stack has 40.
  std::string nested = std::string(41, '(') + "1" + std::string(41, ')');
  EvaluateFormula(nested.c_str(), &error);
  EXPECT_EQ(error, 7);
  std::string shallow = std::string(10, '(') + "1" + std::string(10, ')');
  EXPECT_EQ(EvaluateFormula(shallow.c_str(), &error), 1.0f);
  EXPECT_EQ(error, 0);

  // The text is cut to 255 brackets first, which is still far more than the stack holds.
  std::string deep(10000, '(');
  EvaluateFormula(deep.c_str(), &error);
  EXPECT_EQ(error, 7);

  // Only the first 255 characters count: 1+1+...+1 cut after 128 ones.
  std::string sum = "1";
  while (sum.size() < 10000) sum += "+1";
  // The stack does not grow along the sum, because each plus first applies the one before it.
  EXPECT_EQ(EvaluateFormula(sum.c_str(), &error), 128.0f);
  EXPECT_EQ(error, 0);

  std::string longNumber(10000, '9');
  EvaluateFormula(longNumber.c_str(), &error);
  EXPECT_EQ(error, 6);  // 255 nines are beyond a float

  for (int32_t b = 0x80; b <= 0xFF; ++b) {
    char text[4] = {'1', '+', static_cast<char>(b), 0};
    EvaluateFormula(text, &error);
    // After the plus an operand is due, so an unknown byte is an error and does not end the
    // formula quietly.
    EXPECT_EQ(error, 1) << b;
  }
}

TEST(FormulaParser, VariablesAreReadWhenUsed) {
  int32_t error = -1;
  EXPECT_FLOAT_EQ(EvaluateFormula("huhu*2", &error), 199.8f);
  EXPECT_EQ(error, 0);

  FormulaParser parser;
  float width = 3.0f;
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(parser.AddVariable("Breite", &width), 1);
  EXPECT_EQ(parser.AddVariable("bad", &nan), 1);
  float value = -1.0f;
  // Changed after registration: 8 and not 6 shows that the parser reads through the pointer.
  width = 4.0f;
  EXPECT_EQ(parser.Evaluate("breite*2", &error, &value, 0, 0, 10), 1);
  EXPECT_EQ(value, 8.0f);
  // The same parser is used again, and the 8 from the last call must be replaced by 0.
  EXPECT_EQ(parser.Evaluate("bad+1", &error, &value, 0, 0, 10), 0);
  EXPECT_EQ(error, 6);
  EXPECT_EQ(value, 0.0f);

  FormulaParser full;
  float v = 1.0f;
  // Fills each slot with v0 to v9, so the next name finds none free.
  for (int32_t i = 0; i < FormulaParser::kVariableCount; ++i)
    EXPECT_EQ(full.AddVariable(("v" + std::to_string(i)).c_str(), &v), 1);
  EXPECT_EQ(full.AddVariable("extra", &v), 0);
  // Names keep at most 15 characters.
  FormulaParser cut;
  EXPECT_EQ(cut.AddVariable("abcdefghijklmnopqrst", &v), 1);
  // Fifteen letters match the stored name completely, so the formula is that variable alone.
  EXPECT_EQ(cut.Evaluate("ABCDEFGHIJKLMNO", &error, &value, 0, 0, 10), 1);
  EXPECT_EQ(value, 1.0f);
}

}  // namespace formula_parser_test
}  // namespace
}  // namespace vorlan
