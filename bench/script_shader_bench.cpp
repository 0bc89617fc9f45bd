// A small channel shader written as a script, sampled through its bridge on
// 1, 2 and 4 threads. All threads share the shader's one engine and queue on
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

// The shader, loaded once; null when it cannot be.
ChannelShaderResource* Wave() {
  static ChannelShaderResource* shader = [] {
    InitThreads();
    if (!InstallScriptApi()) return static_cast<ChannelShaderResource*>(nullptr);
    const std::string path = "/tmp/vorlan_script_shader_bench.kav";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs("sample(d, p, f, t) { return vector(0.5 + 0.5 * sin(p.x * 2 * PI), p.y, t); }\n"
                 "main() { RegisterChannelShader(7901, 0, \"sample\", \"sample\", \"sample\"); }\n",
                 f);
      std::fclose(f);
    }
    static FileTypeHook hook;
    hook.kind = FILE_KIND_SCRIPT;
    hook.LoadScript = LoadShaderScript;
    int32_t error = 0;
    return LoadChannelShaderResource(path.c_str(), &error, &hook);
  }();
  return shader;
}

void BM_ScriptChannelShaderSample(benchmark::State& state) {
  ChannelShaderResource* shader = Wave();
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
BENCHMARK(BM_ScriptChannelShaderSample)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

}  // namespace
