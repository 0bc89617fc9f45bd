#pragma once
// Bezier NURBS (type 5122): a quadratic B-spline surface over its own n x m
// control points (the point tag, row by row: row r, column c at r n + c),
// clamped at the borders of an open direction and periodic in a closed one.
// The control points are edited in the points mode like a polygon's points.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "objects/nurbs/nurbs_generator.h"
#include "objects/point_editing_kit.h"
#include "scene/object_type_ids.h"

namespace vorlan {

// Grids beyond this many control points are refused.
inline constexpr int64_t kMaxBezierControlPoints = 1000000000;

struct BezierInfo {
  BezierInfo() = default;
  int32_t n = 3;  // control points per row (u)
  int32_t m = 3;  // rows (v)
  NURBSInfo nurbs;
  int32_t closed_n = 0;  // column n - 1 joins column 0
  int32_t closed_m = 0;  // row m - 1 joins row 0
};
static_assert(sizeof(BezierInfo) == 32, "eight longs");

// The weight of control point k (0 .. 2) of a span at x (0 .. 1): the first
// span of an open direction (a single Bezier span when the direction has
// three points), its last span, or any other span.
float QuadraticBasis(int32_t k, float x, bool first, bool last, bool three);
// The surface point at (u, v), accumulated in single precision; u and v at or
// above 1 count as 0.99989998. The points hold at least n x m entries.
Vector& EvaluateBezierSurface(Vector& out, float u, float v, int32_t n, int32_t m, int32_t closedN,
                              int32_t closedM, const Vector* points);

class BezierObject : public PointEditingObject<NurbsGeneratorOf<BezierInfo, OBJECT_BEZIER_NURBS>> {
 public:
  // Works on no children: (0, 0, 0).
  void GetInfo(ObjectInfo* info) override;
  void GetTypeName(char* buffer) override;
  // n, m, the subdivisions, then the two closed flags (23 bytes).
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The surface sampled a x a times at the subdivision a (a - 1 in a closed
  // direction), from the source's control points. Null when the source has no
  // control grid of the record's shape, for counts past the bound or when
  // memory runs out.
  SceneObject* MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) override;
  // The isoparm curves or the polygon form, then the control grid of the active
  // object in element tool modes. 1 with nothing drawn without control points
  // or a form; 0 only for a failed scratch array or a broken-off drawing.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // Dialog 358 on a copy of name and record; a new n or m rebuilds the grid.
  int32_t Edit(DialogWindow* window) override;
  // The box of the control points; 0 without.
  int32_t Update() override;

  // Replaces the control points by the default grid of the record's shape
  // (torus, cylinder about y or x, or flat square). 0, with the old points
  // kept, for n or m below 2, more than kMaxBezierControlPoints points or when
  // the point tag cannot be made.
  int32_t BuildGrid();

 protected:
  bool HasShape() override { return true; }
  int32_t DrawIsoparms(ViewDraw* view, const Matrix& m) override;

 private:
  // The isoparm curves of the control points through m.
  void DrawIsoparmCurves(ViewDraw* view, const Vector* points, const Matrix& m);
  // The grid lines and the points of the active object in element tool modes.
  int32_t DrawControlGrid(ViewDraw* view, SceneObject* drawn, const Vector* points, const Matrix& m,
                          Material* material);
};

// The object's control points when it holds at least n x m of them and n and
// m are at least 2, else null.
const Vector* BezierControlPoints(SceneObject* object, const BezierInfo& info);

struct BezierNurbsDefaults : CommandDefaults {
  BezierInfo data;
};
extern BezierNurbsDefaults bezierNurbsDefaults;

// Dialog 358 on a name and record in place with a backup that Cancel puts back;
// always shown. 1 on OK.
int32_t RunBezierNurbsDialog(Document* document, DialogWindow* parent, BezierNurbsDefaults* block);
// "Bezier NURBS...": the dialog while the open-dialog switch is on, then a new
// surface with the default grid, inserted first and active. Nothing when the
// grid cannot be made.
int32_t CmdBezierNurbs(Document* document, DialogWindow* parent);

}  // namespace vorlan
