// Kavrin sources and compiled script files are outside input: arbitrary bytes
// are compiled as a source (plain, or compiled and written), or, behind the
// signature, read and compiled as a compiled script file. Each run ends in a
// compile error or a valid unit. The first byte chooses the path.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/os/console.h"
#include "script/compiled_script.h"
#include "script/script_engine.h"
#include "script/script_interface.h"

namespace {

class SilentConsole : public vorlan::Console {
 public:
  void Append(const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentConsole console;
  static const bool silenced = (vorlan::SetConsole(&console), true);
  (void)silenced;
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  // Compiled files are known by their signature, not by their name.
  const std::string& path = vorlan::FuzzInputPath("input.kav");
  std::string image;
  if (mode == 1) image.assign(vorlan::kCompiledScriptSignature, vorlan::kCompiledScriptSignatureLength);
  image.append(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!vorlan::WriteFuzzInput(path, reinterpret_cast<const uint8_t*>(image.data()), image.size())) return 0;

  vorlan::ScriptEngine engine;
  if (!engine.Init(64)) return 0;
  vorlan::CompileScript(&engine, path.c_str(), mode == 2 ? 1 : 0);
  return 0;
}
