/*
 * Works out which contours lie inside which, either for splines going into a document or for a
 * contour set to be filled with triangles. Both entry points build a contour tree first. For
 * splines, the tree is walked with the levels alternating between outlines and holes. For a set,
 * the tree is flattened, each outer contour is triangulated with its holes, and the triangles end
 * up indexing one joined point list. Both return 1 on success and 0 on failure.
 */
#include "geometry/triangulation/contour_nesting.h"

#include <cstring>

#include "geometry/contour_set.h"
#include "geometry/outline_normal.h"
#include "geometry/triangulation/contour_tree.h"
#include "geometry/triangulation/triangulator.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {

constexpr int32_t kMemoryTag = 923142;

// Null means either failure or a count that is not positive, so callers have to tell an empty
// request from a failed one themselves.
template <class T>
T* AllocArray(int64_t count) {
  if (count <= 0 || count > INT32_MAX) return nullptr;
  return static_cast<T*>(MemAllocArray(int32_t(count), int32_t(sizeof(T)), kMemoryTag));
}

// Capped at kMaxEntries, so a larger count never leads past the entry array.
int32_t SetEntries(const ContourSet* set) {
  if (!set || set->count <= 0) return 0;
  return set->count < ContourSet::kMaxEntries ? set->count : ContourSet::kMaxEntries;
}

// An entry without a point array counts as empty, whatever its count says.
int32_t EntryPoints(const IntermediatePointList& entry) {
  return entry.points && entry.count > 0 ? entry.count : 0;
}

// The working tables of one call; everything is freed with it.
struct CapTables {
  ContourNode* root = nullptr;
  int32_t* counts = nullptr;
  Vector* points = nullptr;
  // For each position in points, the index of that point in the joined list in set order.
  int32_t* map = nullptr;
  // Where the points of each entry begin in that joined list.
  int32_t* base = nullptr;
  int32_t* triangles = nullptr;
  int32_t triangleCount = 0;

  // Runs on every return of TriangulateContours. Tables handed to the caller are set to null
  // first, so they are not freed here.
  ~CapTables() {
    if (root) root->Delete(1);
    MemFreePtr(&counts);
    MemFreePtr(&points);
    MemFreePtr(&map);
    MemFreePtr(&base);
    MemFreePtr(&triangles);
  }
};

// Triangulates one outer contour with its holes and puts its triangles in front
// of those made before.
int32_t FillOuterContour(CapTables& t, const ContourNode* outer) {
  const Vector normal = ComputeOutlineNormal(outer->points, outer->pointCount);
  int32_t contours = 0;
  int32_t used = 0;
  // Copies one contour behind the previous ones, backwards if asked, while map keeps the original
  // position. With base 10 and four points, the first point of a reversed contour is k = 3 and
  // maps to 13.
  const auto append = [&](const ContourNode* node, bool reversed) {
    t.counts[contours++] = node->pointCount;
    for (int32_t j = 0; j < node->pointCount; ++j) {
      const int32_t k = reversed ? node->pointCount - 1 - j : j;
      t.points[used] = node->points[k];
      t.map[used++] = t.base[node->index] + k;
    }
  };
  append(outer, false);
  for (const ContourNode* hole = outer->Down(); hole; hole = hole->Next()) {
    // A normal pointing the same way as the outline's means the same winding, so the hole is
    // reversed to run against it.
    append(hole, VectorDot(ComputeOutlineNormal(hole->points, hole->pointCount), normal) > 0);
  }
  int32_t* made = nullptr;
  int32_t count = 0;
  if (!TriangulateWithHoles(t.points, used, t.counts, contours, &made, &count)) return 0;
  // No triangles is not an error: joined stays null and the earlier triangles remain as they are.
  int32_t* joined = count ? AllocArray<int32_t>(3 * (int64_t(count) + t.triangleCount)) : nullptr;
  if (count && !joined) {
    MemFree(made);
    return 0;
  }
  if (joined) {
    // The triangulator numbers the points of this one call; map turns them into indices of the
    // joined list.
    for (int32_t k = 0; k < 3 * count; ++k) joined[k] = t.map[made[k]];
    if (t.triangleCount) std::memcpy(joined + 3 * count, t.triangles, size_t(t.triangleCount) * 3 * sizeof(int32_t));
    MemFreePtr(&t.triangles);
    t.triangles = joined;
    t.triangleCount += count;
  }
  MemFree(made);
  return 1;
}

}  // namespace

// Levels alternate between outlines and holes. Outlines go under the common parent, one after
// another behind the cursor, and holes go under the spline around them. An island inside a hole is
// therefore an outline again and stands beside the others. The cursor is shared through the
// recursion, which keeps the order.
void InsertContourObjects(Document* document, ContourNode* first, SceneObject* parent, SceneObject** cursor,
                          SceneObject* enclosing, int32_t outer) {
  for (ContourNode* node = first; node; node = node->Next()) {
    SceneObject* spline = node->spline;
    if (spline) {
      if (outer) {
        document->InsertObject(spline, parent, *cursor, 0);
        *cursor = spline;
      } else if (enclosing) {
        spline->InsertUnder(enclosing);
      }
    }
    InsertContourObjects(document, node->Down(), parent, cursor, spline, !outer);
  }
}

int32_t NestSplineContours(Document* document, SceneObject** splines, int32_t count, SceneObject* parent,
                           SceneObject** cursor) {
  // A count of 0 may come without an array; nothing is inserted before the tree has been built.
  if (!document || !cursor || (count > 0 && !splines)) return 0;
  ContourNode* root = BuildContourTree(splines, nullptr, count);
  if (!root) return 0;
  InsertContourObjects(document, root->Down(), parent, cursor, nullptr, 1);
  // The splines now belong to the document; only the nodes and samples go.
  root->Delete(1);
  return 1;
}

int32_t TriangulateContours(ContourSet* set, ContourSet* second, int32_t* triangleCount, int32_t** triangles) {
  *triangleCount = 0;
  *triangles = nullptr;
  const int32_t entries = SetEntries(set);
  if (entries == 0) return 1;
  // The second set's points replace the first's index for index, so its counts must match.
  if (second && SetEntries(second) < entries) return 0;
  int64_t total = 0;
  for (int32_t e = 0; e < entries; ++e) {
    if (second && EntryPoints(second->entries[e]) != EntryPoints(set->entries[e])) return 0;
    total += EntryPoints(set->entries[e]);
  }
  // Keeps the byte size of the joined points within 32 bits.
  if (total > INT32_MAX / int32_t(sizeof(Vector))) return 0;

  CapTables t;
  t.root = BuildContourTree(nullptr, set, entries);
  t.counts = AllocArray<int32_t>(entries);
  t.base = AllocArray<int32_t>(entries);
  t.points = AllocArray<Vector>(total);
  t.map = AllocArray<int32_t>(total);
  // With no points at all, points and map are null by rule and not through failure.
  if (!t.root || !t.counts || !t.base || (total && (!t.points || !t.map))) return 0;
  // Running sum of the counts: with 4, 3 and 5 points, entry 2 begins at 7. The loop starts at 1,
  // so entry 0 relies on the table being zero from the start.
  for (int32_t e = 1; e < entries; ++e) t.base[e] = t.base[e - 1] + EntryPoints(set->entries[e - 1]);
  FlattenContourTree(t.root, t.root->Down(), 0);
  // Each round refills counts, points and map from their beginning; the triangles alone
  // accumulate.
  for (const ContourNode* outer = t.root->Down(); outer; outer = outer->Next()) {
    if (!FillOuterContour(t, outer)) return 0;
  }

  // Entry 0 takes all points in set order.
  const ContourSet* from = second ? second : set;
  int64_t at = 0;
  for (int32_t e = 0; e < entries; ++e) {
    const IntermediatePointList& entry = from->entries[e];
    const int32_t n = EntryPoints(entry);
    if (n) std::memcpy(t.points + at, entry.points, size_t(n) * sizeof(Vector));
    at += n;
  }
  // The copy above must come before this: without a second set it reads the very points that are
  // freed here.
  IntermediatePointList& first = set->entries[0];
  FreeIntermediatePoints(&first);
  first.points = t.points;
  first.count = int32_t(total);
  // The set owns the points now, so the destructor must not free them.
  t.points = nullptr;
  *triangles = t.triangles;
  *triangleCount = t.triangleCount;
  t.triangles = nullptr;
  // Entry 0 has already been replaced at this point, even when the answer is 0 because there are
  // no triangles.
  return *triangleCount > 0 && total > 1;
}

}  // namespace vorlan
