/*
 * Evaluates a typed formula in one pass with an operator stack. Evaluate copies the text in upper
 * case, resets the state and starts EvaluateLevel, which pulls tokens from Scan and pushes numbers
 * and operators onto stack_. A bracket or function call recurses on the same stack, with a marker
 * entry separating its part from the caller's. Reduce and ApplyTop collapse entries once the next
 * operator binds no tighter, and a level hands its result back through value_. The first failure
 * stays in error_ and unwinds the levels.
 */
#include "platform/math/formula_parser.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/os/text.h"

namespace vorlan {
namespace {
// Token codes; binary operators 1-19 in the order of their levels.
enum : int32_t {
  // The numbering carries meaning: IsBinary, Level and IsUnit test ranges of it, and T_KM to T_IN
  // follow the order of the UNIT_ codes, so that token - T_KM + 1 is the unit index.
  T_LAND = 1, T_LOR = 2, T_GT = 3, T_LT = 4, T_GE = 5, T_LE = 6, T_NE = 7, T_EQ = 8,
  T_SHL = 9, T_SHR = 10, T_AND = 11, T_OR = 12, T_XOR = 13,
  T_PLUS = 14, T_MINUS = 15, T_TIMES = 16, T_DIVIDE = 17, T_MOD = 18, T_POWER = 19,
  T_NEGATE = 20, T_NOT = 21, T_FUNCTION = 22, T_NUMBER = 23, T_VARIABLE = 24,
  T_KM = 25, T_M = 26, T_CM = 27, T_MM = 28, T_UM = 29, T_NM = 30,
  T_MI = 31, T_YD = 32, T_FT = 33, T_IN = 34,
  T_OPEN = 35, T_CLOSE = 36, T_END = 37, T_ERROR = 38,
  // Marks the bottom of a level on the stack; Scan does not return it.
  T_MARKER = -1,
};

struct Word {
  const char* text;
  int32_t token;
};
// Plain prefix tests in this order ("MIN" scans as "MI").
constexpr Word kWords[] = {
    {"SHL", T_SHL}, {"SHR", T_SHR}, {"AND", T_AND}, {"OR", T_OR}, {"XOR", T_XOR},
    {"NOT", T_NOT}, {"MOD", T_MOD}, {"&&", T_LAND}, {"||", T_LOR}, {">=", T_GE},
    {"<=", T_LE},   {"!=", T_NE},   {"==", T_EQ},   {"KM", T_KM}, {"CM", T_CM},
    {"MM", T_MM},   {"UM", T_UM},   {"NM", T_NM},   {"MI", T_MI}, {"M", T_M},
    {"YD", T_YD},   {"FT", T_FT},   {"IN", T_IN},
};

// These codes are indexes into kFunctions, so both lists must keep the same order.
enum : int32_t {
  F_ABS, F_ACOS, F_ASIN, F_ATAN, F_COSH, F_COS, F_EXP, F_LOG10, F_LOG, F_POW10,
  F_ROUND, F_SINH, F_SIN, F_SQRT, F_SQR, F_TANH, F_TAN, F_TRUNC,
};
// Longer names first where one begins another.
constexpr const char* kFunctions[] = {
    "ABS", "ACOS", "ASIN", "ATAN", "COSH", "COS", "EXP", "LOG10", "LOG", "POW10",
    "ROUND", "SINH", "SIN", "SQRT", "SQR", "TANH", "TAN", "TRUNC",
};

// Metres per unit, by unit index 1-10.
constexpr double kUnitFactor[] = {1.0,    1000.0, 1.0,      0.01,   0.001, 1e-6,
                                  1e-9,   1609.344, 0.9144, 0.3048, 0.0254};

constexpr double kPi = 3.14159265358979323846;

bool IsBinary(int32_t token) { return token >= T_LAND && token <= T_POWER; }
bool IsPrefix(int32_t token) { return token == T_NEGATE || token == T_NOT; }
bool IsUnit(int32_t token) { return token >= T_KM && token <= T_IN; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Binding level of a binary operator, loosest 1 to tightest 5.
int32_t Level(int32_t token) {
  if (token <= T_EQ) return 1;
  if (token <= T_XOR) return 2;
  if (token <= T_MINUS) return 3;
  if (token <= T_MOD) return 4;
  return 5;
}

// 32-bit integer view of an operand for the bit operators.
int32_t ToBits(double x) {
  // NaN and magnitudes beyond 32 bits become -1, all bits set, so 5000000000 AND 1 is 1. The casts
  // below go through 64 bits to wrap the rest: 3000000000 becomes -1294967296.
  if (std::isnan(x) || std::fabs(x) > 4294967295.0) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(x)));
}

int32_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Higher than the bases in use, so any other character ends the digit loop in ScanNumber.
  return 99;
}
}  // namespace

FormulaParser::FormulaParser() {
  text_[0] = 0;
  for (Variable& v : variables_) {
    v.name[0] = 0;
    v.value = nullptr;
  }
}

// Takes the first slot with an empty name, which is why an empty name is refused. Only the pointer
// is kept, so the float must live as long as the parser may evaluate. The name is stored in upper
// case to match the text, and it is not compared with names already present: of two equal ones,
// Scan finds the earlier.
int32_t FormulaParser::AddVariable(const char* name, float* value) {
  if (!name || !name[0] || !value) return 0;
  for (Variable& v : variables_) {
    if (v.name[0]) continue;
    StrCopyBounded(v.name, name, sizeof v.name);
    StrToUpper(v.name);
    v.value = value;
    return 1;
  }
  return 0;
}

void FormulaParser::Fail(int32_t code) {
  // The first code wins, so a caller can add a general one while unwinding without hiding the
  // cause.
  if (error_ == 0) error_ = code;
}

bool FormulaParser::ScanWord(const char* word) const {
  // The comparison stops at the end of the text, so a word longer than the rest simply does not
  // match.
  return std::strncmp(text_ + cursor_, word, std::strlen(word)) == 0;
}

// Reads an unsigned whole number in the base, or a real in base 10; sets token_.
bool FormulaParser::ScanNumber(int32_t base, bool real) {
  const char* start = text_ + cursor_;
  if (real) {
    // Read as a double, so 1E39 parses and is then refused by the float limit below, while 1E999
    // already fails in from_chars.
    double value = 0.0;
    auto result = std::from_chars(start, start + std::strlen(start), value,
                                  std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
      Fail(FORMULA_RANGE);
      return false;
    }
    if (result.ec != std::errc()) {
      Fail(FORMULA_SYNTAX);
      return false;
    }
    if (std::fabs(value) > 3.4028234663852886e38) {  // beyond a float
      Fail(FORMULA_RANGE);
      return false;
    }
    cursor_ += static_cast<int32_t>(result.ptr - start);
    token_ = T_NUMBER;
    value_ = static_cast<float>(value);
    return true;
  }
  uint64_t value = 0;
  int32_t digits = 0;
  for (;;) {
    int32_t d = DigitValue(text_[cursor_]);
    if (d >= base) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Checked after each digit, so value stays within 32 bits before the next multiplication and
    // cannot overflow its 64.
    if (value > 0xFFFFFFFFull) {
      Fail(FORMULA_RANGE);
      return false;
    }
    ++cursor_;
    ++digits;
  }
  // No digits, or digits of a larger base or letters glued on: a malformed number.
  char next = text_[cursor_];
  if (digits == 0 || IsLetter(next) || (next >= '0' && next <= '9')) {
    Fail(FORMULA_SYNTAX);
    return false;
  }
  token_ = T_NUMBER;
  // A float holds 24 significant bits, so large whole numbers round: &HFFFFFFFF becomes
  // 4294967296, which ToBits turns into -1, again all bits set.
  value_ = static_cast<float>(value);
  return true;
}

int32_t FormulaParser::Scan() {
  while (text_[cursor_] == ' ' || text_[cursor_] == '\t') ++cursor_;
  // The order of the tests below decides what a text means. Words come before single characters,
  // so >= is not read as >, and before variables, so a variable whose name begins with M is never
  // reached. An unknown word returns T_ERROR without setting error_, while a malformed number sets
  // both; EvaluateLevel relies on that difference to let a formula end at an unknown word.
  char c = text_[cursor_];
  if (c == 0) return token_ = T_END;

  for (const Word& w : kWords) {
    if (ScanWord(w.text)) {
      cursor_ += static_cast<int32_t>(std::strlen(w.text));
      return token_ = w.token;
    }
  }

  // A function name must be followed by "(", which is taken with it.
  for (int32_t f = 0; f < static_cast<int32_t>(std::size(kFunctions)); ++f) {
    if (!ScanWord(kFunctions[f])) continue;
    cursor_ += static_cast<int32_t>(std::strlen(kFunctions[f]));
    while (text_[cursor_] == ' ' || text_[cursor_] == '\t') ++cursor_;
    if (text_[cursor_] != '(') {
      Fail(FORMULA_SYNTAX);
      return token_ = T_ERROR;
    }
    ++cursor_;
    // The function index travels in value_; such small whole numbers are exact in a float.
    value_ = static_cast<float>(f);
    return token_ = T_FUNCTION;
  }

  switch (c) {
    case '&': {
      int32_t base = 0;
      switch (text_[cursor_ + 1]) {
        case 'B': base = 2; break;
        case 'D': base = 10; break;
        case 'H': base = 16; break;
        case 'O': base = 8; break;
      }
      if (base == 0) return token_ = T_ERROR;
      cursor_ += 2;
      return ScanNumber(base, false) ? token_ : (token_ = T_ERROR);
    }
    case '(': ++cursor_; return token_ = T_OPEN;
    case ')': ++cursor_; return token_ = T_CLOSE;
    case '*': ++cursor_; return token_ = T_TIMES;
    case '+': ++cursor_; return token_ = T_PLUS;
    case '-': ++cursor_; return token_ = T_MINUS;
    case '/': ++cursor_; return token_ = T_DIVIDE;
    case '<': ++cursor_; return token_ = T_LT;
    case '>': ++cursor_; return token_ = T_GT;
    case '^': ++cursor_; return token_ = T_POWER;
    default: break;
  }
  // In base 16 a leading A to F is a digit before it can be a variable or constant, so a lone E is
  // 14 there.
  if ((c >= '0' && c <= '9') || c == '.' || (base_ != 10 && c >= 'A' && c <= 'F'))
    return ScanNumber(base_, base_ == 10) ? token_ : (token_ = T_ERROR);

  for (const Variable& v : variables_) {
    if (v.name[0] && ScanWord(v.name)) {
      cursor_ += static_cast<int32_t>(std::strlen(v.name));
      value_ = *v.value;
      // Refused on entry, so that operands on the stack start out finite.
      if (!std::isfinite(value_)) {
        Fail(FORMULA_RANGE);
        return token_ = T_ERROR;
      }
      return token_ = T_VARIABLE;
    }
  }
  if (ScanWord("E")) {
    ++cursor_;
    value_ = 2.7182817f;
    return token_ = T_NUMBER;
  }
  if (ScanWord("PI")) {
    cursor_ += 2;
    value_ = 3.1415927f;
    return token_ = T_NUMBER;
  }
  return token_ = T_ERROR;
}

bool FormulaParser::Push(int32_t token, float value) {
  // Each level pushes a marker first, so this limit also bounds the recursion of EvaluateLevel: a
  // run of opening brackets stops at the fortieth at the latest.
  if (top_ + 1 >= kStackSize) {
    Fail(FORMULA_STACK_FULL);
    return false;
  }
  stack_[++top_] = {token, value};
  return true;
}

// Applies the operator below the top value to it (and to the value below, for a
// binary one) and leaves the result on top.
bool FormulaParser::ApplyTop() {
  if (top_ < 1 || stack_[top_].token != T_NUMBER) {
    // A prefix operator left on top, as in 2*-, has its own code; anything else is reported as
    // missing operands.
    Fail(top_ >= 0 && IsPrefix(stack_[top_].token) ? FORMULA_NO_OPERAND : FORMULA_OPERANDS);
    return false;
  }
  // The stack holds operator, b for a prefix operator and a, operator, b for a binary one.
  // Lowering top_ by one or two leaves it on the lowest of these entries, which the result then
  // overwrites.
  int32_t op = stack_[top_ - 1].token;
  double b = stack_[top_].value;
  double result = 0.0;
  if (IsPrefix(op)) {
    result = op == T_NEGATE ? -b : static_cast<double>(~ToBits(b));
    --top_;
  } else if (IsBinary(op)) {
    if (top_ < 2 || stack_[top_ - 2].token != T_NUMBER) {
      Fail(FORMULA_OPERANDS);
      return false;
    }
    double a = stack_[top_ - 2].value;
    switch (op) {
      case T_LAND: result = (a != 0.0 && b != 0.0) ? 1 : 0; break;
      case T_LOR: result = (a != 0.0 || b != 0.0) ? 1 : 0; break;
      case T_GT: result = a > b; break;
      case T_LT: result = a < b; break;
      case T_GE: result = a >= b; break;
      case T_LE: result = a <= b; break;
      case T_NE: result = a != b; break;
      case T_EQ: result = a == b; break;
      case T_SHL:
        // Shifted as unsigned, so bits may move into or past the sign. The count is taken modulo
        // 32, so 1 SHL 33 shifts by 1 and gives 2.
        result = static_cast<int32_t>(static_cast<uint32_t>(ToBits(a)) << (ToBits(b) & 31));
        break;
      case T_SHR: result = ToBits(a) >> (ToBits(b) & 31); break;
      case T_AND: result = ToBits(a) & ToBits(b); break;
      case T_OR: result = ToBits(a) | ToBits(b); break;
      case T_XOR: result = ToBits(a) ^ ToBits(b); break;
      case T_PLUS: result = a + b; break;
      case T_MINUS: result = a - b; break;
      case T_TIMES: result = a * b; break;
      case T_DIVIDE:
      case T_MOD:
        // Tested here so that it gets its own code and not the general range error below.
        if (b == 0.0) {
          Fail(FORMULA_DIVISION_BY_ZERO);
          return false;
        }
        result = op == T_DIVIDE ? a / b : std::fmod(a, b);
        break;
      case T_POWER: result = std::pow(a, b); break;
    }
    top_ -= 2;
  } else {
    Fail(FORMULA_OPERANDS);
    return false;
  }
  // Overflow and undefined results (NaN operands too) are range errors.
  auto f = static_cast<float>(result);
  // Tested after narrowing, because 1E38*1E38 is still finite as a double.
  if (!std::isfinite(f)) {
    Fail(FORMULA_RANGE);
    return false;
  }
  stack_[top_] = {T_NUMBER, f};
  return true;
}

bool FormulaParser::ApplyPrefixOperators() {
  // Called right after an operand is pushed, so prefix operators bind tighter than any binary one:
  // -2^2 is 4. The loop handles chains such as --3.
  while (top_ >= 1 && stack_[top_].token == T_NUMBER && IsPrefix(stack_[top_ - 1].token))
    if (!ApplyTop()) return false;
  return true;
}

// Applies pending operators above this level's marker while they bind at least as
// tightly as the level given (0 reduces everything).
bool FormulaParser::Reduce(int32_t downToLevel) {
  for (;;) {
    // An operator on top still lacks its right operand, as at the end of 5+.
    if (top_ >= 0 && stack_[top_].token != T_NUMBER && stack_[top_].token != T_MARKER) {
      Fail(IsPrefix(stack_[top_].token) ? FORMULA_NO_OPERAND : FORMULA_OPERANDS);
      return false;
    }
    if (top_ < 1) return true;
    int32_t op = stack_[top_ - 1].token;
    if (op == T_MARKER) return true;
    // Only a looser operator is left waiting, so equal levels run left to right: 10-2-3 is 5. In
    // 2+3*4 the plus has level 3, below the 4 of the times sign, and stays until the end, when 12
    // is formed first and then 14.
    if (IsBinary(op) && Level(op) < downToLevel) return true;
    if (!ApplyTop()) return false;
  }
}

float FormulaParser::ApplyFunction(int32_t function, float argument) {
  double x = argument;
  // Factor from the unit of the angle mode to radians. A grad is 0.9 degrees, so SIN(100) is 1 in
  // that mode; an unknown mode counts as degrees.
  double toRadians = angleMode_ == ANGLE_RADIANS ? 1.0
                     : angleMode_ == ANGLE_GRADS ? 0.9 * kPi / 180.0
                                                 : kPi / 180.0;
  double r = 0.0;
  switch (function) {
    case F_ABS: r = std::fabs(x); break;
    case F_EXP: r = std::exp(x); break;
    case F_LOG10: r = std::log10(x); break;
    case F_LOG: r = std::log(x); break;
    case F_POW10: r = std::pow(x, 10.0); break;
    case F_ROUND: r = std::trunc(x + 0.5); break;
    case F_SQRT: r = std::sqrt(x); break;
    case F_SQR: r = x * x; break;
    case F_TRUNC: r = std::trunc(x); break;
    case F_SIN: r = std::sin(x * toRadians); break;
    case F_COS: r = std::cos(x * toRadians); break;
    case F_TAN: r = std::tan(x * toRadians); break;
    case F_SINH: r = std::sinh(x * toRadians); break;
    case F_COSH: r = std::cosh(x * toRadians); break;
    case F_TANH: r = std::tanh(x * toRadians); break;
    // The inverse functions take a ratio and answer in the angle mode's unit.
    case F_ACOS: r = (x >= 1.0 ? 0.0 : x <= -1.0 ? kPi : std::acos(x)) / toRadians; break;
    // Ratios past 1 or -1 are held at the end of the range, so ASIN(2) gives 90 degrees where
    // std::asin would give NaN.
    case F_ASIN: r = (x >= 1.0 ? kPi / 2 : x <= -1.0 ? -kPi / 2 : std::asin(x)) / toRadians; break;
    case F_ATAN: r = std::atan(x) / toRadians; break;
  }
  auto f = static_cast<float>(r);
  if (!std::isfinite(f)) {
    Fail(FORMULA_RANGE);
    return 0.0f;
  }
  return f;
}

// Evaluates one level up to its ")" (or the end of the text) and leaves the value in
// value_. Returns false on error, or when the whole expression ended inside this level.
int32_t FormulaParser::EvaluateLevel(int32_t depth) {
  // kClosed means the level met its own bracket. kEnded means the formula stopped inside it, and
  // the enclosing levels then end as well, so (2+3 is accepted as 5.
  enum : int32_t { kError = 0, kClosed = 1, kEnded = 2 };
  if (!Push(T_MARKER, 0.0f)) return kError;
  const int32_t marker = top_;
  // Separates a sign from a subtraction and catches two operands or two operators in a row.
  bool expectOperand = true;
  for (;;) {
    int32_t token = Scan();
    if (error_) return kError;
    int32_t ending = 0;
    switch (token) {
      case T_NUMBER:
      case T_VARIABLE:
        if (!expectOperand) {
          Fail(FORMULA_SYNTAX);
          return kError;
        }
        if (!Push(T_NUMBER, value_) || !ApplyPrefixOperators()) return kError;
        expectOperand = false;
        break;
      case T_OPEN:
      case T_FUNCTION: {
        if (!expectOperand) {
          Fail(FORMULA_SYNTAX);
          return kError;
        }
        // Only a function token carries its number in the value; "(" leaves whatever was there.
        const int32_t function = token == T_FUNCTION ? static_cast<int32_t>(value_) : 0;
        // The recursion overwrites value_ with the inner result, so the function index had to be
        // saved before it.
        int32_t inner = EvaluateLevel(depth + 1);
        if (inner == kError) return kError;
        float v = token == T_FUNCTION ? ApplyFunction(function, value_) : value_;
        if (error_ || !Push(T_NUMBER, v) || !ApplyPrefixOperators()) return kError;
        expectOperand = false;
        if (inner == kEnded) ending = kEnded;
        break;
      }
      case T_CLOSE:
        if (depth == 0) {
          Fail(FORMULA_UNMATCHED_CLOSE);
          return kError;
        }
        ending = kClosed;
        break;
      case T_END:
        ending = kEnded;
        break;
      case T_NEGATE:
        break;  // never scanned as such
      case T_ERROR:
        // An unknown word right after a complete operand ends the expression.
        if (expectOperand) {
          Fail(FORMULA_SYNTAX);
          return kError;
        }
        ending = kEnded;
        break;
      default:
        if (IsUnit(token)) {
          // A suffix changes only the number on top of the stack, not the whole formula: with
          // centimetres as the field's unit, 10MM+1 is 1 + 1 = 2.
          if (expectOperand || stack_[top_].token != T_NUMBER) {
            Fail(FORMULA_NO_OPERAND);
            return kError;
          }
          // 1M in a centimetre field is 1 * 1.0 / 0.01 = 100. A field without a unit accepts the
          // suffix and leaves the number alone.
          if (unit_ != UNIT_NONE && token - T_KM + 1 != unit_) {
            double v = stack_[top_].value * kUnitFactor[token - T_KM + 1] / kUnitFactor[unit_];
            stack_[top_].value = static_cast<float>(v);
          }
          break;
        }
        if (token == T_MINUS && expectOperand) {
          if (!Push(T_NEGATE, 0.0f)) return kError;
          break;
        }
        if (token == T_NOT || (IsBinary(token) && expectOperand)) {
          if (token == T_NOT && expectOperand) {
            if (!Push(T_NOT, 0.0f)) return kError;
            break;
          }
          Fail(token == T_NOT ? FORMULA_SYNTAX : FORMULA_OPERANDS);
          return kError;
        }
        // A binary operator: first apply what is pending at its level or tighter.
        if (!Reduce(Level(token)) || !Push(token, 0.0f)) return kError;
        expectOperand = true;
        break;
    }
    if (ending) {
      if (top_ == marker && depth == 0 && ending == kEnded) {
        value_ = 0.0f;  // an empty text is 0
      } else {
        if (!Reduce(0)) return kError;
        // Exactly one number may remain above the marker; () leaves none.
        if (top_ != marker + 1) {
          Fail(FORMULA_SYNTAX);
          return kError;
        }
        value_ = stack_[top_].value;
      }
      // Drops the marker too, so the caller finds its own stack as it was and pushes value_
      // itself.
      top_ = marker - 1;
      return ending;
    }
  }
}

int32_t FormulaParser::Evaluate(const char* text, int32_t* errorOut, float* out,
                                int32_t lengthUnit, int32_t angleMode, int32_t numberBase) {
  // A null text counts as empty and gives 0 without an error. The variables are the only state
  // that survives from one evaluation to the next.
  StrCopyBounded(text_, text ? text : "", sizeof text_);
  StrToUpper(text_);
  cursor_ = 0;
  // Other bases fall back to 10; binary is reached only through the &B prefix.
  base_ = numberBase == 8 || numberBase == 16 ? numberBase : 10;
  angleMode_ = angleMode;
  // The unit later indexes kUnitFactor, so a value outside the table must not get through.
  unit_ = lengthUnit >= UNIT_NONE && lengthUnit <= UNIT_INCHES ? lengthUnit : UNIT_NONE;
  error_ = 0;
  top_ = -1;
  token_ = 0;
  value_ = 0.0f;
  int32_t ended = EvaluateLevel(0);
  if (ended == 0 || error_) {
    if (error_ == 0) error_ = FORMULA_SYNTAX;
    if (errorOut) *errorOut = error_;
    if (out) *out = 0.0f;
    return 0;
  }
  if (errorOut) *errorOut = 0;
  if (out) *out = value_;
  return 1;
}

// A returned 0 can be a result or a failure; only errorOut tells them apart.
float EvaluateFormula(const char* text, int32_t* errorOut, int32_t lengthUnit, int32_t angleMode,
                      int32_t numberBase) {
  FormulaParser parser;
  float huhu = 99.9f;
  parser.AddVariable("huhu", &huhu);
  float value = 0.0f;
  int32_t error = 0;
  parser.Evaluate(text, &error, &value, lengthUnit, angleMode, numberBase);
  if (errorOut) *errorOut = error;
  return value;
}

}  // namespace vorlan
