// Kavrin sources are outside input: arbitrary bytes are scanned to the end of
// input or to a compile error, counting and recording as a compiled file would.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_file_support.h"
#include "script/lexer.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_state.h"

namespace {

struct Setup {
  Setup() { engine.Init(64); }
  vorlan::ScriptEngine engine;
  // Includes are searched in the run's own empty folder.
  std::string folder = vorlan::FuzzFolder();
};

void Scan(vorlan::ScriptState* state, const uint8_t* data, size_t size, int32_t mode,
          vorlan::ScriptLexer* lexer, const std::string& path) {
  lexer->Init(state, mode);
  vorlan::ScriptSourceFile& slot = state->sources[1];
  std::memset(&slot, 0, sizeof slot);
  slot.text = static_cast<char*>(state->handle->AllocMemory(int32_t(size) + 1));
  if (!slot.text) return;
  if (size) std::memcpy(slot.text, data, size);
  std::strncpy(slot.path, path.c_str(), sizeof slot.path - 1);
  slot.length = int32_t(size);
  slot.line = slot.column = 1;
  state->currentSource = 1;
  vorlan::ScriptBoundary([&] {
    while (lexer->NextToken() != vorlan::TOKEN_EOF) {
    }
  });
  while (state->currentSource > 0) lexer->PopFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  vorlan::ScriptState* state = setup.engine.state;
  if (!state || size > (1 << 20)) return 0;
  const std::string path = setup.folder + "/fuzz.kav";
  vorlan::ScriptLexer lexer{};
  Scan(state, data, size, vorlan::LEXER_COUNT, &lexer, path);
  if (setup.engine.errorCode == 0) Scan(state, data, size, vorlan::LEXER_RECORD, &lexer, path);
  setup.engine.errorCode = 0;
  lexer.FreeStream();
  return 0;
}
