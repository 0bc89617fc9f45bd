// Kavrin sources and compiled script files are outside input: arbitrary bytes
// are compiled as a source (plain, or compiled and written), or, behind the
// signature, read and compiled as a compiled script file. Each run ends in a
// compile error or a valid unit. The first byte chooses the path.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/os/console.h"
#include "script/compiled_script.h"
#include "script/script_engine.h"
#include "script/script_interface.h"

namespace {

class SilentConsole : public vorlan::Console {
 public:
  void Append(const char*) override {}
};

struct Setup {
  Setup() {
    vorlan::SetConsole(&console);
    char pattern[] = "/tmp/vorlan-compiler-fuzz-XXXXXX";
    if (mkdtemp(pattern)) folder = pattern;
  }
  SilentConsole console;
  std::string folder = "/tmp";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  const std::string path = setup.folder + (mode == 1 ? "/input.kab" : "/input.kav");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  if (mode == 1) std::fwrite(vorlan::kCompiledScriptSignature, 1, vorlan::kCompiledScriptSignatureLength, file);
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);

  vorlan::ScriptEngine engine;
  if (!engine.Init(64)) return 0;
  vorlan::CompileScript(&engine, path.c_str(), mode == 2 ? 1 : 0);
  return 0;
}
