/*
 * Carries out arithmetic, comparison and conversion on typed cells, writing the result over the
 * left or only operand. ScriptBinary, ScriptCompare and ScriptUnary choose by opcode; the
 * arithmetic operators then choose again by the pair of operand types. The conversion functions
 * double as type checks for the other operations. Raising an error does not return, and operands
 * are checked before the result is written, so a rejected operation leaves its cells as they were.
 */
#include "script/script_arithmetic.h"

#include <cmath>

#include "script/script_errors.h"
#include "script/script_opcodes.h"

namespace vorlan {

namespace {

// Reads the payload word as signed without looking at the type; callers check that first.
int32_t L(const ScriptValue& v) { return static_cast<int32_t>(v.w1); }
float F(const ScriptValue& v) { return v.FloatAt(1); }
bool IsNumber(const ScriptValue& v) { return v.type == SV_LONG || v.type == SV_FLOAT; }
// A long beyond 24 bits may be rounded on conversion: 16777217 becomes 16777216.
float AsFloat(const ScriptValue& v) { return v.type == SV_LONG ? static_cast<float>(L(v)) : F(v); }

[[noreturn]] void Incompatible(ScriptEngine* engine, const ScriptValue& a, const ScriptValue& b) {
  RaiseScriptTypeError(engine, a.type, b.type);
}

// The default case is OP_MOD, whose result takes the sign of the dividend: -7 mod 3 gives -1.
float FloatOp(int32_t op, float a, float b) {
  switch (op) {
    case OP_ADD:
      return a + b;
    case OP_SUB:
      return a - b;
    case OP_MUL:
      return a * b;
    case OP_DIV:
      return a / b;
    default:
      return std::fmod(a, b);
  }
}

// Long arithmetic in uint32_t: wrap-around is defined, and the one quotient
// that does not fit (INT_MIN / -1) wraps to INT_MIN with remainder 0.
int32_t LongOp(int32_t op, int32_t a, int32_t b) {
  uint32_t ua = static_cast<uint32_t>(a);
  uint32_t ub = static_cast<uint32_t>(b);
  switch (op) {
    case OP_ADD:
      return static_cast<int32_t>(ua + ub);
    case OP_SUB:
      return static_cast<int32_t>(ua - ub);
    case OP_MUL:
      return static_cast<int32_t>(ua * ub);
    case OP_DIV:
      // A zero divisor must not get here; Arithmetic rejects it first. Quotients truncate toward
      // zero, so -7 / 2 is -3 and the matching remainder is -1.
      return b == -1 ? static_cast<int32_t>(0u - ua) : a / b;
    default:
      return b == -1 ? 0 : a % b;
  }
}

void Arithmetic(ScriptEngine* engine, int32_t op, ScriptValue& left, const ScriptValue& right) {
  // Tested before the types, so a zero on the right raises the division error even where the pair
  // of types would be refused as well.
  if ((op == OP_DIV || op == OP_MOD) && right.IsZero()) RaiseScriptError(engine, SCRIPT_ERR_DIVISION);
  if (left.type == SV_LONG && right.type == SV_LONG) {
    left.SetLong(LongOp(op, L(left), L(right)));
    return;
  }
  if (IsNumber(left) && IsNumber(right)) {
    left.SetFloat(FloatOp(op, AsFloat(left), AsFloat(right)));
    return;
  }
  // The number is applied to each component and stays on the left: 2 - (1, 2, 3) gives (1, 0, -1).
  // Dividing a number by a vector is refused, while the reverse below is allowed.
  if (IsNumber(left) && right.type == SV_VECTOR) {
    if (op == OP_DIV || op == OP_MOD) Incompatible(engine, left, right);
    float l = AsFloat(left);
    left.SetVector(FloatOp(op, l, right.FloatAt(1)), FloatOp(op, l, right.FloatAt(2)), FloatOp(op, l, right.FloatAt(3)));
    return;
  }
  if (left.type == SV_VECTOR && IsNumber(right)) {
    if (op == OP_MOD) Incompatible(engine, left, right);
    float r = AsFloat(right);
    left.SetVector(FloatOp(op, left.FloatAt(1), r), FloatOp(op, left.FloatAt(2), r), FloatOp(op, left.FloatAt(3), r));
    return;
  }
  if (left.type == SV_VECTOR && right.type == SV_VECTOR) {
    if (op == OP_DIV || op == OP_MOD) Incompatible(engine, left, right);
    // The product of two vectors is their dot product, so the cell changes type: (1, 2, 3) * (4,
    // 5, 6) gives the float 32. The order of the additions affects single-precision rounding, so
    // regrouping them can change the last bit.
    if (op == OP_MUL) {
      float dot = left.FloatAt(2) * right.FloatAt(2) + left.FloatAt(3) * right.FloatAt(3);
      dot += left.FloatAt(1) * right.FloatAt(1);
      left.SetFloat(dot);
      return;
    }
    // Only OP_ADD and OP_SUB are left at this point.
    left.SetVector(FloatOp(op, left.FloatAt(1), right.FloatAt(1)), FloatOp(op, left.FloatAt(2), right.FloatAt(2)),
                   FloatOp(op, left.FloatAt(3), right.FloatAt(3)));
    return;
  }
  Incompatible(engine, left, right);
}

// -1, 0, 1 by the ordering rule: a long on the left truncates a float on the right.
int32_t Order(ScriptEngine* engine, const ScriptValue& a, const ScriptValue& b) {
  if (!IsNumber(a) || !IsNumber(b)) Incompatible(engine, a, b);
  // The rule depends on the side: 2 against 2.9 compares 2 with 2 and gives 0, while 2.9 against 2
  // compares as floats and gives 1.
  if (a.type == SV_LONG) {
    int32_t x = L(a);
    int32_t y = b.type == SV_LONG ? L(b) : ScriptTruncate(F(b));
    return x < y ? -1 : x > y ? 1 : 0;
  }
  float x = F(a);
  float y = AsFloat(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

int32_t ScriptTruncate(double value) {
  // Written as a negated range test so that NaN, which fails both comparisons, also takes this
  // exit. The bounds are exclusive: -2147483648.5 still truncates to the lowest long. They need
  // double, since float cannot hold -2147483649.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t ScriptToLong(ScriptEngine* engine, const ScriptValue& v) {
  if (v.type == SV_LONG) return L(v);
  if (v.type == SV_FLOAT) return ScriptTruncate(F(v));
  RaiseScriptTypeError(engine, v.type, SV_LONG);
}

float ScriptToFloat(ScriptEngine* engine, const ScriptValue& v) {
  if (IsNumber(v)) return AsFloat(v);
  RaiseScriptTypeError(engine, v.type, SV_FLOAT);
}

void ScriptToVector(ScriptEngine* engine, const ScriptValue& v, float out[3]) {
  if (v.type != SV_VECTOR) RaiseScriptTypeError(engine, v.type, SV_VECTOR);
  v.GetVector(out);
}

// Never raises, unlike the ordering comparisons: pairs of types without a rule of their own fall
// through to the last lines.
int32_t ScriptEqual(const ScriptValue& a, const ScriptValue& b) {
  if (IsNumber(a) && IsNumber(b)) {
    // Like ordering, this depends on the side: 2 == 2.9 is true after truncation, while 2.9 == 2
    // is false.
    if (a.type == SV_LONG) return L(a) == (b.type == SV_LONG ? L(b) : ScriptTruncate(F(b)));
    return F(a) == AsFloat(b);
  }
  // Swaps the operands so that the vector is on the left; the second call ends in the next branch,
  // where the number must equal each component.
  if (IsNumber(a) && b.type == SV_VECTOR) return ScriptEqual(b, a);
  if (a.type == SV_VECTOR && IsNumber(b)) {
    float n = AsFloat(b);
    return a.FloatAt(1) == n && a.FloatAt(2) == n && a.FloatAt(3) == n;
  }
  if (a.type == SV_VECTOR && b.type == SV_VECTOR)
    return a.FloatAt(1) == b.FloatAt(1) && a.FloatAt(2) == b.FloatAt(2) && a.FloatAt(3) == b.FloatAt(3);
  if (a.type == SV_POINTER && b.type == SV_POINTER) return a.w1 == b.w1 && a.w2 == b.w2;
  // Values of the same type, or any pair with a zero in it, compare by the first payload word
  // alone. Two strings are therefore equal when that word matches; their characters are not read.
  if (a.IsZero() || b.IsZero() || a.type == b.type) return a.w1 == b.w1;
  return 0;
}

// The default case is OP_GE. The result is computed in full before left is overwritten, because
// left is also an input.
void ScriptCompare(ScriptEngine* engine, int32_t op, ScriptValue& left, const ScriptValue& right) {
  int32_t result = 0;
  switch (op) {
    case OP_EQ:
      result = ScriptEqual(left, right);
      break;
    case OP_NE:
      result = !ScriptEqual(left, right);
      break;
    case OP_LT:
      result = Order(engine, left, right) < 0;
      break;
    case OP_LE:
      result = Order(engine, left, right) <= 0;
      break;
    case OP_GT:
      result = Order(engine, left, right) > 0;
      break;
    default:
      result = Order(engine, left, right) >= 0;
      break;
  }
  left.SetLong(result);
}

void ScriptBinary(ScriptEngine* engine, int32_t op, ScriptValue& left, const ScriptValue& right) {
  switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
      Arithmetic(engine, op, left, right);
      return;
    case OP_BAND:
    case OP_BOR:
    case OP_BXOR:
    case OP_SHL:
    case OP_SHR: {
      // The right operand is checked first, so when both have the wrong type the error names the
      // right one.
      if (right.type != SV_LONG) RaiseScriptTypeError(engine, right.type, SV_LONG);
      if (left.type != SV_LONG) RaiseScriptTypeError(engine, left.type, SV_LONG);
      uint32_t a = left.w1;
      uint32_t b = right.w1;
      // Shift counts use only their low five bits, so shifting by 33 shifts by 1 and no count is
      // undefined. The right shift goes through a signed value to keep the sign: -8 >> 1 is -4.
      uint32_t r = op == OP_BAND   ? a & b
                   : op == OP_BOR  ? a | b
                   : op == OP_BXOR ? a ^ b
                   : op == OP_SHL  ? a << (b & 31)
                                   : static_cast<uint32_t>(static_cast<int32_t>(a) >> (b & 31));
      left.SetLong(static_cast<int32_t>(r));
      return;
    }
    case OP_POW:
      // The result is a float even for two longs.
      left.SetFloat(std::pow(ScriptToFloat(engine, left), ScriptToFloat(engine, right)));
      return;
    default: {  // OP_VCROSS
      // Both vectors are copied out first, since left receives the result. The operand order sets
      // the sign: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1), and swapped it is (0, 0, -1).
      float l[3];
      float r[3];
      ScriptToVector(engine, left, l);
      ScriptToVector(engine, right, r);
      left.SetVector(l[1] * r[2] - l[2] * r[1], l[2] * r[0] - l[0] * r[2], l[0] * r[1] - l[1] * r[0]);
      return;
    }
  }
}

void ScriptUnary(ScriptEngine* engine, int32_t op, ScriptValue& v) {
  switch (op) {
    case OP_NOT:
      v.SetLong(v.IsZero() ? 1 : 0);
      return;
    case OP_NEG:
    case OP_INC:
    case OP_DEC: {
      // Not used by OP_NEG. For longs the sums below run in uint32_t and wrap: the largest long
      // plus 1 becomes the lowest, and negating the lowest gives itself.
      int32_t delta = op == OP_INC ? 1 : -1;
      if (v.type == SV_LONG)
        v.SetLong(static_cast<int32_t>(op == OP_NEG ? 0u - v.w1 : v.w1 + static_cast<uint32_t>(delta)));
      else if (v.type == SV_FLOAT)
        v.SetFloat(op == OP_NEG ? -F(v) : F(v) + static_cast<float>(delta));
      else
        RaiseScriptTypeError(engine, v.type, SV_NUMBER);
      return;
    }
    case OP_BNOT:
      if (v.type != SV_LONG) RaiseScriptTypeError(engine, v.type, SV_LONG);
      v.SetLong(static_cast<int32_t>(~v.w1));
      return;
    case OP_VLEN: {
      float c[3];
      ScriptToVector(engine, v, c);
      v.SetFloat(std::sqrt(c[1] * c[1] + c[2] * c[2] + c[0] * c[0]));
      return;
    }
    case OP_VNORM: {
      float c[3];
      ScriptToVector(engine, v, c);
      float length = std::sqrt(c[1] * c[1] + c[2] * c[2] + c[0] * c[0]);
      // A zero vector has no direction and stays zero, which also avoids the division below.
      if (length == 0.0f) {
        v.SetVector(0, 0, 0);
      } else {
        float k = 1.0f / length;
        v.SetVector(c[0] * k, c[1] * k, c[2] * k);
      }
      return;
    }
    case OP_INT:
      v.SetLong(ScriptToLong(engine, v));
      return;
    case OP_FLOAT:
      v.SetFloat(ScriptToFloat(engine, v));
      return;
    case OP_VEKTOR: {
      // Checked here rather than left to ScriptToFloat so that the error names SV_NUMBER as the
      // expected type, not SV_FLOAT.
      if (!IsNumber(v)) RaiseScriptTypeError(engine, v.type, SV_NUMBER);
      float n = AsFloat(v);
      v.SetVector(n, n, n);
      return;
    }
    default:
      break;
  }
  // Reached only through the default case, for the functions of one float. A long is converted
  // first and the result stays a float, so the floor of the long 3 is 3.0.
  float x = ScriptToFloat(engine, v);
  v.SetFloat(ScriptFloatFunction(op, x));
}

}  // namespace vorlan
