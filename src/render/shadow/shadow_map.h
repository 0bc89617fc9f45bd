#pragma once
// A light's depth map for soft shadows, seen through one of up to six light
// cameras. Maps live outside the frame pool (tracked memory); the first
// context frees them. Built before the workers render, then only read.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "objects/view_projection.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/convert/render_object.h"

namespace vorlan {

class Bitmap;
class DialogWindow;

// Arrays one drawing thread keeps from object to object: a sphere's mesh, its
// faces made once, and the camera-space points. Given back on destruction.
class ShadowDrawScratch {
 public:
  ShadowDrawScratch() = default;
  ~ShadowDrawScratch();
  ShadowDrawScratch(const ShadowDrawScratch&) = delete;
  ShadowDrawScratch& operator=(const ShadowDrawScratch&) = delete;
  // The sphere's mesh of the given segments; null when memory is short.
  const RenderObject* SphereMesh(const RenderObject& sphere, int32_t segments);
  // Room for count points; null when memory is short.
  Vector* Points(int32_t count);

 private:
  void KeepSphere(const RenderObject& made, int32_t segments);
  RenderObject sphere_{};
  int32_t segments_ = 0;
  Vector* points_ = nullptr;
  int32_t room_ = 0;
};

class ShadowMap {
 public:
  // The maps a light can have: a spot's one, a point light's six cube faces.
  static constexpr int32_t kMapsPerLight = 6;
  // What a texel holds before anything is drawn into it.
  static constexpr float kEmptyDepth = 1e10f;
  // Room around a cube face's film, so the filter window of a point on the
  // face's edge still lies inside the map.
  static constexpr int32_t kCubeBorder = 7;
  static constexpr int32_t kMaskCells = 16;
  static constexpr int32_t kMaxFilterRadius = 4;
  // Side of the squares whose nearest depths a finished map keeps.
  static constexpr int32_t kBlockTexels = 16;

  ShadowMap();
  virtual ~ShadowMap() { Free(); }
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Tracked memory under the given tag; null when short.
  static void* operator new(size_t size, int32_t tag) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, int32_t tag) noexcept;

  // The depth a light camera's z is stored as: smaller is nearer the light.
  static float StoredDepth(float z) { return -10000000.0f / (z + 1.0f); }

  void Free();
  // 1, or 0 when the depth buffer cannot be allocated. Size, radius and bias
  // are limited to what the map handles. With fillAtFirstDraw the texels are
  // set empty only once an object comes to be drawn, so a map that sees
  // nothing never writes its buffer. With texels (room for the limited size
  // squared, kept by the caller until the map is freed) the map draws there
  // instead of allocating a buffer of its own.
  int32_t Init(const Matrix& lightMatrix, float focal, int32_t size, int32_t filterRadius, float bias,
               int32_t cube, bool fillAtFirstDraw = false, float* texels = nullptr);
  // Spheres and meshes only; an object the map cannot take is skipped. A
  // thread drawing many objects passes its scratch.
  void DrawObject(const RenderObject* object, ShadowDrawScratch* scratch = nullptr);
  // Whether the map draws an object, how it lies to the map's view, and rows
  // that hold every texel it writes.
  struct Reach {
    bool drawn = false;
    int32_t crossesBorder = 0, crossesCamera = 0;
    int32_t firstRow = 0, lastRow = -1;
  };
  Reach ReachOf(const RenderObject& object) const;
  // Draws the part of a drawn object (its reach) that falls in the rows given:
  // threads drawing different rows of one map never write the same texel.
  void DrawReached(const RenderObject& object, const Reach& reach, ShadowDrawScratch& scratch, int32_t firstRow,
                   int32_t lastRow);
  // Sets the rows' texels empty.
  void FillRows(int32_t firstRow, int32_t lastRow);
  // The table of the squares' nearest depths, not yet filled in; false when
  // short of memory.
  bool MakeBlockTable();
  // Fills in the squares of the rows (whole squares), which threads drawing
  // bands of rows do for theirs; once every row is in, the drawing sets
  // nearestKept and Finish takes the table as it is.
  void KeepNearestOfRows(int32_t firstRow, int32_t lastRow);
  bool nearestKept = false;
  // Points hold map x, y (truncated to texels) and stored depth.
  void FillPolygon(int32_t count, const Vector* points);
  void FillTriangle(const Vector* a, const Vector* b, const Vector* c);
  // The same fill stepping the edges of every triangle, short ones too.
  void FillTriangleStepped(const Vector* a, const Vector* b, const Vector* c);
  // Triangles over at most this many rows (bottom row less top) are filled
  // with their rows unrolled.
  static constexpr int32_t kShortTriangleRows = 8;
  // x0, x1 in 24.8 fixed point; each texel keeps the nearer depth.
  void FillSpan(int32_t row, int32_t x0, int32_t x1, float d0, float d1);
  static void SortTriangleByY(const Vector** corners);
  // Drops the depths of an empty map, builds the filter masks and shows the
  // map (ShowDebugPicture).
  void Finish(Bitmap* output, DialogWindow* window);
  // Draws a map that keeps its depths into output in red levels when the
  // debug flag word asks for it; nothing without output.
  void ShowDebugPicture(Bitmap* output, DialogWindow* window) const;
  // Light camera screen position and stored depth: 0 in shadow .. 1 fully lit.
  float Lookup(float x, float y, float depth) const;
  float LookupCoarse(float x, float y, float depth) const;

  int32_t width = 256;
  int32_t height = 256;
  int32_t filterMask[kMaskCells][kMaskCells] = {};
  float* depthBuffer = nullptr;  // null when the map is empty
  // The nearest depth of each square of kBlockTexels, row by row, made by
  // Finish; null before, or when short of memory.
  float* blockNearest = nullptr;
  int32_t blockColumns = 0, blockRows = 0;
  int32_t border = 0;
  int32_t filterRadius = 2;
  float filterNormaliser = 100.0f;
  float bias = 0.05f;
  ViewProjection camera;
  // Set from Init until the texels are set empty (fillAtFirstDraw).
  std::atomic<bool> unfilled{false};

 private:
  // Sets the texels empty if Init left them.
  void FillAtFirstDraw();
  // False when Init was given the texels.
  bool ownsDepths_ = true;
  void DrawSpan(float* line, int32_t x0, int32_t x1, float d0, float d1);
  // Rows of the map (inside it) that a drawing step writes, and no others.
  struct Rows {
    int32_t first, last;
  };
  // The faces of a mesh whose camera-space points all lie in front of the
  // map's plane, and of one some of whose points lie behind it.
  void DrawFacesInFront(const RenderObject& mesh, Vector* points, int32_t crossesBorder, Rows rows);
  void DrawFacesAcrossThePlane(const RenderObject& mesh, const Vector* points, int32_t crossesBorder, Rows rows);
  // Camera-space corners of a polygon with a corner behind the map's plane.
  void DrawCrossingPolygon(int32_t count, Vector* polygon, Rows rows);
  // Map x, y and the projection's replaced depth of the corners.
  void FillTouchedTexels(const Vector& a, const Vector& b, const Vector& c, Rows rows);
  void FillPolygonIn(int32_t count, const Vector* points, Rows rows);
  void FillTriangleIn(const Vector* a, const Vector* b, const Vector* c, Rows rows, bool shortOnes = true);
  // Corners sorted by row, the rows 1 .. kShortTriangleRows apart.
  void FillShortTriangleOf(const Vector& top, const Vector& middle, const Vector& bottom, Rows rows);
  template <int32_t Steps, int32_t Middle>
  void FillShortTriangle(const Vector& top, const Vector& middle, const Vector& bottom, int32_t y0, Rows rows);
  void BuildFilterMasks();
  void BuildBlockNearest();
  // False when no texel of the rectangle (inside the map) lies at or before
  // depth, judged by the squares' nearest depths.
  bool MayOcclude(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow, float depth) const;
  // The texel keeps the nearer of its depth and the new one.
  static void KeepNearer(float* texel, float depth) {
    if (depth < *texel) *texel = depth;
  }
  void DrawDebugPicture(Bitmap* output, DialogWindow* window) const;
};

// The texels along a side of a light's map for its map-size byte.
int32_t ShadowMapSize(uint8_t sizeByte);

// The faces of the cube around a point light, numbered as the maps' slots.
// The light's frame turned towards a face: offset kept.
Matrix CubeFaceMatrix(int32_t face, const Matrix& light);
// The face a light-space direction falls on (face 0 with the point unchanged
// for a spot) and the point in that face's camera coordinates.
int32_t CubeFaceOf(const Vector& p, int32_t spot, Vector* faceCoordinates);

// The filtered light factor of the maps at a world point: 0 .. 1.
float ShadowFactor(const Vector& point, const Matrix& inverseLightMatrix, int32_t spot,
                   ShadowMap* const* slots);
// The coarse factor for a light-space point of a visible-light sample.
float VisibleLightShadow(const Vector& lightPoint, int32_t spot, ShadowMap* const* slots);

}  // namespace vorlan
