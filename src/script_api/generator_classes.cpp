#include "script_api/generator_classes.h"

#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "script_api/element_methods.h"
#include "script_api/info_records.h"

namespace vorlan {

namespace {

constexpr InfoMember kNurbsMembers[] = {
    {"sub_iso", InfoField::kLong, offsetof(NURBSInfo, sub_iso)},
    {"sub_shad", InfoField::kLong, offsetof(NURBSInfo, sub_shad)},
    {"sub_ray", InfoField::kLong, offsetof(NURBSInfo, sub_ray)},
    {"show_iso", InfoField::kLong, offsetof(NURBSInfo, show_iso)},
};
constexpr int32_t kNurbsMemberCount = 4;

// What a new NURBSInfo holds: not any generator's own defaults.
constexpr NURBSInfo kNewNurbsInfo = {12, 20, 30, 1};
const void* NewNurbsInfo() {
  return &kNewNurbsInfo;
}

constexpr InfoClass kNurbsInfo =
    MakeInfoClass<NURBSInfo>("NURBSInfo", kNurbsMembers, 0, nullptr, NewNurbsInfo);

// The Bezier dialog's range of n and m: below three the quadratic surface has
// no inner span, and above it the grid stops being one anybody can edit.
constexpr int32_t kMinBezierCount = 3;
constexpr int32_t kMaxBezierCount = 1000000;

// BezierInfo's own members, after the four of NURBSInfo.
constexpr InfoMember kBezierMembers[] = {
    {"n", InfoField::kLong, offsetof(BezierInfo, n), 0, kMinBezierCount, kMaxBezierCount},
    {"m", InfoField::kLong, offsetof(BezierInfo, m), 0, kMinBezierCount, kMaxBezierCount},
    {"closed_n", InfoField::kLong, offsetof(BezierInfo, closed_n)},
    {"closed_m", InfoField::kLong, offsetof(BezierInfo, closed_m)},
};
constexpr int32_t kBezierMemberCount = kNurbsMemberCount + 4;
constexpr InfoClass kBezierInfo =
    MakeInfoClass<BezierInfo>("BezierInfo", kBezierMembers, kNurbsMemberCount, kNurbsInfo.name);

bool FillBezierInfo(ScriptEngine* e, const BezierInfo& info, const ScriptValue& instance) {
  return ReadInfo(e, instance, kNurbsInfo, &info.nurbs) &&
         ReadInfo(e, instance, kBezierInfo, &info);
}

void BezierInfoConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  c.Instance(0, kBezierInfo.name);
  BezierInfo defaults;
  defaults.nurbs = kNewNurbsInfo;
  if (!FillBezierInfo(e, defaults, c.Arg(0))) return c.ReturnNil();
  c.Return(c.Arg(0));
}

// The generator's leading NURBSInfo, for the object classes that carry the pair.
void GetNurbsInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<NurbsGenerator>(c, 2);
  c.Instance(1, kNurbsInfo.name);
  c.ReturnLong(obj && ReadInfo(e, c.Arg(1), kNurbsInfo, &obj->GetNurbsInfo()) ? 1 : 0);
}

void SetNurbsInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<NurbsGenerator>(c, 2);
  c.Instance(1, kNurbsInfo.name);
  c.ReturnLong(obj && StoreInfo(c.Arg(1), kNurbsInfo, &obj->GetNurbsInfo()) ? 1 : 0);
}

void GetExtrusion(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<ExtrudeObject>(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnVector(obj->data.extrusion);
}

void SetExtrusion(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<ExtrudeObject>(c, 2);
  const Vector v = c.Vec(1);
  if (obj == nullptr) return c.ReturnLong(0);
  obj->data.extrusion = v;
  c.ReturnLong(1);
}

void GetRot(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<LatheObject>(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnFloat(obj->data.angle);
}

void SetRot(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<LatheObject>(c, 2);
  const float angle = c.Real(1);
  if (obj == nullptr) return c.ReturnLong(0);
  obj->data.angle = angle;
  c.ReturnLong(1);
}

// Takes any NURBSInfo: a plain one fills its four members and answers 0.
void GetBezierInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<BezierObject>(c, 2);
  c.Instance(1, kNurbsInfo.name);
  c.ReturnLong(obj && FillBezierInfo(e, obj->data, c.Arg(1)) ? 1 : 0);
}

// A new n or m rebuilds the control grid, as the Bezier dialog does, so that
// the object always holds n x m points; when the rebuild fails the old record
// and grid stay.
void SetBezierInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<BezierObject>(c, 2);
  c.Instance(1, kNurbsInfo.name);
  if (obj == nullptr) return c.ReturnLong(0);
  const BezierInfo old = obj->data;
  BezierInfo read = old;
  int32_t count = ReadMembers(c.Arg(1), kNurbsInfo, &read.nurbs).count;
  if (count == kNurbsMemberCount) {
    const InfoRead own = ReadMembers(c.Arg(1), kBezierInfo, &read);
    if (!own.inRange) return c.ReturnLong(0);
    count += own.count;
  }
  obj->data = read;
  if (read.n != old.n || read.m != old.m) {
    StopViewDrawing();
    if (!obj->BuildGrid()) {
      obj->data = old;
      return c.ReturnLong(0);
    }
  }
  c.ReturnLong(count == kBezierMemberCount ? 1 : 0);
}

// A generator class with the NURBSInfo pair; null at the first failure.
ScriptClass* RegisterGenerator(ScriptEngine* engine, const char* name) {
  ScriptClass* cls = RegisterScriptClass(engine, name, "BaseObject");
  const ScriptMethodRow pair[] = {{"GetNURBSInfo", GetNurbsInfo}, {"SetNURBSInfo", SetNurbsInfo}};
  return cls && RegisterScriptMethods(engine, cls, pair) ? cls : nullptr;
}

}  // namespace

int32_t RegisterGeneratorClasses(ScriptEngine* engine) {
  if (!RegisterInfoClass(engine, kNurbsInfo, InfoConstructor<kNurbsInfo>)) return 0;
  const ScriptMethodRow extrude[] = {{"SetExtrusion", SetExtrusion},
                                     {"GetExtrusion", GetExtrusion}};
  ScriptClass* cls = RegisterGenerator(engine, "ExtrudeObject");
  if (!cls || !RegisterScriptMethods(engine, cls, extrude)) return 0;
  const ScriptMethodRow lathe[] = {{"SetRot", SetRot}, {"GetRot", GetRot}};
  cls = RegisterGenerator(engine, "LatheObject");
  if (!cls || !RegisterScriptMethods(engine, cls, lathe)) return 0;
  if (!RegisterGenerator(engine, "LoftObject") || !RegisterGenerator(engine, "SweepObject"))
    return 0;
  // BezierInfo's first four members come with its parent.
  if (!RegisterInfoClass(engine, kBezierInfo, BezierInfoConstructor)) return 0;
  cls = RegisterScriptClass(engine, "BezierObject", "BaseObject");
  const ScriptMethodRow bezier[] = {
      {"GetBezierInfo", GetBezierInfo},    {"SetBezierInfo", SetBezierInfo},
      {"GetPointCount", PointCountMethod}, {"GetPoint", GetPointMethod},
      {"SetPoint", SetPointMethod},        {"IsPointSelected", IsPointSelectedMethod},
      {"SelectPoint", SelectPointMethod},  {"DeselectPoint", DeselectPointMethod},
  };
  return cls && RegisterScriptMethods(engine, cls, bezier);
}

}  // namespace vorlan
