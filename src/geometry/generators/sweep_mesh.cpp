/*
 * Lays the rings of every contour of a group out as one mesh with edges, polygons and UVs.
 * CountSweepMesh works out the array sizes first, CreateMeshWithUV allocates them, and
 * BuildSweepMesh then fills them through cursors that move on with each appended element. The fill
 * loops must append exactly what was counted, so a change to either needs the same change in the
 * other. FindHoles runs in between and decides which contours get their polygons turned round.
 */
#include "geometry/generators/sweep_mesh.h"

#include <utility>
#include <vector>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/triangulation/contour_tree.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

int32_t CountSweepMesh(const ContourGroup* group, int32_t closed, int32_t rings, int32_t segments, int32_t split,
                       SweepCounts* out) {
  *out = SweepCounts();
  // Zero segments are allowed and give rings with nothing between them. More segments than rings
  // are refused, since a ring has at most one successor.
  if (!group || rings < 1 || segments < 0 || segments > rings) return 0;
  const int64_t r = rings;
  const int64_t s = segments;
  for (int32_t j = 0; j < group->count; ++j) {
    const int64_t c = group->entries[j].count;
    if (c < 0) return 0;
    // A closed contour has as many sides as points, an open one a side less; an empty open contour
    // must give 0 here, not -1.
    const int64_t sides = closed ? c : (c > 0 ? c - 1 : 0);
    // For a closed contour of 4 points with 3 rings and 2 segments this adds 12 points, 4 * 3 + 4
    // * 2 = 20 edges and 8 quadrangles, or when split 16 triangles and 28 edges.
    out->points += r * c;
    out->edges += sides * r + c * s;
    if (split) {
      out->triangles += 2 * sides * s;
      out->edges += sides * s;
    } else {
      out->quadrangles += sides * s;
    }
    // Every total that passes also fits in an int32_t, which the narrowing casts in BuildSweepMesh
    // rely on.
    if (out->points > kMaxSweepCount || out->edges > kMaxSweepCount || out->triangles > kMaxSweepCount ||
        out->quadrangles > kMaxSweepCount)
      return 0;
  }
  return 1;
}

PolygonObject* CreateMeshWithUV(const char* name, int32_t points, int32_t edges, int32_t triangles,
                                int32_t quadrangles) {
  PolygonObject* object = CreatePolygonObject(name, points, edges, triangles, quadrangles);
  if (!object) return nullptr;
  // Without its UV tag the object is deleted again, so callers get either both or null.
  if (!object->MakeTag(TAG_UV, points, nullptr)) {
    object->Delete(1);
    return nullptr;
  }
  return object;
}

namespace {

// Siblings share a depth and children lie one deeper, so even depths are holes and a contour
// inside a hole, at depth 3, is solid again.
void MarkHoles(const ContourNode* first, int32_t depth, std::vector<char>* holes) {
  for (const ContourNode* node = first; node; node = node->Next()) {
    if (node->index >= 0 && node->index < int32_t(holes->size())) (*holes)[node->index] = depth % 2 == 0;
    MarkHoles(node->Down(), depth + 1, holes);
  }
}

// Which contours of a closed group are holes: those inside an odd number of
// the others, as the caps' triangulation nests them, so that the walls meet
// the caps. Contours of a group turn alike, so a hole's wall must turn the
// other way to face into the hole. False when memory runs out.
bool FindHoles(const ContourGroup* group, int32_t closed, std::vector<char>* holes) {
  // Sized even when nothing is searched, because BuildSweepMesh reads an entry for each contour it
  // fills.
  holes->assign(size_t(group->count), 0);
  if (!closed || group->count < 2) return true;
  ContourNode* root = BuildContourTree(nullptr, const_cast<ContourGroup*>(group), group->count);
  if (!root) return false;
  // The root's children are the outer contours (depth 1), theirs the holes.
  MarkHoles(root->Down(), 1, holes);
  root->Delete(1);
  return true;
}

}  // namespace

PolygonObject* BuildSweepMesh(const char* name, const ContourGroup* group, int32_t closed, int32_t rings,
                              int32_t segments, int32_t split, const ContourGroup* vSource) {
  SweepCounts n;
  if (!CountSweepMesh(group, closed, rings, segments, split, &n)) return nullptr;
  std::vector<char> holes;
  // Done before the object exists, so a failure here leaves nothing to delete.
  if (!FindHoles(group, closed, &holes)) return nullptr;
  PolygonObject* object =
      CreateMeshWithUV(name, int32_t(n.points), int32_t(n.edges), int32_t(n.triangles), int32_t(n.quadrangles));
  if (!object) return nullptr;
  auto* uvs = static_cast<UVTag*>(object->GetTag(TAG_UV));
  uvs->xCyclic = closed ? 1 : 0;
  uvs->yCyclic = rings == segments ? 1 : 0;
  auto* uv = static_cast<UVCoord*>(uvs->GetData());
  Edge* edge = object->GetEdges();
  Triangle* triangle = object->GetTriangles();
  Quadrangle* quadrangle = object->GetQuadrangles();
  const int32_t total = int32_t(n.points);
  const ContourEntry* vEntry = vSource && vSource->count > 0 && vSource->entries[0].fractions ? &vSource->entries[0]
                                                                                             : nullptr;
  auto wrap = [total](int64_t i) { return total > 0 ? int32_t(i % total) : 0; };
  int64_t base = 0;
  for (int32_t j = 0; j < group->count; ++j) {
    const ContourEntry& e = group->entries[j];
    const int32_t c = e.count;
    if (c <= 0) continue;
    // Ring number rings wraps to ring 0, which is how the last segment of a cyclic sweep closes.
    // With 3 rings of 4 points and base 12, at(3, 1) is 13, the same as at(0, 1).
    auto at = [&](int32_t ring, int32_t l) { return wrap(base + int64_t(ring % rings) * c + l); };
    for (int32_t k = 0; k < rings; ++k) {
      float v = 1.0f;
      // Rings past the end of the v source fall back to the even spacing: with 4 segments ring 0
      // gets 1, ring 1 gets 0.75 and ring 4, if there is one, gets 0.
      if (vEntry && k < vEntry->count) {
        v = vEntry->fractions[k];
      } else if (segments > 0) {
        v = float(segments - k) / float(segments);
      }
      for (int32_t l = 0; l < c; ++l) {
        float u = 0.0f;
        if (e.fractions) {
          u = e.fractions[l];
        } else if (closed) {
          // Four points get 0, 0.25, 0.5 and 0.75 when closed, as the side back to the first
          // completes the turn; when open they get 0, 1/3, 2/3 and 1.
          u = float(l) / float(c);
        } else if (c > 1) {
          u = float(l) / float(c - 1);
        }
        uv[at(k, l)] = UVCoord{u, v};
      }
      if (closed) {
        for (int32_t l = 0; l < c; ++l) AppendEdge(edge, at(k, l), at(k, (l + 1) % c));
      } else {
        for (int32_t l = 0; l + 1 < c; ++l) AppendEdge(edge, at(k, l), at(k, l + 1));
      }
    }
    for (int32_t k = 1; k <= segments; ++k) {
      for (int32_t l = 0; l < c; ++l) AppendEdge(edge, at(k - 1, l), at(k, l));
    }
    for (int32_t k = 0; k < segments; ++k) {
      // Closed contours name a side by its end point, 1 to c, where c wraps to point 0; open ones
      // by its start point, 0 to c - 2, which is no side at all for a single point.
      const int32_t first = closed ? 1 : 0;
      const int32_t last = closed ? c : c - 2;
      for (int32_t l = first; l <= last; ++l) {
        int32_t a, b, cc, d;
        if (closed) {
          a = at(k, l - 1);
          b = at(k + 1, l - 1);
          cc = at(k + 1, l % c);
          d = at(k, l % c);
        } else {
          a = at(k, l);
          b = at(k + 1, l);
          cc = at(k + 1, l + 1);
          d = at(k, l + 1);
        }
        // Swapping b and d reverses the turn but keeps a and cc in place, so the diagonal below is
        // right for both directions.
        if (holes[size_t(j)]) std::swap(b, d);
        if (split) {
          AppendTriangle(triangle, a, b, cc);
          AppendTriangle(triangle, a, cc, d);
          AppendEdge(edge, a, cc);
        } else {
          AppendQuadrangle(quadrangle, a, b, cc, d);
        }
      }
    }
    base += int64_t(rings) * c;
  }
  return object;
}

}  // namespace vorlan
