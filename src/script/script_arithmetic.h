#pragma once
// The arithmetic, comparison and conversion rules of the byte code, on cells
// in place. Longs wrap around in 32 bits, floats and vector components are
// single precision; type mismatches raise 5, zero divisors 15.
#include <cstdint>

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
