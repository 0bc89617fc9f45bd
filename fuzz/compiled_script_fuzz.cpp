// Compiled script files are outside input: arbitrary bytes go through the
// checks and, when accepted, are replayed to the end.
#include <cstdint>
#include <cstring>
#include <memory>

#include "script/compiled_script.h"
#include "script/lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A header that passes the signature check keeps the fuzzer on the tables.
  const size_t length = size + vorlan::kCompiledScriptSignatureLength;
  std::unique_ptr<uint8_t[]> image(new uint8_t[length]);
  std::memcpy(image.get(), vorlan::kCompiledScriptSignature, vorlan::kCompiledScriptSignatureLength);
  if (size) std::memcpy(image.get() + vorlan::kCompiledScriptSignatureLength, data, size);

  vorlan::ScriptTokenStream stream{};
  if (!vorlan::CompiledScriptFile::Decode(image.get(), int64_t(length), &stream)) return 0;
  vorlan::ScriptLexer lexer{};
  lexer.Init(nullptr, vorlan::LEXER_REPLAY);
  lexer.stream = stream;
  while (lexer.NextToken() != vorlan::TOKEN_EOF) {
  }
  return 0;
}
