// A small channel shader written as a script, sampled through its bridge on
// 1, 2 and 4 threads; and one doing float work in a loop (octaves of a
// wave pattern on locals), sampled on one thread. All threads share the shader's one engine and queue on
// its lock, so samples per second do not grow with the threads: this shows
// what one engine per shader costs a multi-threaded render.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "materials/shader_resource.h"
#include "materials/shaders/shader_interface.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/thread.h"
#include "script/compile_script.h"
#include "script_api/script_api.h"

namespace {

using namespace vorlan;

ScriptEngine* LoadShaderScript(const char* path, int32_t kind, int32_t) {
  return LoadScriptFile(path, kind);
}

// A shader of the given script text, loaded from path; null when it cannot be.
ChannelShaderResource* LoadShader(const std::string& path, const char* text) {
  InitThreads();
  if (!InstallScriptApi()) return nullptr;
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(text, f);
    std::fclose(f);
  }
  static FileTypeHook hook;
  hook.kind = FILE_KIND_SCRIPT;
  hook.LoadScript = LoadShaderScript;
  int32_t error = 0;
  return LoadChannelShaderResource(path.c_str(), &error, &hook);
}

// The shaders, loaded once each.
ChannelShaderResource* Wave() {
  static ChannelShaderResource* shader =
      LoadShader("/tmp/vorlan_script_shader_bench.kav",
                 "sample(d, p, f, t) { return vector(0.5 + 0.5 * sin(p.x * 2 * PI), p.y, t); }\n"
                 "main() { RegisterChannelShader(7901, 0, \"sample\", \"sample\", \"sample\"); }\n");
  return shader;
}

ChannelShaderResource* Octaves() {
  static ChannelShaderResource* shader =
      LoadShader("/tmp/vorlan_script_shader_octaves_bench.kav",
                 "sample(d, p, f, t) {\n"
                 "  var x = p.x * 4.0, y = p.y * 4.0, s = 0.0, a = 1.0, i, nx;\n"
                 "  for (i = 0; i < 8; i++) {\n"
                 "    s += a * sin(x) * cos(y);\n"
                 "    nx = x * 1.7 + y * 0.3;\n"
                 "    y = y * 1.7 - x * 0.3 + 0.5;\n"
                 "    x = nx;\n"
                 "    a *= 0.5;\n"
                 "  }\n"
                 "  if (s < 0.0) s = -s;\n"
                 "  return vector(s, s * 0.5, 1.0 - s);\n"
                 "}\n"
                 "main() { RegisterChannelShader(7902, 0, \"sample\", \"sample\", \"sample\"); }\n");
  return shader;
}

void Sample(benchmark::State& state, ChannelShaderResource* shader) {
  if (shader == nullptr) {
    state.SkipWithError("the shader did not load");
    return;
  }
  ShaderData data;
  float u = float(state.thread_index()) * 0.1f;
  for (auto _ : state) {
    ChannelSample sample;
    sample.u = u;
    sample.v = 0.5f;
    shader->table.Sample(&data, &sample, &shader->call);
    benchmark::DoNotOptimize(sample.color);
    u += 0.013f;
    if (u > 1.0f) u = 0.0f;
  }
  if (shader->scriptFailed) state.SkipWithError("the script failed");
  state.SetItemsProcessed(state.iterations());
}

void BM_ScriptChannelShaderSample(benchmark::State& state) { Sample(state, Wave()); }
BENCHMARK(BM_ScriptChannelShaderSample)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

void BM_ScriptChannelShaderFloatWork(benchmark::State& state) { Sample(state, Octaves()); }
BENCHMARK(BM_ScriptChannelShaderFloatWork);

}  // namespace
