#pragma once
// Compiled script files: the recorded token stream of a Kavrin program (its
// include files merged in) with the token codes and the string pool enciphered.
// The key is the signature text, so this hides the source; it protects nothing.
//
//   0             16   signature QZ7-TRUMBLE-5821
//   16            16   T tokens, N numbers, S strings, P pool bytes (big-endian longs)
//   32            4N   numbers, big-endian
//   32+4N         4S   pool offsets of the strings, big-endian
//   32+4N+4S      2T   token codes, big-endian, enciphered
//   32+4N+4S+2T   P    string pool, enciphered
//
// One cipher in CRC chaining mode runs over the token area and then the pool
// without a reset; each area goes in whole 8-byte blocks and its tail stays plain.
#include <cstdint>
#include <vector>

#include "script/script_system.h"  // kCompiledScriptSignature

namespace vorlan {

class ScriptLexer;
struct ScriptTokenStream;

constexpr int32_t kCompiledScriptSignatureLength = 16;
constexpr int32_t kCompiledScriptHeaderSize = 32;

// 1 when the bytes start with the signature.
int32_t IsCompiledScript(const void* head, int64_t length);

class CompiledScriptFile {
 public:
  // Writes the lexer's recorded stream to path, replacing an existing file only
  // when everything was written: 1, or 0 with any existing file kept. The
  // recording arrays are freed and the counts cleared in every case.
  static int32_t Write(ScriptLexer* lexer, const char* path);
  // Sets the lexer's stream from a compiled file read whole into text (4-byte
  // aligned), deciphering in place: the arrays point into text. A damaged file
  // fails the compile with error 124.
  static int32_t Read(ScriptLexer* lexer, char* text, int32_t length);

  // The file image of a stream: 1, or 0 when the stream is inconsistent.
  static int32_t Encode(const ScriptTokenStream& stream, std::vector<uint8_t>* image);
  // Checks and deciphers a file image in place and points stream into it: 1, or
  // 0 when the image is refused (it may be partly deciphered then).
  static int32_t Decode(uint8_t* image, int64_t length, ScriptTokenStream* stream);
};

}  // namespace vorlan
