#pragma once
// The Kavrin scanner. It turns the text of the open source files (the main file
// and up to three nested includes) into tokens for the compiler, and can count
// and record the stream it hands out, or replay a recorded stream instead of
// scanning text: the compiler never sees the difference.
#include <cstdint>

#include "script/script_tokens.h"

namespace vorlan {

struct ScriptState;

// Longest text of a token, with the terminator.
constexpr int kScriptTokenText = 512;
// Identifiers are cut after this many characters; the rest scans as a new token.
constexpr int kScriptIdentifierLength = 51;
// Longest string literal: the text buffer less its terminator.
constexpr int kScriptStringLength = kScriptTokenText - 1;

// Not 0: a zero byte in a file is a character like any other.
constexpr int32_t kNoPushedChar = -2;

enum : int32_t {
  LEXER_SCAN = 0,
  LEXER_REPLAY = 1,
  LEXER_COUNT = 2,
  LEXER_RECORD = 3,
};

// The recorded stream, exactly what a compiled script file stores.
struct ScriptTokenStream {
  // Mode 2 counts here; mode 3 takes them as the capacities of the arrays;
  // in mode 1 they are the sizes of the stream being replayed.
  int32_t tokenCount;
  int32_t numberCount;
  int32_t poolBytes;
  int32_t stringCount;
  // What mode 3 has recorded, or mode 1 has replayed, so far.
  int32_t tokenIndex;
  int32_t numberIndex;
  int32_t poolUsed;
  int32_t stringIndex;
  uint16_t* tokens;
  uint32_t* numbers;   // an integer, or the bits of a float
  uint32_t* offsets;   // of each string or identifier in the pool
  char* pool;          // terminated texts, each distinct text once
  int32_t ownsArrays;  // 1 when the arrays are the engine's private memory
};

// Lives in the engine's private memory: no constructor, Init sets it up.
class ScriptLexer {
 public:
  // Sets the mode and clears the push-backs and stream positions. Mode 3
  // first allocates the arrays at the sizes the mode-2 pass counted (error 2
  // when memory is short).
  void Init(ScriptState* engineState, int32_t lexerMode);
  // The compiler's token interface: handles the push-back, includes and the
  // end of an include file, and records the token.
  int32_t NextToken();
  void PushBack(int32_t token) { pushedToken = token; }
  // 1 when opened, or when the path is already open in the stack (an include
  // of a file being read is skipped); 0 when it cannot be read or the stack
  // is full.
  int32_t PushFile(const char* path);
  // Frees the current file and makes the including file current; 0 when none is open.
  int32_t PopFile();
  int32_t ReadChar();
  void UnreadChar(int32_t ch) { pushedChar = ch; }
  int32_t ScanToken();

  // Replays what a mode-3 pass recorded.
  void BeginReplay();
  // Frees arrays this lexer allocated and clears the stream.
  void FreeStream();

  float FloatValue() const;

  int32_t value;  // last number: a signed integer, or the bits of a float
  char text[kScriptTokenText];
  ScriptState* state;
  int32_t pushedToken;  // TOKEN_NONE when none
  int32_t pushedChar;   // kNoPushedChar when none; end of input pushes back as -1
  int32_t mode;
  ScriptTokenStream stream;
  // Include files this pass has opened, and their bytes (both bounded).
  int32_t includeReads;
  int64_t includedBytes;

 private:
  [[noreturn]] void Fail(int32_t code);
  [[noreturn]] void FailString(const char* found);
  int32_t SkipSpaceAndComments();
  int32_t ScanOperator(int32_t ch);
  int32_t ScanNumber(int32_t ch);
  int32_t ScanIdentifier(int32_t ch);
  int32_t ScanString();
  int32_t ScanCharacter();
  int32_t ReadEscaped(int32_t ch);
  int32_t Replay();
  void OpenInclude();
  void Record(int32_t token);
  int32_t StoreInPool();
};

}  // namespace vorlan
