/*
 * Picks, selects, adds, edits and deletes the points, edges, triangles and quadrangles of a
 * polygon object. An integer mode names the element kind: 5 points, 6 edges, 7 triangles, 8
 * quadrangles. In the modes above 5, clicked points collect in the slots of the active element,
 * and once enough are filled the element is looked up or appended and the slots are reset.
 * Deletions build a table from old index to new index or -1 and pass it to Resize; removing points
 * also renumbers the corners of the elements that stay. Selections hold indices, so a finished
 * deletion clears them.
 */
#include "geometry/polygon/polygon_editing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "geometry/polygon/polygon_object.h"
#include "geometry/polygon/element_dialogs.h"
#include "geometry/polygon/point_dialog_hook.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_operations.h"
#include "geometry/polygon/polygon_tags.h"
#include "geometry/snap_tool_delta.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"
#include "scene/index_selection.h"
#include "scene/select_where.h"
#include "scene/tags/tag.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

// Points farther than this in camera depth are behind every pick.
constexpr float kPickDepthLimit = 10000000.0f;
constexpr int32_t kPickRadius = 5;

template <class T>
class Scratch {
 public:
  // A count of 0 still asks for one item, so a null get() means a failed allocation and not an
  // empty table.
  Scratch(int32_t count, int32_t tag)
      : data_(static_cast<T*>(MemAllocArray(std::max(count, 1), sizeof(T), tag))) {}
  ~Scratch() { MemFreePtr(&data_); }
  // Copies are ruled out because two owners would free the same block.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  T* get() const { return data_; }
  T& operator[](int32_t i) const { return data_[i]; }

 private:
  T* data_;
};

template <class Element>
constexpr int32_t CornerCount() {
  // An element is read as a plain row of int32_t corners: two for Edge, three for Triangle, four
  // for Quadrangle. Adding any other field to these structs would break the corner loops below.
  return int32_t(sizeof(Element) / sizeof(int32_t));
}

// Keeps the elements the predicate accepts, in order; 0 when memory runs out.
template <class Element, class Keep>
int32_t KeepElements(Tag* tag, int32_t memoryTag, Keep keep) {
  // A missing or empty tag counts as success, so a mesh without quadrangles does not make a whole
  // deletion fail.
  if (!tag) return 1;
  const int32_t count = tag->GetCount();
  const auto* elements = static_cast<const Element*>(tag->GetData());
  if (count == 0 || !elements) return 1;
  Scratch<int32_t> table(count, memoryTag);
  if (!table.get()) return 0;
  int32_t kept = 0;
  // Accepted elements get consecutive new indices: keeping the first and third of three gives {0,
  // -1, 1} and kept = 2.
  for (int32_t i = 0; i < count; ++i) table[i] = keep(elements[i], i) ? kept++ : -1;
  return tag->Resize(kept, count, kept ? table.get() : nullptr);
}

// Rewrites the corners in place without checking them. It relies on Survives having already
// dropped the elements with a corner out of range or on a removed point.
template <class Element>
void Renumber(Tag* tag, const int32_t* table) {
  auto* elements = tag ? static_cast<Element*>(tag->GetData()) : nullptr;
  for (int32_t i = 0; elements && i < tag->GetCount(); ++i) {
    int32_t* c = &elements[i].a;
    for (int32_t k = 0; k < CornerCount<Element>(); ++k) c[k] = table[c[k]];
  }
}

template <class Element>
bool Survives(const Element& e, const int32_t* table, int32_t oldCount) {
  const int32_t* c = &e.a;
  for (int32_t k = 0; k < CornerCount<Element>(); ++k) {
    // The range test must come first, since the corner is used as an index into the table. An
    // element whose corner was already out of range is dropped as well.
    if (!IndexInRange(c[k], oldCount) || table[c[k]] < 0) return false;
  }
  return true;
}

}  // namespace

// With six points and table {0, -1, 1, 2, 3, 4}, n becomes 5, triangle (0, 1, 2) goes and triangle
// (0, 2, 3) becomes (0, 1, 2).
int32_t RemapPolygonPoints(SceneObject* object, const int32_t* table) {
  if (!object || object->GetType() != OBJECT_POLYGON || !table) return 0;
  Tag* points = object->GetTag(TAG_POINT);
  const int32_t oldCount = points ? points->GetCount() : 0;
  int32_t n = 0;
  for (int32_t i = 0; i < oldCount; ++i) {
    // The whole table is checked before the first change, so a bad entry returns 0 with the mesh
    // as it was.
    if (table[i] < -1 || table[i] >= oldCount) return 0;
    n += table[i] >= 0 ? 1 : 0;
  }
  // Elements go first and are renumbered right after the points, so that a
  // failure at any step leaves no element naming a missing point.
  Tag* edges = object->GetTag(TAG_EDGE);
  Tag* triangles = object->GetTag(TAG_TRIANGLE);
  Tag* quadrangles = object->GetTag(TAG_QUADRANGLE);
  auto survives = [&](const auto& e, int32_t) { return Survives(e, table, oldCount); };
  if (!KeepElements<Edge>(edges, kEdgeTableMemoryTag, survives) ||
      !KeepElements<Triangle>(triangles, kTriangleTableMemoryTag, survives) ||
      !KeepElements<Quadrangle>(quadrangles, kQuadrangleTableMemoryTag, survives)) {
    return 0;
  }
  if (points && !points->Resize(n, oldCount, table)) return 0;
  Renumber<Edge>(edges, table);
  Renumber<Triangle>(triangles, table);
  Renumber<Quadrangle>(quadrangles, table);
  // Tags with data for each point, such as UV, have to follow the same table, or their values
  // would belong to the wrong points.
  return object->TranslateTags(n, oldCount, table);
}

// Projects each point through the object's global matrix to the window and keeps the one with the
// smallest depth among those near the position.
int32_t PickObjectPoint(ViewDraw* view, SceneObject* object, int32_t x, int32_t y) {
  const Vector* points = object ? object->GetPoints() : nullptr;
  if (!view || !points) return -1;
  Matrix global;
  object->GetGlobalMatrix(global);
  int32_t best = -1;
  float bestDepth = kPickDepthLimit;
  for (int32_t i = 0; i < object->GetPointCount(); ++i) {
    Vector world;
    Vector::MulMatrixTo(world, points[i], global);
    Vector s;
    view->WorldToScreen(&s, world.x, world.y, world.z);
    // For x = 110 the accepted range is 105 to 115. At equal depth the earlier point stays,
    // because a later one has to be strictly nearer.
    if (s.x < float(x - kPickRadius) || s.x > float(x + kPickRadius) || s.y < float(y - kPickRadius) ||
        s.y > float(y + kPickRadius) || s.z >= bestDepth) {
      continue;
    }
    best = i;
    bestDepth = s.z;
  }
  return best;
}

// The direction does not matter: an edge stored as (0, 2) is found for (2, 0) too.
int32_t FindEdge(SceneObject* object, int32_t p, int32_t q) {
  const Edge* edges = object ? object->GetEdges() : nullptr;
  for (int32_t i = 0; edges && i < object->GetEdgeCount(); ++i) {
    if ((edges[i].a == p && edges[i].b == q) || (edges[i].a == q && edges[i].b == p)) return i;
  }
  return -1;
}

// Both corner lists are sorted before they are compared, so any starting corner and either winding
// matches. The stored triangle is not touched, as the sorting is done on a copy.
int32_t FindTriangle(SceneObject* object, int32_t p, int32_t q, int32_t r) {
  const Triangle* triangles = object ? object->GetTriangles() : nullptr;
  int32_t wanted[3] = {p, q, r};
  std::sort(wanted, wanted + 3);
  for (int32_t i = 0; triangles && i < object->GetTriangleCount(); ++i) {
    int32_t c[3] = {triangles[i].a, triangles[i].b, triangles[i].c};
    std::sort(c, c + 3);
    if (std::equal(c, c + 3, wanted)) return i;
  }
  return -1;
}

int32_t FindQuadrangle(SceneObject* object, int32_t p, int32_t q, int32_t r) {
  const Quadrangle* quadrangles = object ? object->GetQuadrangles() : nullptr;
  for (int32_t i = 0; quadrangles && i < object->GetQuadrangleCount(); ++i) {
    // The four corners are searched as an array starting at a, which needs them to lie next to
    // each other in the struct.
    const int32_t* c = &quadrangles[i].a;
    auto has = [c](int32_t v) { return std::find(c, c + 4, v) != c + 4; };
    if (has(p) && has(q) && has(r)) return i;
  }
  return -1;
}

// Answers 1 for a null tag or one without data, so the first side of a mesh that has no edges yet
// counts as missing.
int32_t IsEdgeMissing(Tag* edges, int32_t p, int32_t q) {
  const auto* list = edges ? static_cast<const Edge*>(edges->GetData()) : nullptr;
  for (int32_t i = 0; list && i < edges->GetCount(); ++i) {
    if ((list[i].a == p && list[i].b == q) || (list[i].a == q && list[i].b == p)) return 0;
  }
  return 1;
}

// Fills the first free slot, which keeps the points in click order from the front. When no slot is
// free the index is dropped, and passing -1 leaves the slots as they were.
void AddToActiveElement(ActiveElementData* data, int32_t index) {
  if (!data) return;
  for (int32_t& slot : data->index) {
    if (slot == -1) {
      slot = index;
      return;
    }
  }
}

void ResetActiveElement(ActiveElementData* data) {
  if (data) *data = ActiveElementData();
}

// Besides the range, each slot is compared with those before it, so (1, 1) is refused as an edge
// and (0, 1, 2, 1) as a quadrangle.
int32_t IsValidActiveElement(const ActiveElementData* data, int32_t pointCount, int32_t n) {
  if (!data || n < 2 || n > 4) return 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!IndexInRange(data->index[i], pointCount)) return 0;
    for (int32_t j = 0; j < i; ++j) {
      if (data->index[i] == data->index[j]) return 0;
    }
  }
  return 1;
}

// The overrides of the polygon object.
namespace {

// The result can be null; callers check it or pass it to ResetActiveElement, which accepts null.
ActiveElementData* ActiveOf(SceneObject* object) {
  return static_cast<ActiveElementData*>(object->GetTagData(TAG_ACTIVE_ELEMENT, 0));
}

// Other modes count 0 elements, so a test of an index against this count refuses them too.
int32_t ElementCount(SceneObject* object, int32_t mode) {
  switch (mode) {
    case 5: return object->GetPointCount();
    case 6: return object->GetEdgeCount();
    case 7: return object->GetTriangleCount();
    case 8: return object->GetQuadrangleCount();
    default: return 0;
  }
}

// Null for other modes. The callers dereference the result at once and therefore check the mode
// first.
IndexSelection* SelectionOfMode(ElementSelections* s, int32_t mode) {
  switch (mode) {
    case 5: return &s->points;
    case 6: return &s->edges;
    case 7: return &s->triangles;
    case 8: return &s->quadrangles;
    default: return nullptr;
  }
}

// Slots an element of the mode needs before it is complete.
int32_t SlotsOfMode(int32_t mode) {
  return mode == 6 ? 2 : mode == 7 ? 3 : 4;
}

bool ActiveElementEmpty(const ActiveElementData* data, int32_t slots) {
  for (int32_t i = 0; i < slots; ++i) {
    if (data->index[i] != -1) return false;
  }
  return true;
}

// Counting stops at the first free slot, which is enough because AddToActiveElement fills them
// from the front.
int32_t FilledSlots(const ActiveElementData* data) {
  int32_t n = 0;
  while (n < 4 && data->index[n] != -1) ++n;
  return n;
}

using SidePair = std::pair<int32_t, int32_t>;

// std::minmax gives references to its arguments here; the SidePair return type copies the values
// before a and b go away.
SidePair Side(int32_t a, int32_t b) {
  return std::minmax(a, b);
}

// Removes the selected edges and every face with one of them as a side.
int32_t DeleteSelectedEdges(SceneObject* object, const IndexSelection& selected) {
  const Edge* edges = object->GetEdges();
  const int32_t edgeCount = edges ? object->GetEdgeCount() : 0;
  Scratch<SidePair> removed(edgeCount, kRemovedEdgesMemoryTag);
  if (!removed.get()) return 0;
  int32_t removedCount = 0;
  for (int32_t i = 0; i < edgeCount; ++i) {
    // The sides are copied out as ordered pairs because the edge array is changed before the faces
    // are tested. Edge (2, 0) is stored as (0, 2).
    if (selected.IsSelected(i)) removed[removedCount++] = Side(edges[i].a, edges[i].b);
  }
  // The binary search in isRemoved needs the pairs sorted.
  std::sort(removed.get(), removed.get() + removedCount);
  auto isRemoved = [&](int32_t a, int32_t b) {
    return std::binary_search(removed.get(), removed.get() + removedCount, Side(a, b));
  };
  auto keepEdge = [&](const Edge&, int32_t i) { return !selected.IsSelected(i); };
  auto keepTriangle = [&](const Triangle& t, int32_t) {
    // Each side, including the closing one from c to a, is ordered by Side first. With (0, 2)
    // removed, triangle (0, 1, 2) goes because its closing side (2, 0) becomes (0, 2).
    return !isRemoved(t.a, t.b) && !isRemoved(t.b, t.c) && !isRemoved(t.c, t.a);
  };
  auto keepQuadrangle = [&](const Quadrangle& q, int32_t) {
    return !isRemoved(q.a, q.b) && !isRemoved(q.b, q.c) && !isRemoved(q.c, q.d) && !isRemoved(q.d, q.a);
  };
  // The chain stops at the first failure. Points are not touched here, so the corners of whatever
  // remains are still in range.
  return KeepElements<Edge>(object->GetTag(TAG_EDGE), kEdgeTableMemoryTag, keepEdge) &&
         KeepElements<Triangle>(object->GetTag(TAG_TRIANGLE), kTriangleTableMemoryTag, keepTriangle) &&
         KeepElements<Quadrangle>(object->GetTag(TAG_QUADRANGLE), kQuadrangleTableMemoryTag, keepQuadrangle);
}

int32_t DeleteSelectedPoints(SceneObject* object, const IndexSelection& selected) {
  const int32_t count = object->GetPointCount();
  Scratch<int32_t> table(count, kPointTableMemoryTag);
  if (!table.get()) return 0;
  int32_t next = 0;
  // Selected points get -1 and the rest close up: with point 1 of six selected the table is {0,
  // -1, 1, 2, 3, 4}.
  for (int32_t i = 0; i < count; ++i) table[i] = selected.IsSelected(i) ? -1 : next++;
  return RemapPolygonPoints(object, table.get());
}

// Goes by index alone: the points and edges of a removed face stay in the mesh.
template <class Element>
int32_t DeleteSelectedFaces(SceneObject* object, int32_t type, int32_t memoryTag, const IndexSelection& selected) {
  return KeepElements<Element>(object->GetTag(type), memoryTag,
                               [&](const Element&, int32_t i) { return !selected.IsSelected(i); });
}

// Appends the side as (smaller, larger) when no edge joins the two points yet.
int32_t AppendMissingSide(SceneObject* object, int32_t a, int32_t b) {
  if (!IsEdgeMissing(object->GetTag(TAG_EDGE), a, b)) return 1;
  const int32_t count = object->GetEdgeCount();
  // The -1 arguments stand for the element kinds whose count stays the same.
  if (!ResizePolygonObject(object, -1, count + 1, -1, -1)) return 0;
  const SidePair side = Side(a, b);
  // The array is fetched after the resize, since a pointer taken before it could refer to the old
  // storage.
  object->GetEdges()[count] = Edge{side.first, side.second};
  return 1;
}

// Appends the face of the active element's first n points with its missing
// sides and selects it with its points.
void AppendActiveFace(SceneObject* object, const ActiveElementData* active, int32_t n, ElementSelections* s) {
  const int32_t* c = active->index;
  for (int32_t k = 0; k < n; ++k) {
    // The remainder closes the outline: for points 3, 2, 0 the sides are (3, 2), (2, 0) and (0,
    // 3). If a side cannot be added, no face is appended.
    if (!AppendMissingSide(object, c[k], c[(k + 1) % n])) return;
  }
  if (n == 3) {
    const int32_t count = object->GetTriangleCount();
    if (!ResizePolygonObject(object, -1, -1, count + 1, -1)) return;
    // The corners keep the order of the slots, while the sides added above are stored smaller
    // index first.
    object->GetTriangles()[count] = Triangle{c[0], c[1], c[2]};
    s->triangles.Select(count);
  } else {
    const int32_t count = object->GetQuadrangleCount();
    if (!ResizePolygonObject(object, -1, -1, -1, count + 1)) return;
    object->GetQuadrangles()[count] = Quadrangle{c[0], c[1], c[2], c[3]};
    s->quadrangles.Select(count);
  }
  SelectElementPoints(object, 0);
}

// A new selected point under the window position at the depth of the object's
// origin, snapped to the move step when move snapping is on.
void AppendPointAt(SceneObject* object, ViewDraw* pane, int32_t x, int32_t y, ElementSelections* s) {
  if (!pane) return;
  Matrix global;
  object->GetGlobalMatrix(global);
  Vector world;
  // A window position alone has no depth, so the origin of the object supplies it.
  pane->ScreenToWorldAt(&world, float(x), float(y), global.offset);
  const Application* application = GetApplication();
  const GridSettings grid = application ? application->preferences.display.grid : GridSettings();
  // Snapped as a move of the points tool.
  SnapToolDelta(world, world, 5, SNAP_ACTION_MOVE, grid);
  Matrix inverse;
  MatrixInvert(inverse, global);
  Vector local;
  // Snapping works on world coordinates, while points are stored in the object's own, so the
  // snapped position goes back through the inverse matrix. With the object at x = 100, a snapped
  // world x of 140 is stored as 40.
  MatrixMulVector(local, inverse, world);
  const int32_t count = object->GetPointCount();
  if (!ResizePolygonObject(object, count + 1, -1, -1, -1)) return;
  object->GetPoints()[count] = local;
  s->points.Select(count);
  object->Update();
}

}  // namespace

// Works on the selection of the given mode. If memory runs out it returns before the selections
// and the active element are reset and without an update.
void PolygonObject::DeleteSelected(int32_t mode) {
  ElementSelections* s = GetElementSelections();
  ActiveElementData* active = ActiveOf(this);
  if (!s || !active) return;
  int32_t done = 1;
  switch (mode) {
    case 5: done = DeleteSelectedPoints(this, s->points); break;
    case 6: done = DeleteSelectedEdges(this, s->edges); break;
    case 7: done = DeleteSelectedFaces<Triangle>(this, TAG_TRIANGLE, kTriangleTableMemoryTag, s->triangles); break;
    case 8:
      done = DeleteSelectedFaces<Quadrangle>(this, TAG_QUADRANGLE, kQuadrangleTableMemoryTag, s->quadrangles);
      break;
    // Another mode removes nothing but still goes on to clear the selections and update the
    // object.
    default: break;
  }
  if (!done) return;
  // The elements behind a removed one move down, so old selection indices would now name different
  // elements.
  s->Clear();
  ResetActiveElement(active);
  Update();
}

// Modes other than 6, 7 and 8 select the points. In those three the point selection is derived
// from the selected elements instead.
void PolygonObject::SelectAll(int32_t mode) {
  ElementSelections* s = GetElementSelections();
  if (!s) return;
  ResetActiveElement(ActiveOf(this));
  const int32_t count = ElementCount(this, mode >= 6 && mode <= 8 ? mode : 5);
  if (mode >= 6 && mode <= 8) {
    SelectionOfMode(s, mode)->SelectOnly(0, count - 1);
    SelectElementPoints(this, mode == 6);
  } else {
    s->points.SelectOnly(0, count - 1);
  }
}

void PolygonObject::DeselectAll(int32_t) {
  ElementSelections* s = GetElementSelections();
  if (!s) return;
  ResetActiveElement(ActiveOf(this));
  s->Clear();
}

// Returns 1 when a point was hit and the click was used, 0 otherwise. In modes 6 to 8 several
// calls work together, with the active element carrying the points from one click to the next.
int32_t PolygonObject::MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* modePointer) {
  const int32_t mode = modePointer ? *modePointer : 0;
  ElementSelections* s = GetElementSelections();
  ActiveElementData* active = ActiveOf(this);
  if (mode < 5 || mode > 8 || !s || !active) return 0;
  const int32_t p = PickObjectPoint(pane, this, x, y);
  if (p < 0) return 0;
  if (mode == 5) {
    if (qualifier) {
      s->points.Toggle(p);
    } else {
      s->points.SelectOnly(p, p);
    }
    return 1;
  }
  // A new selection starts at the first click of an element; clearing at later clicks would lose
  // the marks on the points collected so far.
  if (ActiveElementEmpty(active, SlotsOfMode(mode)) && !qualifier) s->Clear();
  s->points.Toggle(p);
  AddToActiveElement(active, p);
  // An edge waits for two clicks, a triangle for three, and a quadrangle also for three, since
  // FindQuadrangle needs no fourth corner.
  if (FilledSlots(active) < std::min(SlotsOfMode(mode), 3)) return 1;
  const int32_t* c = active->index;
  if (mode == 6) {
    const int32_t e = FindEdge(this, c[0], c[1]);
    if (e >= 0) s->edges.Toggle(e);
    // The clicked points were toggled just as feedback. Their selection is now derived from the
    // selected edges, also when no edge joins the two points.
    SelectElementPoints(this, 1);
  } else {
    const int32_t f = mode == 7 ? FindTriangle(this, c[0], c[1], c[2]) : FindQuadrangle(this, c[0], c[1], c[2]);
    if (f >= 0) SelectionOfMode(s, mode)->Toggle(f);
    SelectElementPoints(this, 0);
  }
  // Reset whether or not an element was found, so the next click starts a new one.
  ResetActiveElement(active);
  return 1;
}

// Selects the points in the rectangle first and then, in modes 6 to 8, the elements built on them.
// The corners must come ordered, x1 <= x2 and y1 <= y2, or no point counts as inside.
int32_t PolygonObject::SelectRect(ViewDraw* pane, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t qualifier,
                                  int32_t mode) {
  ElementSelections* s = GetElementSelections();
  const Vector* points = GetPoints();
  if (!s || !points || !pane) return 0;
  if (!qualifier) s->Clear();
  Matrix global;
  GetGlobalMatrix(global);
  const int32_t count = GetPointCount();
  bool any = false;
  SelectWhere(s->points, count, kPointTableMemoryTag, [&](int32_t i) {
    Vector world;
    Vector::MulMatrixTo(world, points[i], global);
    Vector v;
    pane->WorldToScreen(&v, world.x, world.y, world.z);
    const bool inside = v.x >= float(x1) && v.x <= float(x2) && v.y >= float(y1) && v.y <= float(y2);
    // Tracks hits of this rectangle alone, so points kept from an earlier selection do not count
    // as a hit.
    any = any || inside;
    return inside;
  });
  if (!any) return 0;
  if (mode < 6 || mode > 8) return 1;
  const Application* application = GetApplication();
  const bool tolerance = application && application->preferences.tolerance;
  // The points of an element that are taken as inside: selected ones.
  auto takes = [&](const int32_t* c, int32_t n) {
    int32_t in = 0;
    // With a qualifier the points selected earlier count here as well, not just those in the
    // rectangle. One corner is enough with tolerance on; otherwise all n are needed.
    for (int32_t k = 0; k < n; ++k) in += IndexInRange(c[k], count) && s->points.IsSelected(c[k]) ? 1 : 0;
    return tolerance ? in > 0 : in == n;
  };
  if (mode == 6) {
    const Edge* edges = GetEdges();
    SelectWhere(s->edges, edges ? GetEdgeCount() : 0, kEdgeTableMemoryTag,
                [&](int32_t i) { return takes(&edges[i].a, 2); });
    // The points served to find the edges. They are dropped so that the final point selection
    // comes from the selected edges and leaves out stray points.
    s->points.DeselectAll();
    SelectElementPoints(this, 1);
    return 1;
  }
  if (mode == 7) {
    const Triangle* triangles = GetTriangles();
    SelectWhere(s->triangles, triangles ? GetTriangleCount() : 0, kTriangleTableMemoryTag,
                [&](int32_t i) { return takes(&triangles[i].a, 3); });
  } else {
    const Quadrangle* quadrangles = GetQuadrangles();
    SelectWhere(s->quadrangles, quadrangles ? GetQuadrangleCount() : 0, kQuadrangleTableMemoryTag,
                [&](int32_t i) { return takes(&quadrangles[i].a, 4); });
  }
  s->points.DeselectAll();
  s->edges.DeselectAll();
  SelectElementPoints(this, 0);
  return 1;
}

// Narrows the selection of the mode to one element and lets DeleteSelected do the work. Modes
// outside 5 to 8 are accepted and do nothing.
int32_t PolygonObject::DeleteElement(int32_t index, int32_t mode) {
  if (mode < 5 || mode > 8) return 1;
  ElementSelections* s = GetElementSelections();
  // A negative index would select a run before the element array.
  if (!s || index < 0 || index >= ElementCount(this, mode)) return 0;
  SelectionOfMode(s, mode)->SelectOnly(index, index);
  DeleteSelected(mode);
  return 1;
}

void PolygonObject::AddElementAt(ViewDraw* pane, int32_t x, int32_t y, int32_t* modePointer, int32_t) {
  const int32_t mode = modePointer ? *modePointer : 0;
  ElementSelections* s = GetElementSelections();
  ActiveElementData* active = ActiveOf(this);
  if (mode < 5 || mode > 8 || !s || !active) return;
  const int32_t p = PickObjectPoint(pane, this, x, y);
  if (mode == 5) {
    if (p >= 0) {
      // A click on an existing point selects it, so no second point is placed on top of it.
      s->points.SelectOnly(p, p);
    } else {
      s->Clear();
      AppendPointAt(this, pane, x, y, s);
    }
    return;
  }
  if (ActiveElementEmpty(active, SlotsOfMode(mode))) s->Clear();
  if (p >= 0) s->points.Toggle(p);
  // A click beside every point passes -1, which leaves the slots unchanged, and the element goes
  // on waiting.
  AddToActiveElement(active, p);
  const int32_t slots = SlotsOfMode(mode);
  // Unlike in MouseDown, a quadrangle needs all four clicks here, because the slots become its
  // corners.
  if (FilledSlots(active) < slots) return;
  s->Clear();
  if (IsValidActiveElement(active, GetPointCount(), slots)) {
    if (mode == 6) {
      const int32_t count = GetEdgeCount();
      if (ResizePolygonObject(this, -1, count + 1, -1, -1)) {
        // The edge keeps the click order: clicking 2 and then 0 stores (2, 0).
        GetEdges()[count] = Edge{active->index[0], active->index[1]};
        s->edges.Select(count);
        s->points.Select(active->index[0]);
        s->points.Select(active->index[1]);
      }
    } else {
      AppendActiveFace(this, active, slots, s);
    }
  }
  // Also reached when the points were refused, for example after two clicks on the same point, so
  // the next click starts afresh.
  ResetActiveElement(active);
}

namespace {

// Undo kind of a changed object.
constexpr int32_t kUndoObject = 2;

// The element's values through its dialog; 1 on OK.
int32_t RunElementDialog(SceneObject* object, Document* document, DialogWindow* window, int32_t mode,
                         void* element) {
  const int32_t points = object->GetPointCount();
  switch (mode) {
    case 5: return CallPointDialog(document, window, static_cast<Vector*>(element));
    case 6: return RunEdgeDialog(document, window, static_cast<Edge*>(element), points);
    case 7: return RunTriangleDialog(document, window, static_cast<Triangle*>(element), points);
    case 8: return RunQuadrangleDialog(document, window, static_cast<Quadrangle*>(element), points);
    default: return 0;
  }
}

// Does not check the index; EditElement compares it with ElementCount before calling.
void* ElementAddress(SceneObject* object, int32_t mode, int32_t index) {
  switch (mode) {
    case 5: return object->GetPoints() + index;
    case 6: return object->GetEdges() + index;
    case 7: return object->GetTriangles() + index;
    case 8: return object->GetQuadrangles() + index;
    default: return nullptr;
  }
}

size_t ElementBytes(int32_t mode) {
  switch (mode) {
    case 5: return sizeof(Vector);
    case 6: return sizeof(Edge);
    case 7: return sizeof(Triangle);
    default: return sizeof(Quadrangle);
  }
}

}  // namespace

// Edits one element through its dialog. Returns 1 after a change and 0 when the index or mode is
// refused, the dialog is cancelled or the undo step cannot be recorded.
int32_t PolygonObject::EditElement(DialogWindow* window, int32_t index, int32_t mode) {
  Document* document = GetDocument();
  if (!document || mode < 5 || mode > 8 || index < 0 || index >= ElementCount(this, mode)) return 0;
  // Room for the largest element, edited as a copy until OK.
  int32_t copy[4] = {};
  void* element = ElementAddress(this, mode, index);
  if (!element) return 0;
  std::memcpy(copy, element, ElementBytes(mode));
  if (!RunElementDialog(this, document, window, mode, copy)) return 0;
  // The undo step has to be recorded while the object still holds its old values. Coming after the
  // dialog, it leaves no entry behind when the user cancels.
  if (!document->GetUndoBuffer()->AddUndo(kUndoObject, this)) return 0;
  // The address is asked for again, so nothing depends on a pointer taken before the dialog and
  // the undo step.
  std::memcpy(ElementAddress(this, mode, index), copy, ElementBytes(mode));
  Update();
  return 1;
}

// Opens the point dialog when the hit point is already selected. In other cases, and when that
// edit returns 0, the base class handles the click.
int32_t PolygonObject::DoubleClick(DialogWindow* window, ViewDraw* pane, int32_t x, int32_t y, int32_t mode) {
  ElementSelections* s = GetElementSelections();
  if (mode == 5 && s && GetDocument() && GetPoints()) {
    const int32_t p = PickObjectPoint(pane, this, x, y);
    if (p >= 0 && s->points.IsSelected(p) && EditElement(window, p, 5)) return 1;
  }
  return SceneObject::DoubleClick(window, pane, x, y, mode);
}

// The dialog comes before any change, so a cancel leaves the mesh and the selections alone.
int32_t PolygonObject::NewElement(DialogWindow* window, int32_t mode) {
  if (mode < 5 || mode > 8) return 1;
  ElementSelections* s = GetElementSelections();
  Document* document = GetDocument();
  if (!s || !document) return 0;
  if (mode == 5) {
    Vector point;
    if (!CallPointDialog(document, window, &point)) return 0;
    const int32_t count = GetPointCount();
    if (!ResizePolygonObject(this, count + 1, -1, -1, -1)) return 0;
    GetPoints()[count] = point;
    s->Clear();
    s->points.Select(count);
    Update();
    return 1;
  }
  ActiveElementData values;
  // The dialog gets zeros as starting values. The slots are then read as an Edge, Triangle or
  // Quadrangle, whose corners lie in the same order.
  for (int32_t& v : values.index) v = 0;
  if (!RunElementDialog(this, document, window, mode, values.index)) return 0;
  s->Clear();
  if (mode == 6) {
    const int32_t count = GetEdgeCount();
    if (!ResizePolygonObject(this, -1, count + 1, -1, -1)) return 0;
    GetEdges()[count] = Edge{values.index[0], values.index[1]};
    s->edges.Select(count);
    s->points.Select(values.index[0]);
    s->points.Select(values.index[1]);
    return 1;
  }
  const int32_t faces = mode == 7 ? GetTriangleCount() : GetQuadrangleCount();
  AppendActiveFace(this, &values, mode == 7 ? 3 : 4, s);
  // AppendActiveFace returns nothing, so a grown face count is the sign of success.
  return (mode == 7 ? GetTriangleCount() : GetQuadrangleCount()) > faces ? 1 : 0;
}

}  // namespace vorlan
