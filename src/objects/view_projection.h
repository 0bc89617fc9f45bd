#pragma once
// The mapping between world space and the window pixels of one view: the camera
// matrix and its inverse, the projection type, the view rectangle with its centre
// and scales, the shear of the oblique types and the film bars of the camera view.
// A plain value: panes derive from it, the renderer embeds it. Camera space has x
// to the right of the picture, y up and z along the viewing direction; window y
// runs downward. The clipping operations live in view_clipping.cpp.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class CameraInfo;

enum : int32_t {
  FILM_BARS_NONE = 0,
  FILM_BARS_LEFT_RIGHT = 1,
  FILM_BARS_TOP_BOTTOM = 2,
};

class ViewProjection {
 public:
  // Points per array in the polygon clippers' working storage. A vertex on an edge
  // is emitted again as an intersection, so a clipped quadrangle can pass 20 points;
  // this leaves room for that, and a result that would not fit is dropped.
  static constexpr int32_t kClipCapacity = 64;

  ViewProjection() = default;

  // Takes the camera's projection and focal length; right and bottom are exclusive
  // here and stored inclusive. Without noFilmBars the film frame is fitted into
  // the view, shrinking the scales when the film is relatively taller.
  void SetCamera(const CameraInfo* camera, Matrix matrix, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, float filmWidth, float filmHeight, float viewPixelX, float viewPixelY,
                 float filmPixelX, float filmPixelY, int32_t noFilmBars);
  // A singular matrix gives an identity worldToCamera.
  void SetCameraMatrix(Matrix matrix);
  // Inclusive edges, stored as given.
  void SetViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  Matrix* GetCameraMatrix(Matrix* out) const;
  Matrix* GetWorldToCameraMatrix(Matrix* out) const;
  int32_t GetViewType() const { return projection; }
  // The view rectangle, narrowed to the film frame along the barred axis.
  void GetFrame(int32_t* outLeft, int32_t* outTop, int32_t* outRight, int32_t* outBottom) const;

  Vector* WorldToCamera(Vector* out, float x, float y, float z) const;
  Vector* CameraToWorld(Vector* out, float x, float y, float z) const;
  Vector* DirectionToCamera(Vector* out, float x, float y, float z) const;
  Vector* CameraToWorldDirection(Vector* out, float x, float y, float z) const;
  // Object points into camera space through the object-to-world matrix; in and out
  // may be the same array.
  void PointsToCamera(Matrix objectMatrix, const Vector* in, Vector* out, int32_t count) const;
  // With replaceDepth a Central projection answers -5,000,000 / (z + 0.05) as depth
  // (nearer is more negative); every other case keeps the camera depth.
  Vector* CameraToScreen(Vector* out, float x, float y, float z, int32_t replaceDepth) const;
  // CameraToScreen in place with depth replacement.
  void ProjectPoints(int32_t count, Vector* points) const;
  Vector* ScreenToCamera(Vector* out, float wx, float wy, float z) const;
  // Window position with the camera-space depth as z.
  Vector* WorldToScreen(Vector* out, float x, float y, float z) const;
  Vector* ScreenToWorld(Vector* out, float wx, float wy, float z) const;
  // The world point under the window position at the camera depth of the
  // reference; behind a Central or Parallel camera at the camera plane.
  Vector* ScreenToWorldAt(Vector* out, float wx, float wy, Vector reference) const;

  // Clipping (view_clipping.cpp). Near-plane clipping applies to the Central and
  // Parallel projections only; the other types see everything as in front.
  int32_t IsInsideView(const float* x, const float* y) const;
  int32_t IsInFront(const Vector* cameraPoint) const;
  // 0 when the segment lies wholly beyond one edge; else 1 with the outcodes
  // (1 left, 2 right, 4 above, 8 below).
  int32_t ComputeOutcodes(const Vector* a, const Vector* b, int32_t* codeA, int32_t* codeB) const;
  int32_t ClipLineToView(Vector* a, Vector* b) const;
  int32_t ClipLineNear(Vector* a, Vector* b) const;
  // Polygons with vertex colours (and texture coordinates in the UV forms; null
  // attribute arrays are skipped), written back in place: the arrays need room for
  // the result, at most kClipCapacity points. A result that would not fit there is
  // dropped (count 0).
  void ClipPolygonNear(int32_t count, Vector* points, Vector* colours, int32_t* outCount) const;
  void ClipPolygonNearUV(int32_t count, Vector* points, Vector* colours, Vector* uvs,
                         int32_t* outCount) const;
  void ClipPolygonToView(int32_t count, Vector* points, Vector* colours, int32_t* outCount) const;
  void ClipPolygonToViewUV(int32_t count, Vector* points, Vector* colours, Vector* uvs,
                           int32_t* outCount) const;
  // 1 when the projected box reaches into the view. crossesBorder tells whether it
  // needs clipping against the rectangle, crossesCamera whether it reaches behind
  // the camera plane.
  int32_t IsBoxVisible(Vector centre, Vector halfSize, Matrix objectMatrix, int32_t* crossesBorder,
                       int32_t* crossesCamera) const;

  // Camera to world: offset = eye, v1 = picture right, v2 = up, v3 = viewing direction.
  Matrix cameraMatrix;
  Matrix worldToCamera;
  int32_t projection = 0;
  int32_t filmBars = FILM_BARS_NONE;
  // Inclusive window edges.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // The film frame along the barred axis, from the view's origin.
  int32_t filmStart = 0;
  int32_t filmEnd = 0;
  // Window position of the optical axis (x, y).
  Vector centre;
  // Pixels per camera unit (x, y); y is negative, as window y runs downward.
  Vector scale;
  // Oblique shear (x, y), used by projections 8 to 11 only.
  Vector shear;
};

// The camera matrix of a projection type: the camera itself for Central and
// Parallel, fixed axes at the camera's position for the others. The two shear
// reals are written for the oblique types 8 to 11 only; an unknown type gives
// identity axes.
Matrix* GetViewTypeMatrix(Matrix camera, int32_t projection, Matrix* out, float* shear);
// Keeps the offset, sets the axes to the identity.
void ResetMatrixAxes(Matrix* m);

}  // namespace vorlan
