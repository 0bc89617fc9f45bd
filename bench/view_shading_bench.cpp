// Shaded drawing of an editor pane: a wavy sheet of 1,000,000 triangles lit by
// four lights, Flat (once per face) and Gouraud with a smoothing tag (once per
// point), filled into a 1024 x 768 software picture with its depth buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "editor/draw/view_draw_pane.h"
#include "editor/program_types.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/polygon_elements.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace {

using namespace vorlan;

// Times the shaded drawing of one large mesh into a bitmap, without a window. The scene, the
// pane's view and the camera-space points are prepared once, before the loop. Each pass then
// clears the depth buffer and draws the same points again, so the cost of the transformation is
// not in the figures.
constexpr int32_t kColumns = 1000, kRows = 500;  // quads, two triangles each
constexpr int32_t kWidth = 1024, kHeight = 768;

SceneObject* MakeSheet() {
  const int32_t points = (kColumns + 1) * (kRows + 1);
  SceneObject* sheet = CreatePolygonObject("Sheet", points, 0, 2 * kColumns * kRows, 0);
  Vector* p = sheet->GetPoints();
  for (int32_t r = 0; r <= kRows; ++r) {
    for (int32_t c = 0; c <= kColumns; ++c) {
      // Centred on the origin: x runs from -500 to 500 and y from -250 to 250, while z stays
      // within 10 of zero.
      p[r * (kColumns + 1) + c] =
          Vector(float(c) - kColumns / 2, float(r) - kRows / 2, 10.0f * std::sin(c * 0.05f) * std::cos(r * 0.07f));
    }
  }
  Triangle* t = sheet->GetTriangles();
  for (int32_t r = 0; r < kRows; ++r) {
    for (int32_t c = 0; c < kColumns; ++c) {
      // r = 1 and c = 2 give a = 1003, b = 1004, d = 2004, e = 2005; both triangles share the edge
      // from b to d.
      const int32_t a = r * (kColumns + 1) + c, b = a + 1, d = a + kColumns + 1, e = d + 1;
      *t++ = Triangle{a, d, b};
      *t++ = Triangle{b, d, e};
    }
  }
  return sheet;
}

void BM_ShadedSheet(benchmark::State& state) {
  const int32_t gouraud = int32_t(state.range(0));
  RegisterProgramTypes();
  Document document;
  for (int32_t i = 0; i < 4; ++i) {
    SceneObject* light = AllocObject(OBJECT_LIGHT);
    // The integer division i / 2 picks the row: i = 3 gives x = 200, y = 150, and the four lights
    // form a rectangle around the z axis.
    light->SetPosition(400.0f * (i % 2) - 200.0f, 300.0f * (i / 2) - 150.0f, -300.0f);
    document.InsertObject(light, nullptr, nullptr, 0);
  }
  SceneObject* sheet = MakeSheet();
  if (gouraud) sheet->MakeTag(TAG_SMOOTHING, 0, nullptr);
  document.InsertObject(sheet, nullptr, nullptr, 0);

  Bitmap picture;
  picture.Init(kWidth, kHeight, 24);
  picture.AddZBuffer();
  ViewDrawPane pane;
  pane.Init(&document, nullptr, &picture, nullptr, nullptr, 0, 1, 0);
  pane.projection = PROJECTION_PARALLEL;
  pane.SetCameraMatrix(Matrix());
  pane.SetViewRect(0, 0, kWidth - 1, kHeight - 1);
  pane.centre = Vector(kWidth / 2, kHeight / 2, 0.0f);
  // One unit to a pixel lets the 1000 x 500 sheet fit the picture; y is negated because picture
  // rows count downwards.
  pane.scale = Vector(1.0f, -1.0f, 0.0f);
  const int32_t n = sheet->GetPointCount();
  Vector* camera = new Vector[size_t(n)];
  Matrix m;
  m.offset = Vector(0, 0, 500);
  pane.PointsToCamera(m, sheet->GetPoints(), camera, n);
  pane.BeginShading();
  for (auto _ : state) {
    // Without this the depths of the pass before would remain, and later passes would be tested
    // against the sheet's own surface.
    picture.ClearZBuffer(0, 0, 0, 0);
    pane.DrawShadedPolygonObject(sheet, camera, nullptr, gouraud, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  pane.EndShading();
  delete[] camera;
  state.SetItemsProcessed(state.iterations() * int64_t(2) * kColumns * kRows);
}
BENCHMARK(BM_ShadedSheet)->Arg(0)->Arg(1)->ArgNames({"gouraud"})->Unit(benchmark::kMillisecond);

}  // namespace
