// The modelling commands on one mesh of N quadrangles at N, 2N, 4N and 8N, so
// that the growth per doubling shows. The mesh is a plane whose points are
// numbered in a scattered order, as meshes from other programs often are, with
// every other quadrangle selected; each part runs on a fresh copy and its CPU
// seconds go into a "*_s" counter. The rectangle selection runs on a spline of
// N points, every fourth selected, taking the ones half way between.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "geometry/functions/subdivide.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/polygon/polygon_operations.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/spline/spline_object.h"
#include "managers/structure/structure_edits.h"
#include "managers/structure/structure_table.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"
#include "scene/view_draw.h"
#include "../fuzz/silent_view.h"
#include "scene_load_support.h"
#include "timed_parts.h"

namespace {

using namespace vorlan;
using vorlan::bench::Timed;

constexpr int32_t kRowQuadrangles = 100;

// A plane of n quadrangles whose points are renumbered by a stride prime to
// their count, so that neighbours in the mesh lie far apart in the arrays.
PolygonObject* ScatteredPlane(int64_t n) {
  // The row count is a whole division, so n should be a multiple of 100: 25,000 gives 250 rows.
  PolygonObject* plane = MakePlaneMesh("Plane", 1000, 1000, kRowQuadrangles, int32_t(n / kRowQuadrangles));
  const int32_t count = plane->GetPointCount();
  // Only a stride prime to the count sends each index to a slot of its own; otherwise points would
  // overwrite each other. With 10 points, 7919 sends 0, 1, 2 to 0, 9, 8.
  int64_t stride = 7919;
  while (std::gcd(stride, int64_t(count)) != 1) stride += 2;
  std::vector<int32_t> to(static_cast<size_t>(count));
  // The product is taken in 64 bits because it passes the 32-bit range from about 271,000 points
  // on.
  for (int32_t i = 0; i < count; ++i) to[size_t(i)] = int32_t(int64_t(i) * stride % count);
  // The points are moved from a copy, since writing in place would overwrite points not yet moved.
  std::vector<Vector> points(plane->GetPoints(), plane->GetPoints() + count);
  for (int32_t i = 0; i < count; ++i) plane->GetPoints()[to[size_t(i)]] = points[size_t(i)];
  Quadrangle* q = plane->GetQuadrangles();
  for (int32_t i = 0; i < plane->GetQuadrangleCount(); ++i) {
    // The corners go through the same table as the points, so the shape stays as it was and only
    // the numbering changes.
    q[i] = Quadrangle{to[size_t(q[i].a)], to[size_t(q[i].b)], to[size_t(q[i].c)], to[size_t(q[i].d)]};
  }
  // Edges are built after the corners have their new numbers, so that they match the scattered
  // order.
  BuildEdges(plane);
  plane->Update();
  return plane;
}

// The plane active in a document in the tool mode, every other element of the
// mode's kind selected with its points.
PolygonObject* ActivePlane(Document* document, int64_t n, int32_t mode) {
  // The plane goes into the caller's document, and the callers here don't delete it themselves.
  PolygonObject* plane = ScatteredPlane(n);
  document->InsertObject(plane, nullptr, nullptr, 0);
  document->SetActiveObject(plane);
  document->SetToolMode(mode);
  ElementSelections* s = plane->GetElementSelections();
  IndexSelection* selection = ModeSelection(s, mode);
  for (int32_t i = 0; i < ModeElementCount(plane, mode); i += 2) selection->Select(i);
  // In point mode the loop has already selected the points. In the other modes they follow from
  // the selected elements, and the second argument tells edges (1) from quadrangles (0).
  if (mode != TOOL_MODE_POINTS) SelectElementPoints(plane, mode == TOOL_MODE_EDGES);
  return plane;
}

// These parts share one plane and their order matters: each starts from the selection that the one
// before it left. Building the plane is outside the timed parts, so the counters, not the
// benchmark's own time, tell the cost of a command.
void BM_SelectionCommands(benchmark::State& state) {
  RegisterSceneLoading();
  for (auto _ : state) {
    Document document;
    PolygonObject* plane = ActivePlane(&document, state.range(0), TOOL_MODE_QUADRANGLES);
    ElementSelections* s = plane->GetElementSelections();
    // ActivePlane has already made this call once, so what is timed here is a repeat over points
    // that are selected already.
    Timed(state, "element_points_s", [&] { SelectElementPoints(plane, 0); });
    Timed(state, "invert_s", [&] { ChangeAllStructureElements(&document, plane, STRUCTURE_INVERT_ALL); });
    Timed(state, "select_all_s", [&] { ChangeAllStructureElements(&document, plane, STRUCTURE_SELECT_ALL); });
    Timed(state, "deselect_all_s", [&] { ChangeAllStructureElements(&document, plane, STRUCTURE_DESELECT_ALL); });
    // ChangeAllStructureElements is not told a mode, so the switch has to be made on the document
    // before the points are inverted. Every other point is selected first, to give the inversion a
    // scattered selection again.
    document.SetToolMode(TOOL_MODE_POINTS);
    for (int32_t i = 0; i < plane->GetPointCount(); i += 2) s->points.Select(i);
    Timed(state, "invert_points_s", [&] { ChangeAllStructureElements(&document, plane, STRUCTURE_INVERT_ALL); });
    Timed(state, "table_s", [&] {
      // Building the table and reading it are timed together: every row is asked for its selection
      // and for the text of columns 0 up to and including ValueColumns().
      const StructureTable table = StructureTable::Build(&document, 0, 0);
      char text[kStructureCellText];
      int64_t shown = 0;
      for (int32_t row : table.rows) {
        shown += table.IsSelected(row);
        for (int32_t c = 0; c <= table.ValueColumns(); ++c) table.CellText(row, c, text);
      }
      benchmark::DoNotOptimize(shown);
    });
    // The same table built with 1 as the second argument and no cells read, so this figure is for
    // the build alone.
    Timed(state, "table_active_s", [&] {
      benchmark::DoNotOptimize(StructureTable::Build(&document, 1, 0).rows.size());
    });
  }
}
// The sizes double, so a linear part takes about twice as long from one line to the next and a
// quadratic one four times; from 25,000 to 200,000 that is 8 against 64.
BENCHMARK(BM_SelectionCommands)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One structure operation on a fresh plane in the mode, recorded for undo,
// then undone.
template <class Operation>
void OperationAndUndo(benchmark::State& state, int32_t mode, const char* counter, const char* undoCounter,
                      Operation operation) {
  // A document of its own for each operation keeps earlier edits and their undo steps out of the
  // figures.
  Document document;
  PolygonObject* plane = ActivePlane(&document, state.range(0), mode);
  Timed(state, counter, [&] { RunStructureOperation(&document, plane, operation); });
  // Undo takes back what the line above recorded, so nothing that records may come between the
  // two.
  Timed(state, undoCounter, [&] { document.GetUndoBuffer()->Undo(); });
}

void BM_StructureOperations(benchmark::State& state) {
  RegisterSceneLoading();
  for (auto _ : state) {
    OperationAndUndo(state, TOOL_MODE_QUADRANGLES, "triangulate_s", "triangulate_undo_s", TriangulatePolygons);
    OperationAndUndo(state, TOOL_MODE_QUADRANGLES, "separate_s", "separate_undo_s", SeparatePolygons);
    OperationAndUndo(state, TOOL_MODE_QUADRANGLES, "optimise_s", "optimise_undo_s", [](SceneObject* o) {
      // The chain stops at the first step that returns 0, and that becomes the result of the
      // operation. BuildEdges comes last, when points and polygons have their final form.
      return SeparatePolygons(o) && CleanPolygons(o) && DeleteUnusedPoints(o) && OptimisePoints(o) &&
             BuildEdges(o);
    });
    OperationAndUndo(state, TOOL_MODE_QUADRANGLES, "align_normals_s", "align_undo_s", [](SceneObject* o) {
      Quadrangle* q = o->GetQuadrangles();
      // Swapping b and d turns a, b, c, d into a, d, c, b, which reverses the quadrangle. Every
      // third one is turned so that the alignment has work to do; the swaps are part of the
      // measured time.
      for (int32_t i = 0; i < o->GetQuadrangleCount(); i += 3) std::swap(q[i].b, q[i].d);
      return AlignPolygonNormals(o, 0);
    });
    OperationAndUndo(state, TOOL_MODE_QUADRANGLES, "reverse_s", "reverse_undo_s", ReverseNormals);
    OperationAndUndo(state, TOOL_MODE_QUADRANGLES, "subdivide_s", "subdivide_undo_s", SubdivideOnce);
    OperationAndUndo(state, TOOL_MODE_QUADRANGLES, "level_s", "level_undo_s", LevelPoints);
    OperationAndUndo(state, TOOL_MODE_QUADRANGLES, "delete_quads_s", "delete_quads_undo_s", [](SceneObject* o) {
      // The lambda returns 1 itself, to give RunStructureOperation a result as the other
      // operations do.
      o->DeleteSelected(TOOL_MODE_QUADRANGLES);
      return 1;
    });
    OperationAndUndo(state, TOOL_MODE_POINTS, "delete_points_s", "delete_points_undo_s", [](SceneObject* o) {
      o->DeleteSelected(TOOL_MODE_POINTS);
      return 1;
    });
    OperationAndUndo(state, TOOL_MODE_EDGES, "delete_edges_s", "delete_edges_undo_s", [](SceneObject* o) {
      o->DeleteSelected(TOOL_MODE_EDGES);
      return 1;
    });
    {
      Document document;
      PolygonObject* plane = ActivePlane(&document, state.range(0), TOOL_MODE_QUADRANGLES);
      Timed(state, "split_s", [&] { SplitStructurePolygons(&document, plane); });
      // The split is undone before the next two parts, which use the same plane pointer again.
      Timed(state, "split_undo_s", [&] { document.GetUndoBuffer()->Undo(); });
      Timed(state, "to_spline_s", [&] { ConvertStructureToSpline(&document, plane); });
      Timed(state, "subdivide_quads_s", [&] {
        // The result is a separate object that is not put into the document, so it is deleted
        // here, within the measured time; it may be null.
        PolygonObject* made = SubdivideQuadrangles(plane);
        if (made) made->Delete(1);
      });
    }
  }
}
BENCHMARK(BM_StructureOperations)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);


void BM_RectangleSelection(benchmark::State& state) {
  RegisterSceneLoading();
  for (auto _ : state) {
    Document document;
    const int32_t n = int32_t(state.range(0));
    SplineObject* spline = CreateSplineObject("Path", n);
    // Points 2, 6, 10 and so on lie at x = 0, inside the rectangle from -1 to 1; the others lie at
    // 50, outside it.
    for (int32_t i = 0; i < n; ++i) spline->GetPoints()[i] = Vector(i % 4 == 2 ? 0.0f : 50.0f, 0.0f, 0.0f);
    document.InsertObject(spline, nullptr, nullptr, 0);
    document.SetActiveObject(spline);
    document.SetToolMode(TOOL_MODE_POINTS);
    ElementSelections* s = spline->GetElementSelections();
    // Points 0, 4, 8 and so on start selected. The rectangle adds those half way between, and as
    // no two selected indices are neighbours, no runs can merge.
    for (int32_t i = 0; i < n; i += 4) s->points.Select(i);
    SilentView pane;
    Timed(state, "spline_rectangle_s", [&] { spline->SelectRect(&pane, -1, -1, 1, 1, 1, TOOL_MODE_POINTS); });
    // A quarter was selected before and another quarter is added: for 25,000 points 6,250 + 6,250
    // = 12,500. The test relies on sizes that are multiples of 4, and fails if the old selection
    // is lost or the wrong points are taken.
    if (s->points.GetCount() != n / 2) state.SkipWithError("wrong selection");
  }
}
BENCHMARK(BM_RectangleSelection)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
