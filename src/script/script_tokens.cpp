/*
 * Maps between keyword text and token codes by scanning two constant tables. One lookup turns a
 * scanned word into its code, and the other turns a code back into text for messages. Both read
 * the keyword table, and the second first tries a table of special names. The tables are constant,
 * so the one thing written here is a small per-thread buffer for single-character tokens.
 */
#include "script/script_tokens.h"

#include <cstring>

namespace vorlan {

// The array's size comes from kScriptKeywordCount, so a new keyword means raising that number too.
// With a count larger than the rows, the rest would have a null text, which strcmp must not be
// given.
const ScriptKeyword ScriptKeywordTable[kScriptKeywordCount] = {
    {"var", TOKEN_VAR},         {"const", TOKEN_CONST},       {"class", TOKEN_CLASS},
    {"struct", TOKEN_STRUCT},   {"enum", TOKEN_ENUM},         {"public", TOKEN_PUBLIC},
    {"protected", TOKEN_PROTECTED}, {"private", TOKEN_PRIVATE}, {"if", TOKEN_IF},
    {"else", TOKEN_ELSE},       {"while", TOKEN_WHILE},       {"return", TOKEN_RETURN},
    {"for", TOKEN_FOR},         {"break", TOKEN_BREAK},       {"continue", TOKEN_CONTINUE},
    {"do", TOKEN_DO},           {"extends", TOKEN_EXTENDS},   {"NULL", TOKEN_NIL},
    {"nil", TOKEN_NIL},         {"sin", TOKEN_SIN},           {"cos", TOKEN_COS},
    {"tan", TOKEN_TAN},         {"asin", TOKEN_ASIN},         {"acos", TOKEN_ACOS},
    {"atan", TOKEN_ATAN},       {"exp", TOKEN_EXP},           {"log", TOKEN_LOG},
    {"log10", TOKEN_LOG10},     {"sqrt", TOKEN_SQRT},         {"floor", TOKEN_FLOOR},
    {"ceil", TOKEN_CEIL},       {"cosh", TOKEN_COSH},         {"sinh", TOKEN_SINH},
    {"tanh", TOKEN_TANH},       {"pow", TOKEN_POW},           {"vlen", TOKEN_VLEN},
    {"vcross", TOKEN_VCROSS},   {"vnorm", TOKEN_VNORM},       {"int", TOKEN_INT},
    {"float", TOKEN_FLOAT_KEYWORD}, {"vector", TOKEN_VECTOR}, {"try", TOKEN_TRY},
    {"catch", TOKEN_CATCH},     {"throw", TOKEN_THROW},       {"switch", TOKEN_SWITCH},
    {"case", TOKEN_CASE},       {"default", TOKEN_DEFAULT},   {"super", TOKEN_SUPER},
    {"this", TOKEN_THIS},       {"include", TOKEN_INCLUDE},   {"constructor", TOKEN_CONSTRUCTOR},
};

namespace {

struct TokenName {
  int32_t code;
  const char* name;
};

// Tokens whose name is not their keyword text.
const TokenName ScriptTokenNames[] = {
    {TOKEN_NONE, "<?}"},         {TOKEN_EOF, "<EOF>"},       {TOKEN_STRING, "<String>"},
    {TOKEN_IDENT, "<Identifier>"}, {TOKEN_INTEGER, "<Integer>"}, {TOKEN_FLOAT, "<Float>"},
    {TOKEN_NIL, "<nil>"},        {TOKEN_LE, "<="},           {TOKEN_EQ, "=="},
    {TOKEN_NE, "!="},            {TOKEN_GE, ">="},           {TOKEN_SHL, "<<"},
    {TOKEN_SHR, ">>"},           {TOKEN_AND_AND, "&&"},      {TOKEN_OR_OR, "||"},
    {TOKEN_INC, "++"},           {TOKEN_DEC, "--"},          {TOKEN_ADD_ASSIGN, "+="},
    {TOKEN_SUB_ASSIGN, "-="},    {TOKEN_MUL_ASSIGN, "*="},   {TOKEN_DIV_ASSIGN, "/="},
    {TOKEN_MOD_ASSIGN, "%="},    {TOKEN_AND_ASSIGN, "&="},   {TOKEN_OR_ASSIGN, "|="},
    {TOKEN_XOR_ASSIGN, "^="},    {TOKEN_SHL_ASSIGN, "<<="},  {TOKEN_SHR_ASSIGN, ">>="},
    {TOKEN_SCOPE, "::"},         {TOKEN_ARROW, "->"},
};

}  // namespace

// Compares whole words, so "format" does not match "for" and comes back as TOKEN_IDENT. The
// identifier must not be null.
int32_t LookupScriptKeyword(const char* identifier) {
  for (const ScriptKeyword& row : ScriptKeywordTable)
    if (std::strcmp(row.text, identifier) == 0) return row.code;
  return TOKEN_IDENT;
}

// The special names are searched first because TOKEN_NIL has rows in both tables: it shows as
// "<nil>", not as "NULL", its first keyword row.
const char* GetScriptTokenName(int32_t token) {
  for (const TokenName& row : ScriptTokenNames)
    if (row.code == token) return row.name;
  for (const ScriptKeyword& row : ScriptKeywordTable)
    if (row.code == token) return row.text;
  // Codes without a row are taken as characters: 43 gives "+". The next such call on the thread
  // overwrites the text, so copy it before asking for a second one.
  thread_local char single[2];
  single[0] = static_cast<char>(token);
  single[1] = 0;
  return single;
}

}  // namespace vorlan
