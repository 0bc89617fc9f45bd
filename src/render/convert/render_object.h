#pragma once
// One rendered plane, sky, sphere or polygon mesh in world space: the flat
// record the scene conversion fills once per frame and every later stage of the
// renderer reads instead of the scene hierarchy. Records live in the frame pool,
// cleared, so every field starts at zero.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/polygon_elements.h"

namespace vorlan {

struct FaceDepthBound;
struct GridNode;
struct TextureLayer;
struct UVCoord;

enum : uint8_t {
  RENDER_PLANE = 0,
  RENDER_SKY = 1,
  RENDER_SPHERE = 2,
  RENDER_MESH = 3,
};

// The most render workers a picture uses; one tested-face set per worker.
inline constexpr int32_t kMaxRenderWorkers = 16;

struct RenderObject {
  // What a ray query reads of a mesh it meets comes first, in two cache lines:
  // spread over the record it was six or seven lines a mesh, cold for most of
  // the meshes of a large scene.
  Vector* points;   // meshes: in world space (conversion)
  Triangle* triangles;
  Quadrangle* quadrangles;
  float* trianglePlanes;    // 5 reals per triangle (preparation)
  float* quadranglePlanes;  // 6 reals per quadrangle (preparation)
  int32_t triangleCount;
  int32_t quadrangleCount;
  int32_t firstTriangleIndex;  // planes and spheres: the object's element index
  int32_t firstQuadrangleIndex;
  int32_t testedFacesBytes;
  uint8_t kind;
  uint8_t castsShadows;
  uint8_t seeThrough;
  uint8_t shadowTransparent;
  uint32_t* testedFaces[kMaxRenderWorkers];

  // Filled by the conversion.
  Vector upAxis;    // unit second axis of the global matrix; a floor's normal
  Vector centre;    // floor, sphere: global position; mesh: box centre; sky: zero
  Vector halfSize;  // mesh: box half size; sphere: (r, r, r)
  UVCoord* uvData;   // only when the UV tag has one element per point
  Vector* uvwData;   // likewise, moved into world space
  int32_t pointCount;
  float smoothingAngle;
  // The motion-blur tag's strength in force (1 = 100 %); 0 without one.
  float motionBlur;
  float visibility;
  // Maps a point at the frame time to where it was at the previous frame, seen
  // relative to the camera.
  Matrix motionMatrix;
  uint8_t smooth;
  uint8_t receivesShadows;
  uint8_t uvCyclicX;
  uint8_t uvCyclicY;
  TextureLayer* layers;
  int32_t layerCount;
  RenderObject* layerOwner;  // whose layers these are: itself, an ancestor's record or null

  // Filled by the render context's object preparation; zero until then.
  // Sphere: first line, last line, first column, last column; mesh: the
  // object's line range, then one per face; first word -1 when out of view.
  int32_t* screen;
  // Mesh in view: its points in camera space, made with the screen record, so
  // that the scan-line pass does not map every face's corners on every line.
  Vector* cameraPoints;
  // Mesh in view: per face with lines in its screen record, its plane's normal
  // in camera space, made once instead of on every line the face crosses.
  Vector* cameraNormals;
  // Mesh in view, central projection: per face with lines, per run of faces
  // and for the whole mesh, the columns their spans can take and a depth below
  // all they give (mesh_records.h), so that what is hidden on a line is stepped
  // over before its spans are made.
  FaceDepthBound* faceDepthBounds;
  int16_t* smoothNormals;     // packed, per point or per face corner
  int16_t* uvwSmoothNormals;  // the same over the UVW points
  uint8_t inView;
  uint8_t hasTextures;
  // Set while an out-of-view mesh's plane records and smooth normals are not
  // made yet: only ray queries read them, and in a large scene most such meshes
  // are never entered. Made by the grid build of its node, under the node's
  // lock, or by a query over all objects (mesh_records.h).
  uint8_t recordsDeferred;
  // Set while a mesh's quadrangles are not split yet: its split waits for the
  // object step (in view) or for its deferred records (out of view,
  // mesh_records.h), and its faces must not be read before.
  uint8_t splitDeferred;
  // Nonzero for a mesh whose split waited: the element indices it holds, the
  // most its split can give (ElementEntries).
  int32_t reservedElements;
  GridNode* gridNode;  // the smallest enclosing node of the acceleration structure
  uint8_t skipped;  // by the current ray query
};

// Element indices an object holds, in table order: a mesh's faces or the
// range reserved for its split, none for a faceless mesh; 1 for any other.
inline int64_t ElementEntries(const RenderObject& o) {
  if (o.kind != RENDER_MESH) return 1;
  return o.reservedElements ? o.reservedElements : int64_t(o.triangleCount) + o.quadrangleCount;
}

}  // namespace vorlan
