/*
 * Gathers spline objects into a linked list of contour groups and samples them into world-space
 * points. Collecting records spline pointers alone; BuildContourGroups then samples each entry,
 * applies that spline's matrix and turns the later contours to agree with the group's first. An
 * entry's points, parameters and fractions are parallel arrays sharing one count, so reversing or
 * thinning has to treat the three alike.
 */
#include "geometry/generators/contour_groups.h"

#include <cmath>
#include <cstring>

#include "geometry/outline_normal.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr float kDuplicateDistance = 0.0001f;

bool IsSplineWithPoints(SceneObject* object) {
  return object->GetType() == OBJECT_SPLINE && object->GetPointCount() > 0;
}

// Records just the pointer; the point arrays are filled later by sampling. Count and next are not
// set after a group is allocated, so this relies on MemAlloc handing out zeroed memory.
void AddEntry(ContourGroup* group, SceneObject* spline) {
  if (group->count >= ContourGroup::kMaxEntries) return;
  group->entries[group->count++].spline = spline;
}

// Null is accepted because parameters and fractions are optional. With an odd count the middle
// element stays: 5 elements swap 0 with 4 and 1 with 3.
template <typename T>
void ReverseArray(T* a, int32_t count) {
  if (!a) return;
  for (int32_t i = 0; i < count / 2; ++i) {
    const T t = a[i];
    a[i] = a[count - 1 - i];
    a[count - 1 - i] = t;
  }
}

bool SamePoint(const Vector& a, const Vector& b) {
  return std::fabs(a.x - b.x) < kDuplicateDistance && std::fabs(a.y - b.y) < kDuplicateDistance &&
         std::fabs(a.z - b.z) < kDuplicateDistance;
}

// Null has two meanings here: ok untouched says the source had nothing to copy, ok cleared says
// the allocation failed.
template <typename T>
T* CopyArray(const T* source, int32_t count, int32_t tag, bool* ok) {
  if (!source || count <= 0) return nullptr;
  T* copy = static_cast<T*>(MemAllocArray(count, int32_t(sizeof(T)), tag));
  if (!copy) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(copy, source, size_t(count) * sizeof(T));
  return copy;
}

// Compares each point with the last one kept, not with its direct neighbour, so a slow drift
// cannot swallow a whole run: for x = 0, 0.00006, 0.00012 the second is dropped and the third
// stays, being 0.00012 from the first.
int32_t RemoveEntryDuplicates(ContourEntry* e) {
  if (e->count < 2 || !e->points) return 1;
  // keep[i]: point i stays.
  auto* keep = static_cast<uint8_t*>(MemAlloc(e->count, kRebuiltTag));
  if (!keep) return 0;
  keep[0] = 1;
  int32_t last = 0;
  int32_t kept = 1;
  for (int32_t i = 1; i < e->count; ++i) {
    if (SamePoint(e->points[i], e->points[last])) continue;
    keep[i] = 1;
    last = i;
    ++kept;
  }
  // The test for last != 0 protects point 0 when the other points all repeat it, so at least one
  // point survives.
  if (last != 0 && SamePoint(e->points[last], e->points[0])) {
    keep[last] = 0;
    --kept;
  }
  int32_t result = 1;
  if (kept != e->count) {
    // The replacements are allocated before the old arrays are freed, so a failure leaves the
    // entry as it was.
    bool ok = true;
    auto* points = static_cast<Vector*>(MemAllocArray(kept, int32_t(sizeof(Vector)), kRebuiltTag));
    float* parameters =
        e->parameters ? static_cast<float*>(MemAllocArray(kept, int32_t(sizeof(float)), kRebuiltTag)) : nullptr;
    float* fractions =
        e->fractions ? static_cast<float*>(MemAllocArray(kept, int32_t(sizeof(float)), kRebuiltTag)) : nullptr;
    ok = points && (!e->parameters || parameters) && (!e->fractions || fractions);
    if (!ok) {
      MemFree(points);
      MemFree(parameters);
      MemFree(fractions);
      result = 0;
    } else {
      int32_t n = 0;
      for (int32_t i = 0; i < e->count; ++i) {
        if (!keep[i]) continue;
        points[n] = e->points[i];
        if (parameters) parameters[n] = e->parameters[i];
        if (fractions) fractions[n] = e->fractions[i];
        ++n;
      }
      MemFree(e->points);
      MemFree(e->parameters);
      MemFree(e->fractions);
      e->points = points;
      e->parameters = parameters;
      e->fractions = fractions;
      e->count = kept;
    }
  }
  MemFree(keep);
  return result;
}

}  // namespace

// Descends through objects that are not splines too, so a spline nested under another kind of
// object still joins the group.
void AddSplineDescendants(ContourGroup* group, SceneObject* first) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    if (IsSplineWithPoints(o)) AddEntry(group, o);
    AddSplineDescendants(group, o->GetDown());
  }
}

// The search stops at the first spline on each branch; splines below that one join its group as
// further contours. Two sibling splines give two groups, a spline with a spline child gives one
// group of two. On failure the groups appended so far stay in the list for the caller to free.
int32_t CollectContourGroups(SceneObject* object, ContourGroup** list) {
  if (!object) return 1;
  if (IsSplineWithPoints(object)) {
    auto* group = static_cast<ContourGroup*>(MemAlloc(int32_t(sizeof(ContourGroup)), kGroupTag));
    if (!group) return 0;
    // The topmost spline must go in first: entry 0 is the contour the others are turned to match.
    AddEntry(group, object);
    AddSplineDescendants(group, object->GetDown());
    ContourGroup** tail = list;
    while (*tail) tail = &(*tail)->next;
    *tail = group;
    return 1;
  }
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (!CollectContourGroups(child, list)) return 0;
  }
  return 1;
}

// Parameters and fractions are reversed with the points so that each value stays with its point;
// their values then run in the opposite direction. A dot product of zero leaves the contour as it
// is.
void OrientContour(ContourEntry* entry, const Vector& nref) {
  const Vector n = ComputeOutlineNormal(entry->points, entry->count);
  if (VectorDot(n, nref) >= 0.0f) return;
  ReverseArray(entry->points, entry->count);
  ReverseArray(entry->parameters, entry->count);
  ReverseArray(entry->fractions, entry->count);
}

ContourGroup* BuildContourGroups(SceneObject* object, int32_t equalize, int32_t withParameters,
                                 int32_t withFractions) {
  ContourGroup* list = nullptr;
  if (!CollectContourGroups(object, &list)) {
    FreeContourGroups(&list);
    return nullptr;
  }
  if (!list) return nullptr;
  // Counts of the first group's contours; other indices keep their own.
  int32_t counts[ContourGroup::kMaxEntries];
  if (equalize) {
    // Takes the largest count per contour index over the groups: if contour 0 has 8 points in one
    // group and 12 in another, both are sampled with 12.
    for (int32_t i = 0; i < list->count; ++i) {
      int32_t most = 0;
      for (ContourGroup* g = list; g; g = g->next) {
        if (i >= g->count) continue;
        const int32_t n = CountIntermediatePoints(g->entries[i].spline);
        if (n > most) most = n;
      }
      counts[i] = most;
    }
  }
  for (ContourGroup* g = list; g; g = g->next) {
    for (int32_t i = 0; i < g->count; ++i) {
      ContourEntry* e = &g->entries[i];
      const int32_t wanted = equalize && i < list->count ? counts[i] : -1;
      SceneObject* spline = e->spline;
      if (!GetIntermediatePoints(spline, e, wanted, withParameters, withFractions)) {
        FreeContourGroups(&list);
        return nullptr;
      }
      Matrix m;
      spline->GetGlobalMatrix(m);
      for (int32_t k = 0; k < e->count; ++k) e->points[k].MulMatrix(m);
    }
    // Normals are compared after the matrices are applied, since contours of one group may come
    // from splines with different matrices.
    const Vector nref = ComputeOutlineNormal(g->entries[0].points, g->entries[0].count);
    for (int32_t i = 1; i < g->count; ++i) OrientContour(&g->entries[i], nref);
    // Skipped when equalizing, because dropping points would make the counts differ again.
    if (!equalize && !RemoveDuplicatePoints(g)) {
      FreeContourGroups(&list);
      return nullptr;
    }
  }
  return list;
}

ContourGroup* CopyContourGroups(const ContourGroup* list, int32_t firstOnly) {
  ContourGroup* copy = nullptr;
  ContourGroup** tail = &copy;
  for (const ContourGroup* g = list; g; g = firstOnly ? nullptr : g->next) {
    auto* c = static_cast<ContourGroup*>(MemAlloc(int32_t(sizeof(ContourGroup)), kGroupTag));
    if (!c) {
      FreeContourGroups(&copy);
      return nullptr;
    }
    std::memcpy(c, g, sizeof(ContourGroup));
    c->next = nullptr;
    // The source's arrays must never be freed through a half-made copy.
    for (int32_t i = 0; i < c->count; ++i) {
      c->entries[i].points = nullptr;
      c->entries[i].parameters = nullptr;
      c->entries[i].fractions = nullptr;
    }
    bool ok = true;
    for (int32_t i = 0; i < c->count; ++i) {
      ContourEntry& e = c->entries[i];
      const ContourEntry& s = g->entries[i];
      e.points = CopyArray(s.points, s.count, kCopyTag, &ok);
      e.parameters = CopyArray(s.parameters, s.count, kCopyTag, &ok);
      e.fractions = CopyArray(s.fractions, s.count, kCopyTag, &ok);
    }
    *tail = c;
    // Linked in before ok is tested, so that freeing the list also reaches this partly filled
    // group.
    tail = &c->next;
    if (!ok) {
      FreeContourGroups(&copy);
      return nullptr;
    }
  }
  return copy;
}

int32_t RemoveDuplicatePoints(ContourGroup* group) {
  for (int32_t i = 0; i < group->count; ++i) {
    if (!RemoveEntryDuplicates(&group->entries[i])) return 0;
  }
  return 1;
}

}  // namespace vorlan
