// A POLYLINE's collected vertices as a 2D polyline (bulges, widths,
// thickness), a 3D polyline, a polygon mesh or a polyface mesh.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "filters/dxf/dxf_geometry.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr float kSmoothingAngle = 1.0471976f;  // 60 degrees
// Fewer rows of a bigger polygon mesh are kept.
constexpr int64_t kMaxMeshPoints = 500000000;
// Totals are summed in 64 bits and tested against this limit before they are narrowed to int32_t.
constexpr int64_t kMaxSplinePoints = 1000000000;

// A NaN or infinite bulge reads as 0, a straight segment, so the arc formulas only get finite
// input.
float Bulge(const DxfVertex& v) { return std::isfinite(v.bulge) ? v.bulge : 0.0f; }
float XyLength(const Vector& a, const Vector& b) { return std::hypot(b.x - a.x, b.y - a.y); }
Vector Perp(const Vector& d) { return Vector(-d.y, d.x, 0.0f); }
Vector Direction(const Vector& from, const Vector& to) {
  Vector out;
  return Vector::Normalized(out, DxfSub(to, from));
}
bool IsZero(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
bool IsFinite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const FilterSettings* Settings(const DxfReader* reader) { return reader->settings; }
// Without settings, 2D elements are off while triangulating and normal alignment are on.
int32_t TwoDElements(const DxfReader* reader) { return Settings(reader) ? Settings(reader)->dxf.elements2D : 0; }
int32_t Triangulates(const DxfReader* reader) { return Settings(reader) ? Settings(reader)->dxf.triangulate : 1; }
int32_t AlignNormals(const DxfReader* reader) { return Settings(reader) ? Settings(reader)->dxf.alignNormals : 1; }

// Only records the result. The caller has to leave by itself, and the read loop stops when it next
// tests the result.
void Fail(DxfReader* reader) { reader->result = FILE_RESULT_MEMORY; }

// The interior points a bulged segment adds.
int32_t ArcInteriorPoints(float bulge, float circleStep) {
  // The bulge is the tangent of a quarter of the arc's angle, so bulge 1 is a half circle. With 72
  // steps per circle that gives 36 - 0.05, cut to 35 interior points. The 0.05 keeps a rounded
  // quotient from adding a point on top of the segment's end.
  return int32_t(std::fabs(4.0f * std::atan(bulge)) / circleStep - 0.05f);
}

// Works in two passes: the first counts the points of each segment into the vertex's m, the second
// writes exactly that many. The flat result is widened if needed, turned into scene space, and
// then extruded, filled or placed. It changes the vertex records as it goes.
void Build2dPolyline(DxfReader* reader, int32_t closedFlag, DxfEntity* entity, const char* layer) {
  DxfVertex* v = reader->vertices;
  const int32_t count = reader->vertexCount;
  const int32_t segments = closedFlag ? count : count - 1;
  const float step = reader->circleStep;
  bool wide = false;
  // The last vertex of an open polyline starts no segment, so its point is counted here.
  int64_t total = closedFlag ? 0 : 1;
  for (int32_t i = 0; i < segments; ++i) {
    DxfVertex& start = v[i];
    const DxfVertex& end = v[(i + 1) % count];
    if (start.startWidth != 0.0f || start.endWidth != 0.0f) wide = true;
    // From here on m no longer holds the value read from the file. It is the number of points from
    // this vertex up to, but not including, the next, and BuildWidePolylineOutline counts it down.
    start.m = 1;
    if (Bulge(start) != 0.0f && XyLength(start.point, end.point) > 0.0f)
      start.m += ArcInteriorPoints(Bulge(start), step);
    total += start.m;
  }
  if (!closedFlag) v[count - 1].m = 1;
  if (total > kMaxSplinePoints) return Fail(reader);
  SplineObject* spline = CreateSplineObject(layer, int32_t(total));
  if (!spline) return Fail(reader);
  Vector* out = spline->GetPoints();
  int32_t k = 0;
  for (int32_t i = 0; i < segments; ++i) {
    const DxfVertex& start = v[i];
    DxfVertex& end = v[(i + 1) % count];
    // The first vertex's height is handed along from segment to segment, which keeps the whole
    // outline in one plane.
    end.point.z = start.point.z;
    const float b = Bulge(start), length = XyLength(start.point, end.point);
    // This must decide as the counting pass did, or k would run past the points allocated. The
    // changed z does not matter, as the length is taken in x and y only.
    if (b == 0.0f || length <= 0.0f) {
      out[k++] = start.point;
      continue;
    }
    const float theta = 4.0f * std::atan(b);
    // The radius carries the bulge's sign. For a chord from (0,0) to (2,0) with bulge 1, theta is
    // pi, r is 1, the normal is (0,1) and the arc height is 1, so the centre lies 1 - 1 = 0 off
    // the chord's middle, at (1,0).
    const float r = length / (2.0f * std::sin(theta / 2.0f));
    const Vector normal = DxfScale(Vector(start.point.y - end.point.y, end.point.x - start.point.x, 0.0f), 1.0f / length);
    const Vector centre = DxfAdd(DxfScale(DxfAdd(start.point, end.point), 0.5f), DxfScale(normal, r - length * b / 2.0f));
    const Vector h = DxfSub(start.point, centre);
    // u is h turned a quarter, counterclockwise for a positive bulge and clockwise for a negative
    // one, so the angle below can count up from 0 in both cases. In the example above the arc
    // passes through (1,-1).
    const Vector u = theta < 0.0f ? Vector(h.y, -h.x, 0.0f) : Vector(-h.y, h.x, 0.0f);
    for (int32_t j = 0; j < start.m; ++j) {
      const float a = float(j) * step;
      out[k++] = DxfAdd(centre, DxfAdd(DxfScale(h, std::cos(a)), DxfScale(u, std::sin(a))));
    }
  }
  if (!closedFlag) out[k++] = v[count - 1].point;
  spline->data.closed = closedFlag;

  SceneObject* line = spline;
  int32_t ring = 0;
  if (wide) {
    BuildWidePolylineOutline(reader, &line);
    ring = closedFlag;
  }
  // The vertices lie in the plane given by the extrusion direction. Arcs and widths are worked out
  // in that plane first, and the finished points are turned afterwards.
  const DxfAxes axes = DxfSceneAxes(entity->extrusion);
  Vector* points = line->GetPoints();
  for (int32_t i = 0; i < line->GetPointCount(); ++i) points[i] = DxfThroughAxes(points[i], axes.x, axes.y, axes.z);
  const Vector rotation = DxfAxesRotation(axes);
  line->SetRotation(rotation.x, rotation.y, rotation.z);
  // Read from the line itself and not from closedFlag, because the outline of an open wide
  // polyline is closed and has to be filled.
  const int32_t closed = static_cast<SplineObject*>(line)->data.closed;
  if (entity->thickness != 0.0f) {
    const Vector t = DxfScale(axes.z, entity->thickness);
    ExtrudeDxfOutline(reader, line, &t, ring, rotation);
    if (closed && !FillDxfOutline(reader, line, t, rotation)) Fail(reader);
    line->Delete(1);
  } else if (closed) {
    if (!FillDxfOutline(reader, line, Vector(), rotation)) Fail(reader);
    line->Delete(1);
  } else if (TwoDElements(reader)) {
    // An open line without width or thickness has no surface, so it stays a spline, and only when
    // 2D elements are wanted.
    PlaceDxfObject(reader, line);
  } else {
    line->Delete(1);
  }
}

// The flags must equal the type or be 0; single bits are not tested. With type 40, a vertex
// flagged 32 is left out.
bool TakesPart(const DxfVertex& v, int32_t type) { return v.flags == type || v.flags == 0; }

void Build3dPolyline(DxfReader* reader, int32_t closed, int32_t type, const char* layer) {
  int32_t n = 0;
  for (int32_t i = 0; i < reader->vertexCount; ++i) n += TakesPart(reader->vertices[i], type) ? 1 : 0;
  if (n < 2) return;
  SplineObject* spline = CreateSplineObject(layer, n);
  if (!spline) return Fail(reader);
  spline->data.closed = closed;
  Vector* out = spline->GetPoints();
  for (int32_t i = 0; i < reader->vertexCount; ++i) {
    if (!TakesPart(reader->vertices[i], type)) continue;
    *out = reader->vertices[i].point;
    // These points do not depend on an extrusion direction, so swapping Y and Z is all the
    // conversion they need.
    SwapYZ(out++);
  }
  if (closed && Triangulates(reader)) {
    if (!FillDxfOutline(reader, spline, Vector(), Vector())) Fail(reader);
    spline->Delete(1);
  } else {
    PlaceDxfObject(reader, spline);
  }
}

// The vertices form m rows of n points, with point x of row w at index w * n + x. Flag 1 joins the
// last row to the first, flag 32 the last point of each row to its first. Too few vertices give no
// mesh; surplus ones are ignored.
void BuildPolygonMesh(DxfReader* reader, int32_t flags, int64_t m, int64_t n, int32_t type, const char* layer) {
  int64_t taking = 0;
  for (int32_t i = 0; i < reader->vertexCount; ++i) taking += TakesPart(reader->vertices[i], type) ? 1 : 0;
  if (m < 2 || n < 2 || taking < m * n) return;
  bool closedM = flags & 1, closedN = flags & 32;
  if (m * n > kMaxMeshPoints) {
    // Rows that no longer meet the first one cannot close the mesh.
    m = kMaxMeshPoints / n;
    closedM = false;
    if (m < 2) return;
  }
  // These counts must match what the loop below writes. An open mesh of 3 rows by 4 points has 3 *
  // 3 + 4 * 2 = 17 edges and 3 * 2 = 6 quadrangles; closed both ways it has 24 and 12.
  const int64_t edges = closedM && closedN ? 2 * m * n : closedM ? m * (2 * n - 1) : closedN ? n * (2 * m - 1)
                                                                                       : (n - 1) * m + n * (m - 1);
  const int64_t quads = (closedN ? n : n - 1) * (closedM ? m : m - 1);
  PolygonObject* object = CreatePolygonObject(layer, int32_t(m * n), int32_t(edges), 0, int32_t(quads));
  if (!object) return Fail(reader);
  AssignAciMaterial(reader, object, -1);
  Edge* edge = object->GetEdges();
  Quadrangle* quad = object->GetQuadrangles();
  auto index = [n](int64_t w, int64_t x) { return int32_t(w * n + x); };
  for (int64_t w = 0; w < m; ++w) {
    for (int64_t x = 0; x < n; ++x) {
      const bool across = closedN || x + 1 < n;
      // The wrapped indices are used only in a closed direction, since the conditions on the last
      // row and column skip them otherwise.
      const int64_t x1 = (x + 1) % n, w1 = (w + 1) % m;
      if (across) *edge++ = Edge{index(w, x), index(w, x1)};
      if (closedM || w + 1 < m) {
        *edge++ = Edge{index(w, x), index(w1, x)};
        if (across) *quad++ = Quadrangle{index(w, x), index(w, x1), index(w1, x1), index(w1, x)};
      }
    }
  }
  Vector* points = object->GetPoints();
  const int64_t pointCount = m * n;
  int64_t k = 0;
  for (int32_t i = 0; i < reader->vertexCount && k < pointCount; ++i) {
    if (!TakesPart(reader->vertices[i], type)) continue;
    points[k] = reader->vertices[i].point;
    SwapYZ(&points[k++]);
  }
  object->SetSmoothing(1, kSmoothingAngle);
  CleanPolygons(object);
  PlaceDxfObject(reader, object);
}

// Polyface indices count from 1, and a negative sign only marks an invisible edge. With 8 points,
// -3 gives 2 and 12 is held at 7. Taking the absolute value in 64 bits also covers the smallest
// int32_t. The caller rules out 0 for the index and for the point count.
int32_t FaceIndex(int32_t v, int32_t points) {
  return int32_t(std::min<int64_t>(std::llabs(int64_t(v)) - 1, points - 1));
}

// Vertices flagged 192 are points. Those flagged 128 are faces, whose m, n, mSmooth and nSmooth
// hold point numbers. A zero in nSmooth makes a triangle, and a zero in one of the other three
// drops the face. Counting all points first lets a face refer to points that come later.
void BuildPolyface(DxfReader* reader, const char* layer) {
  const DxfVertex* v = reader->vertices;
  int32_t points = 0, triangles = 0, quads = 0;
  auto isFace = [](const DxfVertex& f) { return f.flags == 128 && f.m && f.n && f.mSmooth; };
  for (int32_t i = 0; i < reader->vertexCount; ++i) {
    if (v[i].flags == 192) ++points;
    if (isFace(v[i])) ++(v[i].nSmooth ? quads : triangles);
  }
  // Without points every index would fall before the array.
  if (points == 0) return;
  PolygonObject* object = CreatePolygonObject(layer, points, 0, triangles, quads);
  if (!object) return Fail(reader);
  AssignAciMaterial(reader, object, -1);
  Vector* out = object->GetPoints();
  Triangle* tri = object->GetTriangles();
  Quadrangle* quad = object->GetQuadrangles();
  for (int32_t i = 0; i < reader->vertexCount; ++i) {
    if (v[i].flags == 192) {
      *out = v[i].point;
      SwapYZ(out++);
    } else if (isFace(v[i])) {
      const int32_t a = FaceIndex(v[i].m, points), b = FaceIndex(v[i].n, points), c = FaceIndex(v[i].mSmooth, points);
      if (v[i].nSmooth) {
        *quad++ = Quadrangle{a, b, c, FaceIndex(v[i].nSmooth, points)};
      } else {
        *tri++ = Triangle{a, b, c};
      }
    }
  }
  object->SetSmoothing(1, kSmoothingAngle);
  CleanPolygons(object);
  if (AlignNormals(reader)) AlignPolygonNormals(object, 0);
  // The object was created with no edges, so they are built last, from the cleaned and aligned
  // polygons.
  if (!BuildEdges(object)) Fail(reader);
  PlaceDxfObject(reader, object);
}

}  // namespace

void BuildDxfPolyline(DxfReader* reader, const DxfVertex* header, DxfEntity* entity, const char* layer) {
  if (IsDxfLayerFrozen(reader, layer) || reader->vertexCount < 2 || !reader->vertices) return;
  // Bit 128 has no bearing on the shape, so it is removed before whole flag values are compared.
  const int16_t flags = int16_t(header->flags & ~128);
  if (flags < 0 || flags <= 5) return Build2dPolyline(reader, flags & 1, entity, layer);
  switch (flags) {
    case 8: case 9: return Build3dPolyline(reader, flags & 1, 32, layer);
    case 12: case 13: return Build3dPolyline(reader, flags & 1, 40, layer);
    case 16: case 17: case 48: case 49: return BuildPolygonMesh(reader, flags, header->m, header->n, 64, layer);
    // With flag 4 the mesh is a smoothed one: its size comes from the second pair of counts and
    // its points are the vertices flagged 72.
    case 20: case 21: case 52: case 53:
      return BuildPolygonMesh(reader, flags, header->mSmooth, header->nSmooth, 72, layer);
    case 64: return BuildPolyface(reader, layer);
    default: return;
  }
}

// Solves a1 + s * d for the point on the second line; both lines count as endless. For
// (0,1)-(10,1) and (9,0)-(9,10), h is -10 and s is 0.9, which gives (9,1). Parallel lines have no
// such point and get the middle between a2 and b1.
void IntersectOffsetLines(const Vector* a1, const Vector* a2, const Vector* b1, const Vector* b2, Vector* out) {
  const Vector d = DxfSub(*a2, *a1), e = DxfSub(*b2, *b1), f = DxfSub(*b1, *a1);
  float s = 0.0f;
  bool found = false;
  if (e.y != 0.0f) {
    const float h = e.x * d.y / e.y - d.x;
    if (h != 0.0f) {
      s = (f.y * e.x / e.y - f.x) / h;
      found = true;
    }
  } else if (d.y != 0.0f) {
    s = f.y / d.y;
    found = true;
  }
  *out = found ? DxfAdd(*a1, DxfScale(d, s)) : DxfScale(DxfAdd(*a2, *b1), 0.5f);
}

// Replaces the centre spline by a closed outline: the left side runs forward, the right side is
// stored backwards behind it. Three open points fill 0 to 2 and 5 down to 3. Needs the m counts of
// Build2dPolyline and uses them up. On failure the centre spline stays in place.
int32_t BuildWidePolylineOutline(DxfReader* reader, SceneObject** spline) {
  SceneObject* centre = *spline;
  const int32_t closed = static_cast<SplineObject*>(centre)->data.closed;
  const int32_t s = centre->GetPointCount();
  const int64_t total = closed ? 2 * int64_t(s) + 2 : 2 * int64_t(s);
  SplineObject* outline = total > kMaxSplinePoints ? nullptr : CreateSplineObject(centre->GetName(), int32_t(total));
  if (!outline) {
    Fail(reader);
    return closed;
  }
  outline->data.closed = 1;
  const Vector* q = centre->GetPoints();
  Vector* out = outline->GetPoints();
  const int32_t rightStart = closed ? 2 * s + 1 : 2 * s - 1;
  DxfVertex* records = reader->vertices;
  const int32_t recordCount = reader->vertexCount;
  const float circleStep = reader->circleStep;
  auto stepOf = [circleStep](const DxfVertex& v) {
    // The share of the segment covered by one point. Bulge 1 at 72 steps per circle gives 1/36,
    // and a straight segment is covered in one step.
    return Bulge(v) != 0.0f ? circleStep / std::fabs(4.0f * std::atan(Bulge(v))) : 1.0f;
  };
  int32_t r = 0;
  float t = 0.0f;
  for (int32_t i = 0; i < s; ++i) {
    const DxfVertex& rec = records[std::min(r, recordCount - 1)];
    const bool hasNext = i + 1 < s || closed, hasPrev = i > 0 || closed;
    const Vector e = hasNext ? q[(i + 1) % s] : q[i];
    const Vector p = hasPrev ? q[(i + s - 1) % s] : q[i];
    const Vector dOut = hasNext ? Direction(q[i], e) : Vector();
    const Vector dIn = hasPrev ? Direction(p, q[i]) : Vector();
    const DxfVertex& prev = r > 0 ? records[std::min(r, recordCount) - 1] : closed ? records[recordCount - 1] : rec;
    const DxfVertex* next = r + 1 < recordCount ? &records[r + 1] : closed ? &records[0] : nullptr;
    const float dot = VectorDot(dIn, dOut);
    Vector left = q[i], right = q[i];
    if (IsZero(dIn) && IsZero(dOut)) {
      // Both stay on the centre point.
    } else if (!IsZero(dIn) && !IsZero(dOut) && dot < 0.882947593f && std::fabs(dot) != 1.0f) {
      // At a turn of more than about 28 degrees the offset edges of both segments are intersected
      // to form a corner. Smaller turns, such as those between arc points, take the mean direction
      // below.
      const Vector inSide = Perp(dIn), outSide = Perp(dOut);
      for (int32_t side : {1, -1}) {
        const Vector a1 = DxfAdd(p, DxfScale(inSide, side * prev.startWidth / 2.0f));
        const Vector a2 = DxfAdd(q[i], DxfScale(inSide, side * prev.endWidth / 2.0f));
        const Vector b1 = DxfAdd(q[i], DxfScale(outSide, side * rec.startWidth / 2.0f));
        const Vector b2 = DxfAdd(e, DxfScale(outSide, side * rec.endWidth / 2.0f));
        IntersectOffsetLines(&a1, &a2, &b1, &b2, side > 0 ? &left : &right);
      }
    } else {
      // The width runs from this vertex's start width to the next one's as t goes from 0 towards
      // 1; half of it goes to each side.
      const float w = rec.startWidth * (1.0f - t) + t * (next ? next->startWidth : rec.endWidth);
      Vector middle;
      Vector::Normalized(middle, DxfAdd(dOut, dIn));
      const Vector o = DxfScale(Perp(middle), w / 2.0f);
      left = DxfAdd(q[i], o);
      right = DxfSub(q[i], o);
    }
    // Widths beyond the float range give points on the centre line.
    out[i] = IsFinite(left) ? left : q[i];
    out[rightStart - i] = IsFinite(right) ? right : q[i];
    // Each centre point uses up one count of its record. At zero the next vertex takes over and
    // its width starts afresh.
    if (r < recordCount && --records[r].m <= 0) {
      ++r;
      t = 0.0f;
    } else if (r < recordCount) {
      t += stepOf(records[r]);
    }
  }
  if (closed) {
    // Repeating the first point of each side closes both rings, so the single contour can cross
    // from the left ring to the right one and back at the same place.
    out[s] = out[0];
    out[s + 1] = out[rightStart];
  }
  // q points into the centre spline, so it can go only after the last point is read.
  centre->Delete(1);
  *spline = outline;
  return closed;
}

}  // namespace vorlan
