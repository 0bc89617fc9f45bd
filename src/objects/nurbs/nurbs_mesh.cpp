/*
 * Turns rows of points into a polygon object with edges, quadrangles and texture coordinates.
 * CountNurbsGrid supplies the sizes for the point array and the mesh and refuses grids past the
 * bound. BuildNurbsMesh then runs the steps in a fixed order: it deforms the caller's points,
 * makes the mesh from them, copies the generator's data on and puts a UV tag measured on the
 * deformed points in place of a copied one. A failure after the mesh exists deletes it and gives
 * null.
 */
#include "objects/nurbs/nurbs_mesh.h"

#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_bounds.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_curve.h"
#include "platform/os/memory.h"
#include "scene/deformer_list.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kGridPointsTag = 5120;

double Distance(const Vector& a, const Vector& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// u of one row: the arc length from column 0, over the row's whole length (a
// length of 0 counts as 1).
void MeasureRow(const Vector* row, int32_t perRow, int32_t closedAcross, UVCoord* uv) {
  double length = 0.0;
  // A closed row has one more segment, from the last column back to column 0; the modulo below
  // wraps for that one alone.
  const int32_t segments = closedAcross ? perRow : perRow - 1;
  for (int32_t j = 0; j < segments; ++j) length += Distance(row[j], row[(j + 1) % perRow]);
  if (length == 0.0) length = 1.0;
  double along = 0.0;
  for (int32_t j = 0; j < perRow; ++j) {
    // u is stored before the next segment is added, so column 0 gets 0. An open row ends at 1,
    // while a closed unit square gives 0, 0.25, 0.5 and 0.75.
    uv[j].u = float(along / length);
    if (j + 1 < perRow) along += Distance(row[j], row[j + 1]);
  }
}

// v of every row: by chord length along the path, else evenly from 1 down.
void MeasureRows(UVCoord* uv, int32_t perRow, int32_t rows, int32_t closedAlong, SceneObject* path) {
  const int32_t spans = closedAlong ? rows : rows - 1;
  if (!path) {
    for (int32_t r = 0; r < rows; ++r) {
      // Three open rows give 1, 0.5 and 0; four closed rows give 1, 0.75, 0.5 and 0.25. A single
      // open row has no span to divide by and gets 1.
      const float v = spans > 0 ? 1.0f - float(r) / float(spans) : 1.0f;
      for (int32_t j = 0; j < perRow; ++j) uv[int64_t(r) * perRow + j].v = v;
    }
    return;
  }
  SplineCurve curve;
  PrepareSplineCurve(path, &curve);
  // Row k is taken to lie at k / spans of the path, so the lengths are straight chords between
  // those places and not the curve's own length.
  auto at = [&](int32_t k) { return CurvePos(curve, spans > 0 ? float(k) / float(spans) : 0.0f); };
  double total = 0.0;
  for (int32_t k = 0; k < spans; ++k) total += Distance(at(k), at((k + 1) % rows));
  if (total == 0.0) total = 1.0;
  double along = 0.0;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t j = 0; j < perRow; ++j) uv[int64_t(r) * perRow + j].v = float(along / total);
    if (r < spans) along += Distance(at(r), at((r + 1) % rows));
  }
}

}  // namespace

bool CountNurbsGrid(int32_t perRow, int32_t rows, int32_t closedAcross, int32_t closedAlong,
                    NurbsGridCounts* out) {
  // With both factors positive 32-bit values, the products and the sum of two of them below stay
  // inside 64 bits.
  if (perRow < 1 || rows < 1) return false;
  NurbsGridCounts c;
  c.quadranglesPerRow = closedAcross ? perRow : perRow - 1;
  c.quadrangleRows = closedAlong ? rows : rows - 1;
  c.points = int64_t(perRow) * rows;
  // Edges within the rows plus edges between them: 3 by 2 open gives 2 * 2 + 1 * 3 = 7.
  c.edges = int64_t(c.quadranglesPerRow) * rows + int64_t(c.quadrangleRows) * perRow;
  c.quadrangles = int64_t(c.quadranglesPerRow) * c.quadrangleRows;
  // The casts of these counts to int32_t further down rely on this bound. On refusal the caller's
  // struct is left as it was.
  if (c.points > kMaxMeshElements || c.edges > kMaxMeshElements || c.quadrangles > kMaxMeshElements) return false;
  *out = c;
  return true;
}

Vector* AllocGridPoints(int32_t perRow, int32_t rows, int32_t closedAcross, int32_t closedAlong) {
  NurbsGridCounts counts;
  if (!CountNurbsGrid(perRow, rows, closedAcross, closedAlong, &counts)) return nullptr;
  return static_cast<Vector*>(MemAllocArray(int32_t(counts.points), int32_t(sizeof(Vector)), kGridPointsTag));
}

void FreeGridPoints(Vector** points) {
  MemFreePtr(points);
}

PolygonObject* MakeGridMesh(int32_t perRow, int32_t rows, const Vector* points, int32_t closedAcross,
                            int32_t closedAlong) {
  NurbsGridCounts c;
  if (!points || !CountNurbsGrid(perRow, rows, closedAcross, closedAlong, &c)) return nullptr;
  PolygonObject* mesh =
      CreatePolygonObject("-", int32_t(c.points), int32_t(c.edges), 0, int32_t(c.quadrangles));
  if (!mesh) return nullptr;
  Vector* to = mesh->GetPoints();
  for (int64_t i = 0; i < c.points; ++i) to[i] = points[i];

  auto at = [perRow](int32_t r, int32_t j) { return int32_t(int64_t(r) * perRow + j); };
  Quadrangle* quadrangle = mesh->GetQuadrangles();
  for (int32_t r = 0; r < c.quadrangleRows; ++r) {
    // The wrap only acts on a grid closed along, where the last row joins row 0; an open grid
    // stops one row earlier.
    const int32_t r2 = (r + 1) % rows;
    for (int32_t j = 0; j < c.quadranglesPerRow; ++j) {
      const int32_t j2 = (j + 1) % perRow;
      // This corner order decides which way the quadrangle faces. In a 3 by 2 grid the first one
      // is 1, 4, 3, 0.
      AppendQuadrangle(quadrangle, at(r, j2), at(r2, j2), at(r2, j), at(r, j));
    }
  }
  // The two loops below have to append exactly the number of edges CountNurbsGrid gave, since the
  // array was made for that many.
  Edge* edge = mesh->GetEdges();
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t j = 0; j < c.quadranglesPerRow; ++j) AppendEdge(edge, at(r, j), at(r, (j + 1) % perRow));
  }
  for (int32_t j = 0; j < perRow; ++j) {
    for (int32_t r = 0; r < c.quadrangleRows; ++r) AppendEdge(edge, at(r, j), at((r + 1) % rows, j));
  }
  return mesh;
}

void MakeGridUVTag(SceneObject* mesh, int32_t perRow, int32_t rows, int32_t closedAcross, int32_t closedAlong,
                   int32_t mode, SceneObject* path) {
  const Vector* points = mesh ? mesh->GetPoints() : nullptr;
  // Points and UV entries are both indexed by r * perRow + j, so a mesh of another size would be
  // read and written out of step.
  if (!points || perRow < 1 || rows < 1 || int64_t(perRow) * rows != mesh->GetPointCount()) return;
  auto* tag = static_cast<UVTag*>(mesh->MakeTag(TAG_UV, mesh->GetPointCount(), nullptr));
  if (!tag) return;
  tag->xCyclic = closedAcross ? 1 : 0;
  tag->yCyclic = closedAlong ? 1 : 0;
  auto* uv = static_cast<UVCoord*>(tag->GetData());
  MeasureRows(uv, perRow, rows, closedAlong, path);
  // v is set in every mode; without this bit u stays as the tag was made.
  if (!(mode & NURBS_UV_ARC)) return;
  for (int32_t r = 0; r < rows; ++r) {
    UVCoord* row = uv + int64_t(r) * perRow;
    // Row 0 goes through the measuring branch first, so its u values are ready when later rows
    // copy them.
    if (r > 0 && (mode & NURBS_UV_FIRST_ROW)) {
      for (int32_t j = 0; j < perRow; ++j) row[j].u = uv[j].u;
    } else {
      MeasureRow(points + int64_t(r) * perRow, perRow, closedAcross, row);
    }
  }
}

SceneObject* BuildNurbsMesh(Vector* points, int32_t perRow, int32_t rows, int32_t closedAcross,
                            int32_t closedAlong, int32_t uvMode, SceneObject* path, SceneObject* generator,
                            DeformerList* deformers) {
  if (!points || !generator) return nullptr;
  NurbsGridCounts counts;
  if (!CountNurbsGrid(perRow, rows, closedAcross, closedAlong, &counts)) return nullptr;
  // This changes the caller's array, and it comes before the mesh and the UV measuring so that
  // both see the moved points.
  if (deformers && deformers->HasAny()) deformers->DeformPoints(points, int32_t(counts.points), generator);
  PolygonObject* mesh = MakeGridMesh(perRow, rows, points, closedAcross, closedAlong);
  if (!mesh) return nullptr;
  // The form stands in for the generator: its name, placement and shown tags,
  // but none of its tracks and no cache of an earlier form.
  if (!generator->CopyTo(mesh, nullptr, COPY_SHOWN_TAGS_ONLY | COPY_NO_TRACKS)) {
    mesh->Delete(1);
    return nullptr;
  }
  mesh->FreeCache();
  // A UV tag copied from the generator belongs to another point count, and it would also hide a
  // failure from the check below.
  if (mesh->GetTag(TAG_UV)) mesh->KillTag(TAG_UV, 0);
  MakeGridUVTag(mesh, perRow, rows, closedAcross, closedAlong, uvMode, path);
  // MakeGridUVTag returns nothing, so its failure shows only as a missing tag.
  if (!mesh->GetTag(TAG_UV) || !mesh->SetSmoothing(1, 0.0f)) {
    mesh->Delete(1);
    return nullptr;
  }
  mesh->Update();
  return mesh;
}

}  // namespace vorlan
