/*
 * Edits and derives polygon geometry from the element selections of a scene object. The
 * selection-based operations first fetch the object's ElementSelections and give up when there are
 * none; for splitting and reversing, an element takes part only if its corners are all selected
 * and in range. Levelling, snapping and reversing write straight into the object's arrays, while
 * splitting, spline conversion and subdivision fill a new object. Subdivision ignores the
 * selection and runs in a fixed order over one shared QuadNeighbourTable: incidence lists, edge
 * numbering, point placement, then the new quadrangles.
 */
#include "geometry/polygon/polygon_operations.h"

#include <algorithm>

#include "geometry/polygon/element_dialogs.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/snap_to_step.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

// Null stands both for a missing object and for one without selections, so callers need a single
// test before they use the object.
ElementSelections* SelectionsOf(SceneObject* object) {
  return object ? object->GetElementSelections() : nullptr;
}

// Indices beyond the points (a script may have replaced the point tag) count
// as not selected, so nothing reads past the point count.
bool AllSelected(const IndexSelection& points, int32_t pointCount, const int32_t* indices, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!IndexInRange(indices[i], pointCount) || !points.IsSelected(indices[i])) return false;
  }
  return true;
}

// Reads the element as a plain run of int32_t indices starting at a, so the size alone gives the
// corner count: two for an Edge, three for a Triangle, four for a Quadrangle. An element type with
// any other field would break this.
template <class Element>
bool WhollySelected(const IndexSelection& points, int32_t pointCount, const Element& element) {
  return AllSelected(points, pointCount, &element.a, int32_t(sizeof(Element) / sizeof(int32_t)));
}

// Old-to-new point numbers (-1 for points left behind) in tagged memory.
int32_t* KeptPointTable(const IndexSelection& points, int32_t count, int32_t* kept) {
  *kept = 0;
  // At least one entry is requested, so a null table means failed memory and not an object without
  // points.
  auto* table = static_cast<int32_t*>(MemAllocArray(std::max(count, 1), sizeof(int32_t),
                                                    kPolygonOperationsMemoryTag));
  if (!table) return nullptr;
  // Kept points close up in ascending order: with points 3 to 8 of nine selected, the table reads
  // -1, -1, -1, 0, 1, 2, 3, 4, 5 and kept ends at 6.
  for (int32_t i = 0; i < count; ++i) table[i] = points.IsSelected(i) ? (*kept)++ : -1;
  return table;
}

// The result sizes the array that CopyWhollySelected fills later, so both must apply the same test
// to the same selection.
template <class Element>
int32_t CountWhollySelected(const IndexSelection& points, int32_t pointCount, const Element* elements,
                            int32_t count) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) n += WhollySelected(points, pointCount, elements[i]) ? 1 : 0;
  return n;
}

// Writes the accepted elements without gaps and in source order. The target needs room for as many
// as CountWhollySelected found; no bound is checked here.
template <class Element>
void CopyWhollySelected(const IndexSelection& points, int32_t pointCount, const Element* from, int32_t count,
                        const int32_t* table, Element* to) {
  constexpr int32_t kCorners = int32_t(sizeof(Element) / sizeof(int32_t));
  for (int32_t i = 0; i < count; ++i) {
    if (!WhollySelected(points, pointCount, from[i])) continue;
    const int32_t* source = &from[i].a;
    int32_t* target = &to->a;
    // The test above has ruled out unselected and out-of-range corners, so the table lookup stays
    // in bounds and cannot yield -1.
    for (int32_t k = 0; k < kCorners; ++k) target[k] = table[source[k]];
    ++to;
  }
}

// Sum and Times return by value, so the weighted means of the subdivision can be written as nested
// expressions.
Vector Sum(const Vector& a, const Vector& b) {
  Vector out;
  return VectorAdd(out, a, b);
}

Vector Times(const Vector& v, float s) {
  Vector out;
  return VectorMulReal(out, v, s);
}

}  // namespace

// Reads the edge selection or the face selections, depending on edges, and rebuilds the point
// selection from their corners. The old point selection is dropped first, so it ends empty when no
// element is selected.
void SelectElementPoints(SceneObject* object, int32_t edges) {
  ElementSelections* selections = SelectionsOf(object);
  if (!selections) return;
  selections->points.DeselectAll();
  if (!edges) selections->edges.DeselectAll();
  const int32_t pointCount = object->GetPointCount();
  const Edge* edgeList = edges ? object->GetEdges() : nullptr;
  const Triangle* triangles = edges ? nullptr : object->GetTriangles();
  const Quadrangle* quadrangles = edges ? nullptr : object->GetQuadrangles();
  const int32_t edgeCount = edgeList ? object->GetEdgeCount() : 0;
  const int32_t triangleCount = triangles ? object->GetTriangleCount() : 0;
  const int32_t quadrangleCount = quadrangles ? object->GetQuadrangleCount() : 0;
  // An upper bound that counts the corners of all elements, selected or not, in 64 bits. Four
  // quadrangles and two triangles give 6 + 16 = 22 entries.
  const int64_t room = 2 * int64_t(edgeCount) + 3 * int64_t(triangleCount) + 4 * int64_t(quadrangleCount);
  // The second test keeps the size in bytes within int32_t. Point selection is already empty by
  // now and stays so on this return.
  if (room == 0 || room > INT32_MAX / int32_t(sizeof(int32_t))) return;
  // The corners are gathered and selected at once: corners come in any order,
  // and selecting them one by one would move the runs behind each.
  auto* corners = static_cast<int32_t*>(MemAllocArray(int32_t(room), sizeof(int32_t), kPolygonOperationsMemoryTag));
  if (!corners) return;
  int32_t gathered = 0;
  // Drops only the corners out of range, so an element naming a missing point still contributes
  // its others. Corners shared by neighbours are gathered more than once.
  auto gather = [&](const int32_t* indices, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
      if (IndexInRange(indices[k], pointCount)) corners[gathered++] = indices[k];
    }
  };
  for (int32_t i = 0; i < edgeCount; ++i) {
    if (selections->edges.IsSelected(i)) gather(&edgeList[i].a, 2);
  }
  for (int32_t i = 0; i < triangleCount; ++i) {
    if (selections->triangles.IsSelected(i)) gather(&triangles[i].a, 3);
  }
  for (int32_t i = 0; i < quadrangleCount; ++i) {
    if (selections->quadrangles.IsSelected(i)) gather(&quadrangles[i].a, 4);
  }
  selections->points.SelectMany(corners, gathered);
  MemFreePtr(&corners);
}

// Numbers the selected points, counts what lies wholly on them, creates an object of exactly that
// size and fills it through the same table. An empty selection gives an empty object, not null.
PolygonObject* SplitPolygons(SceneObject* object) {
  const ElementSelections* selections = SelectionsOf(object);
  if (!selections) return nullptr;
  const IndexSelection& points = selections->points;
  const int32_t pointCount = object->GetPointCount();
  int32_t kept = 0;
  int32_t* table = KeptPointTable(points, pointCount, &kept);
  if (!table) return nullptr;
  const int32_t edges = CountWhollySelected(points, pointCount, object->GetEdges(), object->GetEdgeCount());
  const int32_t triangles =
      CountWhollySelected(points, pointCount, object->GetTriangles(), object->GetTriangleCount());
  const int32_t quadrangles =
      CountWhollySelected(points, pointCount, object->GetQuadrangles(), object->GetQuadrangleCount());
  PolygonObject* split = CreatePolygonObject(object->GetName(), kept, edges, triangles, quadrangles);
  if (split) {
    const Vector* from = object->GetPoints();
    Vector* to = split->GetPoints();
    for (int32_t i = 0; i < pointCount; ++i) {
      if (table[i] >= 0) to[table[i]] = from[i];
    }
    CopyWhollySelected(points, pointCount, object->GetEdges(), object->GetEdgeCount(), table, split->GetEdges());
    CopyWhollySelected(points, pointCount, object->GetTriangles(), object->GetTriangleCount(), table,
                       split->GetTriangles());
    CopyWhollySelected(points, pointCount, object->GetQuadrangles(), object->GetQuadrangleCount(), table,
                       split->GetQuadrangles());
    // The copied point-following tags still hold one element per source point.
    if (!object->CopyTo(split, nullptr, COPY_SHOWN_TAGS_ONLY) || !split->TranslateTags(kept, pointCount, table)) {
      // A split whose tags could not be copied or renumbered is deleted whole, so the caller gets
      // either a complete object or null. The table is still freed below on both paths.
      split->Delete(1);
      split = nullptr;
    }
  }
  MemFreePtr(&table);
  if (!split) return nullptr;
  // Cleared after CopyTo, so no flag that the copy may have brought along remains on the new
  // object.
  split->SetFlags(0);
  split->Update();
  return split;
}

int32_t LevelPoints(SceneObject* object) {
  const ElementSelections* selections = SelectionsOf(object);
  if (!selections) return 0;
  Vector* points = object->GetPoints();
  const int32_t count = points ? object->GetPointCount() : 0;
  // The sum is kept in double, so that adding many float heights loses little precision.
  double sum = 0.0;
  int64_t selected = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!selections->points.IsSelected(i)) continue;
    sum += points[i].z;
    ++selected;
  }
  // Nothing selected still counts as done, and leaving here avoids a division by zero.
  if (selected == 0) return 1;
  // Heights 0, 1, 4, 3 and 2 sum to 10 over five points, so all five go to 2. The mean must be
  // complete before the second loop overwrites any z.
  const float z = float(sum / double(selected));
  for (int32_t i = 0; i < count; ++i) {
    if (selections->points.IsSelected(i)) points[i].z = z;
  }
  return 1;
}

// The three axes are snapped independently with their own steps: with a step of 100, 149.9 goes to
// 100 and 150 to 200.
int32_t SnapSelectedPoints(SceneObject* object, const Vector& steps) {
  const ElementSelections* selections = SelectionsOf(object);
  if (!selections) return 0;
  Vector* points = object->GetPoints();
  const int32_t count = points ? object->GetPointCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!selections->points.IsSelected(i)) continue;
    SnapToStep(points[i].x, steps.x);
    SnapToStep(points[i].y, steps.y);
    SnapToStep(points[i].z, steps.z);
  }
  return 1;
}

int32_t AlignPointsToGrid(SceneObject* object, DialogWindow* parent) {
  // Tested before the dialog opens, so the user is not asked for steps that could not be applied.
  // SnapSelectedPoints fetches the selections again for itself.
  if (!SelectionsOf(object)) return 0;
  Document* document = object->GetDocument();
  if (!document) return 0;
  const Application* application = GetApplication();
  // Without an application, the step comes from a default-constructed GridSettings.
  const float step = application ? application->preferences.display.grid.moveStep : GridSettings().moveStep;
  Vector steps(step, step, step);
  // The dialog edits steps in place; a zero result leaves the points untouched.
  if (!RunGridDialog(document, parent, &steps)) return 0;
  return SnapSelectedPoints(object, steps);
}

// Swapping b with the last corner keeps a in place and turns the cycle round: quadrangle 0, 1, 4,
// 3 becomes 0, 3, 4, 1. The sides join the same pairs of points as before, so the edge list needs
// no change.
int32_t ReverseNormals(SceneObject* object) {
  const ElementSelections* selections = SelectionsOf(object);
  if (!selections) return 0;
  const IndexSelection& points = selections->points;
  const int32_t pointCount = object->GetPointCount();
  Triangle* triangles = object->GetTriangles();
  for (int32_t i = 0; triangles && i < object->GetTriangleCount(); ++i) {
    if (WhollySelected(points, pointCount, triangles[i])) std::swap(triangles[i].b, triangles[i].c);
  }
  Quadrangle* quadrangles = object->GetQuadrangles();
  for (int32_t i = 0; quadrangles && i < object->GetQuadrangleCount(); ++i) {
    if (WhollySelected(points, pointCount, quadrangles[i])) std::swap(quadrangles[i].b, quadrangles[i].d);
  }
  return 1;
}

// Counts the selected points first, because the spline is created with its final size, then copies
// them in a second pass with the same test. The two passes must agree, or the write pointer would
// run past the spline's points.
SceneObject* ConvertToSpline(SceneObject* object) {
  const ElementSelections* selections = SelectionsOf(object);
  if (!selections) return nullptr;
  const Vector* from = object->GetPoints();
  const int32_t count = from ? object->GetPointCount() : 0;
  int32_t selected = 0;
  for (int32_t i = 0; i < count; ++i) selected += selections->points.IsSelected(i) ? 1 : 0;
  SplineObject* spline = CreateSplineObject(object->GetName(), selected);
  if (!spline) return nullptr;
  Vector* to = spline->GetPoints();
  // The test of to covers a spline that has no point array to write into.
  for (int32_t i = 0; to && i < count; ++i) {
    if (selections->points.IsSelected(i)) *to++ = from[i];
  }
  spline->Update();
  return spline;
}

// The working record of one subdivision step.
namespace {

// One record per quadrangle, where side s runs from corner s to corner s + 1. edgePoint numbers
// the new point on that side, counted from 0 among edge points; neighbour is the quadrangle across
// it or -1 at a border; flag is 1 when another quadrangle already numbered the side and is the one
// that places its point.
struct QuadSides {
  int32_t edgePoint[4];
  int32_t neighbour[4];
  uint8_t flag[4];
};

// Borrows the source arrays and owns offset, list and sides, which the destructor frees on each
// way out of SubdivideQuadrangles. It must not be copied, since two copies would free the same
// arrays. The quadrangles at point i are list[offset[i]] up to, but not including, list[offset[i +
// 1]].
struct QuadNeighbourTable {
  const Vector* sourcePoints = nullptr;
  const Quadrangle* sourceQuadrangles = nullptr;
  int32_t pointCount = 0;
  int32_t quadrangleCount = 0;
  int32_t* offset = nullptr;  // pointCount + 1
  int32_t* list = nullptr;    // 4 x quadrangleCount
  QuadSides* sides = nullptr;
  int32_t edgePointCount = 0;

  ~QuadNeighbourTable() {
    MemFreePtr(&offset);
    MemFreePtr(&list);
    MemFreePtr(&sides);
  }
};

// The mask wraps the index, so side 3 closes the loop: corner 4 is corner 0.
int32_t Corner(const Quadrangle& q, int32_t k) {
  return (&q.a)[k & 3];
}

// The side of q joining the two points in either direction, or -1.
int32_t MatchingSide(const Quadrangle& q, int32_t p0, int32_t p1) {
  for (int32_t s = 0; s < 4; ++s) {
    const int32_t a = Corner(q, s);
    const int32_t b = Corner(q, s + 1);
    if ((a == p0 && b == p1) || (a == p1 && b == p0)) return s;
  }
  return -1;
}

// Builds the lists by counting the uses of each point, turning the counts into start positions and
// then filling the runs. Corners index the arrays unchecked, so PointsInRange must have passed
// before. On failure the arrays made so far stay with the table and its destructor.
bool BuildIncidence(QuadNeighbourTable& t) {
  const int32_t p = t.pointCount;
  const int32_t q = t.quadrangleCount;
  t.offset = static_cast<int32_t*>(MemAllocArray(p + 1, sizeof(int32_t), kPolygonOperationsMemoryTag));
  t.list = static_cast<int32_t*>(MemAllocArray(4 * q, sizeof(int32_t), kPolygonOperationsMemoryTag));
  t.sides = static_cast<QuadSides*>(MemAllocArray(q, sizeof(QuadSides), kPolygonOperationsMemoryTag));
  if (!t.offset || !t.list || !t.sides) return false;
  for (int32_t i = 0; i < q; ++i) {
    // Counting relies on MemAllocArray returning zeroed memory, as FindEdgePoints does for the
    // flags.
    for (int32_t k = 0; k < 4; ++k) ++t.offset[Corner(t.sourceQuadrangles[i], k)];
  }
  // The neighbour search takes the first match, so each point's run lists its
  // quadrangles from the highest index down.
  int32_t total = 0;
  // Counts 1, 2, 1 become starts 0, 1, 3 and the closing entry 4. The extra entry at p lets the
  // last point's run end like the others.
  for (int32_t i = 0; i <= p; ++i) {
    const int32_t n = i < p ? t.offset[i] : 0;
    t.offset[i] = total;
    total += n;
  }
  int32_t* fill = static_cast<int32_t*>(MemAllocArray(p + 1, sizeof(int32_t), kPolygonOperationsMemoryTag));
  if (!fill) return false;
  // A separate cursor for each point, because the filling advances it while offset must keep the
  // starts.
  for (int32_t i = 0; i <= p; ++i) fill[i] = t.offset[i];
  for (int32_t i = q - 1; i >= 0; --i) {
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t point = Corner(t.sourceQuadrangles[i], k);
      t.list[fill[point]++] = i;
    }
  }
  MemFreePtr(&fill);
  return true;
}

// Gives each side one edge point number, shared with the neighbour found across it. The quadrangle
// that comes first takes the number and flags the neighbour's matching side, so that side is
// skipped when its turn comes. A side without a match keeps neighbour -1.
void FindEdgePoints(QuadNeighbourTable& t) {
  // A pass of its own, since the main loop also writes the neighbours of quadrangles it has not
  // reached yet and a later reset would wipe them.
  for (int32_t i = 0; i < t.quadrangleCount; ++i) {
    for (int32_t s = 0; s < 4; ++s) {
      t.sides[i].neighbour[s] = -1;
    }
  }
  for (int32_t i = 0; i < t.quadrangleCount; ++i) {
    const Quadrangle& quad = t.sourceQuadrangles[i];
    QuadSides& own = t.sides[i];
    for (int32_t s = 0; s < 4; ++s) {
      if (own.flag[s]) continue;
      const int32_t p0 = Corner(quad, s);
      const int32_t p1 = Corner(quad, s + 1);
      own.edgePoint[s] = t.edgePointCount++;
      // Any quadrangle on this side also contains p0, so searching the run of p0 is enough.
      for (int32_t n = t.offset[p0]; n < t.offset[p0 + 1]; ++n) {
        const int32_t other = t.list[n];
        if (other == i) continue;
        const int32_t side = MatchingSide(t.sourceQuadrangles[other], p0, p1);
        if (side < 0) continue;
        own.neighbour[s] = other;
        t.sides[other].edgePoint[side] = own.edgePoint[s];
        t.sides[other].neighbour[side] = i;
        t.sides[other].flag[side] = 1;
        break;
      }
    }
  }
}

// A single bad corner refuses the whole mesh, because the later steps use the indices without
// checking them.
bool PointsInRange(const Quadrangle* quadrangles, int32_t count, int32_t pointCount) {
  for (int32_t i = 0; i < count; ++i) {
    if (!ElementInRange(quadrangles[i], pointCount)) return false;
  }
  return true;
}

// Fills out in three blocks: the P moved source points, then Q face points, then the edge points.
// They are computed as faces, edges, source points, because each stage reads the ones before it.
void PlaceNewPoints(const QuadNeighbourTable& t, Vector* out) {
  const int32_t p = t.pointCount;
  const int32_t q = t.quadrangleCount;
  Vector* faces = out + p;
  Vector* edges = out + p + q;
  for (int32_t i = 0; i < q; ++i) {
    Vector sum;
    for (int32_t k = 0; k < 4; ++k) sum.Add(t.sourcePoints[Corner(t.sourceQuadrangles[i], k)]);
    faces[i] = Times(sum, 0.25f);
  }
  for (int32_t i = 0; i < q; ++i) {
    const QuadSides& own = t.sides[i];
    for (int32_t s = 0; s < 4; ++s) {
      // The flagged side's point is written by the quadrangle that numbered it.
      if (own.flag[s]) continue;
      const Vector ends = Sum(t.sourcePoints[Corner(t.sourceQuadrangles[i], s)],
                              t.sourcePoints[Corner(t.sourceQuadrangles[i], s + 1)]);
      const Vector withFace = Sum(ends, faces[i]);
      // Between two quadrangles the point is the mean of both ends and both face points. At a
      // border it is the mean of the ends and the one face point: ends at y = 0 and a face point
      // at y = 1.5 give 0.5.
      edges[own.edgePoint[s]] = own.neighbour[s] >= 0 ? Times(Sum(withFace, faces[own.neighbour[s]]), 0.25f)
                                                      : Times(withFace, 0.333333f);
    }
  }
  for (int32_t point = 0; point < p; ++point) {
    const int32_t k = t.offset[point + 1] - t.offset[point];
    // A point used by no quadrangle keeps its number, so the blocks behind it do not shift, but no
    // new quadrangle refers to it.
    if (k == 0) {
      out[point] = Vector();
      continue;
    }
    Vector faceSum;
    Vector edgeSum;
    int32_t edgeCount = 0;
    for (int32_t n = t.offset[point]; n < t.offset[point + 1]; ++n) {
      const int32_t i = t.list[n];
      faceSum.Add(faces[i]);
      for (int32_t s = 0; s < 4; ++s) {
        const bool touches = Corner(t.sourceQuadrangles[i], s) == point || Corner(t.sourceQuadrangles[i], s + 1) == point;
        // Each shared edge would turn up in two quadrangles of the run; skipping flagged sides
        // adds it once. Its numbering quadrangle holds both ends, so it is in this run too.
        if (!touches || t.sides[i].flag[s]) continue;
        edgeSum.Add(edges[t.sides[i].edgePoint[s]]);
        ++edgeCount;
      }
    }
    const Vector f = Times(faceSum, 1.0f / float(k));
    const Vector e = edgeCount ? Times(edgeSum, 1.0f / float(edgeCount)) : Vector();
    const Vector& source = t.sourcePoints[point];
    // The weights for k of 3 and more are 1 for f, 1 for e and k - 2 for the source, divided by k.
    // That would weigh the source by -1 at k = 1 and by 0 at k = 2, hence the two cases of their
    // own. For a cube corner at 1, f = 1/3 and e = 1/2 give (1/3 + 1/2 + 1) / 3, about 0.611.
    if (k == 1) {
      out[point] = Times(Sum(Sum(f, e), source), 0.33333334f);
    } else if (k == 2) {
      out[point] = Times(Sum(Times(Sum(f, e), 0.5f), source), 0.5f);
    } else {
      out[point] = Times(Sum(Sum(f, e), Times(source, float(k - 2))), 1.0f / float(k));
    }
  }
}

// Cuts each quadrangle into four around its face point. Each source corner keeps its slot, a in
// the first and d in the last, so the winding stays that of the source.
void WriteNewQuadrangles(const QuadNeighbourTable& t, Quadrangle* out) {
  const int32_t p = t.pointCount;
  const int32_t q = t.quadrangleCount;
  for (int32_t i = 0; i < q; ++i) {
    const Quadrangle& s = t.sourceQuadrangles[i];
    const int32_t f = p + i;
    int32_t e[4];
    // Edge point numbers start at 0, so they are shifted past the source and face points, matching
    // the blocks of PlaceNewPoints. For one quadrangle on four points, f is 4 and e is 5 to 8.
    for (int32_t k = 0; k < 4; ++k) e[k] = p + q + t.sides[i].edgePoint[k];
    *out++ = Quadrangle{s.a, e[0], f, e[3]};
    *out++ = Quadrangle{e[0], s.b, e[1], f};
    *out++ = Quadrangle{f, e[1], s.c, e[2]};
    *out++ = Quadrangle{e[3], f, e[2], s.d};
  }
}

}  // namespace

// Works on the whole mesh and needs no selection. The checks come before any allocation, and the
// table's destructor cleans up on the early returns.
PolygonObject* SubdivideQuadrangles(SceneObject* object) {
  if (!object || object->GetType() != OBJECT_POLYGON) return nullptr;
  QuadNeighbourTable table;
  table.sourcePoints = object->GetPoints();
  table.sourceQuadrangles = object->GetQuadrangles();
  table.pointCount = object->GetPointCount();
  table.quadrangleCount = object->GetQuadrangleCount();
  if (!table.sourcePoints || !table.sourceQuadrangles || table.pointCount <= 0 || table.quadrangleCount <= 0) {
    return nullptr;
  }
  // 4 Q corners and up to P + 5 Q new points must fit the counts.
  if (int64_t(table.quadrangleCount) * 4 > 999999999 ||
      int64_t(table.pointCount) + 5 * int64_t(table.quadrangleCount) > 999999999) {
    return nullptr;
  }
  if (!PointsInRange(table.sourceQuadrangles, table.quadrangleCount, table.pointCount)) return nullptr;
  if (!BuildIncidence(table)) return nullptr;
  FindEdgePoints(table);
  // The size is known only after FindEdgePoints has counted the sides: nine points, four
  // quadrangles and twelve sides give 25 points and 16 quadrangles.
  PolygonObject* result = CreatePolygonObject("Neu", table.pointCount + table.quadrangleCount + table.edgePointCount,
                                              0, 0, 4 * table.quadrangleCount);
  if (!result) return nullptr;
  PlaceNewPoints(table, result->GetPoints());
  WriteNewQuadrangles(table, result->GetQuadrangles());
  // The object was created with no edges, so they are built here from the finished quadrangles. If
  // either step fails, the half-made object is deleted.
  if (!result->SetSmoothing(1, 0.0f) || !BuildEdges(result)) {
    result->Delete(1);
    return nullptr;
  }
  result->Update();
  return result;
}

}  // namespace vorlan
