/*
 * Turns a camera, a view rectangle and a film shape into two mutually inverse matrices, a centre
 * and a scale, and maps points between world, camera and window space with them. SetCamera has to
 * run before the mappings, as it derives all of these. World points pass through worldToCamera and
 * then CameraToScreen, which divides by depth for the Central type and shears the oblique ones;
 * ScreenToCamera and CameraToWorld take the same path backwards. The way back needs a depth from
 * the caller, since a window position alone does not fix a point.
 */
#include "objects/view_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "objects/camera_object.h"
#include "platform/math/rotation.h"

namespace vorlan {

namespace {

// Depth factor of the Central projection at or behind the eye: 1 / 0.05.
constexpr double kNearFactor = 20.0;
// Added to z before dividing, so the factor at z = 0 is 1 / 0.05 = 20, the same as kNearFactor,
// and the projection has no jump at the plane.
constexpr double kNearOffset = 0.05;
// The replaced depth is the factor times this: z = 0 gives 20 * -5000000 = -100000000, and farther
// points rise towards 0, so the order in depth is kept.
constexpr double kDepthScale = -5000000.0;
// Pixels per camera unit per unit of focal length and view width.
constexpr double kCentralScale = 0.02;
constexpr double kParallelScale = 1.0 / 1024.0;

// A range test, so it holds only while the types that GetViewTypeMatrix gives a shear have
// adjacent values.
bool IsOblique(int32_t projection) {
  return projection >= PROJECTION_MILITARY && projection <= PROJECTION_GENTLEMAN;
}

bool IsFinitePositive(float v) {
  return std::isfinite(v) && v > 0.0f;
}

// Converting a double outside the int32_t range is undefined behaviour, hence the clamp before the
// cast.
int32_t ClampToLong(double v) {
  return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                            double(std::numeric_limits<int32_t>::max())));
}

// The exclusive edge made inclusive, without wrapping at the smallest long.
int32_t InclusiveEdge(int32_t exclusive) {
  return exclusive == std::numeric_limits<int32_t>::min() ? exclusive : exclusive - 1;
}

Matrix AxesOf(Vector v1, Vector v2, Vector v3) {
  return Matrix(Vector(), v1, v2, v3);
}

// Camera axes of the types 2..7, in type order.
const Matrix kFixedAxes[] = {
    AxesOf({0, 0, -1}, {0, 1, 0}, {1, 0, 0}),   // Left
    AxesOf({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}),   // Right
    AxesOf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}),    // Front
    AxesOf({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}),  // Back
    AxesOf({1, 0, 0}, {0, 0, 1}, {0, -1, 0}),   // Top
    AxesOf({1, 0, 0}, {0, 0, -1}, {0, 1, 0}),   // Bottom
};

const Matrix& ObliqueAxes() {
  static const Matrix axes = [] {
    Matrix m;
    HpbToMatrix(m, 2.6179938f, -1.5707964f, 0.0f);
    return m;
  }();
  return axes;
}

const Matrix& IsometricAxes() {
  static const Matrix axes = [] {
    Matrix m;
    HpbToMatrix(m, -3.9269907f, -0.7853982f, 0.0f);
    return m;
  }();
  return axes;
}

Vector NormalizedOrZero(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0.0) return Vector();
  return Vector(float(x / length), float(y / length), float(z / length));
}

// The dimetric view looks from the angle t: the inverse of the frame whose axes
// are (cos t, sin t, w), (0, 1, w) and their cross product.
const Matrix& DimetricAxes() {
  static const Matrix axes = [] {
    const double t = 3.2637657012293966;
    const double s = std::sin(t);
    const double c = std::cos(t);
    const double root = std::sqrt(1.0 - s);
    // Equals -sqrt(-s), so the sine must not be positive. Here s is about -0.122 and w about
    // -0.349; an angle with a positive sine would give NaN.
    const double w = -std::sqrt(root * root - 1.0);
    const Vector a = NormalizedOrZero(c, s, w);
    // Before scaling, the dot product of both axes is s + w * w = s - s = 0. They are therefore
    // perpendicular, and with n they form an orthonormal frame.
    const Vector b = NormalizedOrZero(0.0, 1.0, w);
    Vector n;
    VectorCross(n, a, b);
    Matrix m;
    MatrixInvert(m, AxesOf(a, b, n));
    m.offset = Vector();
    return m;
  }();
  return axes;
}

// The axes of the matrix with the given offset.
Matrix WithOffset(const Matrix& axes, const Vector& offset) {
  return Matrix(offset, axes.v1, axes.v2, axes.v3);
}

}  // namespace

// Keeps the camera's position in every case, but its rotation only for Central and Parallel. shear
// may be null, and types without a shear leave its values alone. An unknown type gets the axes of
// a default Matrix.
Matrix* GetViewTypeMatrix(Matrix camera, int32_t projection, Matrix* out, float* shear) {
  Matrix result;
  result.offset = camera.offset;
  const auto setShear = [shear](float x, float y) {
    if (!shear) return;
    shear[0] = x;
    shear[1] = y;
  };
  switch (projection) {
    case PROJECTION_CENTRAL:
    case PROJECTION_PARALLEL:
      result = camera;
      break;
    case PROJECTION_LEFT:
    case PROJECTION_RIGHT:
    case PROJECTION_FRONT:
    case PROJECTION_BACK:
    case PROJECTION_TOP:
    case PROJECTION_BOTTOM:
      // The index requires the rows of kFixedAxes to follow the enum order from PROJECTION_LEFT
      // on.
      result = WithOffset(kFixedAxes[projection - PROJECTION_LEFT], camera.offset);
      break;
    case PROJECTION_MILITARY:
    case PROJECTION_FROG:
    case PROJECTION_BIRD:
      result = WithOffset(ObliqueAxes(), camera.offset);
      // CameraToScreen subtracts shear.y * z * scale.y, and scale.y is negative, so one unit of
      // depth moves a point down by 1, 2 or 0.5 units of height.
      setShear(0.0f, projection == PROJECTION_MILITARY ? 1.0f : projection == PROJECTION_FROG ? 2.0f : 0.5f);
      break;
    case PROJECTION_GENTLEMAN: {
      // Both parts are about 0.354, and 0.125 + 0.125 = 0.25, so one unit of depth shifts a point
      // by 0.5 units along the diagonal, to the right and up.
      const float s = float(std::sqrt(0.125));
      setShear(s, -s);
      break;
    }
    case PROJECTION_ISOMETRIC:
      result = WithOffset(IsometricAxes(), camera.offset);
      break;
    case PROJECTION_DIMETRIC:
      result = WithOffset(DimetricAxes(), camera.offset);
      break;
    default:
      break;
  }
  *out = result;
  return out;
}

void ResetMatrixAxes(Matrix* m) {
  *m = Matrix(m->offset, Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
}

// Takes exclusive right and bottom edges and stores them inclusive. A null camera stands for a
// default CameraInfo.
void ViewProjection::SetCamera(const CameraInfo* camera, Matrix matrix, int32_t viewLeft, int32_t viewTop,
                               int32_t viewRight, int32_t viewBottom, float filmWidth, float filmHeight,
                               float viewPixelX, float viewPixelY, float filmPixelX, float filmPixelY,
                               int32_t noFilmBars) {
  const CameraInfo defaults;
  const CameraInfo& info = camera ? *camera : defaults;
  filmStart = filmEnd = 0;
  filmBars = FILM_BARS_NONE;
  projection = info.GetProjection();

  left = viewLeft;
  top = viewTop;
  right = InclusiveEdge(viewRight);
  bottom = InclusiveEdge(viewBottom);
  // An empty or inverted rectangle counts as one pixel, so the scales stay finite.
  const double w = double(std::max<int64_t>(1, int64_t(viewRight) - viewLeft));
  // Subtracted in 64 bits, since the distance between two extreme int32_t edges would overflow.
  const double h = double(std::max<int64_t>(1, int64_t(viewBottom) - viewTop));
  centre = Vector(float(viewLeft + w * 0.5), float(viewTop + h * 0.5), 0.0f);

  float focal = info.GetFocal();
  // An unusable focal length goes through SetFocal on a copy, so the limits of CameraInfo decide
  // the value used here.
  if (!IsFinitePositive(focal)) {
    CameraInfo clamped = info;
    clamped.SetFocal(focal);
    focal = clamped.GetFocal();
  }
  const bool pixelsUsable = IsFinitePositive(viewPixelX) && IsFinitePositive(viewPixelY);
  const double viewAspect = pixelsUsable ? double(viewPixelX) / viewPixelY : 1.0;
  double sx = focal * w * (projection == PROJECTION_CENTRAL ? kCentralScale : kParallelScale);
  // Negative because window y grows downwards. With a focal length of 512 and w = 400, sx is 4096
  // for Central and 200 for the other types.
  double sy = -(viewAspect * sx);

  // Bars need a real film and real pixel shapes; anything else shows the whole view.
  const bool filmUsable = pixelsUsable && IsFinitePositive(filmWidth) && IsFinitePositive(filmHeight) &&
                          IsFinitePositive(filmPixelX) && IsFinitePositive(filmPixelY);
  if (!noFilmBars && filmUsable) {
    const double filmAspect = double(filmWidth) / filmHeight;
    const double pixelAspect = (double(viewPixelY) / viewPixelX) * (double(filmPixelX) / filmPixelY);
    const double c = filmAspect * (h / w) * pixelAspect;
    // The film's shape relative to the view's. A 320 x 160 film in a 400 x 300 view with square
    // pixels gives 2 * 0.75 = 1.5: it fills the width, 200 rows high, with bars of 50 and a film
    // from 50 to 250.
    if (c > 1.0) {
      const double filmHeightPixels = std::trunc(w * (double(filmHeight) / filmWidth) *
                                                 (double(viewPixelX) / viewPixelY) *
                                                 (double(filmPixelY) / filmPixelX));
      const double bar = std::trunc((h - filmHeightPixels) * 0.5);
      if (bar > 0.0) {
        filmBars = FILM_BARS_TOP_BOTTOM;
        filmStart = ClampToLong(bar);
        filmEnd = ClampToLong(h - bar);
      }
    } else {
      // The film fills the height and is narrower than the view, so the scales shrink to its
      // width. A 240 x 240 film in a 400 x 300 view gives c = 0.75, a width of 300 and bars of 50.
      sx *= c;
      sy *= c;
      const double filmWidthPixels = std::trunc(h * filmAspect * pixelAspect);
      const double bar = std::trunc((w - filmWidthPixels) * 0.5);
      if (bar > 0.0) {
        filmBars = FILM_BARS_LEFT_RIGHT;
        filmStart = ClampToLong(bar);
        filmEnd = ClampToLong(w - bar);
      }
    }
  }
  scale = Vector(float(sx), float(sy), 0.0f);

  // Starts from the current shear, so a type without one keeps the earlier values; the mappings
  // read them only for oblique types.
  float shearValues[2] = {shear.x, shear.y};
  Matrix viewMatrix;
  GetViewTypeMatrix(matrix, projection, &viewMatrix, shearValues);
  shear.x = shearValues[0];
  shear.y = shearValues[1];
  SetCameraMatrix(viewMatrix);
}

// Sets both matrices together, as the mappings rely on each being the inverse of the other. The
// view type is not applied here.
void ViewProjection::SetCameraMatrix(Matrix matrix) {
  cameraMatrix = matrix;
  MatrixInvert(worldToCamera, matrix);
}

// Unlike SetCamera, stores the edges as given, so right and bottom must already be inclusive.
// Centre and scale stay as they were.
void ViewProjection::SetViewRect(int32_t viewLeft, int32_t viewTop, int32_t viewRight, int32_t viewBottom) {
  left = viewLeft;
  top = viewTop;
  right = viewRight;
  bottom = viewBottom;
}

Matrix* ViewProjection::GetCameraMatrix(Matrix* out) const {
  *out = cameraMatrix;
  return out;
}

Matrix* ViewProjection::GetWorldToCameraMatrix(Matrix* out) const {
  *out = worldToCamera;
  return out;
}

void ViewProjection::GetFrame(int32_t* outLeft, int32_t* outTop, int32_t* outRight, int32_t* outBottom) const {
  *outLeft = filmBars == FILM_BARS_LEFT_RIGHT ? filmStart : left;
  *outRight = filmBars == FILM_BARS_LEFT_RIGHT ? filmEnd : right;
  *outTop = filmBars == FILM_BARS_TOP_BOTTOM ? filmStart : top;
  *outBottom = filmBars == FILM_BARS_TOP_BOTTOM ? filmEnd : bottom;
}

Vector* ViewProjection::WorldToCamera(Vector* out, float x, float y, float z) const {
  Vector::MulMatrixTo(*out, Vector(x, y, z), worldToCamera);
  return out;
}

Vector* ViewProjection::CameraToWorld(Vector* out, float x, float y, float z) const {
  Vector::MulMatrixTo(*out, Vector(x, y, z), cameraMatrix);
  return out;
}

Vector* ViewProjection::DirectionToCamera(Vector* out, float x, float y, float z) const {
  Vector::MulMatrixDirection(*out, Vector(x, y, z), worldToCamera);
  return out;
}

Vector* ViewProjection::CameraToWorldDirection(Vector* out, float x, float y, float z) const {
  Vector::MulMatrixDirection(*out, Vector(x, y, z), cameraMatrix);
  return out;
}

void ViewProjection::PointsToCamera(Matrix objectMatrix, const Vector* in, Vector* out, int32_t count) const {
  Matrix objectToCamera;
  MatrixMul(objectToCamera, worldToCamera, objectMatrix);
  for (int32_t i = 0; i < count; ++i) {
    // Copied first, so that in and out may be the same array.
    const Vector p = in[i];
    Vector::MulMatrixTo(out[i], p, objectToCamera);
  }
}

// replaceDepth matters only for Central; the other types return z unchanged. With centre.x = 200,
// scale.x = 4096, x = 10 and z = 99.95, f is 0.01 and the window x is 609.6.
Vector* ViewProjection::CameraToScreen(Vector* out, float x, float y, float z, int32_t replaceDepth) const {
  if (projection == PROJECTION_CENTRAL) {
    // At or behind the eye (and for a depth that is no number) the factor of z = 0.
    const double f = z > 0.0f ? 1.0 / (double(z) + kNearOffset) : kNearFactor;
    *out = Vector(float(centre.x + x * f * scale.x), float(centre.y + y * f * scale.y),
                  replaceDepth ? float(f * kDepthScale) : z);
    return out;
  }
  double wx = double(x) * scale.x + centre.x;
  double wy = double(y) * scale.y + centre.y;
  if (IsOblique(projection)) {
    wx += double(shear.x) * z * scale.x;
    wy -= double(shear.y) * z * scale.y;
  }
  *out = Vector(float(wx), float(wy), z);
  return out;
}

void ViewProjection::ProjectPoints(int32_t count, Vector* points) const {
  for (int32_t i = 0; i < count; ++i) {
    const Vector p = points[i];
    CameraToScreen(&points[i], p.x, p.y, p.z, 1);
  }
}

// Undoes CameraToScreen in reverse order: shear, centre and scale, then the depth factor. It needs
// a non-zero scale and the camera-space z, not a replaced depth. For Central, z must not be
// negative, because the forward way then uses the fixed factor 20 instead of z.
Vector* ViewProjection::ScreenToCamera(Vector* out, float wx, float wy, float z) const {
  double sx = wx;
  double sy = wy;
  if (IsOblique(projection)) {
    sx -= double(scale.x) * shear.x * z;
    sy += double(scale.y) * shear.y * z;
  }
  double x = (sx - centre.x) / scale.x;
  double y = (sy - centre.y) / scale.y;
  if (projection == PROJECTION_CENTRAL) {
    x *= double(z) + kNearOffset;
    y *= double(z) + kNearOffset;
  }
  *out = Vector(float(x), float(y), z);
  return out;
}

Vector* ViewProjection::WorldToScreen(Vector* out, float x, float y, float z) const {
  Vector c;
  WorldToCamera(&c, x, y, z);
  return CameraToScreen(out, c.x, c.y, c.z, 0);
}

Vector* ViewProjection::ScreenToWorld(Vector* out, float wx, float wy, float z) const {
  Vector c;
  ScreenToCamera(&c, wx, wy, z);
  return CameraToWorld(out, c.x, c.y, c.z);
}

Vector* ViewProjection::ScreenToWorldAt(Vector* out, float wx, float wy, Vector reference) const {
  Vector c;
  WorldToCamera(&c, reference.x, reference.y, reference.z);
  float depth = c.z;
  // Keeps the depth in the range where ScreenToCamera reverses the Central projection; a reference
  // behind the camera is treated as lying on the plane z = 0.
  if ((projection == PROJECTION_CENTRAL || projection == PROJECTION_PARALLEL) && depth < 0.0f) depth = 0.0f;
  return ScreenToWorld(out, wx, wy, depth);
}

}  // namespace vorlan
