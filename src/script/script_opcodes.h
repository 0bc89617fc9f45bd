#pragma once
// The byte-code instruction set, listed once: the interpreter dispatches on
// these numbers and the listing prints from the same table.
#include <cstdint>

namespace vorlan {

enum ScriptOpcode : int16_t {
  OP_BREAK = 1,   // f, line: current source slot and its line
  OP_SREF = 2,    // k: top = frame slot k
  OP_SSET = 3,    // k: frame slot k = top
  OP_REF = 4,     // k: top = global of literal k
  OP_SET = 5,     // k: global of literal k = top
  OP_LREF = 6,    // k: top = literal k
  OP_MREF = 7,    // k: top = member k of this
  OP_MSET = 8,    // k: member k of this = top
  OP_DREF = 9,    // id: top = member id of the object in top
  OP_DSET = 10,   // id: member id of second = top; pop
  OP_AREF = 11,   // second[top]; pop
  OP_ASET = 12,   // third[second] = top; pop two
  OP_VSREF = 13,  // k, c: vector component of a frame slot
  OP_VSSET = 14,
  OP_VSET = 15,   // k, c: vector component of a global
  OP_VREF = 16,
  OP_VMREF = 17,  // k, c: vector component of a member of this
  OP_VMSET = 18,
  OP_VDREF = 19,  // id, c: vector component of a member by name
  OP_VDSET = 20,
  OP_VAREF = 21,  // c: vector component of an array element
  OP_VASET = 22,
  OP_EQ = 23,
  OP_NE = 24,
  OP_LT = 25,
  OP_LE = 26,
  OP_GT = 27,
  OP_GE = 28,
  OP_BR = 29,     // o: jump to operand position + o
  OP_BRT = 30,    // o: jump when top is true (no pop)
  OP_BRF = 31,    // o: jump when top is zero (no pop)
  OP_CALL = 32,   // n
  OP_CALLM = 33,  // n, id: method call from outside a method
  OP_RET = 34,
  OP_NIL = 35,
  OP_PNIL = 36,
  OP_NOT = 37,
  OP_NEG = 38,
  OP_ADD = 39,
  OP_SUB = 40,
  OP_MUL = 41,
  OP_DIV = 42,
  OP_MOD = 43,
  OP_INC = 44,
  OP_DEC = 45,
  OP_BAND = 46,
  OP_BOR = 47,
  OP_BXOR = 48,
  OP_BNOT = 49,
  OP_SHL = 50,
  OP_SHR = 51,
  OP_TSTA = 52,   // p, l: declared parameters, local slots
  OP_DUP = 53,
  OP_DUP2 = 54,
  OP_POP = 55,
  OP_SIN = 56,
  OP_COS = 57,
  OP_TAN = 58,
  OP_ASIN = 59,
  OP_ACOS = 60,
  OP_ATAN = 61,
  OP_EXP = 62,
  OP_LOG = 63,
  OP_LOG10 = 64,
  OP_SQRT = 65,
  OP_FLOOR = 66,
  OP_CEIL = 67,
  OP_COSH = 68,
  OP_SINH = 69,
  OP_TANH = 70,
  OP_POW = 71,
  OP_VLEN = 72,
  OP_VCROSS = 73,
  OP_VNORM = 74,
  OP_INT = 75,
  OP_FLOAT = 76,
  OP_VEKTOR = 77,
  OP_VEKTCN = 78,
  OP_TRY = 79,    // o: push a try marker whose catch code is at operand position + o
  OP_THROW = 80,
  OP_CALLM_IN = 81,   // n, id: method call inside a method
  OP_DREF_IN = 82,    // id
  OP_DSET_IN = 83,    // id
  OP_VDREF_IN = 84,   // id, c
  OP_VDSET_IN = 85,   // id, c
};

constexpr int16_t kFirstOpcode = 1;
constexpr int16_t kLastOpcode = 85;

// Listing formats.
enum : int32_t {
  OPFMT_NONE = 0,
  OPFMT_ONE = 1,
  OPFMT_TWO = 2,
  OPFMT_LITERAL = 3,  // one operand naming a literal, which the listing prints
};

struct ScriptOpcodeRow {
  int32_t opcode;
  const char* name;  // null ends the table
  int32_t format;
};
// The listing table, in listing order; 48 and 81-85 have no row.
extern const ScriptOpcodeRow ScriptOpcodeTable[];

// Operand words that follow an opcode (for every opcode 1-85); -1 for others.
int32_t ScriptOpcodeOperands(int32_t opcode);
// The listing row of an opcode, or null.
const ScriptOpcodeRow* FindScriptOpcode(int32_t opcode);

}  // namespace vorlan
