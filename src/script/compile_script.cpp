// The compile entry of an engine (source text, compiled script files, and
// compiling a source into a compiled file), loading a script file into a
// resident engine, and the script file type.
#include "script/compile_script.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os/file_type_hook.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "script/compiled_script.h"
#include "script/lexer.h"
#include "script/script_compiler.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_interface.h"
#include "script/script_native.h"
#include "script/script_names.h"
#include "script/script_state.h"
#include "script/script_system.h"

namespace vorlan {

namespace {

// Engines loaded from files get this many value-stack cells.
constexpr int32_t kLoadedEngineCells = 512;

void CloseAllSources(ScriptState* s, ScriptLexer* lexer) {
  s->TakePendingLine();
  while (s->currentSource > 0) lexer->PopFile();
}

bool SameFile(const char* a, const char* b) {
  if (std::strcmp(a, b) == 0) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

void PrintCompileError(ScriptEngine* engine) {
  char line[kScriptErrorFile + 64];
  std::snprintf(line, sizeof line, "Error: %d \n", engine->errorCode);
  PrintScriptText(line);
  std::snprintf(line, sizeof line, "File: %s\n", engine->errorFile);
  PrintScriptText(line);
  if (engine->state->lineInfo) {
    std::snprintf(line, sizeof line, "Line: %d, ~Position: %d\n", engine->errorLine, engine->errorPosition);
    PrintScriptText(line);
  }
  std::snprintf(line, sizeof line, "%s \n", engine->errorMessage);
  PrintScriptText(line);
}

// Lexes the whole input once in the given mode (counting or recording).
void RunLexer(ScriptState* s, ScriptLexer* lexer, const ScriptSourceFile& start, int32_t mode) {
  s->sources[s->currentSource] = start;
  lexer->Init(s, mode);
  while (lexer->NextToken() != TOKEN_EOF) {
  }
}

// Counting pass, recording pass, then the compiler over the recorded stream;
// the compiled file is written only when all of it succeeded.
int32_t CompileAndWrite(ScriptEngine* engine, ScriptCompiler* compiler, ScriptLexer* lexer, const char* output) {
  ScriptState* s = engine->state;
  const ScriptSourceFile start = s->sources[s->currentSource];
  const int32_t failed = ScriptBoundary([&] {
    RunLexer(s, lexer, start, LEXER_COUNT);
    RunLexer(s, lexer, start, LEXER_RECORD);
  });
  if (failed) {
    lexer->FreeStream();
    return 0;
  }
  s->sources[s->currentSource] = start;
  lexer->BeginReplay();
  if (!compiler->CompileUnit(LEXER_REPLAY)) {
    lexer->FreeStream();
    return 0;
  }
  return CompiledScriptFile::Write(lexer, output) ? 1 : -1;
}

}  // namespace

int32_t CompiledScriptPath(const char* source, char* out, int32_t size) {
  const size_t length = source ? std::strlen(source) : 0;
  if (length == 0 || int64_t(length) >= size) return 0;
  std::memcpy(out, source, length + 1);
  out[length - 1] = 'b';
  return SameFile(source, out) ? 0 : 1;
}

int32_t CompileScript(ScriptEngine* engine, const char* path, int32_t write) {
  if (engine == nullptr || engine->state == nullptr || path == nullptr) return 0;
  ScriptState* s = engine->state;
  // The value stack of a running script would be restarted under it.
  if (s->interpreter.IsRunning()) return 0;
  ScriptCompiler* compiler = GetScriptCompiler(engine);
  ScriptLexer* lexer = GetScriptLexer(engine);
  if (compiler == nullptr || lexer == nullptr) return 0;

  CloseAllSources(s, lexer);
  lexer->Init(s, LEXER_SCAN);
  if (!lexer->PushFile(path)) return 0;
  ScriptSourceFile& source = s->sources[s->currentSource];
  source.line = 1;
  source.column = 1;
  engine->errorCode = engine->errorLine = engine->errorPosition = 0;
  engine->errorMessage[0] = 0;
  engine->errorFile[0] = 0;
  s->contextSwitch = 0;

  int32_t result = 0;
  if (IsCompiledScript(source.text, source.length)) {
    s->lineInfo = 0;
    lexer->Init(s, LEXER_REPLAY);
    const int32_t failed = ScriptBoundary([&] { CompiledScriptFile::Read(lexer, source.text, source.length); });
    result = failed ? 0 : compiler->CompileUnit(LEXER_REPLAY);
    lexer->FreeStream();
  } else if (!write) {
    s->lineInfo = 1;
    result = compiler->CompileUnit(LEXER_SCAN);
  } else {
    // A source whose name ends in b would be overwritten by its compiled file.
    char output[kScriptSourcePath];
    result = CompiledScriptPath(path, output, sizeof output) ? CompileAndWrite(engine, compiler, lexer, output) : -1;
  }
  CloseAllSources(s, lexer);

  // A compiled file that could not or must not be written is no compile error.
  if (result < 0) return 0;
  if (result == 0) PrintCompileError(engine);
  return result;
}

ScriptEngine* LoadScriptFile(const char* path, int32_t userValue) {
  if (path == nullptr) return nullptr;
  auto* engine = new (std::nothrow) ScriptEngine();
  if (engine == nullptr) return nullptr;
  ScriptValue result[1] = {};
  // Known before Init: the bindings set up for a kind (a shader's starts from
  // an empty registration) look at it.
  engine->SetUserValue(userValue);
  if (engine->Init(kLoadedEngineCells)) {
    if (CompileScript(engine, path, 0) && CallScriptFunction(engine, SCRIPT_NAME_MAIN, 0, result)) return engine;
  }
  delete engine;  // frees the state as well
  return nullptr;
}

void SysCompileFile(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  NativeCall call(engine, sp, argc);
  call.Count(3);
  CheckArgInstance(engine, call.Arg(0), "file");
  const int32_t write = call.Number(1);
  if (call.Number(2) != kCompileFileGuard) return call.ReturnNil();

  const ScriptValue* fileClass = call.Arg(0).GetObjectClass();
  const ScriptEntry* member = ScriptDictionary::FindByName(fileClass->GetClass()->memberTable, "fn");
  const ScriptValue* name = member ? call.Arg(0).GetMember(member->value.GetLong()) : nullptr;
  if (name == nullptr || name->type != SV_STRING) return call.ReturnNil();
  char path[kScriptSourcePath];
  CopyScriptText(path, sizeof path, *name);

  ScriptEngine compiler;
  const int32_t compiled = compiler.Init(kLoadedEngineCells) && CompileScript(&compiler, path, write);
  compiler.Free();
  if (!compiled) return call.ReturnNil();
  call.ReturnLong(1);
}

namespace {

int16_t g_fileTypeId = 0;

int32_t RecognizeHook(const char* path, const uint8_t* head, int32_t headLength, int32_t) {
  return RecognizeScriptFile(path, head, headLength);
}

ScriptEngine* LoadHook(const char* path, int32_t engineKind, int32_t) { return LoadScriptFile(path, engineKind); }

FileTypeHook g_scriptFileType = [] {
  FileTypeHook hook;
  hook.kind = FILE_KIND_SCRIPT;
  hook.Recognize = RecognizeHook;
  hook.LoadScript = LoadHook;
  return hook;
}();

}  // namespace

int32_t RegisterScriptFileType() {
  if (g_fileTypeId != 0) return 1;
  int16_t id = 0;
  if (!TypeRegistry::FreeId(&id)) return 0;
  if (!TypeRegistry::Register(id, TYPE_FILEHOOK, 0, &g_scriptFileType)) return 0;
  g_fileTypeId = id;
  return 1;
}

void UnregisterScriptFileType() {
  if (g_fileTypeId != 0) TypeRegistry::Remove(g_fileTypeId);
  g_fileTypeId = 0;
}

}  // namespace vorlan
