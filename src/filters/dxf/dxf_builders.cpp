// Faces, lines, circles and arcs of a DXF drawing, the face groups that collect
// faces of one layer and colour, and the outline fill and extrusion the
// polylines use too.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "filters/dxf/dxf_geometry.h"
#include "filters/kit/import_cleanup.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "geometry/triangulation/triangulator.h"
#include "platform/math/rotation.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

// Turns faces, lines, circles and arcs into polygon and spline objects. Faces and thick lines are
// first gathered in the reader's list of face groups, by layer and colour, and become meshes when
// BuildDxfFaceGroups runs, so that call has to follow the last face. Thin lines are placed
// directly as splines, while a circle becomes a spline outline that ExtrudeDxfOutline and
// FillDxfOutline read for walls and caps before it is placed or deleted. A memory failure recorded
// in reader->result keeps the groups still waiting from being built.
constexpr int32_t kFaceArrayTag = 7502;
constexpr int32_t kFaceStep = 50;
// Past this a group takes no more faces: four points a face must stay below
// the billion elements an object may hold.
constexpr int32_t kGroupFull = 249999950;
constexpr float kSmoothingAngle = 1.0471976f;  // 60 degrees
constexpr float kDxfTwoPi = 6.2831855f;

struct DxfFace {
  Vector c[4];
};

// DXF writes a three-cornered face by repeating the third corner as the fourth.
bool IsTriangle(const DxfFace& face) { return !VectorNotEqual(&face.c[2], &face.c[3]); }

// Without settings, flat elements are dropped, while normals are still aligned.
int32_t TwoDElements(const DxfReader* reader) { return reader->settings ? reader->settings->dxf.elements2D : 0; }
int32_t AlignNormals(const DxfReader* reader) { return reader->settings ? reader->settings->dxf.alignNormals : 1; }

// Rounding down rather than towards zero keeps negative input in range: -0.25 gives 0.75, so -90
// degrees becomes 270.
float Frac(float x) { return x - std::floor(x); }

}  // namespace

// A node of the reader's list, newest first. It owns its faces array, which BuildDxfFaceGroups
// frees together with the node. The first count entries of capacity are in use, and full is set
// once the limit is reached, after which the group is passed over when faces are added.
struct DxfFaceGroup {
  char name[128] = {};
  int32_t count = 0;
  int32_t key = 0;
  int32_t full = 0;
  int32_t capacity = 0;
  DxfFace* faces = nullptr;
  DxfFaceGroup* next = nullptr;
};

// The number comes first because it cannot contain a colon, so a layer name with colons stays
// unambiguous: 3 and "A:B" give "3:A:B".
std::string FaceGroupKey(const char* layer, int32_t key) { return std::to_string(key) + ':' + layer; }

// The group that takes faces of the layer and colour: there is at most one,
// the newest of them.
DxfFaceGroup* FindOpenFaceGroup(DxfReader* reader, const char* layer, int32_t key) {
  // The index answers only while the group it was last brought up to is still the head of the
  // list. A head that differs, or a key that cannot be allocated, leads to the plain walk below.
  if (reader->faceGroups == reader->faceGroupIndexTop) {
    try {
      ++reader->visits;
      auto found = reader->faceGroupIndex.find(FaceGroupKey(layer, key));
      if (found == reader->faceGroupIndex.end()) return nullptr;
      // An older group of the same key need not be looked for, since a new one is opened only when
      // no open one was found.
      return found->second->full ? nullptr : found->second;
    } catch (const std::bad_alloc&) {
    }
  }
  // Clearing the top along with the index makes the next IndexFaceGroup call rebuild it if the
  // list is not empty.
  reader->faceGroupIndex.clear();
  reader->faceGroupIndexTop = nullptr;
  DxfFaceGroup* group = reader->faceGroups;
  while (group && (group->full || group->key != key || std::strcmp(group->name, layer) != 0)) {
    ++reader->visits;
    group = group->next;
  }
  return group;
}

// Indexes the group just pushed when the index held the list below it.
void IndexFaceGroup(DxfReader* reader, DxfFaceGroup* group) {
  // Expects the group to be the head of the list already, with next pointing at the former head.
  if (group->next != reader->faceGroupIndexTop) {
    // Changed elsewhere: indexed anew, oldest first so that the newest stays.
    reader->faceGroupIndex.clear();
    reader->faceGroupIndexTop = nullptr;
    std::vector<DxfFaceGroup*> all;
    try {
      for (DxfFaceGroup* g = group->next; g; g = g->next) {
        ++reader->visits;
        all.push_back(g);
      }
      for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // Full groups are left out because they could not be returned anyway.
        if (!(*it)->full) reader->faceGroupIndex[FaceGroupKey((*it)->name, (*it)->key)] = *it;
      }
    } catch (const std::bad_alloc&) {
      reader->faceGroupIndex.clear();
      return;
    }
  }
  try {
    // Replaces the entry of a full group with the same key. The top moves only after the insertion
    // succeeded, so it does not vouch for an entry that is not there.
    reader->faceGroupIndex[FaceGroupKey(group->name, group->key)] = group;
    reader->faceGroupIndexTop = group;
  } catch (const std::bad_alloc&) {
    reader->faceGroupIndex.clear();
    reader->faceGroupIndexTop = nullptr;
  }
}

// Gives the three angles SetRotation takes for the orientation of these axes.
Vector DxfAxesRotation(const DxfAxes& a) {
  Vector hpb;
  AxesToHpb(hpb, a.x.x, a.x.y, a.x.z, a.y.x, a.y.y, a.y.z, a.z.x, a.z.y, a.z.z);
  return hpb;
}

// Derives the drawing's x and y axes from the extrusion alone, and normalises the extrusion in
// place. For (0, 0, -1) the x axis is (-1, 0, 0) and the y axis (0, 1, 0), which is why mirrored
// entities change the sign of x.
void DxfArbitraryAxes(Vector* xAxis, Vector* yAxis, Vector* extrusion) {
  Vector n;
  Vector::Normalized(n, *extrusion);
  *extrusion = n;
  Vector x;
  // Within 1/64 of the z axis the cross product of z and n would be close to zero, so x is taken
  // from the y axis crossed with n instead.
  if (std::fabs(n.x) < 0.015625f && std::fabs(n.y) < 0.015625f) {
    x = Vector(n.z, 0.0f, -n.x);
  } else {
    x = Vector(-n.y, n.x, 0.0f);
  }
  Vector::Normalized(*xAxis, x);
  VectorCross(*yAxis, n, *xAxis);
}

// The drawing has z pointing up where the scene has y.
void SwapYZ(Vector* v) { std::swap(v->y, v->z); }

// Stores the corners without creating a scene object. If memory runs out, the face is left out,
// the faces already stored remain, and the result is set.
void AddDxfFaceToGroup(DxfReader* reader, const char* layer, const Vector& c0, const Vector& c1, const Vector& c2,
                       const Vector& c3, int32_t key) {
  DxfFaceGroup* group = FindOpenFaceGroup(reader, layer, key);
  if (!group) {
    group = new (std::nothrow) DxfFaceGroup();
    if (!group) {
      reader->result = FILE_RESULT_MEMORY;
      return;
    }
    group->key = key;
    StrCopyBounded(group->name, layer, kDxfNameLength);
    group->next = reader->faceGroups;
    reader->faceGroups = group;
    // Has to come after the push, since the index compares the new group's next pointer with its
    // own top.
    IndexFaceGroup(reader, group);
  }
  // Capacity goes 0, 50, 100, 200 and so on up to the limit. A group that reaches the limit is
  // marked full below, so it does not come back here to grow.
  if (group->count == group->capacity) {
    // Geometric growth: the same array with linear copying.
    const int32_t grown = std::min(std::max(group->capacity * 2, kFaceStep), kGroupFull);
    auto* faces = static_cast<DxfFace*>(MemAllocArray(grown, int32_t(sizeof(DxfFace)), kFaceArrayTag));
    if (!faces) {
      reader->result = FILE_RESULT_MEMORY;
      return;
    }
    if (group->faces) std::memcpy(faces, group->faces, size_t(group->count) * sizeof(DxfFace));
    MemFree(group->faces);
    group->faces = faces;
    group->capacity = grown;
  }
  group->faces[group->count++] = DxfFace{{c0, c1, c2, c3}};
  if (group->count >= kGroupFull) group->full = 1;
}

// Counts the triangles first, because the object is created with its final sizes.
void BuildDxfFaceGroup(DxfReader* reader, DxfFaceGroup* group) {
  if (!group || !group->faces) return;
  int32_t triangles = 0;
  for (int32_t i = 0; i < group->count; ++i) triangles += IsTriangle(group->faces[i]) ? 1 : 0;
  const int32_t quadrangles = group->count - triangles;
  // Four points a face less one for each triangle: two quadrangles and one triangle need 12 - 1 =
  // 11.
  PolygonObject* object = CreatePolygonObject(group->name, 4 * group->count - triangles, 0, triangles, quadrangles);
  if (!object) {
    reader->result = FILE_RESULT_MEMORY;
    return;
  }
  AssignAciMaterial(reader, object, group->key);
  Vector* points = object->GetPoints();
  Triangle* tri = object->GetTriangles();
  Quadrangle* quad = object->GetQuadrangles();
  // Index of the current face's first point. Faces share no points until OptimisePoints merges
  // them.
  int32_t k = 0;
  for (int32_t i = 0; i < group->count; ++i) {
    const DxfFace& face = group->faces[i];
    const int32_t corners = IsTriangle(face) ? 3 : 4;
    for (int32_t c = 0; c < corners; ++c) points[k + c] = face.c[c];
    if (corners == 3) {
      *tri++ = Triangle{k, k + 1, k + 2};
    } else {
      *quad++ = Quadrangle{k, k + 1, k + 2, k + 3};
    }
    k += corners;
  }
  // Points merge first, so that faces which then coincide or collapse are cleaned.
  if (!OptimisePoints(object) || !CleanPolygonsAndBuildEdges(object)) {
    // The object has not been placed yet, so it has to be deleted here.
    object->Delete(1);
    reader->result = FILE_RESULT_MEMORY;
    return;
  }
  object->SetSmoothing(1, kSmoothingAngle);
  if (AlignNormals(reader)) AlignPolygonNormals(object, 0);
  PlaceDxfObject(reader, object);
}

// Builds the groups and frees them in the same pass. A structure error in the file does not stop
// the building, so the faces read up to then still appear.
void BuildDxfFaceGroups(DxfReader* reader) {
  for (DxfFaceGroup* group = reader->faceGroups; group;) {
    DxfFaceGroup* next = group->next;
    // After a failed build the rest are only freed.
    if (reader->result == FILE_RESULT_OK || reader->result == FILE_RESULT_STRUCTURE) BuildDxfFaceGroup(reader, group);
    MemFree(group->faces);
    delete group;
    group = next;
  }
  // An empty list makes a second call harmless. The index may still hold freed groups, but its top
  // then differs from the head, and the next search clears it before use.
  reader->faceGroups = nullptr;
}

void AddDxfFace(DxfReader* reader, const char* layer, const Vector& p0, const Vector& p1, const Vector& p2,
                const Vector& p3, int32_t solid, DxfEntity* entity) {
  if (IsDxfLayerFrozen(reader, layer)) return;
  const int32_t key = GetDxfEntityColor(reader, layer);
  const DxfAxes axes = DxfSceneAxes(entity->extrusion);
  const Vector t = DxfScale(axes.z, entity->thickness);
  const Vector in[4] = {p0, p1, p2, p3};
  // Corners in the order of the outline: a SOLID's third and fourth corners cross.
  const int32_t order[2][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}};
  Vector c[4], top[4];
  for (int32_t i = 0; i < 4; ++i) {
    // For a SOLID, (1,2), (4,2), (1,5), (4,5) becomes the outline (1,2), (4,2), (4,5), (1,5).
    // Equal third and fourth corners stay the last two either way, so triangles are still
    // recognised.
    c[i] = DxfThroughAxes(in[order[solid ? 1 : 0][i]], axes.x, axes.y, axes.z);
    top[i] = DxfAdd(c[i], t);
  }
  AddDxfFaceToGroup(reader, layer, c[0], c[1], c[2], c[3], key);
  if (entity->thickness == 0.0f) return;
  AddDxfFaceToGroup(reader, layer, top[0], top[1], top[2], top[3], key);
  // Bottom, top and four sides make six faces that share corners once merged. If the third and
  // fourth corners coincide, the side between them has no width and is left to the cleaning in
  // BuildDxfFaceGroup.
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t j = (i + 1) % 4;
    AddDxfFaceToGroup(reader, layer, c[i], c[j], top[j], top[i], key);
  }
}

void AddDxfLine(DxfReader* reader, const char* layer, const Vector& p0, const Vector& p1, DxfEntity* entity) {
  if (IsDxfLayerFrozen(reader, layer)) return;
  if (entity->thickness != 0.0f) {
    // Both ends are used as given, without the entity's axes; the extrusion supplies just the
    // direction of the thickness. The sum is made in drawing coordinates, so y and z are exchanged
    // afterwards on all four corners.
    const Vector t = DxfScale(entity->extrusion, entity->thickness);
    Vector c[4] = {p0, p1, DxfAdd(p1, t), DxfAdd(p0, t)};
    for (Vector& v : c) SwapYZ(&v);
    AddDxfFaceToGroup(reader, layer, c[0], c[1], c[2], c[3], GetDxfEntityColor(reader, layer));
    return;
  }
  if (!TwoDElements(reader)) return;
  SplineObject* spline = CreateSplineObject(layer, 2);
  if (!spline) {
    reader->result = FILE_RESULT_MEMORY;
    return;
  }
  Vector* points = spline->GetPoints();
  points[0] = p0;
  points[1] = p1;
  SwapYZ(&points[0]);
  SwapYZ(&points[1]);
  PlaceDxfObject(reader, spline);
}

void AddDxfCircle(DxfReader* reader, const char* layer, const Vector& centre, float radius, float startAngle,
                  float endAngle, DxfEntity* entity) {
  const float thickness = entity->thickness;
  if ((!TwoDElements(reader) && thickness == 0.0f) || IsDxfLayerFrozen(reader, layer)) return;
  const DxfAxes axes = DxfSceneAxes(entity->extrusion);
  // Folds both angles into one turn. An end of 360 becomes 0 and is lifted by a full turn below,
  // as is 10 for an arc from 350. Equal angles therefore mean a full circle.
  float start = kDxfTwoPi * Frac(startAngle / 360.0f);
  float end = kDxfTwoPi * Frac(endAngle / 360.0f);
  // An infinite angle has become NaN in Frac by now, so this also catches it before the point
  // count is computed.
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(radius)) return;
  if (end <= start) end += kDxfTwoPi;
  const Vector c = DxfThroughAxes(centre, axes.x, axes.y, axes.z);
  const Vector t = DxfScale(axes.z, thickness);
  const float step = reader->circleStep;
  const float sweep = end - start;
  const int32_t closed = double(sweep) * 57.29577951308232 >= 360.0 ? 1 : 0;
  // Rounds the number of steps up, with 0.001 taken off so that rounding noise adds no extra step.
  // At 5 degrees a step, 90 degrees gives 18 steps and 19 points, while a closed circle has 72
  // points and does not repeat the first.
  const int32_t count = int32_t((sweep + step - 0.001f) / step) + (closed ? 0 : 1);
  SplineObject* spline = CreateSplineObject(layer, count);
  if (!spline) {
    reader->result = FILE_RESULT_MEMORY;
    return;
  }
  spline->data.closed = closed;
  Vector* points = spline->GetPoints();
  for (int32_t k = 0; k < count; ++k) {
    // Shortens the last step to end on the arc: at 5 degrees a step, the twentieth point of a 92
    // degree arc is at 92, not 95.
    const float a = std::min(start + float(k) * step, end);
    const Vector onCircle = DxfAdd(DxfScale(axes.x, std::cos(a)), DxfScale(axes.y, std::sin(a)));
    points[k] = DxfAdd(c, DxfScale(onCircle, radius));
  }
  const Vector rotation = DxfAxesRotation(axes);
  spline->SetRotation(rotation.x, rotation.y, rotation.z);
  // With thickness the outline only serves to make the walls and caps, and is deleted afterwards.
  const bool keep = TwoDElements(reader) && thickness == 0.0f;
  if (thickness != 0.0f) ExtrudeDxfOutline(reader, spline, &t, 0, rotation);
  if (closed && !FillDxfOutline(reader, spline, t, rotation)) reader->result = FILE_RESULT_MEMORY;
  if (keep) {
    PlaceDxfObject(reader, spline);
  } else {
    spline->Delete(1);
  }
}

// Returns 0 when the filled object cannot be created, which callers take as lack of memory. An
// outline that cannot be triangulated simply stays unfilled and returns 1.
int32_t FillDxfOutline(DxfReader* reader, SceneObject* outline, const Vector& offset, const Vector& rotation) {
  const int32_t count = outline->GetPointCount();
  const Vector* points = outline->GetPoints();
  // Three corners are the face as the file has them: a triangulation would
  // begin at a corner of its own choosing, and turn one with two corners at
  // one place either way.
  const int32_t single[3] = {0, 1, 2};
  int32_t triangleCount = 1;
  int32_t* triangles = nullptr;
  if (count != 3 && !TriangulateOutline(count, points, &triangleCount, &triangles)) return 1;
  const int32_t* corners = count == 3 ? single : triangles;
  PolygonObject* object = CreatePolygonObject(outline->GetName(), count, 0, triangleCount, 0);
  if (!object) {
    MemFree(triangles);
    return 0;
  }
  AssignAciMaterial(reader, object, -1);
  object->SetRotation(rotation.x, rotation.y, rotation.z);
  std::copy(points, points + count, object->GetPoints());
  Triangle* out = object->GetTriangles();
  for (int32_t i = 0; i < triangleCount; ++i) out[i] = Triangle{corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]};
  MemFree(triangles);
  if (!BuildEdges(object)) reader->result = FILE_RESULT_MEMORY;
  // A non-zero offset adds the opposite cap, so a thick circle ends up as one wall and two caps.
  if (Vector::AnyDiffers(offset, 0.0f)) {
    if (SceneObject* copy = object->Clone(1, nullptr, 0)) {
      Vector* moved = copy->GetPoints();
      for (int32_t i = 0; i < copy->GetPointCount(); ++i) moved[i] = DxfAdd(moved[i], offset);
      PlaceDxfObject(reader, copy);
    }
  }
  PlaceDxfObject(reader, object);
  return 1;
}

void ExtrudeDxfOutline(DxfReader* reader, SceneObject* outline, const Vector* offset, int32_t ring,
                       const Vector& rotation) {
  const int32_t c = outline->GetPointCount();
  const Vector* points = outline->GetPoints();
  // The outline has to be a spline, although the parameter type admits other objects.
  const int32_t closed = static_cast<SplineObject*>(outline)->data.closed;
  // A ring holds ring A, its first point again, ring B and its first point again.
  const int32_t n = ring ? c - 2 : c;
  if (n < 2 || (ring && n % 2)) return;
  const int32_t h = n / 2;
  // Each point gives a near edge, a far edge and an upright. In an open outline the last point has
  // just the upright, so 19 points make 55 edges and 18 quadrangles. The loop below must write
  // exactly these numbers.
  const int32_t edges = ring || closed ? 3 * n : 3 * n - 2;
  const int32_t quadrangles = ring || closed ? n : n - 1;
  PolygonObject* object = CreatePolygonObject(outline->GetName(), 2 * n, edges, 0, quadrangles);
  if (!object) {
    reader->result = FILE_RESULT_MEMORY;
    return;
  }
  AssignAciMaterial(reader, object, -1);
  object->SetRotation(rotation.x, rotation.y, rotation.z);
  Vector* out = object->GetPoints();
  for (int32_t i = 0; i < n; ++i) {
    // Skips the repeated first point of ring A. With 10 outline points n is 8 and h is 4, so
    // points 0 to 3 and 5 to 8 are taken.
    out[i] = points[ring && i >= h ? i + 1 : i];
    out[n + i] = DxfAdd(out[i], *offset);
  }
  Edge* edge = object->GetEdges();
  Quadrangle* quad = object->GetQuadrangles();
  for (int32_t i = 0; i < n; ++i) {
    int32_t k = i + 1;
    if (ring) {
      // Each ring wraps within its own half: with h = 4, point 3 joins 0 and point 7 joins 4.
      k = i < h ? (i + 1) % h : h + (i + 1) % h;
    } else if (closed) {
      k = (i + 1) % n;
    }
    if (k < n) {
      *edge++ = Edge{i, k};
      *edge++ = Edge{n + i, n + k};
      *quad++ = Quadrangle{i, k, n + k, n + i};
    }
    *edge++ = Edge{i, n + i};
  }
  object->SetSmoothing(1, kSmoothingAngle);
  CleanPolygons(object);
  PlaceDxfObject(reader, object);
}

}  // namespace vorlan
