/*
 * Gives scripts the PolygonObject class, with which they read, change, select and clean up the
 * points, edges, triangles and quadrangles of a mesh, and the Edge, Triangle and Quadrangle record
 * classes that carry point indices. One table describes the element kinds, and templates indexed
 * by kind turn it into the script functions. A typical function reads its arguments, tests the
 * object and the indices, stops view drawing if it will restructure the mesh, and only then
 * changes the tag arrays. Failure is reported to the script as 0 or nil. Registration at the end
 * ties script names to these functions.
 */
#include "script_api/polygon_object_class.h"

#include <cmath>

#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_operations.h"
#include "scene/index_list.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "script_api/element_methods.h"

namespace vorlan {

namespace {

// One element kind of a polygon object: the tag holding its array, the point
// indices per element, its record class and its selection. After a change of
// the selection the point selection is rebuilt from the edges (1), from the
// polygons (0), or not at all (-1).
struct ElementKind {
  int32_t tagType;
  // Also the number of int32 values an element takes up in its tag's array, and the number of
  // members in its record.
  int32_t corners;
  const char* className;
  // A pointer to member, so one table row can pick the matching selection out of whichever object
  // is being handled.
  IndexSelection ElementSelections::*selection;
  int32_t rebuildPoints;
};

// These values index kKinds, so both must keep the same order. RegisterRecordClass also relies on
// an edge, triangle and quadrangle having one corner more than their value here.
enum { kPoints, kEdges, kTriangles, kQuadrangles };

// Points have no record class, so the templates that use className are instantiated for the other
// three kinds only.
const ElementKind kKinds[] = {
    {TAG_POINT, 1, nullptr, &ElementSelections::points, -1},
    {TAG_EDGE, 2, "Edge", &ElementSelections::edges, 1},
    {TAG_TRIANGLE, 3, "Triangle", &ElementSelections::triangles, 0},
    {TAG_QUADRANGLE, 4, "Quadrangle", &ElementSelections::quadrangles, 0},
};

// Size of the local corner arrays below; it must not be less than the largest corner count in
// kKinds.
constexpr int32_t kMaxCorners = 4;

int32_t ElementCount(SceneObject* obj, const ElementKind& kind) {
  Tag* tag = obj->GetTag(kind.tagType);
  // A missing tag counts as no elements, so the callers' index test fails before Corners would use
  // the tag.
  return tag ? tag->GetCount() : 0;
}

// The point indices of element i of a polygon kind (the caller checked i).
int32_t* Corners(SceneObject* obj, const ElementKind& kind, int32_t i) {
  // Elements lie back to back: triangle 5 starts at value 5 * 3 = 15. The size_t keeps the product
  // from overflowing 32 bits.
  return static_cast<int32_t*>(obj->GetTag(kind.tagType)->GetData()) + size_t(i) * kind.corners;
}

// One bad corner rejects the whole element: with 4 points, the corners 0, 3, 4 fail because the
// last valid index is 3.
bool CornersInRange(const int32_t* corners, int32_t count, int32_t pointCount) {
  for (int32_t k = 0; k < count; ++k)
    if (!IsIndexIn(corners[k], pointCount)) return false;
  return true;
}


// Passed to ConstructRecord as the filler for a record's members, so the indices of a new record
// start as 0.
void FillZero(int32_t, ScriptValue& cell) {
  cell.SetLong(0);
}

template <int K>
void RecordConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ConstructRecord(ApiCall(e, sp, argc), kKinds[K].className, kKinds[K].corners, FillZero);
}

// A null object answers nil, which a script can tell from the 0 of an object without such
// elements.
template <int K>
void CountMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnLong(ElementCount(obj, kKinds[K]));
}

// i and a record, or i and the point indices (index tested first).
template <int K>
void SetElement(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  const ElementKind& kind = kKinds[K];
  ApiCall c(e, sp, argc);
  // The count includes the object itself: a triangle takes 3 (object, index, record) or 5 (object,
  // index, three corners). No kind with a record has fewer than two corners, so the two forms
  // can't be confused.
  if (argc != 3 && argc != kind.corners + 2) RaiseScriptArgCountError(e, argc, kind.corners + 2);
  SceneObject* obj = c.Element<SceneObject>(0);
  const int32_t i = c.Number(1);
  int32_t corners[kMaxCorners] = {};
  if (argc == 3) {
    c.Instance(2, kind.className);
    for (int32_t k = 0; k < kind.corners; ++k) corners[k] = MemberLong(c.Arg(2), k);
  } else {
    for (int32_t k = 0; k < kind.corners; ++k) corners[k] = c.Number(2 + k);
  }
  // The corners were gathered in a local array first, so a rejected call leaves the stored element
  // as it was.
  if (obj == nullptr || !IsIndexIn(i, ElementCount(obj, kind)) ||
      !CornersInRange(corners, kind.corners, obj->GetPointCount()))
    return c.ReturnLong(0);
  std::copy(corners, corners + kind.corners, Corners(obj, kind, i));
  c.ReturnLong(1);
}

template <int K>
void GetElement(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  const ElementKind& kind = kKinds[K];
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 3);
  const int32_t i = c.Number(1);
  c.Instance(2, kind.className);
  // The result goes into the record the script passed in; when 0 is returned, that record has not
  // been written to.
  if (obj == nullptr || !IsIndexIn(i, ElementCount(obj, kind))) return c.ReturnLong(0);
  const int32_t* corners = Corners(obj, kind, i);
  for (int32_t k = 0; k < kind.corners; ++k)
    if (ScriptValue* cell = c.Arg(2).GetMember(k)) cell->SetLong(corners[k]);
  c.ReturnLong(1);
}

// Unit normal of the first three corners, formed in double; nil for a
// polygon naming a missing point.
template <int K>
void NormalMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  const ElementKind& kind = kKinds[K];
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  const int32_t i = c.Number(1);
  if (obj == nullptr || !IsIndexIn(i, ElementCount(obj, kind))) return c.ReturnNil();
  const int32_t* corners = Corners(obj, kind, i);
  const Vector* points = obj->GetPoints();
  // For a quadrangle the fourth corner is checked as well, although it has no part in the normal.
  if (points == nullptr || !CornersInRange(corners, kind.corners, obj->GetPointCount())) return c.ReturnNil();
  const Vector& a = points[corners[0]];
  const Vector& b = points[corners[1]];
  const Vector& d = points[corners[2]];
  const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
  const double vx = double(d.x) - a.x, vy = double(d.y) - a.y, vz = double(d.z) - a.z;
  // Cross product of the sides a to b and a to d, so the corner order sets the direction. With a =
  // (0,0,0), b = (1,0,0) and d = (0,1,0) the result is (0,0,1); swapping b and d gives (0,0,-1).
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // Corners that coincide or lie on one line have no normal and give the zero vector instead of a
  // division by zero. Written as a negation, the test also catches a NaN length.
  if (!(length > 0.0)) return c.ReturnVector(Vector(0.0f, 0.0f, 0.0f));
  c.ReturnVector(Vector(float(nx / length), float(ny / length), float(nz / length)));
}

// A point takes the other tags with it; an edge or polygon leaves the
// selections as they are.
template <int K>
void DelElement(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  const ElementKind& kind = kKinds[K];
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  const int32_t i = c.Number(1);
  if (obj == nullptr || !IsIndexIn(i, ElementCount(obj, kind))) return c.ReturnLong(0);
  StopViewDrawing();
  // Polygons and edges refer to points by index, so removing a point is more than shortening one
  // array and goes through DeleteObjectPoint.
  if (K == kPoints) return c.ReturnLong(DeleteObjectPoint(obj, i));
  IndexList list;
  list.Add(i);
  // Mode 0 removes the listed elements; AppendElement uses mode 1 to insert.
  c.ReturnLong(obj->GetTag(kind.tagType)->ApplyIndexList(&list, 0) ? 1 : 0);
}

// Makes room for one element at the end of the first tag of the type; its
// new index, or -1.
int32_t AppendElement(Tag* tag) {
  // The current count is the index just past the end: with 3 elements, the new one gets index 3.
  const int32_t index = tag->GetCount();
  IndexList list;
  list.Add(index);
  // The count test catches a list that failed to take the index, before the tag is touched.
  return list.GetCount() == 1 && tag->ApplyIndexList(&list, 1) ? index : -1;
}

void AddPoint(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.CountBetween(1, 2);
  SceneObject* obj = c.Element<SceneObject>(0);
  Vector v;
  int32_t error = 0;
  if (argc == 2) c.Arg(1).GetVector(&v, &error);
  Tag* tag = obj ? obj->GetTag(TAG_POINT) : nullptr;
  if (tag == nullptr) return c.ReturnLong(0);
  StopViewDrawing();
  const int32_t index = AppendElement(tag);
  if (index < 0) return c.ReturnLong(0);
  IndexList list;
  list.Add(index);
  // The point tag has already grown by now, so the old point count is passed along with the list
  // that names the new index.
  if (!obj->ApplyIndexList(index, &list, 1)) return c.ReturnLong(0);
  // The array is fetched again after the insertion, so the write goes to the enlarged one.
  obj->GetPoints()[index] = v;
  c.ReturnLong(1);
}

// No argument, one object whose members are the indices, or the indices.
template <int K>
void AddElement(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  const ElementKind& kind = kKinds[K];
  ApiCall c(e, sp, argc);
  // For a triangle 1, 2 or 4 arguments are accepted, object included.
  if (argc != 1 && argc != 2 && argc != kind.corners + 1) RaiseScriptArgCountError(e, argc, kind.corners + 1);
  SceneObject* obj = c.Element<SceneObject>(0);
  // With the object as the only argument the corners stay 0. The range test below still applies,
  // so this form needs an object with at least one point.
  int32_t corners[kMaxCorners] = {};
  int32_t error = 0;
  for (int32_t k = 0; k < kind.corners && argc > 1; ++k)
    corners[k] = argc == 2 ? MemberLong(c.Arg(1), k) : c.Arg(1 + k).GetLong(&error);
  Tag* tag = obj ? obj->GetTag(kind.tagType) : nullptr;
  // Tested before the append, so a bad corner doesn't leave an extra element behind.
  if (tag == nullptr || !CornersInRange(corners, kind.corners, obj->GetPointCount())) return c.ReturnLong(0);
  StopViewDrawing();
  const int32_t index = AppendElement(tag);
  if (index < 0) return c.ReturnLong(0);
  std::copy(corners, corners + kind.corners, Corners(obj, kind, index));
  c.ReturnLong(1);
}

// The kind's value is passed on as the source of the rebuild; the test keeps the -1 of the point
// kind from being used as one.
void RebuildPointSelection(SceneObject* obj, const ElementKind& kind) {
  if (kind.rebuildPoints >= 0) SelectElementPoints(obj, kind.rebuildPoints);
}

// The kind's selection when the object has a selection tag; with checkIndex
// also only when argument 2 names an element (its index in *i).
template <int K>
IndexSelection* SelectionOf(const ApiCall& c, bool checkIndex, SceneObject** obj, int32_t* i) {
  *obj = ApiObject(c, checkIndex ? 2 : 1);
  *i = checkIndex ? c.Number(1) : 0;
  // A null object, a bad index and a missing selection tag all end in a null result. Both outputs
  // are set before this, but callers may use *obj only once the result is known not to be null.
  if (*obj == nullptr || (checkIndex && !IsIndexIn(*i, ElementCount(*obj, kKinds[K])))) return nullptr;
  ElementSelections* selections = (*obj)->GetElementSelections();
  return selections ? &(selections->*kKinds[K].selection) : nullptr;
}

// Answers 0 for an element that doesn't exist as well as for one that isn't selected.
template <int K>
void IsSelected(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t i;
  IndexSelection* selection = SelectionOf<K>(c, true, &obj, &i);
  c.ReturnLong(selection && selection->IsSelected(i) ? 1 : 0);
}

template <int K>
void IsAnySelected(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t i;
  IndexSelection* selection = SelectionOf<K>(c, false, &obj, &i);
  c.ReturnLong(selection && selection->GetCount() > 0 ? 1 : 0);
}

// The element and the points it names (a failed Select is not reported).
template <int K>
void SelectElement(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t i;
  IndexSelection* selection = SelectionOf<K>(c, true, &obj, &i);
  if (selection == nullptr) return c.ReturnLong(0);
  selection->Select(i);
  // A point has no corner indices to follow; its own selection has just been changed.
  if (K != kPoints) {
    IndexSelection* points = PointSelectionOf(obj);
    const int32_t* corners = Corners(obj, kKinds[K], i);
    // Corners are tested one by one, so an element naming a missing point still selects its valid
    // ones. Points are only added here, and no rebuild is needed.
    for (int32_t k = 0; k < kKinds[K].corners; ++k)
      if (IsIndexIn(corners[k], obj->GetPointCount())) points->Select(corners[k]);
  }
  c.ReturnLong(1);
}

template <int K>
void DeselectElement(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t i;
  IndexSelection* selection = SelectionOf<K>(c, true, &obj, &i);
  if (selection == nullptr) return c.ReturnLong(0);
  selection->Deselect(i);
  // The corners can't simply be deselected, as another selected element may share them. With
  // triangles 0,1,2 and 1,2,3 selected, deselecting the first must leave points 1, 2 and 3.
  RebuildPointSelection(obj, kKinds[K]);
  c.ReturnLong(1);
}

template <int K, bool Select>
void ChangeAll(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t i;
  IndexSelection* selection = SelectionOf<K>(c, false, &obj, &i);
  if (selection == nullptr) return c.ReturnLong(0);
  const int32_t count = ElementCount(obj, kKinds[K]);
  // The range includes both ends: 5 elements give 0 to 4. An empty kind would give 0 to -1, so it
  // takes the DeselectAll branch and the call still answers 1.
  if (Select && count > 0)
    selection->SelectOnly(0, count - 1);
  else
    selection->DeselectAll();
  RebuildPointSelection(obj, kKinds[K]);
  c.ReturnLong(1);
}

void Optimize(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 5);
  // The order matches script arguments 1 to 4 and is also the order of execution, so unused points
  // are deleted after the other steps have changed the mesh.
  int32_t (*const steps[])(SceneObject*) = {CleanPolygons, BuildEdges, OptimisePoints, DeleteUnusedPoints};
  bool wanted[4];
  for (int32_t k = 0; k < 4; ++k) wanted[k] = c.Real(1 + k) != 0.0f;
  if (obj == nullptr) return c.ReturnLong(0);
  StopViewDrawing();
  // Arguments 1, 0, 0, 1 run CleanPolygons and DeleteUnusedPoints. The first failing step ends the
  // call with 0, and the work of the steps before it stays.
  for (int32_t k = 0; k < 4; ++k)
    if (wanted[k] && !steps[k](obj)) return c.ReturnLong(0);
  c.ReturnLong(1);
}

// The views draw a polygon object by its edges. A script that built its mesh
// from points and polygons alone has none, so they are made from the polygon
// sides, as for a mesh made from the menus; edges a script set stay.
void UpdatePolygonObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 1);
  if (obj == nullptr) return c.ReturnLong(0);
  // An object with points alone has no sides to make edges from and is only updated. The test
  // looks at the present count, so a mesh whose edges a script has all deleted gets edges again
  // here.
  if (obj->GetEdgeCount() == 0 && (obj->GetTriangleCount() > 0 || obj->GetQuadrangleCount() > 0)) {
    StopViewDrawing();
    BuildEdges(obj);
  }
  obj->Update();
  c.ReturnLong(1);
}

// Wraps a mesh operation that needs nothing but the object as a script method, reducing its result
// to 0 or 1.
template <int32_t (*Function)(SceneObject*)>
void MeshFunction(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 1);
  if (obj == nullptr) return c.ReturnLong(0);
  StopViewDrawing();
  c.ReturnLong(Function(obj) ? 1 : 0);
}

void AlignNormals(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  // Any nonzero argument counts as on. This extra flag is why the function can't be built with
  // MeshFunction.
  const int32_t children = c.Real(1) != 0.0f ? 1 : 0;
  if (obj == nullptr) return c.ReturnLong(0);
  StopViewDrawing();
  c.ReturnLong(AlignPolygonNormals(obj, children) ? 1 : 0);
}

// The array size K + 1 makes the compiler check the member names against the kind: 2 for kEdges, 3
// for kTriangles, 4 for kQuadrangles.
template <int K>
int32_t RegisterRecordClass(ScriptEngine* engine, const char* const (&members)[K + 1]) {
  const ScriptMethodRow constructor[] = {{"constructor", RecordConstructor<K>}};
  ScriptClass* cls = RegisterScriptClass(engine, kKinds[K].className, nullptr);
  return cls && RegisterScriptMethods(engine, cls, constructor) && RegisterScriptMembers(engine, cls, members)
             ? 1
             : 0;
}

}  // namespace

int32_t RegisterPolygonObjectClasses(ScriptEngine* engine) {
  // The order of the names matters: member k of a record is corner k wherever records are read or
  // filled.
  const char* const edgeMembers[] = {"a", "b"};
  const char* const triangleMembers[] = {"a", "b", "c"};
  const char* const quadrangleMembers[] = {"a", "b", "c", "d"};
  // The first failure ends registration with 0; classes registered before it are not taken back
  // here.
  if (!RegisterRecordClass<kEdges>(engine, edgeMembers) ||
      !RegisterRecordClass<kTriangles>(engine, triangleMembers) ||
      !RegisterRecordClass<kQuadrangles>(engine, quadrangleMembers))
    return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "PolygonObject", "BaseObject");
  if (cls == nullptr) return 0;
  // The Number and Count names of a kind share one function, so they can't give different answers.
  // Points use functions of their own for counting, reading and setting, as they hold a vector and
  // not indices.
  const ScriptMethodRow methods[] = {
      {"UpdateObject", UpdatePolygonObject},
      {"Separate", MeshFunction<SeparatePolygons>},
      {"GetPointNumber", PointCountMethod},
      {"GetPointCount", PointCountMethod},
      {"GetEdgeNumber", CountMethod<kEdges>},
      {"GetEdgeCount", CountMethod<kEdges>},
      {"GetTriangleNumber", CountMethod<kTriangles>},
      {"GetTriangleCount", CountMethod<kTriangles>},
      {"GetQuadrangleNumber", CountMethod<kQuadrangles>},
      {"GetQuadrangleCount", CountMethod<kQuadrangles>},
      {"SetPoint", SetPointMethod},
      {"SetEdge", SetElement<kEdges>},
      {"SetTriangle", SetElement<kTriangles>},
      {"SetQuadrangle", SetElement<kQuadrangles>},
      {"GetPoint", GetPointMethod},
      {"GetEdge", GetElement<kEdges>},
      {"GetTriangle", GetElement<kTriangles>},
      {"GetQuadrangle", GetElement<kQuadrangles>},
      {"GetTriangleNormal", NormalMethod<kTriangles>},
      {"GetQuadrangleNormal", NormalMethod<kQuadrangles>},
      {"DelPoint", DelElement<kPoints>},
      {"DelEdge", DelElement<kEdges>},
      {"DelTriangle", DelElement<kTriangles>},
      {"DelQuadrangle", DelElement<kQuadrangles>},
      {"AddPoint", AddPoint},
      {"AddEdge", AddElement<kEdges>},
      {"AddTriangle", AddElement<kTriangles>},
      {"AddQuadrangle", AddElement<kQuadrangles>},
      {"IsPointSelected", IsSelected<kPoints>},
      {"IsEdgeSelected", IsSelected<kEdges>},
      {"IsTriangleSelected", IsSelected<kTriangles>},
      {"IsQuadrangleSelected", IsSelected<kQuadrangles>},
      {"IsAnyPointSelected", IsAnySelected<kPoints>},
      {"IsAnyEdgeSelected", IsAnySelected<kEdges>},
      {"IsAnyTriangleSelected", IsAnySelected<kTriangles>},
      {"IsAnyQuadrangleSelected", IsAnySelected<kQuadrangles>},
      {"SelectPoint", SelectElement<kPoints>},
      {"SelectEdge", SelectElement<kEdges>},
      {"SelectTriangle", SelectElement<kTriangles>},
      {"SelectQuadrangle", SelectElement<kQuadrangles>},
      {"DeselectPoint", DeselectElement<kPoints>},
      {"DeselectEdge", DeselectElement<kEdges>},
      {"DeselectTriangle", DeselectElement<kTriangles>},
      {"DeselectQuadrangle", DeselectElement<kQuadrangles>},
      {"SelectAllPoints", ChangeAll<kPoints, true>},
      {"SelectAllEdges", ChangeAll<kEdges, true>},
      {"SelectAllTriangles", ChangeAll<kTriangles, true>},
      {"SelectAllQuadrangles", ChangeAll<kQuadrangles, true>},
      {"DeselectAllPoints", ChangeAll<kPoints, false>},
      {"DeselectAllEdges", ChangeAll<kEdges, false>},
      {"DeselectAllTriangles", ChangeAll<kTriangles, false>},
      {"DeselectAllQuadrangles", ChangeAll<kQuadrangles, false>},
      {"Optimize", Optimize},
      {"Triangulate", MeshFunction<TriangulatePolygons>},
      {"AlignNormals", AlignNormals},
  };
  return RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
