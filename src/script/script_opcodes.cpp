/*
 * Gives a byte-code number its listing row and the count of operand words that follow it.
 * FindScriptOpcode searches one constant table from the top, and ScriptOpcodeOperands derives its
 * count from the format of the row found, after settling by itself the opcodes that have no row.
 * Nothing here changes state, so calls may come in any order.
 */
#include "script/script_opcodes.h"

namespace vorlan {

// Rows do not stand in number order (BREAK is 1, the next row, TSTA, is 52), so an opcode cannot
// serve as an index. New rows must go before the last one, where the search stops.
const ScriptOpcodeRow ScriptOpcodeTable[] = {
    {OP_BREAK, "BREAK", OPFMT_TWO},   {OP_TSTA, "TSTA", OPFMT_TWO},     {OP_BRT, "BRT", OPFMT_ONE},
    {OP_BRF, "BRF", OPFMT_ONE},       {OP_BR, "BR", OPFMT_ONE},         {OP_CALL, "CALL", OPFMT_ONE},
    {OP_CALLM, "CALLM", OPFMT_TWO},   {OP_RET, "RET", OPFMT_NONE},      {OP_DUP, "DUP", OPFMT_NONE},
    {OP_DUP2, "DUP2", OPFMT_NONE},    {OP_PNIL, "PNIL", OPFMT_NONE},    {OP_NIL, "NIL", OPFMT_NONE},
    {OP_POP, "POP", OPFMT_NONE},      {OP_REF, "REF", OPFMT_LITERAL},   {OP_SET, "SET", OPFMT_LITERAL},
    {OP_LREF, "LREF", OPFMT_LITERAL}, {OP_SREF, "SREF", OPFMT_ONE},     {OP_SSET, "SSET", OPFMT_ONE},
    {OP_DREF, "DREF", OPFMT_ONE},     {OP_DSET, "DSET", OPFMT_ONE},     {OP_MREF, "MREF", OPFMT_ONE},
    {OP_MSET, "MSET", OPFMT_ONE},     {OP_AREF, "AREF", OPFMT_NONE},    {OP_ASET, "ASET", OPFMT_NONE},
    {OP_VSREF, "VSREF", OPFMT_TWO},   {OP_VSSET, "VSSET", OPFMT_TWO},   {OP_VREF, "VREF", OPFMT_TWO},
    {OP_VSET, "VSET", OPFMT_TWO},     {OP_VMREF, "VMREF", OPFMT_TWO},   {OP_VMSET, "VMSET", OPFMT_TWO},
    {OP_VDREF, "VDREF", OPFMT_TWO},   {OP_VDSET, "VDSET", OPFMT_TWO},   {OP_VAREF, "VAREF", OPFMT_ONE},
    {OP_VASET, "VASET", OPFMT_ONE},   {OP_NOT, "NOT", OPFMT_NONE},      {OP_NEG, "NEG", OPFMT_NONE},
    {OP_ADD, "ADD", OPFMT_NONE},      {OP_SUB, "SUB", OPFMT_NONE},      {OP_MUL, "MUL", OPFMT_NONE},
    {OP_DIV, "DIV", OPFMT_NONE},      {OP_MOD, "MOD", OPFMT_NONE},      {OP_SHL, "SHL", OPFMT_NONE},
    {OP_SHR, "SHR", OPFMT_NONE},      {OP_BAND, "BAND", OPFMT_NONE},    {OP_BOR, "BOR", OPFMT_NONE},
    {OP_BNOT, "BNOT", OPFMT_NONE},    {OP_LT, "LT", OPFMT_NONE},        {OP_LE, "LE", OPFMT_NONE},
    {OP_EQ, "EQ", OPFMT_NONE},        {OP_NE, "NE", OPFMT_NONE},        {OP_GE, "GE", OPFMT_NONE},
    {OP_GT, "GT", OPFMT_NONE},        {OP_INC, "INC", OPFMT_NONE},      {OP_DEC, "DEC", OPFMT_NONE},
    {OP_SIN, "SIN", OPFMT_NONE},      {OP_COS, "COS", OPFMT_NONE},      {OP_TAN, "TAN", OPFMT_NONE},
    {OP_ASIN, "ASIN", OPFMT_NONE},    {OP_ACOS, "ACOS", OPFMT_NONE},    {OP_ATAN, "ATAN", OPFMT_NONE},
    {OP_EXP, "EXP", OPFMT_NONE},      {OP_LOG, "LOG", OPFMT_NONE},      {OP_LOG10, "LOG10", OPFMT_NONE},
    {OP_SQRT, "SQRT", OPFMT_NONE},    {OP_FLOOR, "FLOOR", OPFMT_NONE},  {OP_CEIL, "CEIL", OPFMT_NONE},
    {OP_COSH, "COSH", OPFMT_NONE},    {OP_SINH, "SINH", OPFMT_NONE},    {OP_TANH, "TANH", OPFMT_NONE},
    {OP_POW, "POW", OPFMT_NONE},      {OP_VLEN, "VLEN", OPFMT_NONE},    {OP_VCROSS, "VLEN", OPFMT_NONE},
    {OP_VNORM, "VCRS", OPFMT_NONE},   {OP_INT, "INT", OPFMT_NONE},      {OP_FLOAT, "FLOAT", OPFMT_NONE},
    {OP_VEKTOR, "VEKTOR", OPFMT_NONE}, {OP_VEKTCN, "VEKTCN", OPFMT_NONE}, {OP_TRY, "TRY", OPFMT_ONE},
    {OP_THROW, "THROW", OPFMT_NONE},  {0, nullptr, 0},
};

int32_t ScriptOpcodeOperands(int32_t opcode) {
  switch (opcode) {
    // Opcodes without a row get their counts here; left to the lookup below, they would answer -1
    // like an unknown number.
    case OP_BXOR:
      return 0;
    case OP_CALLM_IN:
    case OP_VDREF_IN:
    case OP_VDSET_IN:
      return 2;
    case OP_DREF_IN:
    case OP_DSET_IN:
      return 1;
    default:
      break;
  }
  const ScriptOpcodeRow* row = FindScriptOpcode(opcode);
  if (row == nullptr) return -1;
  // The format is not itself the count: OPFMT_LITERAL is 3 but means one operand word, so REF
  // gives 1, as BR does with OPFMT_ONE, while CALLM gives 2 and RET 0.
  return row->format == OPFMT_TWO ? 2 : row->format == OPFMT_NONE ? 0 : 1;
}

const ScriptOpcodeRow* FindScriptOpcode(int32_t opcode) {
  // The name is tested before the opcode is compared, so 0 never matches the closing row: it gets
  // null here and -1 from ScriptOpcodeOperands.
  for (const ScriptOpcodeRow* row = ScriptOpcodeTable; row->name != nullptr; ++row)
    if (row->opcode == opcode) return row;
  return nullptr;
}

}  // namespace vorlan
