/*
 * Turns a recorded token stream into the image of a compiled script file and back. Write encodes
 * the lexer's stream and puts the image on disk; Read decodes an image in place and hands the
 * resulting arrays to the lexer for replay. Encode and Decode mirror each other: both start a
 * fresh cipher and take the token area before the pool, because the chaining carries over from one
 * to the other. Decode accepts an image only after its sizes and then its whole stream have been
 * checked.
 */
#include "script/compiled_script.h"

#include <cstring>
#include <memory>

#include "platform/os/file_table.h"
#include "platform/os/platform_text.h"
#include "script/big_endian.h"
#include "script/blowfish.h"
#include "script/lexer.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

constexpr int32_t kErrorSyntax = 124;

struct CipherDeleter {
  void operator()(Blowfish* cipher) const { FreeBlowfish(cipher); }
};
using CipherPtr = std::unique_ptr<Blowfish, CipherDeleter>;

// Mode 1 turns the chaining on. Each image needs a new cipher, since the register must start from
// the state the key gives. The pointer is null when the allocation fails.
CipherPtr NewFileCipher() {
  return CipherPtr(NewBlowfish(reinterpret_cast<const uint8_t*>(kCompiledScriptSignature),
                               kCompiledScriptSignatureLength, 1));
}

// Byte offsets of the four areas.
struct Layout {
  int64_t numbers, offsets, tokens, pool, end;
};

// Works in 64 bits because counts near the 32-bit limit, multiplied by 4, would wrap and give a
// small end. With t = 4, n = 1, s = 2 and p = 2 the areas start at 32, 36, 44 and 52, and the file
// ends at 54.
Layout LayoutOf(int64_t t, int64_t n, int64_t s, int64_t p) {
  Layout l;
  l.numbers = kCompiledScriptHeaderSize;
  l.offsets = l.numbers + 4 * n;
  l.tokens = l.offsets + 4 * s;
  l.pool = l.tokens + 2 * t;
  l.end = l.pool + p;
  return l;
}

bool IsNumberToken(int32_t token) { return token == TOKEN_INTEGER || token == TOKEN_FLOAT; }
bool IsTextToken(int32_t token) { return token == TOKEN_STRING || token == TOKEN_IDENT; }

// A recorded stream holds scanner tokens only: never include, never a code
// beyond the table.
bool IsStoredToken(int32_t token) { return token <= TOKEN_LAST && token != TOKEN_INCLUDE; }

// The whole stream must be what a recording pass could have produced, so that
// replay never reads outside the file or overfills the token text.
bool CheckStream(const ScriptTokenStream& s) {
  // The count is tested first, so the index of the last token is never negative.
  if (s.tokenCount < 1 || s.tokens[s.tokenCount - 1] != TOKEN_EOF) return false;
  int32_t numbers = 0;
  int32_t strings = 0;
  for (int32_t i = 0; i < s.tokenCount; ++i) {
    const int32_t token = s.tokens[i];
    if (!IsStoredToken(token)) return false;
    if (IsNumberToken(token)) ++numbers;
    if (!IsTextToken(token)) continue;
    // Tested before the offset is read, so a stream with more text tokens than offsets stays
    // inside the array.
    if (strings >= s.stringCount) return false;
    const uint32_t offset = s.offsets[strings++];
    // The unsigned comparison also refuses offsets such as 0xFFFFFFFF, which would be negative as
    // a signed value.
    if (offset >= uint32_t(s.poolBytes)) return false;
    const size_t room = uint32_t(s.poolBytes) - offset;
    // Searches only the rest of the pool. Two offsets may name the same text, as equal names do.
    const void* end = std::memchr(s.pool + offset, 0, room);
    if (!end) return false;
    const size_t length = static_cast<const char*>(end) - (s.pool + offset);
    const size_t limit = token == TOKEN_IDENT ? kScriptIdentifierLength : kScriptStringLength;
    if (length > limit) return false;
  }
  // Entries left over are refused as well: each number and each offset must belong to exactly one
  // token.
  return numbers == s.numberCount && strings == s.stringCount;
}

}  // namespace

int32_t IsCompiledScript(const void* head, int64_t length) {
  return head && length >= kCompiledScriptSignatureLength &&
         std::memcmp(head, kCompiledScriptSignature, kCompiledScriptSignatureLength) == 0;
}

int32_t CompiledScriptFile::Encode(const ScriptTokenStream& s, std::vector<uint8_t>* image) {
  // Only the counts and the presence of the arrays are tested here; the codes and offsets
  // themselves are checked by Decode.
  if (s.tokenCount < 1 || s.numberCount < 0 || s.stringCount < 0 || s.poolBytes < 0) return 0;
  if (!s.tokens || (s.numberCount && !s.numbers) || (s.stringCount && !s.offsets) ||
      (s.poolBytes && !s.pool))
    return 0;
  CipherPtr cipher = NewFileCipher();
  if (!cipher) return 0;

  const Layout l = LayoutOf(s.tokenCount, s.numberCount, s.stringCount, s.poolBytes);
  image->assign(size_t(l.end), 0);
  uint8_t* out = image->data();
  std::memcpy(out, kCompiledScriptSignature, kCompiledScriptSignatureLength);
  StoreBigEndian32(out + 16, uint32_t(s.tokenCount));
  StoreBigEndian32(out + 20, uint32_t(s.numberCount));
  StoreBigEndian32(out + 24, uint32_t(s.stringCount));
  StoreBigEndian32(out + 28, uint32_t(s.poolBytes));
  for (int32_t i = 0; i < s.numberCount; ++i) StoreBigEndian32(out + l.numbers + 4 * i, s.numbers[i]);
  for (int32_t i = 0; i < s.stringCount; ++i) StoreBigEndian32(out + l.offsets + 4 * i, s.offsets[i]);
  for (int32_t i = 0; i < s.tokenCount; ++i) StoreBigEndian16(out + l.tokens + 2 * i, s.tokens[i]);

  char* pool = reinterpret_cast<char*>(out + l.pool);
  if (s.poolBytes) std::memcpy(pool, s.pool, size_t(s.poolBytes));
  // Converts each string where it lies, so the offsets written above still hold. The end is found
  // before the conversion: in "x", "s", "Kavrin" the strings start at 0, 2 and 4 and the walk
  // stops at 11.
  for (int32_t at = 0; at < s.poolBytes;) {
    const void* end = std::memchr(pool + at, 0, size_t(s.poolBytes - at));
    if (!end) break;
    StringToStored(pool + at);
    at = int32_t(static_cast<const char*>(end) - pool) + 1;
  }

  // Comes after the big-endian stores, as the cipher works on the bytes of the file.
  cipher->EncipherArea(out + l.tokens, size_t(2 * int64_t(s.tokenCount)));
  cipher->EncipherArea(out + l.pool, size_t(s.poolBytes));
  return 1;
}

int32_t CompiledScriptFile::Decode(uint8_t* image, int64_t length, ScriptTokenStream* stream) {
  if (!image || !stream || length < kCompiledScriptHeaderSize) return 0;
  if (!IsCompiledScript(image, length)) return 0;
  // The number and offset areas are used as uint32_t arrays where they lie, so the image itself
  // has to be aligned.
  if (reinterpret_cast<uintptr_t>(image) % alignof(uint32_t) != 0) return 0;
  const int32_t t = int32_t(LoadBigEndian32(image + 16));
  const int32_t n = int32_t(LoadBigEndian32(image + 20));
  const int32_t s = int32_t(LoadBigEndian32(image + 24));
  const int32_t p = int32_t(LoadBigEndian32(image + 28));
  // Counts from 0x80000000 up turn negative in the conversion and are refused here.
  if (t < 1 || n < 0 || s < 0 || p < 0) return 0;
  const Layout l = LayoutOf(t, n, s, p);
  // Passed before the first byte of the image is changed. A file longer than its areas is
  // accepted.
  if (l.end > length) return 0;
  CipherPtr cipher = NewFileCipher();
  if (!cipher) return 0;

  // The areas become the arrays in place; every area start is 4- or 2-byte aligned.
  auto* numbers = reinterpret_cast<uint32_t*>(image + l.numbers);
  for (int32_t i = 0; i < n; ++i) numbers[i] = LoadBigEndian32(image + l.numbers + 4 * i);
  auto* offsets = reinterpret_cast<uint32_t*>(image + l.offsets);
  for (int32_t i = 0; i < s; ++i) offsets[i] = LoadBigEndian32(image + l.offsets + 4 * i);
  cipher->DecipherArea(image + l.tokens, size_t(2 * int64_t(t)));
  auto* tokens = reinterpret_cast<uint16_t*>(image + l.tokens);
  for (int32_t i = 0; i < t; ++i) tokens[i] = LoadBigEndian16(image + l.tokens + 2 * i);
  cipher->DecipherArea(image + l.pool, size_t(p));
  char* pool = reinterpret_cast<char*>(image + l.pool);

  ScriptTokenStream decoded{};
  decoded.tokenCount = t;
  decoded.numberCount = n;
  decoded.stringCount = s;
  decoded.poolBytes = p;
  decoded.tokens = tokens;
  decoded.numbers = numbers;
  decoded.offsets = offsets;
  decoded.pool = pool;
  // Runs on the strings in stored form, before the conversion below. The caller's stream is set
  // only after this has passed.
  if (!CheckStream(decoded)) return 0;
  for (int32_t at = 0; at < p;) {
    const void* end = std::memchr(pool + at, 0, size_t(p - at));
    if (!end) break;
    StringFromStored(pool + at);
    at = int32_t(static_cast<const char*>(end) - pool) + 1;
  }
  *stream = decoded;
  return 1;
}

int32_t CompiledScriptFile::Write(ScriptLexer* lexer, const char* path) {
  if (!lexer) return 0;
  if (lexer->mode == LEXER_RECORD) lexer->BeginReplay();
  std::vector<uint8_t> image;
  const int32_t encoded = Encode(lexer->stream, &image);
  // The image holds copies by now, so the arrays can go before any of the exits below.
  lexer->FreeStream();
  // FileWrite takes a 32-bit length.
  if (!encoded || !path || image.size() > size_t(INT32_MAX)) return 0;

  const FileHandle file = FileOpen(path, FILE_WRITE, 0);
  if (file == 0) return 0;
  const int32_t size = int32_t(image.size());
  if (FileWrite(file, image.data(), size) != size) {
    FileDiscard(file);
    return 0;
  }
  return FileClose(file) ? 1 : 0;
}

int32_t CompiledScriptFile::Read(ScriptLexer* lexer, char* text, int32_t length) {
  ScriptTokenStream stream{};
  // Callers wrap Read in ScriptBoundary, which reports the raised error as a nonzero result.
  if (!Decode(reinterpret_cast<uint8_t*>(text), length, &stream))
    RaiseCompileError(lexer->state->handle, kErrorSyntax);
  // Lets go of the arrays of an earlier recording before the new stream replaces the pointers to
  // them.
  lexer->FreeStream();
  lexer->stream = stream;
  return 1;
}

}  // namespace vorlan
