#pragma once
// The walk over the object table that draws one sample line into the
// visibility buffer. The planar projection classes differ only in the line's
// geometry, which each hands in as a `Line`:
//   PlaneTerms(const Vector& n, const Vector& p)
//       what the depths of the plane with camera normal n through p share
//       along the line, made once per plane or span;
//   bool PlaneDepth(const Terms& terms, double u, float* depth)
//       depth at the column of sample coordinate u; false when the column's
//       ray misses the plane or the class refuses the depth;
//   int32_t SphereDepths(const Vector& centre, float radius, int32_t x, float depths[2])
//       the depths of column x on the sphere, farther first;
//   bool Crossing(const Vector& a, const Vector& b, Vector* point)
//       where the edge a -> b crosses the line's plane, 0 <= t < 1 (a class
//       with ScreenX may leave y out: only x and z of a span's end are read);
//   bool clips: segments are clipped at the camera plane;
//   optionally float ScreenX(const Vector& c): the sample x of the class's
//       CameraToScreen, without the virtual call.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/math/vector.h"
#include "platform/os/thread.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/mesh_records.h"
#include "render/trace/visibility_buffer.h"

namespace vorlan::line_raster {

inline bool Stopped(RenderContext* context, Thread* breakThread) {
  if (context) return context->TestBreak() != 0;
  return breakThread && breakThread->TestBreak() != 0;
}

inline double SampleU(const CameraProjection& p, int32_t x) {
  const uint32_t k = uint32_t(x - p.columnUFirst);
  return p.columnU && k < uint32_t(p.columnUCount) ? p.columnU[k] : p.ColumnU(x);
}
inline double SampleV(const CameraProjection& p, int32_t y) { return p.sy != 0.0f ? (y - double(p.cy)) / p.sy : 0.0; }

// The settings of the current element's inserts.
inline VisibilityInsert CurrentInsert(const CameraProjection& p) {
  return {p.elementTable, p.elementIndex, p.layerCount, p.layerStride};
}

// Columns first..last of the plane with camera normal n through point: the
// terms are made once, and the column table and buffer settings read once,
// since the inserts store through pointers the compiler cannot tell apart
// from the projection's fields.
template <class Line>
[[gnu::always_inline]] inline void DrawPlaneColumns(CameraProjection& p, const Vector& n, const Vector& point, int32_t first, int32_t last,
                      const Line& line) {
  const auto terms = line.PlaneTerms(n, point);
  const VisibilityInsert insert = CurrentInsert(p);
  float* depths = p.depthLine;
  int32_t* elements = p.elementLine;
  const double* columnU = p.columnU;
  const int32_t tableFirst = p.columnUFirst;
  const uint32_t tableCount = uint32_t(p.columnUCount);
  float depth = 0.0f;
  for (int32_t x = first; x <= last; ++x) {
    const uint32_t k = uint32_t(x - tableFirst);
    const double u = columnU && k < tableCount ? columnU[k] : p.ColumnU(x);
    if (line.PlaneDepth(terms, u, &depth)) InsertVisibilityLayer(insert, depth, depths + x, elements + x);
  }
}

template <class Line>
void DrawPlane(CameraProjection& p, const RenderObject& plane, const Line& line) {
  Vector n, point;
  p.WorldToCameraDir(n, plane.upAxis.x, plane.upAxis.y, plane.upAxis.z);
  p.WorldToCamera(point, plane.centre.x, plane.centre.y, plane.centre.z);
  DrawPlaneColumns(p, n, point, p.firstColumn, p.lastColumn, line);
}

template <class Line>
void DrawSphere(CameraProjection& p, const RenderObject& sphere, const Line& line) {
  const float radius = sphere.halfSize.x;
  if (radius < 0.00001f) return;
  Vector centre;
  p.WorldToCamera(centre, sphere.centre.x, sphere.centre.y, sphere.centre.z);
  const int32_t first = std::max(sphere.screen[2], p.firstColumn);
  const int32_t last = std::min(sphere.screen[3], p.lastColumn);
  const VisibilityInsert insert = CurrentInsert(p);
  bool drawn = false;
  for (int32_t x = first; x <= last; ++x) {
    float depths[2];
    const int32_t count = line.SphereDepths(centre, radius, x, depths);
    // The span of a sphere on a line is one run of columns.
    if (count == 0 && drawn) return;
    for (int32_t k = 0; k < count; ++k) InsertVisibilityLayer(insert, depths[k], p.depthLine + x, p.elementLine + x);
    drawn = drawn || count > 0;
  }
}

// The sample x of a camera point.
template <class Line>
float ScreenX(CameraProjection& p, const Vector& c, const Line& line) {
  if constexpr (requires { line.ScreenX(c); }) {
    return line.ScreenX(c);
  } else {
    Vector s;
    return p.CameraToScreen(s, c.x, c.y, c.z).x;
  }
}

// The columns between two finite sample x, the ceiling of the lesser to the
// truncation of the greater, within first..last; false when none. Integer
// conversions instead of ceil and trunc (without SSE4.1 each is a long
// sequence), only where the value fits.
inline bool SpanColumns(float xa, float xb, int32_t first, int32_t last, int32_t* lo, int32_t* hi) {
  const double a = std::min(xa, xb), b = std::max(xa, xb);
  if (!(a > first)) {
    *lo = first;
  } else if (a > last) {
    return false;
  } else {
    const int32_t i = int32_t(a);
    *lo = double(i) < a ? i + 1 : i;
  }
  if (b >= last) {
    *hi = last;
  } else if (b < double(first) - 1.0) {
    return false;
  } else {
    *hi = int32_t(b);
  }
  return *lo <= *hi;
}

// The columns between the span's ends, each depth from the face's plane (its
// prepared camera-space normal, or its record's normal mapped here).
template <class Line>
void FillSpan(CameraProjection& p, Vector a, Vector b, const Vector& corner, const float* plane, const Vector* normal,
              const Line& line) {
  // Most spans lie wholly in front of the camera plane: no call for them.
  if (line.clips && !(a.z >= 0.0f && b.z >= 0.0f) && !ClipSegmentAtCameraPlane(&a, &b)) return;
  const float xa = ScreenX(p, a, line), xb = ScreenX(p, b, line);
  if (!std::isfinite(xa) || !std::isfinite(xb)) return;
  int32_t lo = 0, hi = 0;
  if (!SpanColumns(xa, xb, p.firstColumn, p.lastColumn, &lo, &hi)) return;
  if (normal) {
    DrawPlaneColumns(p, *normal, corner, lo, hi, line);
    return;
  }
  // The normal only for a span that holds a column; the planar classes keep
  // the base's direction map.
  Vector n;
  p.CameraProjection::WorldToCameraDir(n, plane[0], plane[1], plane[2]);
  DrawPlaneColumns(p, n, corner, lo, hi, line);
}

// A face's span: the first two of its edges, in order, that cross the line.
template <class Line>
void DrawFace(CameraProjection& p, const Vector* corners, int32_t count, const float* plane, const Vector* normal,
              const Line& line) {
  Vector ends[2];
  int32_t found = 0;
  for (int32_t k = 0; k < count && found < 2; ++k) {
    if (line.Crossing(corners[k], corners[k + 1 < count ? k + 1 : 0], &ends[found])) ++found;
  }
  if (found == 2) FillSpan(p, ends[0], ends[1], corners[0], plane, normal, line);
}

template <class Line>
void DrawMesh(CameraProjection& p, const RenderObject& mesh, const Line& line) {
  const int32_t a = p.sampleLine;
  auto covers = [a](const int32_t* range) { return range[0] >= 0 && range[0] <= a && a <= range[1]; };
  // The prepared camera-space points, made by the same map; a mesh drawn
  // without them maps its corners here.
  auto camera = [&p, &mesh](int32_t index) {
    if (mesh.cameraPoints) return mesh.cameraPoints[index];
    const Vector& w = mesh.points[index];
    Vector c;
    p.WorldToCamera(c, w.x, w.y, w.z);
    return c;
  };
  const int32_t faces = mesh.triangleCount + mesh.quadrangleCount;
  const int32_t first = p.elementIndex;
  const int32_t* runs = MeshFaceRunRanges(mesh, mesh.screen);
  const Vector* normals = mesh.cameraNormals;
  // On a line of one layer a face can only replace depths greater than its
  // own: one whose columns all hold a layer no farther than its depth bound
  // is stepped over before its span is made (behind nearer meshes drawn
  // before it, or the back of its own mesh behind the front).
  // The mesh's and its runs' bounds step over them whole in the same way.
  const FaceDepthBound* bounds = normals && p.layerCount <= 1 ? mesh.faceDepthBounds : nullptr;
  const FaceDepthBound* runBounds = bounds ? bounds + faces : nullptr;
  if (bounds && FaceHiddenOnLine(runBounds[MeshFaceRuns(mesh)], p.depthLine, p.firstColumn, p.lastColumn)) {
    p.elementIndex = first + faces;
    return;
  }
  // A face without a normal has no lines in the screen record, so a face on
  // the line is drawn without reading its plane when its camera normal is
  // prepared. A run whose faces all miss the line is stepped over whole.
  for (int32_t run = 0, begin = 0; begin < faces; ++run, begin += kFaceRunFaces) {
    if (!covers(runs + 2 * run)) continue;
    if (bounds && FaceHiddenOnLine(runBounds[run], p.depthLine, p.firstColumn, p.lastColumn)) continue;
    const int32_t end = std::min(faces, begin + kFaceRunFaces);
    for (int32_t f = begin; f < end; ++f) {
      if (!covers(mesh.screen + 2 + 2 * f)) continue;
      if (bounds && FaceHiddenOnLine(bounds[f], p.depthLine, p.firstColumn, p.lastColumn)) continue;
      p.elementIndex = first + f;
      if (f < mesh.triangleCount) {
        const float* plane = mesh.trianglePlanes + kTrianglePlaneReals * f;
        const Triangle& t = mesh.triangles[f];
        const Vector corners[3] = {camera(t.a), camera(t.b), camera(t.c)};
        DrawFace(p, corners, 3, plane, normals ? normals + f : nullptr, line);
      } else {
        const int32_t q = f - mesh.triangleCount;
        const float* plane = mesh.quadranglePlanes + kQuadranglePlaneReals * q;
        const Quadrangle& face = mesh.quadrangles[q];
        const Vector corners[4] = {camera(face.a), camera(face.b), camera(face.c), camera(face.d)};
        DrawFace(p, corners, 4, plane, normals ? normals + f : nullptr, line);
      }
    }
  }
  p.elementIndex = first + faces;
}

// Planes on every line; spheres and faces only on the lines they can cover.
template <class Line>
void DrawObjects(CameraProjection& p, RenderContext* context, Thread* breakThread, RenderObject* objects,
                 int32_t count, int32_t firstLine, int32_t lastLine, const Line& line) {
  const int32_t a = p.sampleLine;
  int32_t k = 0;
  for (; k < count && objects[k].kind == RENDER_PLANE; ++k, ++p.elementIndex) {
    if (Stopped(context, breakThread)) return;
    DrawPlane(p, objects[k], line);
  }
  if (a < firstLine || a > lastLine) return;
  // The prepared runs of the context's own table let a line step over the
  // runs it cannot meet; a run is whole from its first object on. Inside a
  // run the objects' own lines do the same for each object.
  const ObjectLineRun* runs =
      context && objects == context->scene.objects && count == context->scene.objectCount ? context->scene.lineRuns
                                                                                          : nullptr;
  const ObjectLineRun* lines = runs ? context->scene.objectLines : nullptr;
  for (; k < count; ++k) {
    if (runs && k % kLineRunObjects == 0) {
      const ObjectLineRun& run = runs[k / kLineRunObjects];
      if (a < run.firstLine || a > run.lastLine) {
        p.elementIndex += run.elements;
        k += kLineRunObjects - 1;
        continue;
      }
    }
    if (lines && (a < lines[k].firstLine || a > lines[k].lastLine)) {
      p.elementIndex += lines[k].elements;
      continue;
    }
    if (Stopped(context, breakThread)) return;
    const RenderObject& o = objects[k];
    const int32_t next = p.elementIndex + int32_t(ElementEntries(o));
    const bool onLine = o.inView && o.screen && o.screen[0] != -1 && o.screen[0] <= a && a <= o.screen[1];
    if (onLine && o.kind == RENDER_SPHERE) DrawSphere(p, o, line);
    if (onLine && o.kind == RENDER_MESH) DrawMesh(p, o, line);
    p.elementIndex = next;
  }
}

}  // namespace vorlan::line_raster
