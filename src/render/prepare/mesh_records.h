#pragma once
// What the ray queries and the scan-line rasteriser need of one render mesh:
// its face plane records, its smooth normals, and the sample lines each face
// can cover.
#include <cstdint>

#include "render/convert/render_object.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/sample_box.h"

namespace vorlan {

class RecordBlock;

// Plane records from records, normals and planes filled. 1 ok, 0 out of memory.
int32_t MakePlaneRecords(RecordBlock& records, RenderObject* mesh);

// For a smoothed mesh with faces: the smooth normals over its plane records,
// and with UVW points the same over the faces spanned by them. 1 ok (also
// when there is nothing to smooth), 0 out of memory; temporary blocks are
// freed on every path.
int32_t MakeSmoothNormals(RecordBlock& records, RenderObject* mesh);

// What MakePlaneRecords and MakeSmoothNormals take of a reserved RecordBlock.
int64_t MeshRecordBytes(const RenderObject& mesh);

// Room for the screen record of a mesh: two longs plus two per face.
inline int64_t MeshScreenWords(const RenderObject& mesh) {
  return 2 + 2 * (int64_t(mesh.triangleCount) + mesh.quadrangleCount);
}

// Fills a mesh's screen record from its camera-space points: per face its
// first and last line clamped to the region, or (-1, -1) when it has no normal,
// lies wholly behind the camera plane (with clip) or outside the region; then
// the object's line range in words 0 and 1, or -1 when no face is in view.
// rangeOf(p0, p1, p2) gives a triangle's SampleBox. True when a face is in view.
template <class RangeOf>
bool FillMeshScreenRecord(const RenderObject& mesh, const Vector* camera, int32_t clip, const SampleRegion& region,
                          const RangeOf& rangeOf, int32_t* screen) {
  int32_t first = kSampleBoxEmpty, last = -kSampleBoxEmpty;
  int32_t* face = screen + 2;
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
    face += 2;
  };
  auto hasNormal = [](const float* record) { return record[0] != 0.0f || record[1] != 0.0f || record[2] != 0.0f; };
  for (int32_t i = 0; i < mesh.triangleCount; ++i) {
    const Triangle& t = mesh.triangles[i];
    const Vector &p0 = camera[t.a], &p1 = camera[t.b], &p2 = camera[t.c];
    const bool behind = clip && p0.z < 0.0f && p1.z < 0.0f && p2.z < 0.0f;
    const bool visible = hasNormal(mesh.trianglePlanes + i * kTrianglePlaneReals) && !behind;
    store(visible, visible ? rangeOf(p0, p1, p2) : SampleBox{});
  }
  for (int32_t i = 0; i < mesh.quadrangleCount; ++i) {
    const Quadrangle& q = mesh.quadrangles[i];
    const Vector &p0 = camera[q.a], &p1 = camera[q.b], &p2 = camera[q.c], &p3 = camera[q.d];
    const bool behind = clip && p0.z < 0.0f && p1.z < 0.0f && p2.z < 0.0f && p3.z < 0.0f;
    const bool visible = hasNormal(mesh.quadranglePlanes + i * kQuadranglePlaneReals) && !behind;
    store(visible, visible ? UniteBoxes(rangeOf(p0, p1, p2), rangeOf(p0, p2, p3)) : SampleBox{});
  }
  const bool any = first <= last;
  screen[0] = any ? first : -1;
  screen[1] = any ? last : -1;
  return any;
}

}  // namespace vorlan
