/*
 * Builds discs, cylinder mantles and cone mantles, and puts whole cylinders and cones together
 * from them. BuildRoundPart counts the elements, creates the object, has a Fill function write
 * points and polygons, and inserts the part only once it is complete. BuildCylinder and BuildCone
 * make the mantle first and hang discs below it through AddCap. If a cap fails, the mantle is
 * taken out again, so the caller gets the complete solid or null.
 */
#include "geometry/primitives/round_parts.h"

#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/command_defaults.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kCapTwoName = 4489;
constexpr int32_t kCapOneName = 4490;
constexpr int32_t kBaseName = 4498;
constexpr int64_t kMaxElements = 1000000000;

struct Counts {
  int64_t points, edges, triangles, quadrangles;
};

// Counts in 64 bits, so 3 * n cannot overflow before the bound is checked. A mantle of 8 segments
// has 16 points, 24 edges and 8 quadrangles; a disc or cone of 8 has 9 points, 16 edges and 8
// triangles.
Counts CountsOf(RoundPartKind kind, int64_t n) {
  if (kind == ROUND_MANTLE) return {2 * n, 3 * n, 0, n};
  return {n + 1, 2 * n, n, 0};
}

void FillDisc(SceneObject* part, int32_t n, float r, int32_t flag, float step) {
  Vector* p = part->GetPoints();
  for (int32_t i = 0; i < n; ++i) {
    const double a = i * double(step);
    p[i] = Vector(float(r * std::sin(a)), 0.0f, float(r * std::cos(a)));
  }
  p[n] = Vector(0, 0, 0);
  Triangle* t = part->GetTriangles();
  for (int32_t i = 0; i < n; ++i) {
    if (flag) {
      // The order i, i + 1, centre gives a normal along +y; the other branch reverses it.
      AppendTriangle(t, i, (i + 1) % n, n);
    } else {
      AppendTriangle(t, n, (i + 1) % n, i);
    }
  }
}

int32_t FillMantle(SceneObject* part, int32_t n, float r, float height, float step) {
  auto* uvTag = static_cast<UVTag*>(part->MakeTag(TAG_UV, 2 * n, nullptr));
  if (!uvTag) return 0;
  // The seam's points are not doubled: with n = 4, u runs 1, 0.75, 0.5, 0.25 and the last
  // quadrangle goes from 0.25 back to 1, hence the cyclic mark.
  uvTag->xCyclic = 1;
  auto* uv = static_cast<UVCoord*>(uvTag->GetData());
  Vector* p = part->GetPoints();
  for (int32_t i = 0; i < n; ++i) {
    const double a = i * double(step);
    const float x = float(r * std::sin(a)), z = float(r * std::cos(a));
    // Even indices form the lower ring, odd ones the upper; the quadrangles and edges below rely
    // on this.
    p[2 * i] = Vector(x, -height / 2, z);
    p[2 * i + 1] = Vector(x, height / 2, z);
    const float u = 1.0f - float(i) / float(n);
    uv[2 * i] = {u, 1.0f};
    uv[2 * i + 1] = {u, 0.0f};
  }
  Quadrangle* q = part->GetQuadrangles();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t next = 2 * ((i + 1) % n);
    AppendQuadrangle(q, 2 * i, next, next + 1, 2 * i + 1);
  }
  Edge* e = part->GetEdges();
  // Counting from 1 lets i % n close the rings: for n = 4 the last round joins 6 to 0, 7 to 1 and
  // 6 to 7.
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = 2 * i;
    AppendEdge(e, k - 2, 2 * (i % n));
    AppendEdge(e, k - 1, 2 * (i % n) + 1);
    AppendEdge(e, k - 2, k - 1);
  }
  return 1;
}

// Here height is half the cone's height: the rim lies at -height and the apex at +height, with the
// origin halfway between.
void FillCone(SceneObject* part, int32_t n, float r, float height, float step) {
  Vector* p = part->GetPoints();
  for (int32_t i = 0; i < n; ++i) {
    const double a = i * double(step);
    p[i] = Vector(float(r * std::sin(a)), -height, float(r * std::cos(a)));
  }
  p[n] = Vector(0, height, 0);
  Triangle* t = part->GetTriangles();
  for (int32_t i = 0; i < n; ++i) AppendTriangle(t, i, (i + 1) % n, n);
}

// Disc and cone share their edges: the rim and the spokes to the centre or apex.
void WriteFanEdges(SceneObject* part, int32_t n) {
  Edge* e = part->GetEdges();
  for (int32_t i = 1; i <= n; ++i) {
    AppendEdge(e, i - 1, i % n);
    AppendEdge(e, i - 1, n);
  }
}

// Takes a part out of the document (or its parent) before it goes.
void DestroyPart(SceneObject* part) {
  part->Unlink();
  part->Delete(1);
}

SceneObject* AddCap(Document* document, SceneObject* mantle, int32_t nameId, int32_t n, float r, int32_t flag,
                    float y) {
  SceneObject* cap = BuildRoundPart(document, ROUND_DISC, GetResString(nameId), n, r, 0.0f, flag, mantle);
  if (cap) cap->SetPosition(0.0f, y, 0.0f);
  return cap;
}

}  // namespace

SceneObject* BuildRoundPart(Document* document, RoundPartKind kind, const char* name, int32_t n, float r,
                            float height, int32_t flag, SceneObject* parent) {
  if (n < 1) return nullptr;
  const Counts c = CountsOf(kind, n);
  // There are n triangles or n quadrangles, fewer than the points, so these two tests cover all
  // four casts below.
  if (c.points > kMaxElements || c.edges > kMaxElements) return nullptr;
  PolygonObject* part = CreatePolygonObject(name, int32_t(c.points), int32_t(c.edges), int32_t(c.triangles),
                                            int32_t(c.quadrangles));
  if (!part) return nullptr;
  const float step = 6.2831855f / float(n);
  int32_t ok = 1;
  if (kind == ROUND_DISC) {
    FillDisc(part, n, r, flag, step);
    WriteFanEdges(part, n);
  } else {
    ok = part->SetSmoothing(1, 0.0f);
    if (ok && kind == ROUND_MANTLE) ok = FillMantle(part, n, r, height, step);
    if (ok && kind == ROUND_CONE) {
      FillCone(part, n, r, height, step);
      WriteFanEdges(part, n);
    }
  }
  if (!ok) {
    part->Delete(1);
    return nullptr;
  }
  part->Update();
  // A parent wins over the document. With neither, the part is returned unlinked and the caller
  // has to place or delete it.
  if (parent) {
    part->InsertUnder(parent);
  } else if (document) {
    document->InsertObject(part, nullptr, nullptr, 1);
  }
  return part;
}

SceneObject* BuildCylinder(Document* document, const CylinderDefaults& record) {
  SceneObject* mantle = BuildRoundPart(document, ROUND_MANTLE, record.name, record.segments, record.radius,
                                       record.height, 1, nullptr);
  if (!mantle || !record.caps) return mantle;
  const float y = record.height / 2;
  // The upper cap faces up and the lower one down, so both look outward. Each goes in as first
  // child, so the one made last stands first.
  if (!AddCap(document, mantle, kCapTwoName, record.segments, record.radius, 1, y) ||
      !AddCap(document, mantle, kCapOneName, record.segments, record.radius, 0, -y)) {
    DestroyPart(mantle);
    return nullptr;
  }
  return mantle;
}

// Passes half the height, as FillCone expects: a height of 200 puts rim and base at y = -100 and
// the apex at 100.
SceneObject* BuildCone(Document* document, const ConeDefaults& record) {
  SceneObject* mantle = BuildRoundPart(document, ROUND_CONE, record.name, record.segments, record.radius,
                                       record.height / 2, 1, nullptr);
  if (!mantle || !record.base) return mantle;
  if (!AddCap(document, mantle, kBaseName, record.segments, record.radius, 0, -record.height / 2)) {
    DestroyPart(mantle);
    return nullptr;
  }
  return mantle;
}

}  // namespace vorlan
