/*
 * Builds the caps and rounded rims at the ends of a swept body from its contours. Unless the
 * contour is constrained, InsetForRounding moves the contours by the radius, to the place where a
 * rounding has its first ring. BuildCaps works on copies: BuildRounding sweeps a copy through the
 * profile and leaves the last ring in it, then BuildCapObject triangulates what the copy holds, so
 * roundings have to come before caps. Inset and rounding share the same corner directions and so
 * agree at the corners.
 */
#include "geometry/generators/caps_rounding.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/generators/contour_groups.h"
#include "geometry/generators/sweep_mesh.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/object_centering.h"
#include "geometry/outline_normal.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/triangulation/contour_nesting.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr double kHalfPi = 1.5707963;
constexpr double kPi = 3.14159265358979323846;
constexpr float kSmoothingAngle = 1.0471976f;

// The direction a corner moves in (into a counter-clockwise contour's inside)
// and the factor that keeps the offset edges at the distance.
struct CornerFrame {
  Vector m;
  float h;
};

// a and b are the unit normals of the two edges at p within the contour's plane, and m points
// halfway between them. Moving p by distance / h along m keeps both edges at that distance, h
// being the cosine of half the turn. At a right angle h is 0.7071, so a distance of 10 moves the
// corner by 14.14.
CornerFrame Corner(const Vector& nref, const Vector& pp, const Vector& p, const Vector& pn) {
  Vector d, a, b;
  VectorSub(d, p, pp);
  VectorCross(a, nref, d);
  Vector::Normalized(a, a);
  VectorSub(d, pn, p);
  VectorCross(b, nref, d);
  Vector::Normalized(b, b);
  CornerFrame f;
  VectorAdd(f.m, a, b);
  Vector::Normalized(f.m, f.m);
  const float dot = VectorDot(a, b);
  // Rounding can push the dot product of unit vectors just past 1 or -1, where acos gives NaN.
  const double phi = dot >= 1.0f ? 0.0 : (dot <= -1.0f ? kPi : std::acos(double(dot)));
  f.h = float(std::cos(phi * 0.5));
  // Sharp corners would run far off: past a turn of 120 degrees the corner moves just twice the
  // distance, and the edges come closer than asked.
  if (f.h < 0.5f) f.h = 0.5f;
  return f;
}

CornerFrame CornerAt(const Vector& nref, const ContourEntry& e, int32_t l) {
  // Must not be 0. Adding it before the modulo keeps the previous index from turning negative at l
  // = 0.
  const int32_t c = e.count;
  return Corner(nref, e.points[(l + c - 1) % c], e.points[l], e.points[(l + 1) % c]);
}

// 1 moves a corner along m, -1 against it. Entry 0 follows the hull's flag, later entries the
// holes' flag.
float Sigma(int32_t entry, int32_t hullInwards, int32_t holeInwards) {
  const int32_t inwards = entry == 0 ? hullInwards : holeInwards;
  return inwards ? -1.0f : 1.0f;
}

Vector GroupNormal(const ContourGroup* group) {
  return ComputeOutlineNormal(group->entries[0].points, group->entries[0].count);
}

void Insert(Document* document, SceneObject* object, SceneObject* parent, int32_t unique) {
  if (document) {
    document->InsertObject(object, parent, nullptr, unique);
  } else if (parent) {
    object->InsertUnder(parent);
  }
}

}  // namespace

int32_t InsetContours(ContourGroup* group, float radius, int32_t hullInwards, int32_t holeInwards) {
  if (!group || group->count <= 0) return 1;
  const Vector nref = GroupNormal(group);
  for (int32_t j = 0; j < group->count; ++j) {
    ContourEntry& e = group->entries[j];
    if (e.count <= 0 || !e.points) continue;
    // A corner needs its neighbours at their old places, so the results are gathered here and
    // copied back at the end.
    auto* moved = static_cast<Vector*>(MemAllocArray(e.count, int32_t(sizeof(Vector)), kRebuiltTag));
    const float sigma = Sigma(j, hullInwards, holeInwards);
    // Without room for the moved copy the corners are taken one by one from
    // the points already moved; only a memory shortage reaches that path.
    for (int32_t l = 0; l < e.count; ++l) {
      const CornerFrame f = CornerAt(nref, e, l);
      Vector p;
      RealMulVector(p, sigma * radius / f.h, f.m);
      VectorAdd(p, p, e.points[l]);
      if (moved) {
        moved[l] = p;
      } else {
        e.points[l] = p;
      }
    }
    if (moved) {
      std::memcpy(e.points, moved, size_t(e.count) * sizeof(Vector));
      MemFree(moved);
    }
  }
  return 1;
}

// A constrained contour stays where it is, as its rounding starts on the contour itself.
int32_t InsetForRounding(ContourGroup* start, ContourGroup* end, CapsSettings caps, int32_t separate) {
  if (caps.contour == CONTOUR_CONSTRAIN || (!caps.roundStart && !caps.roundEnd)) return 1;
  if (separate) {
    if (caps.roundStart) InsetContours(start, caps.radiusStart, caps.hullInwards, caps.holeInwards);
    if (caps.roundEnd) InsetContours(end, caps.radiusEnd, caps.hullInwards, caps.holeInwards);
    return 1;
  }
  // Both ends move even if one alone is rounded; that one lends its radius. With the start rounded
  // by 5 and the end not, both use 5.
  InsetContours(start, caps.roundStart ? caps.radiusStart : caps.radiusEnd, caps.hullInwards, caps.holeInwards);
  InsetContours(end, caps.roundEnd ? caps.radiusEnd : caps.radiusStart, caps.hullInwards, caps.holeInwards);
  return 1;
}

void RoundingProfile(int32_t form, double x, double* inset, double* height) {
  double i = 0.0, h = 0.0;
  switch (form) {
    case ROUND_LINEAR:
      i = 1.0 - x;
      h = x;
      break;
    case ROUND_CONVEX:
      i = std::cos(x * kHalfPi);
      h = std::sin(x * kHalfPi);
      break;
    case ROUND_CONCAVE:
      i = 1.0 - std::cos((1.0 - x) * kHalfPi);
      h = 1.0 - std::sin((1.0 - x) * kHalfPi);
      break;
    case ROUND_HALF_CIRCLE:
      i = (std::cos(x * kPi) + 1.0) * 0.5;
      h = std::sin(x * kPi) * 0.5;
      break;
    case ROUND_ONE_STEP:
      i = x < 0.33 ? 1.0 : 0.0;
      h = x < 0.66 ? 0.0 : 1.0;
      break;
    case ROUND_TWO_STEPS:
      i = x < 0.2 ? 1.0 : (x < 0.6 ? 0.5 : 0.0);
      h = x < 0.4 ? 0.0 : (x < 0.8 ? 0.5 : 1.0);
      break;
    case ROUND_ENGRAVED:
      i = x == 0.0 ? 1.0 : 0.0;
      h = x < 0.5 ? 0.0 : -1.0;
      break;
    default:
      break;
  }
  *inset = i;
  *height = h;
}

// The stepped forms need fixed numbers that fit the thresholds in RoundingProfile: with 5 steps x
// is 0, 0.2, 0.4, 0.6, 0.8, 1, and inset and height become (1, 0), (0.5, 0), (0.5, 0.5), (0, 0.5),
// (0, 1), (0, 1). For the other forms the minimum of 1 keeps BuildRounding from dividing by 0.
int32_t RoundingSteps(int32_t form, int32_t steps) {
  if (form == ROUND_ONE_STEP || form == ROUND_ENGRAVED) return 3;
  if (form == ROUND_TWO_STEPS) return 5;
  return steps < 1 ? 1 : steps;
}

PolygonObject* BuildRounding(const char* name, ContourGroup* group, const Matrix& m, const Vector& direction,
                             int32_t steps, float radius, int32_t hullInwards, int32_t holeInwards, int32_t contour,
                             int32_t form) {
  if (!group || group->count <= 0) return nullptr;
  const int32_t s = RoundingSteps(form, steps);
  PolygonObject* object = BuildSweepMesh(name, group, 1, s + 1, s, 0, nullptr);
  if (!object) return nullptr;
  const Vector nref = GroupNormal(group);
  Vector n = nref;
  // Just n is turned towards the wanted side; nref keeps its sign, as Corner needs it to find the
  // contour's inside.
  if (VectorDot(nref, direction) < 0.0f) Vector::Negated(n, n);
  Vector* out = object->GetPoints();
  const int32_t total = object->GetPointCount();
  int64_t base = 0;
  for (int32_t j = 0; j < group->count; ++j) {
    ContourEntry& e = group->entries[j];
    const int32_t c = e.count;
    const float sigma = Sigma(j, hullInwards, holeInwards);
    for (int32_t l = 0; l < c; ++l) {
      const CornerFrame f = CornerAt(nref, e, l);
      for (int32_t k = 0; k <= s; ++k) {
        double inset, height;
        RoundingProfile(form, double(k) / double(s), &inset, &height);
        // Normally this runs from 1 to 0, from the place InsetContours moves a corner to back to
        // the contour itself. When constrained it runs from 0 to -1 and ends a radius away on the
        // other side.
        const double along = contour == CONTOUR_CONSTRAIN ? -(1.0 - inset) : inset;
        Vector p, q;
        RealMulVector(p, float(radius * height), n);
        RealMulVector(q, float(sigma * radius * along / f.h), f.m);
        VectorAdd(p, p, q);
        VectorAdd(p, p, e.points[l]);
        // Contours lie one after another, each as s + 1 rings of c points: with c = 4, corner 3 of
        // ring 1 is point 7 of its contour.
        out[(base + int64_t(k) * c + l) % total] = p;
      }
    }
    base += int64_t(s + 1) * c;
  }
  // The group now holds the last ring, which the cap of this end closes.
  base = 0;
  for (int32_t j = 0; j < group->count; ++j) {
    ContourEntry& e = group->entries[j];
    // Read back before centring and cleaning, while the points still lie in rings, and after the
    // loop above, whose corners need their original neighbours.
    for (int32_t l = 0; l < e.count; ++l) e.points[l] = out[(base + int64_t(s) * e.count + l) % total];
    base += int64_t(s + 1) * e.count;
  }
  if (!object->SetSmoothing(1, kSmoothingAngle)) {
    object->Delete(1);
    return nullptr;
  }
  object->SetMl(m);
  object->Update();
  CenterObjectAxis(object);
  CleanPolygons(object);
  return object;
}

// A null answer with ok untouched means that there were no triangles to build from; ok becomes 0
// when the object or its edges cannot be made.
PolygonObject* BuildCapObject(ContourGroup* group, ContourGroup* pointsSource, const char* name, const Matrix& m,
                              int32_t* ok) {
  int32_t triangleCount = 0;
  int32_t* triangles = nullptr;
  if (!TriangulateContours(group, pointsSource, &triangleCount, &triangles)) return nullptr;
  if (triangleCount <= 0) {
    MemFree(triangles);
    return nullptr;
  }
  // The triangle indices count into entry 0 alone, so its array has to hold the points of the
  // whole cap.
  const ContourEntry& all = group->entries[0];
  PolygonObject* cap = CreatePolygonObject(name, all.count, 0, triangleCount, 0);
  if (!cap) {
    MemFree(triangles);
    *ok = 0;
    return nullptr;
  }
  std::memcpy(cap->GetPoints(), all.points, size_t(all.count) * sizeof(Vector));
  Triangle* t = cap->GetTriangles();
  for (int32_t i = 0; i < triangleCount; ++i) t[i] = Triangle{triangles[3 * i], triangles[3 * i + 1], triangles[3 * i + 2]};
  MemFree(triangles);
  cap->SetMl(m);
  cap->Update();
  CenterObjectAxis(cap);
  CleanPolygons(cap);
  if (!BuildEdges(cap)) {
    cap->Delete(1);
    *ok = 0;
    return nullptr;
  }
  return cap;
}

SceneObject* BuildCaps(Document* document, const ContourGroup* startCopy, const ContourGroup* endCopy,
                       ContourGroup* startGroup, ContourGroup* endGroup, CapsSettings caps,
                       const Vector& startDirection, const Vector& endDirection, const Matrix& startMatrix,
                       const Matrix& endMatrix, SceneObject* parent, int32_t* ok) {
  *ok = 1;
  ContourGroup* start = nullptr;
  ContourGroup* end = nullptr;
  if (startCopy && !(start = CopyContourGroups(startCopy, 1))) *ok = 0;
  if (endCopy && !(end = CopyContourGroups(endCopy, 1))) *ok = 0;
  // A rounded end is closed along the ring its copy holds, so the sweep's own group is kept from
  // the triangulation.
  if (caps.roundStart) startGroup = nullptr;
  if (caps.roundEnd) endGroup = nullptr;
  // Fewer than three points enclose nothing; such an end is skipped without counting as a failure.
  auto usable = [](const ContourGroup* g) { return g && g->count > 0 && g->entries[0].count > 2; };

  SceneObject* startRounding = nullptr;
  SceneObject* endRounding = nullptr;
  SceneObject* lastCap = nullptr;
  if (caps.roundStart && *ok && usable(start)) {
    PolygonObject* r = BuildRounding(GetResString(caps.roundEnd ? 4513 : 4512), start, startMatrix, startDirection,
                                     caps.stepsStart, caps.radiusStart, caps.hullInwards, caps.holeInwards,
                                     caps.contour, caps.form);
    if (r) {
      // Both ends are built alike but face opposite ways: here the rounding is flipped, at the end
      // the cap.
      FlipPolygons(r);
      Insert(document, r, parent, 0);
      startRounding = r;
    } else {
      *ok = 0;
    }
  }
  if (caps.roundEnd && *ok && usable(end)) {
    PolygonObject* r = BuildRounding(GetResString(caps.roundStart ? 4514 : 4512), end, endMatrix, endDirection,
                                     caps.stepsEnd, caps.radiusEnd, caps.hullInwards, caps.holeInwards, caps.contour,
                                     caps.form);
    if (r) {
      Insert(document, r, parent, 0);
      endRounding = r;
    } else {
      *ok = 0;
    }
  }
  if (caps.closeStart && *ok && usable(start)) {
    PolygonObject* cap =
        BuildCapObject(start, startGroup, GetResString(caps.closeEnd ? 4516 : 4515), startMatrix, ok);
    if (cap) {
      if (startRounding) {
        cap->InsertUnder(startRounding);
      } else {
        Insert(document, cap, parent, 1);
      }
      lastCap = cap;
    }
  }
  if (caps.closeEnd && *ok && usable(end)) {
    PolygonObject* cap = BuildCapObject(end, endGroup, GetResString(caps.closeStart ? 4517 : 4515), endMatrix, ok);
    if (cap) {
      // The sweep's last ring runs along its contour, so the end cap must run
      // against it, whether it closes the body or the end rounding.
      FlipPolygons(cap);
      if (endRounding) {
        cap->InsertUnder(endRounding);
      } else {
        Insert(document, cap, parent, 1);
      }
      lastCap = cap;
    }
  }
  FreeContourGroups(&start);
  FreeContourGroups(&end);
  // Null can also mean that no cap was made, so a caller has to read ok to learn of a failure.
  return startRounding ? startRounding : lastCap;
}

// Reverses the winding: (0, 1, 2) becomes (2, 1, 0) and (0, 1, 2, 3) becomes (0, 3, 2, 1). The
// sides still join the same pairs of points, so edges built earlier keep fitting.
void FlipPolygons(SceneObject* object) {
  if (!object) return;
  Triangle* t = object->GetTriangles();
  for (int32_t i = 0; i < object->GetTriangleCount(); ++i) std::swap(t[i].a, t[i].c);
  Quadrangle* q = object->GetQuadrangles();
  for (int32_t i = 0; i < object->GetQuadrangleCount(); ++i) std::swap(q[i].b, q[i].d);
}

}  // namespace vorlan
