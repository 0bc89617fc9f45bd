// A script that builds a mesh element by element: n points and n triangles
// added one at a time through PolygonObject's methods. Building should grow
// about linearly with n; the figures are reported, not asserted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/documents/application.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "script/compile_script.h"
#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script_api/instance_wrappers.h"
#include "script_api/script_api.h"

namespace vorlan {
namespace {

// Measures how the cost of building a mesh from a script grows with its size. Prepare registers
// the types, starts an engine and compiles this source from a temporary file; the timed part then
// calls `build` on an empty mesh. Corner numbers wrap modulo n, so the last of 10,000 triangles is
// (9999, 0, 1) and stays within the points added before.
constexpr const char* kBuildScript = R"(
build(o, n) {
  var i;
  for (i = 0; i < n; i++) o->AddPoint(vector(i, i % 7, 0));
  for (i = 0; i < n; i++) o->AddTriangle(i, (i + 1) % n, (i + 2) % n);
  return o->GetTriangleCount();
}
)";

bool Prepare(ScriptEngine* engine) {
  // Static, so the registrations run once per process although each size calls Prepare again; the
  // first result is kept.
  static const bool types =
      InstallScriptApi() && RegisterDataTagTypes() && RegisterDocumentTagTypes() && RegisterPolygonTypes();
  if (!types || (!GetApplication() && !CreateApplication()) || !engine->Init(512)) return false;
  char folder[] = "/tmp/vorlan-bench-XXXXXX";
  if (!mkdtemp(folder)) return false;
  const std::string path = std::string(folder) + "/build.kav";
  // The unnamed stream closes at the end of this statement, so the text is on disk before
  // CompileScript opens the path.
  std::ofstream(path) << kBuildScript;
  return CompileScript(engine, path.c_str(), 0) == 1;
}

void BM_ScriptAddsPointsAndTriangles(benchmark::State& state) {
  ScriptEngine engine;
  if (!Prepare(&engine)) {
    state.SkipWithError("no engine");
    return;
  }
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    PolygonObject* mesh = CreatePolygonObject("M", 0, 0, 0, 0);
    // Slot 0 receives the script's return value and slots 1 and 2 are `o` and `n`, which is why
    // the call passes 3 for two parameters.
    ScriptValue values[3] = {};
    values[1].SetObject(MakeScriptObject(&engine, mesh));
    values[2].SetLong(n);
    CallScriptFunction(&engine, InternScriptName("build"), 3, values);
    if (values[0].GetLong() != n) state.SkipWithError("the script did not build the mesh");
    mesh->Delete(1);
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
  engine.Free();
}
BENCHMARK(BM_ScriptAddsPointsAndTriangles)->Arg(10000)->Arg(30000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
