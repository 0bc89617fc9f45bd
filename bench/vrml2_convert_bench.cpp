// Converting a generated IndexedFaceSet of 1,000,000 quadrangles into a polygon
// object. Reports the whole conversion, and the clean-up (edges, normals, point
// merge, polygon clean) measured again on the built object.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/scene_object.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"

namespace {

using namespace vorlan;

// Times BuildGeometry on a grid of faces made once in memory and used again in each iteration. The
// parser is opened on a file holding just the VRML header, because BuildGeometry takes a parser
// while the points and indices come from FillGrid. With the timer paused, each object then goes
// through the four clean-up calls under a separate clock and is deleted before the next one is
// built.
constexpr int32_t kSide = 1001;  // points per row: 1000 x 1000 quadrangles

void FillGrid(Vrml2IndexedFaceSet* faces) {
  auto* coordinates = new Vrml2Coordinate;
  faces->coord.node = coordinates;
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      // The uneven heights keep faces from being flat: the corners from (1, 1) to (2, 2) get 0.01,
      // 0.02, 0.02 and 0.04.
      const float p[3] = {x * 0.1f, y * 0.1f, float((x * y) % 7) * 0.01f};
      coordinates->point.Add(p);
    }
  }
  for (int32_t y = 0; y + 1 < kSide; ++y) {
    for (int32_t x = 0; x + 1 < kSide; ++x) {
      const int32_t p = y * kSide + x;
      // Points were added row by row, so x = 2, y = 1 gives 1003, 1004, 2005, 2004; the -1 ends
      // the face.
      for (int32_t corner : {p, p + 1, p + kSide + 1, p + kSide, -1}) faces->coordIndex.Add(&corner);
    }
  }
}

void BM_Vrml2FaceSetMillionQuadrangles(benchmark::State& state) {
  const std::string path = "/tmp/vorlan-bench-" + std::to_string(getpid()) + "-empty.wrl";
  std::ofstream(path, std::ios::binary) << "#VRML V2.0 utf8\n";
  if (!RegisterDataTagTypes() || !RegisterDocumentTagTypes() || !RegisterPolygonTypes()) {
    state.SkipWithError("types not registered");
  }
  Vrml2Parser parser;
  if (parser.Open(path.c_str(), nullptr, nullptr, nullptr, 1) != 0) state.SkipWithError("cannot open");
  Vrml2IndexedFaceSet faces;
  FillGrid(&faces);
  double cleanup = 0;
  for (auto _ : state) {
    SceneObject* object = faces.BuildGeometry(&parser);
    if (!object) {
      state.SkipWithError("nothing built");
      // SkipWithError does not leave a range-based loop, so without the break a null object would
      // reach the clean-up.
      break;
    }
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    BuildEdges(object);
    AlignPolygonNormals(object, 0);
    OptimisePoints(object);
    CleanPolygons(object);
    // The clock is read before Delete, so freeing the object is not counted as clean-up.
    cleanup += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    object->Delete(1);
    state.ResumeTiming();
  }
  state.counters["clean-up ms"] = benchmark::Counter(cleanup, benchmark::Counter::kAvgIterations);
  std::remove(path.c_str());
}
BENCHMARK(BM_Vrml2FaceSetMillionQuadrangles)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
