#pragma once
// Token codes of the Kavrin scanner. A single character that starts no longer
// token is its own code (1-255); 0 ends the input.
#include <cstdint>

namespace vorlan {

enum : int32_t {
  TOKEN_NONE = -1,  // no pushed-back token
  TOKEN_EOF = 0,
  TOKEN_STRING = 256,
  TOKEN_IDENT = 257,
  TOKEN_INTEGER = 258,  // also a character literal
  TOKEN_FLOAT = 259,
  // Keywords 260-277.
  TOKEN_VAR = 260,
  TOKEN_CONST,
  TOKEN_CLASS,
  TOKEN_STRUCT,
  TOKEN_ENUM,
  TOKEN_PUBLIC,
  TOKEN_PROTECTED,
  TOKEN_PRIVATE,
  TOKEN_IF,
  TOKEN_ELSE,
  TOKEN_WHILE,
  TOKEN_RETURN,
  TOKEN_FOR,
  TOKEN_BREAK,
  TOKEN_CONTINUE,
  TOKEN_DO,
  TOKEN_EXTENDS,
  TOKEN_NIL = 277,  // NULL and nil
  // Operators 278-299.
  TOKEN_LE = 278,
  TOKEN_EQ,
  TOKEN_NE,
  TOKEN_GE,
  TOKEN_SHL,
  TOKEN_SHR,
  TOKEN_AND_AND,
  TOKEN_OR_OR,
  TOKEN_INC,
  TOKEN_DEC,
  TOKEN_ADD_ASSIGN = 288,
  TOKEN_SUB_ASSIGN,
  TOKEN_MUL_ASSIGN,
  TOKEN_DIV_ASSIGN,
  TOKEN_MOD_ASSIGN,
  TOKEN_AND_ASSIGN,
  TOKEN_OR_ASSIGN,
  TOKEN_XOR_ASSIGN,
  TOKEN_SHL_ASSIGN = 296,
  TOKEN_SHR_ASSIGN,
  TOKEN_SCOPE,  // ::
  TOKEN_ARROW = 299,
  // Keywords 300-331.
  TOKEN_SIN = 300,
  TOKEN_COS,
  TOKEN_TAN,
  TOKEN_ASIN,
  TOKEN_ACOS,
  TOKEN_ATAN,
  TOKEN_EXP,
  TOKEN_LOG,
  TOKEN_LOG10,
  TOKEN_SQRT,
  TOKEN_FLOOR,
  TOKEN_CEIL,
  TOKEN_COSH,
  TOKEN_SINH,
  TOKEN_TANH,
  TOKEN_POW,
  TOKEN_VLEN,
  TOKEN_VCROSS,
  TOKEN_VNORM,
  TOKEN_INT,
  TOKEN_FLOAT_KEYWORD,
  TOKEN_VECTOR,
  TOKEN_TRY,
  TOKEN_CATCH,
  TOKEN_THROW,
  TOKEN_SWITCH,
  TOKEN_CASE,
  TOKEN_DEFAULT,
  TOKEN_SUPER,
  TOKEN_THIS,
  TOKEN_INCLUDE = 330,
  TOKEN_CONSTRUCTOR = 331,
  TOKEN_LAST = TOKEN_CONSTRUCTOR,
};

struct ScriptKeyword {
  const char* text;
  int32_t code;
};
constexpr int kScriptKeywordCount = 51;
extern const ScriptKeyword ScriptKeywordTable[kScriptKeywordCount];

// The keyword code of a whole identifier (case-sensitive), else TOKEN_IDENT.
int32_t LookupScriptKeyword(const char* identifier);

// The text that context messages show for a token: its row in ScriptTokenNames,
// or the code as a one-character text (in a per-thread buffer).
const char* GetScriptTokenName(int32_t token);

}  // namespace vorlan
