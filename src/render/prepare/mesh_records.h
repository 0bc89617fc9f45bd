#pragma once
// What the ray queries and the scan-line rasteriser need of one render mesh:
// its face plane records, its smooth normals, and the sample lines each face
// can cover.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "render/convert/render_object.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/sample_box.h"

namespace vorlan {

class MemoryPool;
class PrepareScratch;
class RecordBlock;

// The bytes of a tested-face bit set over faces faces: whole 32-bit words.
inline int32_t TestedFaceSetBytes(int64_t faces) { return int32_t((faces + 31) / 32 * 4); }

// Plane records from records, normals and planes filled. 1 ok, 0 out of memory.
int32_t MakePlaneRecords(RecordBlock& records, RenderObject* mesh);

// For a smoothed mesh with faces: the smooth normals over its plane records,
// and with UVW points the same over the faces spanned by them. 1 ok (also
// when there is nothing to smooth), 0 out of memory; temporary blocks are
// freed on every path, or kept in scratch when given.
int32_t MakeSmoothNormals(RecordBlock& records, RenderObject* mesh, PrepareScratch* scratch = nullptr);

// What MakePlaneRecords and MakeSmoothNormals take of a reserved RecordBlock.
int64_t MeshRecordBytes(const RenderObject& mesh);

// True while the mesh's plane records and smooth normals are deferred. Safe
// beside a thread that makes them, which clears the flag last.
bool MeshRecordsDeferred(const RenderObject& mesh);

// Makes a deferred mesh's plane records and smooth normals from the pool (one
// block) and, with table, its element entries, then clears its flag; a mesh
// whose split waits is split first, within its element range, and its
// tested-face sets are read over its faces from then on. The caller holds the
// lock of the mesh's grid node, or no other thread runs. The records are the
// ones the preparation would have made. 1 ok (also when nothing was
// deferred), 0 out of memory, the flag left set.
int32_t MakeDeferredMeshRecords(MemoryPool* pool, RenderObject** table, RenderObject* mesh);

// The deferred records of every mesh without a grid node, which no grid build
// would make; after the node set, before the workers start. 1 ok, 0 out of memory.
int32_t MakeRecordsOfMeshesWithoutNode(RenderObject* objects, int32_t count, MemoryPool* pool, RenderObject** table);

// Faces (triangles, then quadrangles) per run of a mesh's screen record.
inline constexpr int32_t kFaceRunFaces = 32;

inline int64_t MeshFaceRuns(const RenderObject& mesh) {
  return (int64_t(mesh.triangleCount) + mesh.quadrangleCount + kFaceRunFaces - 1) / kFaceRunFaces;
}

// Room for the screen record of a mesh: two longs plus two per face plus two
// per run of faces.
inline int64_t MeshScreenWords(const RenderObject& mesh) {
  return 2 + 2 * (int64_t(mesh.triangleCount) + mesh.quadrangleCount) + 2 * MeshFaceRuns(mesh);
}

// The run ranges of a mesh's screen record, after its faces' ranges.
inline const int32_t* MeshFaceRunRanges(const RenderObject& mesh, const int32_t* screen) {
  return screen + 2 + 2 * (int64_t(mesh.triangleCount) + mesh.quadrangleCount);
}

// Where a face of a mesh in view can draw on the lines of its screen record:
// the columns its spans can take and a depth below every one they give, or
// NaN where none was made (the face is then never taken as hidden).
struct FaceDepthBound {
  int32_t firstColumn;
  int32_t lastColumn;
  float nearest;
};

inline constexpr FaceDepthBound kUnboundedFace{INT32_MIN, INT32_MAX, __builtin_nanf("")};

// A mesh's depth bounds: one per face, then one per run of kFaceRunFaces faces
// (over the faces of the run with lines), then one for the whole mesh.
inline int64_t MeshDepthBoundCount(const RenderObject& mesh) {
  return int64_t(mesh.triangleCount) + mesh.quadrangleCount + MeshFaceRuns(mesh) + 1;
}

// True when a face cannot change a one-layer line: every column it can take
// within first..last already holds a depth no greater than any it gives, and
// a layer is only replaced by a nearer one.
inline bool FaceHiddenOnLine(const FaceDepthBound& bound, const float* depths, int32_t first, int32_t last) {
  const int32_t lo = std::max(bound.firstColumn, first), hi = std::min(bound.lastColumn, last);
  for (int32_t x = lo; x <= hi; ++x) {
    if (!(depths[x] <= bound.nearest)) return false;
  }
  return true;
}

// Fills a mesh's screen record from its camera-space points: per face its
// first and last line clamped to the region, or (-1, -1) when it has no normal,
// lies wholly behind the camera plane (with clip) or outside the region; then
// the object's line range in words 0 and 1, or -1 when no face is in view;
// after the faces, per run of kFaceRunFaces faces the lines its faces cover,
// or (-1, -1), so that a sample line steps over the runs it cannot meet
// instead of reading every face's range on every line of a large mesh.
// rangeOf(p0, p1, p2) gives a triangle's SampleBox from its camera-space
// corners and a quadrangle's is the union of its triangles (p0, p1, p2) and
// (p0, p2, p3); or, where rangeOf takes a Triangle and a Quadrangle, it gives
// each face's from the face's point indices. True when a face is in view.
template <class RangeOf>
bool FillMeshScreenRecord(const RenderObject& mesh, const Vector* camera, int32_t clip, const SampleRegion& region,
                          const RangeOf& rangeOf, int32_t* screen) {
  int32_t first = kSampleBoxEmpty, last = -kSampleBoxEmpty;
  int32_t* face = screen + 2;
  // The runs' ranges grow face by face in the same pass.
  int32_t* run = screen + 2 + 2 * (int64_t(mesh.triangleCount) + mesh.quadrangleCount);
  int32_t runFirst = kSampleBoxEmpty, runLast = -kSampleBoxEmpty, runFaces = 0;
  auto closeRun = [&] {
    const bool covered = runFirst <= runLast;
    run[0] = covered ? runFirst : -1;
    run[1] = covered ? runLast : -1;
    run += 2;
    runFirst = kSampleBoxEmpty;
    runLast = -kSampleBoxEmpty;
    runFaces = 0;
  };
  auto store = [&](bool visible, const SampleBox& box) {
    if (!visible || BoxOutside(box, region)) {
      face[0] = face[1] = -1;
    } else {
      const SampleBox clamped = ClampBox(box, region);
      face[0] = clamped.y1;
      face[1] = clamped.y2;
      if (clamped.y1 < first) first = clamped.y1;
      if (clamped.y2 > last) last = clamped.y2;
    }
    if (face[0] >= 0) {
      runFirst = std::min(runFirst, face[0]);
      runLast = std::max(runLast, face[1]);
    }
    face += 2;
    if (++runFaces == kFaceRunFaces) closeRun();
  };
  auto hasNormal = [](const float* record) { return record[0] != 0.0f || record[1] != 0.0f || record[2] != 0.0f; };
  for (int32_t i = 0; i < mesh.triangleCount; ++i) {
    const Triangle& t = mesh.triangles[i];
    const Vector &p0 = camera[t.a], &p1 = camera[t.b], &p2 = camera[t.c];
    const bool behind = clip && p0.z < 0.0f && p1.z < 0.0f && p2.z < 0.0f;
    const bool visible = hasNormal(mesh.trianglePlanes + i * kTrianglePlaneReals) && !behind;
    if constexpr (std::is_invocable_v<const RangeOf&, const Triangle&>) {
      store(visible, visible ? rangeOf(t) : SampleBox{});
    } else {
      store(visible, visible ? rangeOf(p0, p1, p2) : SampleBox{});
    }
  }
  for (int32_t i = 0; i < mesh.quadrangleCount; ++i) {
    const Quadrangle& q = mesh.quadrangles[i];
    const Vector &p0 = camera[q.a], &p1 = camera[q.b], &p2 = camera[q.c], &p3 = camera[q.d];
    const bool behind = clip && p0.z < 0.0f && p1.z < 0.0f && p2.z < 0.0f && p3.z < 0.0f;
    const bool visible = hasNormal(mesh.quadranglePlanes + i * kQuadranglePlaneReals) && !behind;
    if constexpr (std::is_invocable_v<const RangeOf&, const Quadrangle&>) {
      store(visible, visible ? rangeOf(q) : SampleBox{});
    } else {
      store(visible, visible ? UniteBoxes(rangeOf(p0, p1, p2), rangeOf(p0, p2, p3)) : SampleBox{});
    }
  }
  const bool any = first <= last;
  screen[0] = any ? first : -1;
  screen[1] = any ? last : -1;
  if (runFaces > 0) closeRun();
  return any;
}

}  // namespace vorlan
