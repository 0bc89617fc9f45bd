/*
 * Lets scripts read and edit splines: the interpolation record, the points with their tangents,
 * the length table, positions along the curve and a triangulated outline. Two record classes,
 * SplinePoint and SplineInfo, carry values in and out and are accessed by member index. The spline
 * methods check their arguments first, then answer 0 or nil for a missing object or a bad index,
 * and only then change anything. Adding and deleting points and building or freeing the length
 * table stop the view drawing first. Length queries read a table that must already exist.
 */
#include "script_api/spline_object_class.h"

#include <cmath>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_point_commands.h"
#include "geometry/spline/spline_tags.h"
#include "geometry/triangulation/triangulator.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/polygon_elements.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "script_api/element_methods.h"
#include "script_api/instance_wrappers.h"

namespace vorlan {

namespace {

constexpr ScriptConstantRow kSplineConstants[] = {
    {"SPL_LINEAR", SPL_LINEAR},   {"SPL_CUBIC", SPL_CUBIC},     {"SPL_AKIMA", SPL_AKIMA},
    {"SPL_BSPLINE", SPL_BSPLINE}, {"SPL_HERMITE", SPL_HERMITE}, {"INT_NONE", INT_NONE},
    {"INT_NATURAL", INT_NATURAL}, {"INT_UNIFORM", INT_UNIFORM}, {"INT_ADAPTIVE", INT_ADAPTIVE},
};

constexpr const char* kSplinePointClass = "SplinePoint";
constexpr const char* kSplineInfoClass = "SplineInfo";

// The Spline dialog's ranges: outside them the interpolation tables, the
// caches or the adaptive subdivision would run wild.
constexpr int32_t kMinIntermediatePoints = 3;
constexpr int32_t kMaxIntermediatePoints = 30000;
// A right angle in radians. The lower limit, checked in IsValidSplineRecord, is anything above 0.
constexpr float kMaxAdaptiveAngle = 1.5707964f;

// Members of a SplinePoint and of a SplineInfo, in registration order.
enum { kP, kVl, kVr };
// kType to kNumber must stay consecutive and in this order, because GetSplineInfo walks them in a
// loop. kAngle stands apart as the only real number.
enum { kType, kClosed, kInter, kNumber, kAngle };

void FillSplinePoint(int32_t, ScriptValue& cell) {
  cell.SetVector(0.0f, 0.0f, 0.0f);
}

// The values come from a default SplineData, so a new script record follows the native defaults
// without repeating them. The default branch serves kAngle.
void FillSplineInfo(int32_t member, ScriptValue& cell) {
  const SplineData defaults;
  switch (member) {
    case kType: cell.SetLong(defaults.type); break;
    case kClosed: cell.SetLong(defaults.closed); break;
    case kInter: cell.SetLong(defaults.inter); break;
    case kNumber: cell.SetLong(defaults.number); break;
    default: cell.SetFloat(defaults.angle); break;
  }
}

// The count of 3 has to match the members registered for SplinePoint, just as the 5 below has to
// match those of SplineInfo.
void SplinePointConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ConstructRecord(ApiCall(e, sp, argc), kSplinePointClass, 3, FillSplinePoint);
}

void SplineInfoConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ConstructRecord(ApiCall(e, sp, argc), kSplineInfoClass, 5, FillSplineInfo);
}

Vector MemberVector(const ScriptValue& instance, int32_t member) {
  Vector v;
  if (const ScriptValue* cell = instance.GetMember(member)) cell->GetVector(&v);
  return v;
}

// Null when the spline has no tangent tag or the tag has no entry at this index, so callers treat
// tangents as optional. Otherwise the pointer leads into the tag's own data, and writing through
// it changes the spline directly.
Tangent* TangentOf(SceneObject* spline, int32_t index) {
  Tag* tag = spline->GetTag(TAG_TANGENT);
  if (tag == nullptr || !IsIndexIn(index, tag->GetCount())) return nullptr;
  return static_cast<Tangent*>(tag->GetData()) + index;
}

void GetSplineInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  c.Instance(1, kSplineInfoClass);
  const SplineData* data = GetSplineData(obj);
  if (data == nullptr) return c.ReturnLong(0);
  // Listed in the order of the enum, since the loop uses i both as the index here and as the
  // member number.
  const int32_t longs[] = {data->type, data->closed, data->inter, data->number};
  for (int32_t i = kType; i <= kNumber; ++i)
    if (ScriptValue* cell = c.Arg(1).GetMember(i)) cell->SetLong(longs[i]);
  if (ScriptValue* cell = c.Arg(1).GetMember(kAngle)) cell->SetFloat(data->angle);
  c.ReturnLong(1);
}

// Type and interpolation rely on their constants being consecutive between the named ends. A
// number of 2 or an angle of 0 is refused, and so is a NaN angle, because its comparisons are
// false. The closed flag is not limited.
bool IsValidSplineRecord(const SplineData& data) {
  return data.type >= SPL_LINEAR && data.type <= SPL_HERMITE && data.inter >= INT_NONE &&
         data.inter <= INT_ADAPTIVE && data.number >= kMinIntermediatePoints &&
         data.number <= kMaxIntermediatePoints && data.angle > 0.0f && data.angle <= kMaxAdaptiveAngle;
}

// Replaces the whole record. A script that wants to change one setting fills its SplineInfo with
// GetSplineInfo first, or the other four settings become whatever the record holds.
void SetSplineInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  c.Instance(1, kSplineInfoClass);
  if (GetSplineData(obj) == nullptr) return c.ReturnLong(0);
  SplineData data;
  data.type = MemberLong(c.Arg(1), kType);
  data.closed = MemberLong(c.Arg(1), kClosed);
  data.inter = MemberLong(c.Arg(1), kInter);
  data.number = MemberLong(c.Arg(1), kNumber);
  data.angle = MemberReal(c.Arg(1), kAngle);
  // Checked before the drawing is stopped and before the spline is touched, so a refused record
  // has no effect.
  if (!IsValidSplineRecord(data)) return c.ReturnLong(0);
  StopViewDrawing();
  SetSplineData(obj, data);
  c.ReturnLong(1);
}

void SetPoint(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  // The counts include the spline itself: 3 is index and SplinePoint, 5 is index and three
  // separate vectors.
  if (argc != 3 && argc != 5) RaiseScriptArgCountError(e, argc, 5);
  SceneObject* obj = c.Element<SceneObject>(0);
  const int32_t index = c.Number(1);
  Vector p, vl, vr;
  if (argc == 3) {
    c.Instance(2, kSplinePointClass);
    p = MemberVector(c.Arg(2), kP);
    vl = MemberVector(c.Arg(2), kVl);
    vr = MemberVector(c.Arg(2), kVr);
  } else {
    p = c.Vec(2);
    vl = c.Vec(3);
    vr = c.Vec(4);
  }
  if (obj == nullptr || !IsIndexIn(index, obj->GetPointCount())) return c.ReturnLong(0);
  // Written in place. Unlike AddPoint and DelPoint, this method runs no Update on the object.
  obj->GetPoints()[index] = p;
  if (Tangent* tangent = TangentOf(obj, index)) *tangent = {vl, vr};
  c.ReturnLong(1);
}

void GetPoint(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 3);
  const int32_t index = c.Number(1);
  c.Instance(2, kSplinePointClass);
  if (obj == nullptr || !IsIndexIn(index, obj->GetPointCount())) return c.ReturnLong(0);
  if (ScriptValue* cell = c.Arg(2).GetMember(kP)) cell->SetVector(obj->GetPoints()[index]);
  // Without a tangent entry only the position is filled in, and vl and vr of the script's record
  // keep what they held.
  if (const Tangent* tangent = TangentOf(obj, index)) {
    if (ScriptValue* cell = c.Arg(2).GetMember(kVl)) cell->SetVector(tangent->left);
    if (ScriptValue* cell = c.Arg(2).GetMember(kVr)) cell->SetVector(tangent->right);
  }
  c.ReturnLong(1);
}

void DelPoint(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  const int32_t index = c.Number(1);
  if (obj == nullptr || !IsIndexIn(index, obj->GetPointCount())) return c.ReturnLong(0);
  // The views have to stop before the deletion, as they could otherwise be reading the points
  // while these change.
  StopViewDrawing();
  if (!DeleteObjectPoint(obj, index)) return c.ReturnLong(0);
  obj->Update();
  c.ReturnLong(1);
}

void AddPoint(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  // The counts include the spline: 1 adds a point with default vectors, 2 takes a SplinePoint, and
  // 4 takes position, left and right tangent.
  if (argc != 1 && argc != 2 && argc != 4) RaiseScriptArgCountError(e, argc, 4);
  SceneObject* obj = c.Element<SceneObject>(0);
  Vector p, vl, vr;
  if (argc == 2) {
    c.Instance(1, kSplinePointClass);
    p = MemberVector(c.Arg(1), kP);
    vl = MemberVector(c.Arg(1), kVl);
    vr = MemberVector(c.Arg(1), kVr);
  } else if (argc == 4) {
    p = c.Vec(1);
    vl = c.Vec(2);
    vr = c.Vec(3);
  }
  if (obj == nullptr) return c.ReturnLong(0);
  StopViewDrawing();
  // The index -1 appends the point at the end.
  if (!AddSplinePoint(obj, -1, p.x, p.y, p.z)) return c.ReturnLong(0);
  // The count is read again after the insertion. With four points before, it is now 5 and the new
  // point has index 4.
  if (Tangent* tangent = TangentOf(obj, obj->GetPointCount() - 1)) *tangent = {vl, vr};
  obj->Update();
  c.ReturnLong(1);
}

void SetDefaultTangents(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  // Read as a real number so that any value other than 0 switches it on. With 0.5, a conversion to
  // a whole number would give 0.
  const int32_t all = c.Real(1) != 0.0f ? 1 : 0;
  if (obj == nullptr) return c.ReturnLong(0);
  SetSoftInterpolation(obj, all);
  c.ReturnLong(1);
}

void InitLength(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 1);
  if (obj == nullptr) return c.ReturnLong(0);
  StopViewDrawing();
  c.ReturnLong(InitSplineLength(obj) ? 1 : 0);
}

void FreeLength(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 1);
  if (obj == nullptr) return c.ReturnLong(0);
  StopViewDrawing();
  // From here on the length queries answer 0 until InitLength builds a new table.
  obj->KillTag(TAG_SPLINE_LENGTH, 0);
  c.ReturnLong(1);
}

// The spline when it has a length table to read; null otherwise.
SceneObject* MeasuredSpline(const ApiCall& c, int32_t count, bool* alive) {
  // Tells three cases apart for the length queries. No object clears alive and they answer nil; an
  // object without a table sets alive but returns null, and they answer 0; otherwise they compute
  // from the table.
  SceneObject* obj = ApiObject(c, count);
  *alive = obj != nullptr;
  return obj && obj->GetTag(TAG_SPLINE_LENGTH) ? obj : nullptr;
}

void GetLength(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  bool alive;
  SceneObject* obj = MeasuredSpline(c, 1, &alive);
  if (!alive) return c.ReturnNil();
  c.ReturnFloat(obj ? GetSplineLength(obj) : 0.0f);
}

void GetSegmentLength(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  bool alive;
  SceneObject* obj = MeasuredSpline(c, 3, &alive);
  // Both numbers are read before the alive test, so that their arguments are checked even when the
  // object is missing.
  const int32_t from = c.Number(1);
  const int32_t to = c.Number(2);
  if (!alive) return c.ReturnNil();
  c.ReturnFloat(obj ? GetSplineSegmentLength(obj, from, to) : 0.0f);
}

void NaturalToUniform(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  bool alive;
  SceneObject* obj = MeasuredSpline(c, 2, &alive);
  const float t = c.Real(1);
  if (!alive) return c.ReturnNil();
  c.ReturnFloat(obj ? SplineNaturalToUniform(obj, t) : 0.0f);
}

// One body for the methods that map a curve parameter to a vector. The evaluating function is a
// template argument, so each instance is a plain function that fits a method table.
template <Vector (*Evaluate)(SceneObject*, float)>
void CurveVector(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  const float t = c.Real(1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnVector(Evaluate(obj, t));
}

// These wrappers give CurveVector functions of exactly the signature its template parameter asks
// for.
Vector SplinePos(SceneObject* spline, float t) { return GetSplinePos(spline, t); }
Vector SplineTangent(SceneObject* spline, float t) { return GetSplineTangent(spline, t); }

// A polygon object of the triangulated outline, its edges built; null when
// the outline gives no triangle or memory runs out.
PolygonObject* OutlineMesh(SceneObject* spline) {
  const int32_t count = spline->GetPointCount();
  const Vector* points = spline->GetPoints();
  // Fewer than three points cannot form a triangle, so the triangulator is not called for them.
  if (points == nullptr || count < 3) return nullptr;
  int32_t triangleCount = 0;
  int32_t* triangles = nullptr;
  if (!TriangulateOutline(count, points, &triangleCount, &triangles)) return nullptr;
  // The mesh gets as many points as the spline and they are copied in the same order, so the
  // triangulator's indices fit without conversion.
  PolygonObject* mesh =
      triangleCount > 0 ? CreatePolygonObject(spline->GetName(), count, 0, triangleCount, 0) : nullptr;
  if (mesh) {
    std::copy(points, points + count, mesh->GetPoints());
    Triangle* out = mesh->GetTriangles();
    // The index list is flat with three entries a triangle: triangle 2 uses entries 6, 7 and 8.
    for (int32_t i = 0; i < triangleCount; ++i)
      out[i] = {triangles[3 * i], triangles[3 * i + 1], triangles[3 * i + 2]};
    // Edges are built from the triangles, so this has to wait until the loop has filled them.
    BuildEdges(mesh);
    mesh->Update();
  }
  // The index list belongs to this function and is released whether or not a mesh was made.
  MemFreePtr(&triangles);
  return mesh;
}

void Triangulate(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 1);
  // The document is settled before the mesh is built, because a spline outside a document has
  // nowhere to insert it. Other object types end in nil here too.
  Document* document = obj && obj->GetType() == OBJECT_SPLINE ? obj->GetDocument() : nullptr;
  PolygonObject* mesh = document ? OutlineMesh(obj) : nullptr;
  if (mesh == nullptr) return c.ReturnNil();
  // Building the mesh only read the spline. The drawing is stopped just before the document itself
  // changes.
  StopViewDrawing();
  document->InsertObject(mesh, nullptr, obj, 0);
  c.ReturnInstance(MakeScriptObject(e, obj));
}

}  // namespace

int32_t RegisterSplineObjectClasses(ScriptEngine* engine) {
  if (!RegisterScriptConstants(engine, kSplineConstants)) return 0;
  const ScriptMethodRow pointConstructor[] = {{"constructor", SplinePointConstructor}};
  // Must keep the order of kP, kVl and kVr, because the methods reach the members by number. The
  // same holds for infoMembers and the enum from kType to kAngle.
  const char* const pointMembers[] = {"p", "vl", "vr"};
  ScriptClass* point = RegisterScriptClass(engine, kSplinePointClass, nullptr);
  if (point == nullptr || !RegisterScriptMethods(engine, point, pointConstructor) ||
      !RegisterScriptMembers(engine, point, pointMembers))
    return 0;
  const ScriptMethodRow infoConstructor[] = {{"constructor", SplineInfoConstructor}};
  const char* const infoMembers[] = {"type", "closed", "inter", "number", "angle"};
  ScriptClass* info = RegisterScriptClass(engine, kSplineInfoClass, nullptr);
  if (info == nullptr || !RegisterScriptMethods(engine, info, infoConstructor) ||
      !RegisterScriptMembers(engine, info, infoMembers))
    return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "SplineObject", "BaseObject");
  if (cls == nullptr) return 0;
  // GetPointNumber and GetPointCount are two names for the same function.
  const ScriptMethodRow points[] = {
      {"GetSplineInfo", GetSplineInfo},
      {"SetSplineInfo", SetSplineInfo},
      {"UpdateObject", UpdateObjectMethod},
      {"GetPointNumber", PointCountMethod},
      {"GetPointCount", PointCountMethod},
      {"SetPoint", SetPoint},
      {"GetPoint", GetPoint},
      {"DelPoint", DelPoint},
      {"AddPoint", AddPoint},
  };
  const ScriptMethodRow curves[] = {
      {"SetDefaultTangents", SetDefaultTangents},
      {"InitLength", InitLength},
      {"FreeLength", FreeLength},
      {"GetLength", GetLength},
      {"GetSegmentLength", GetSegmentLength},
      {"NaturalToUniform", NaturalToUniform},
      {"GetPos", CurveVector<SplinePos>},
      {"GetTangent", CurveVector<SplineTangent>},
      {"Triangulate", Triangulate},
  };
  // The point selection methods come from a shared table and are registered between the two local
  // ones. The first failure ends the chain with 0.
  return RegisterScriptMethods(engine, cls, points) && RegisterScriptMethods(engine, cls, kPointSelectionMethods) &&
         RegisterScriptMethods(engine, cls, curves);
}

}  // namespace vorlan
