/*
 * Turns script source into tokens, or replays a stream of tokens stored earlier. NextToken drives
 * it: it returns a pushed token or scans a new one, enters includes, leaves finished files and
 * hands the token to Record. The passes run in order: counting sizes the arrays, recording fills
 * them from the same input, and BeginReplay rewinds them so that later reads need no source. text
 * and value hold the payload of the latest token, while the open files are kept in ScriptState.
 */
#include "script/lexer.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/os/file_search.h"
#include "platform/os/path.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_state.h"
#include "script/source_file.h"

namespace vorlan {

namespace {

enum : int32_t {
  kErrorMemory = 2,
  kErrorQuote = 121,
  kErrorSyntax = 124,
  kErrorInclude = 125,
  kContextExpected = 204,
};

// Includes repeat their file's text wherever they stand, so files that each
// include the next many times would multiply it without end: a pass reads at
// most this many include files and this much included text. Real programs
// stay far below (a plug-in of a dozen helper files).
constexpr int32_t kMaxIncludeReads = 1000;
constexpr int64_t kMaxIncludedBytes = int64_t(64) << 20;

bool IsSpace(int32_t ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}
bool IsDigit(int32_t ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(int32_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsHexDigit(int32_t ch) {
  return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}
bool IsIdentChar(int32_t ch) { return IsLetter(ch) || IsDigit(ch) || ch == '_'; }

int DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  return ch - 'A' + 10;
}

// As "%li" reads an unsigned run: 0x hexadecimal, a leading 0 octal, else
// decimal, stopping at the first digit that does not fit the base. Computed in
// 64 bits and kept as the low 32. False when nothing was read.
bool ConvertInteger(const char* text, int32_t* out) {
  int base = 10;
  const char* p = text;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && IsHexDigit(static_cast<unsigned char>(p[2]))) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  uint64_t result = 0;
  const char* start = p;
  for (; *p; ++p) {
    if (!IsDigit(*p) && !IsLetter(*p)) break;
    const int digit = DigitValue(*p);
    if (digit >= base) break;
    // Unsigned overflow only drops high bits, so 4294967295 ends as -1 in the int32_t; a leading
    // zero makes 010 give 8.
    result = result * uint64_t(base) + uint64_t(digit);
  }
  if (p == start) return false;
  *out = static_cast<int32_t>(static_cast<uint32_t>(result));
  return true;
}

// As "%f" reads a float, independent of the locale and rounded once to single
// precision; values beyond the float range become infinity or zero.
bool ConvertFloat(const char* text, float* out) {
  const char* end = text + std::strlen(text);
  float value = 0.0f;
  const std::from_chars_result r = std::from_chars(text, end, value, std::chars_format::general);
  if (r.ptr == text) return false;
  // from_chars does not set value when the number is out of range, so the exponent's sign picks
  // it: 1e50 becomes infinity, 1e-50 zero.
  if (r.ec == std::errc::result_out_of_range) {
    const char* e = std::strpbrk(text, "eE");
    value = (e && e[1] == '-') ? 0.0f : HUGE_VALF;
  }
  *out = value;
  return true;
}

}  // namespace

// Starts a pass. Counting drops the old stream and its totals, recording takes the totals just
// counted as array sizes, and other modes only rewind. Recording must therefore follow a counting
// pass over the same input.
void ScriptLexer::Init(ScriptState* engineState, int32_t lexerMode) {
  state = engineState;
  mode = lexerMode;
  pushedToken = TOKEN_NONE;
  pushedChar = kNoPushedChar;
  includeReads = 0;
  includedBytes = 0;
  stream.tokenIndex = stream.numberIndex = stream.poolUsed = stream.stringIndex = 0;
  if (mode != LEXER_RECORD) {
    if (mode == LEXER_COUNT) {
      FreeStream();
      stream.tokenCount = stream.numberCount = stream.poolBytes = stream.stringCount = 0;
    }
    return;
  }

  state->poolOffsets.clear();
  ScriptEngine* engine = state->handle;
  auto alloc = [engine](int32_t count, int32_t size) -> void* {
    // One spare element: a count of 0 still gets a block.
    const int64_t bytes = (int64_t(count) + 1) * size;
    // The size is computed in 64 bits, so a huge count is refused here instead of wrapping to a
    // small block.
    if (count < 0 || bytes > INT32_MAX) return nullptr;
    return engine->AllocMemory(int32_t(bytes));
  };
  stream.tokens = static_cast<uint16_t*>(alloc(stream.tokenCount, 2));
  stream.numbers = static_cast<uint32_t*>(alloc(stream.numberCount, 4));
  stream.offsets = static_cast<uint32_t*>(alloc(stream.stringCount, 4));
  stream.pool = static_cast<char*>(alloc(stream.poolBytes, 1));
  // Set before the check, so that FreeStream returns the blocks obtained when another allocation
  // failed.
  stream.ownsArrays = 1;
  if (!stream.tokens || !stream.numbers || !stream.offsets || !stream.pool) {
    FreeStream();
    Fail(kErrorMemory);
  }
}

// Takes the cursors as the new counts, so call it once, right after recording: a second call
// before any read would empty the stream. The pool shrinks when texts repeat: ab used twice counts
// 6 bytes but fills 3.
void ScriptLexer::BeginReplay() {
  mode = LEXER_REPLAY;
  pushedToken = TOKEN_NONE;
  pushedChar = kNoPushedChar;
  stream.tokenCount = stream.tokenIndex;
  stream.numberCount = stream.numberIndex;
  stream.poolBytes = stream.poolUsed;
  stream.stringCount = stream.stringIndex;
  stream.tokenIndex = stream.numberIndex = stream.poolUsed = stream.stringIndex = 0;
}

// Zeroes the stream whether or not it owned its arrays, so a second call has no blocks to return.
void ScriptLexer::FreeStream() {
  if (stream.ownsArrays && state && state->handle) {
    ScriptEngine* engine = state->handle;
    engine->FreeMemory(stream.tokens);
    engine->FreeMemory(stream.numbers);
    engine->FreeMemory(stream.offsets);
    engine->FreeMemory(stream.pool);
  }
  std::memset(&stream, 0, sizeof stream);
  if (state) state->poolOffsets.clear();
}

// value carries the float's bits, so both number kinds share one field and one array: 1.0 is held
// as 0x3F800000.
float ScriptLexer::FloatValue() const {
  float f;
  std::memcpy(&f, &value, sizeof f);
  return f;
}

// Callers run straight on into the writes their checks guard, so they depend on RaiseCompileError
// not returning.
void ScriptLexer::Fail(int32_t code) { RaiseCompileError(state->handle, code); }

// An unusable character inside a string literal.
void ScriptLexer::FailString(const char* found) {
  PrintScriptContext(state->handle, kContextExpected, "\"", found);
  Fail(kErrorSyntax);
}

// Returns 1 both for a newly opened file and for one already open in the include chain; only a
// changed currentSource tells them apart. Slots count from 1, and a currentSource of 0 means that
// no file is open.
int32_t ScriptLexer::PushFile(const char* path) {
  for (int32_t i = 1; i <= state->currentSource && i < kScriptSourceSlots; ++i)
    if (std::strcmp(state->sources[i].path, path) == 0) return 1;
  const int32_t next = state->currentSource + 1;
  if (next >= kScriptSourceSlots) return 0;
  if (!OpenScriptSource(state->handle, path, &state->sources[next])) return 0;
  state->currentSource = next;
  return 1;
}

int32_t ScriptLexer::PopFile() {
  const int32_t current = state->currentSource;
  if (current < 1) return 0;
  CloseScriptSource(state->handle, &state->sources[current]);
  state->currentSource = current - 1;
  return 1;
}

// The single pushed-back character belongs to the lexer, not to a file, so it must be used up
// before the source changes.
int32_t ScriptLexer::ReadChar() {
  if (pushedChar != kNoPushedChar) {
    const int32_t ch = pushedChar;
    pushedChar = kNoPushedChar;
    return ch;
  }
  const int32_t current = state->currentSource;
  if (current < 1 || current >= kScriptSourceSlots) return -1;
  return state->sources[current].ReadChar();
}

// Returns the first character of the next token, or -1. After a lone '/' the following character
// is pushed back, so ScanOperator can still form '/='.
int32_t ScriptLexer::SkipSpaceAndComments() {
  for (;;) {
    int32_t ch = ReadChar();
    while (IsSpace(ch)) ch = ReadChar();
    if (ch != '/') return ch;
    const int32_t next = ReadChar();
    if (next == '*') {
      // Comments do not nest; an unclosed one ends at the end of input.
      int32_t prev = 0;
      for (ch = ReadChar(); ch != -1 && !(prev == '*' && ch == '/'); ch = ReadChar()) prev = ch;
    } else if (next == '/') {
      for (ch = ReadChar(); ch != -1 && ch != '\r' && ch != '\n'; ch = ReadChar()) {
      }
    } else {
      UnreadChar(next);
      return '/';
    }
  }
}

int32_t ScriptLexer::ScanToken() {
  if (mode == LEXER_REPLAY) return Replay();
  const int32_t ch = SkipSpaceAndComments();
  text[0] = 0;
  if (ch == -1) return TOKEN_EOF;
  if (ch == '"') return ScanString();
  if (ch == '\'') return ScanCharacter();
  if (IsDigit(ch)) return ScanNumber(ch);
  if (IsLetter(ch) || ch == '_') return ScanIdentifier(ch);
  // A '.' starts a number only before a digit: .5 is a float, a.b three tokens.
  if (ch == '.') {
    const int32_t next = ReadChar();
    UnreadChar(next);
    if (IsDigit(next)) return ScanNumber(ch);
  }
  return ScanOperator(ch);
}

// Takes the longest operator starting with ch; a character that forms none is returned as its own
// token code.
int32_t ScriptLexer::ScanOperator(int32_t ch) {
  text[0] = static_cast<char>(ch);
  text[1] = 0;
  // Second characters that extend ch, and the token each gives.
  struct Pair {
    char first;
    char second;
    int32_t token;
  };
  static const Pair kPairs[] = {
      {'/', '=', TOKEN_DIV_ASSIGN}, {'&', '&', TOKEN_AND_AND}, {'&', '=', TOKEN_AND_ASSIGN},
      {'|', '=', TOKEN_OR_ASSIGN},  {'|', '|', TOKEN_OR_OR},   {'+', '+', TOKEN_INC},
      {'+', '=', TOKEN_ADD_ASSIGN}, {'-', '-', TOKEN_DEC},     {'-', '=', TOKEN_SUB_ASSIGN},
      {'-', '>', TOKEN_ARROW},      {'*', '=', TOKEN_MUL_ASSIGN}, {'%', '=', TOKEN_MOD_ASSIGN},
      {'^', '=', TOKEN_XOR_ASSIGN}, {'=', '=', TOKEN_EQ},      {'!', '=', TOKEN_NE},
      {':', ':', TOKEN_SCOPE},      {'<', '=', TOKEN_LE},      {'<', '<', TOKEN_SHL},
      {'>', '=', TOKEN_GE},         {'>', '>', TOKEN_SHR},
  };
  bool starts = false;
  for (const Pair& p : kPairs) starts = starts || p.first == ch;
  if (!starts) return ch;

  const int32_t next = ReadChar();
  for (const Pair& p : kPairs) {
    if (p.first != ch || p.second != next) continue;
    if (p.token == TOKEN_SHL || p.token == TOKEN_SHR) {
      // Only shifts grow to three characters; the second is already consumed, so one pushback slot
      // is enough.
      const int32_t third = ReadChar();
      if (third == '=') return p.token == TOKEN_SHL ? TOKEN_SHL_ASSIGN : TOKEN_SHR_ASSIGN;
      UnreadChar(third);
    }
    return p.token;
  }
  UnreadChar(next);
  return ch;
}

int32_t ScriptLexer::ScanIdentifier(int32_t ch) {
  int32_t n = 0;
  text[n++] = static_cast<char>(ch);
  for (;;) {
    ch = ReadChar();
    if (!IsIdentChar(ch) || n == kScriptIdentifierLength) break;
    text[n++] = static_cast<char>(ch);
  }
  UnreadChar(ch);
  text[n] = 0;
  return LookupScriptKeyword(text);
}

// Collects the whole literal in text before converting it. ch is a digit, or a '.' that ScanToken
// has seen a digit follow; a '.' or a decimal exponent makes the result a float.
int32_t ScriptLexer::ScanNumber(int32_t ch) {
  int32_t n = 0;
  bool isFloat = false;
  bool isHex = false;
  auto take = [this, &n](int32_t c) {
    // No literal of any use is this long; refuse it rather than cut it.
    if (n >= kScriptTokenText - 1) Fail(kErrorSyntax);
    text[n++] = static_cast<char>(c);
  };

  if (ch == '0') {
    const int32_t next = ReadChar();
    if (next == 'x' || next == 'X') {
      isHex = true;
      take(ch);
      take(next);
      ch = ReadChar();
    } else {
      UnreadChar(next);
    }
  }
  for (;; ch = ReadChar()) {
    if (ch == '.') {
      isFloat = true;
    } else if (!isHex && (ch == 'e' || ch == 'E')) {
      isFloat = true;
      take(ch);
      ch = ReadChar();
      if (ch != '+' && ch != '-') {
        UnreadChar(ch);
        // The loop's ReadChar returns the character just pushed back, so the 5 of 1e5 is taken as
        // an ordinary digit.
        continue;
      }
    } else if (IsDigit(ch) || (isHex && IsHexDigit(ch))) {
    } else if (IsLetter(ch)) {
      // The offending letter goes into text before the failure, which leaves 12a there for the
      // source 12abc.
      take(ch);
      text[n] = 0;
      Fail(kErrorSyntax);
    } else {
      break;
    }
    take(ch);
  }
  UnreadChar(ch);
  text[n] = 0;

  if (isFloat) {
    float f = 0.0f;
    if (isHex || !ConvertFloat(text, &f)) Fail(kErrorSyntax);
    std::memcpy(&value, &f, sizeof value);
    return TOKEN_FLOAT;
  }
  if (!ConvertInteger(text, &value)) Fail(kErrorSyntax);
  return TOKEN_INTEGER;
}

// A backslash escape, ch being the character after the backslash.
int32_t ScriptLexer::ReadEscaped(int32_t ch) {
  if (ch == 'n') return '\n';
  if (ch == 't') return '\t';
  // The end is pushed back so that the caller's next read meets it and fails on the unclosed
  // literal.
  if (ch == -1) {
    UnreadChar(-1);
    return '\\';
  }
  // Any other character stands for itself, which is how a quote or a backslash gets into a
  // literal.
  return ch;
}

int32_t ScriptLexer::ScanString() {
  int32_t n = 0;
  for (;;) {
    int32_t ch = ReadChar();
    if (ch == '"') break;
    // Catches the end of input too, as -1 is below 32. The raw character is tested, so an escaped
    // \n passes where a real line break fails.
    if (ch < 32) FailString("next line");
    if (ch == '\\') ch = ReadEscaped(ReadChar());
    if (n == kScriptStringLength) FailString("string to long");
    text[n++] = static_cast<char>(ch);
  }
  text[n] = 0;
  return TOKEN_STRING;
}

int32_t ScriptLexer::ScanCharacter() {
  int32_t ch = ReadChar();
  if (ch == -1) Fail(kErrorQuote);
  if (ch == '\\') ch = ReadEscaped(ReadChar());
  value = ch;
  text[0] = static_cast<char>(ch);
  text[1] = 0;
  if (ReadChar() != '\'') Fail(kErrorQuote);
  return TOKEN_INTEGER;
}

// Every index is bounded by the stream's sizes, so a damaged stream ends in 0.
int32_t ScriptLexer::Replay() {
  text[0] = 0;
  if (stream.tokenIndex >= stream.tokenCount || !stream.tokens) return TOKEN_EOF;
  // Numbers and texts have arrays and cursors of their own, which advance only on their kind of
  // token and so stay in the order Record stored them.
  const int32_t token = stream.tokens[stream.tokenIndex++];
  if (token == TOKEN_STRING || token == TOKEN_IDENT) {
    if (stream.stringIndex >= stream.stringCount) return TOKEN_EOF;
    const uint32_t offset = stream.offsets[stream.stringIndex++];
    if (offset >= uint32_t(stream.poolBytes)) return TOKEN_EOF;
    const char* source = stream.pool + offset;
    const size_t room = uint32_t(stream.poolBytes) - offset;
    const void* end = std::memchr(source, 0, room);
    const size_t length = end ? static_cast<const char*>(end) - source : room;
    if (length >= sizeof text) return TOKEN_EOF;
    std::memcpy(text, source, length);
    text[length] = 0;
  } else if (token == TOKEN_INTEGER || token == TOKEN_FLOAT) {
    if (stream.numberIndex >= stream.numberCount) return TOKEN_EOF;
    value = static_cast<int32_t>(stream.numbers[stream.numberIndex++]);
  }
  return token;
}

// Reads the name with ScanToken, not NextToken, so it is not recorded and replay opens no files.
// The string ends at its closing quote, leaving no pushed-back character to be read ahead of the
// new file.
void ScriptLexer::OpenInclude() {
  if (ScanToken() != TOKEN_STRING) Fail(kErrorInclude);
  // Include names written on Windows may hold '\' and a drive letter.
  char name[kMaxPath];
  PathFromStored(text, name);
  char folder[kMaxPath];
  char ignored[kMaxPath];
  SplitPath(state->sources[state->currentSource].path, folder, ignored);
  char path[kMaxPath];
  JoinPath(path, folder, name);
  if (includeReads >= kMaxIncludeReads || !FindFileInTree(path, sizeof path)) Fail(kErrorInclude);
  const int32_t current = state->currentSource;
  if (!PushFile(path)) Fail(kErrorInclude);
  if (state->currentSource == current) return;  // the file is being read: skipped
  ++includeReads;
  // Skipped files have returned above and count toward neither limit; both totals run until the
  // next Init.
  includedBytes += state->sources[state->currentSource].length;
  if (includedBytes > kMaxIncludedBytes) Fail(kErrorInclude);
}

int32_t ScriptLexer::NextToken() {
  // This token was recorded when first scanned; recording it again would duplicate it in the
  // stream.
  if (pushedToken != TOKEN_NONE) {
    const int32_t token = pushedToken;
    pushedToken = TOKEN_NONE;
    return token;
  }
  int32_t token;
  for (;;) {
    token = ScanToken();
    if (mode == LEXER_REPLAY) break;
    // Only the first file's end reaches the caller; after an include, scanning resumes in the file
    // that named it.
    if (token == TOKEN_EOF && state->currentSource > 1) {
      PopFile();
      continue;
    }
    if (token != TOKEN_INCLUDE) break;
    OpenInclude();
  }
  Record(token);
  return token;
}

// The offset of text in the pool, appending it when it is not there yet.
int32_t ScriptLexer::StoreInPool() {
  const size_t length = std::strlen(text);
  try {
    // Registers the text under the offset it would get, so one lookup serves both cases: ab, c, ab
    // receive 0, 3, 0 and fill 5 bytes.
    const auto [found, added] = state->poolOffsets.try_emplace(std::string(text, length), stream.poolUsed);
    if (!added) return found->second;
  } catch (const std::bad_alloc&) {
    Fail(kErrorMemory);
  }
  if (int64_t(stream.poolUsed) + int64_t(length) + 1 > stream.poolBytes) Fail(kErrorMemory);
  const int32_t at = stream.poolUsed;
  std::memcpy(stream.pool + at, text, length + 1);
  stream.poolUsed += static_cast<int32_t>(length) + 1;
  return at;
}

// Counting only raises the totals; recording the source x = 3; stores four tokens, one number and
// one text. The final TOKEN_EOF is recorded too.
void ScriptLexer::Record(int32_t token) {
  const bool isNumber = token == TOKEN_INTEGER || token == TOKEN_FLOAT;
  const bool isText = token == TOKEN_STRING || token == TOKEN_IDENT;
  if (mode == LEXER_COUNT) {
    // A stream this large could not be stored; refuse it before the counts wrap.
    if (stream.tokenCount == INT32_MAX || stream.poolBytes > INT32_MAX - kScriptTokenText)
      Fail(kErrorMemory);
    ++stream.tokenCount;
    if (isNumber) ++stream.numberCount;
    if (isText) {
      // Repeats are counted in full, which makes poolBytes an upper bound for what StoreInPool
      // fills.
      stream.poolBytes += static_cast<int32_t>(std::strlen(text)) + 1;
      ++stream.stringCount;
    }
    return;
  }
  if (mode != LEXER_RECORD) return;
  // The same input as the counting pass: it cannot outgrow the arrays.
  if (stream.tokenIndex >= stream.tokenCount) Fail(kErrorMemory);
  if (isNumber) {
    if (stream.numberIndex >= stream.numberCount) Fail(kErrorMemory);
    stream.numbers[stream.numberIndex++] = static_cast<uint32_t>(value);
  }
  if (isText) {
    if (stream.stringIndex >= stream.stringCount) Fail(kErrorMemory);
    const int32_t at = StoreInPool();
    stream.offsets[stream.stringIndex++] = static_cast<uint32_t>(at);
  }
  stream.tokens[stream.tokenIndex++] = static_cast<uint16_t>(token);
}

}  // namespace vorlan
