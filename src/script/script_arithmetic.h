#pragma once
// The arithmetic, comparison and conversion rules of the byte code, on cells
// in place. Longs wrap around in 32 bits, floats and vector components are
// single precision; type mismatches raise 5, zero divisors 15.
#include <cmath>
#include <cstdint>

#include "script/script_opcodes.h"
#include "script/script_value.h"

namespace vorlan {

class ScriptEngine;

// left = left op right for ADD .. MOD, BAND, BOR, BXOR, SHL, SHR, POW, VCROSS.
void ScriptBinary(ScriptEngine* engine, int32_t opcode, ScriptValue& left, const ScriptValue& right);
// left = {4, 0 or 1} for EQ .. GE.
void ScriptCompare(ScriptEngine* engine, int32_t opcode, ScriptValue& left, const ScriptValue& right);
// value = op value for NOT, NEG, INC, DEC, BNOT, the functions 56-70, VLEN,
// VNORM, INT, FLOAT, VEKTOR.
void ScriptUnary(ScriptEngine* engine, int32_t opcode, ScriptValue& value);
// The float functions of one number (sin to tanh): inline so that a call
// with a constant opcode folds to the one function.
inline float ScriptFloatFunction(int32_t opcode, float x) {
  switch (opcode) {
    case OP_SIN: return std::sin(x);
    case OP_COS: return std::cos(x);
    case OP_TAN: return std::tan(x);
    case OP_ASIN: return x >= 1.0f ? 1.5707963f : x <= -1.0f ? -1.5707963f : std::asin(x);
    case OP_ACOS: return x >= 1.0f ? 0.0f : x <= -1.0f ? 3.1415927f : std::acos(x);
    case OP_ATAN: return std::atan(x);
    case OP_EXP: return std::exp(x);
    case OP_LOG: return std::log(x);
    case OP_LOG10: return std::log10(x);
    case OP_SQRT: return std::sqrt(x);
    case OP_FLOOR: return std::floor(x);
    case OP_CEIL: return std::ceil(x);
    case OP_COSH: return std::cosh(x);
    case OP_SINH: return std::sinh(x);
    default: return std::tanh(x);
  }
}
// 1 when a == b by the EQ rule.
int32_t ScriptEqual(const ScriptValue& a, const ScriptValue& b);

// A long, or a float truncated toward zero (NaN and out-of-range floats give
// the most negative long); other types raise 5 with "INTEGER".
int32_t ScriptToLong(ScriptEngine* engine, const ScriptValue& value);
// A long converted or a float; other types raise 5 with "FLOAT".
float ScriptToFloat(ScriptEngine* engine, const ScriptValue& value);
// The components of a vector; other types raise 5 with "VECTOR".
void ScriptToVector(ScriptEngine* engine, const ScriptValue& value, float out[3]);
// Truncation toward zero without undefined behaviour.
int32_t ScriptTruncate(double value);

}  // namespace vorlan
