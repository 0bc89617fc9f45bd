/*
 * Binds a native Matrix record to the script class Matrix. The constructor allocates the record
 * and keeps its pointer in the instance's member 0, the other handlers fetch it from there, and
 * Finalize frees it and clears the member. Handlers check their arguments first and only then test
 * for a missing record, which answers 0 or nil. Products and point transforms share Apply, which
 * works in double; rotations, scaling and inversion are left to the math library.
 */
#include "script_api/matrix_class.h"

#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/os/memory.h"
#include "script_api/api_call.h"

namespace vorlan {

namespace {

// Tags every record allocated here; the tests count the blocks under this tag to see that
// finalizing frees them.
constexpr int32_t kMatrixMemoryTag = 1122;
constexpr const char* kMatrixClass = "Matrix";

// Products and transforms are formed in double and stored as floats.
struct Point3 {
  double x, y, z;
};

// The axes are weighted by the components of v, and only a point also takes the offset. With axes
// scaled by 2, 3, 4 and offset (1, 2, 3), the vector (1, 1, 1) gives (3, 5, 7) as a point and (2,
// 3, 4) as a direction.
Point3 Apply(const Matrix& m, const Vector& v, bool point) {
  Point3 r{double(v.x) * m.v1.x + double(v.y) * m.v2.x + double(v.z) * m.v3.x,
           double(v.x) * m.v1.y + double(v.y) * m.v2.y + double(v.z) * m.v3.y,
           double(v.x) * m.v1.z + double(v.y) * m.v2.z + double(v.z) * m.v3.z};
  if (point) r = {r.x + m.offset.x, r.y + m.offset.y, r.z + m.offset.z};
  return r;
}

Vector ToVector(const Point3& p) {
  return Vector(float(p.x), float(p.y), float(p.z));
}

// a b: b first, then a.
Matrix Product(const Matrix& a, const Matrix& b) {
  // The offset of b is a position and so takes a's offset too; its axes are directions and must
  // not. The result is a new matrix, so callers can assign it over either operand.
  return Matrix(ToVector(Apply(a, b.offset, true)), ToVector(Apply(a, b.v1, false)),
                ToVector(Apply(a, b.v2, false)), ToVector(Apply(a, b.v3, false)));
}

// The result is null after finalize, so callers must test it before use.
Matrix* This(const ApiCall& c, int32_t count) {
  c.Count(count);
  return GetScriptMatrix(c.Arg(0));
}

// m of the instance and n of argument 1, which must be a Matrix; false when
// either has no record.
bool TwoMatrices(const ApiCall& c, Matrix** m, Matrix** n) {
  *m = This(c, 2);
  // The class check comes before the fetch, since GetScriptMatrix casts whatever native pointer
  // the instance holds without checking its type.
  c.Instance(1, kMatrixClass);
  *n = GetScriptMatrix(c.Arg(1));
  return *m != nullptr && *n != nullptr;
}

void Constructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  // Without a member cell there is nowhere to keep the record, so nothing is allocated.
  if (c.Arg(0).GetMember(0) == nullptr) return c.ReturnNil();
  auto* m = static_cast<Matrix*>(MemAlloc(sizeof(Matrix), kMatrixMemoryTag));
  if (m == nullptr) return c.ReturnNil();
  *m = Matrix();
  SetNativeMember(c.Arg(0), m, 0);
  c.Return(c.Arg(0));
}

// The collector calls it with one cell and no room for a result; a script's
// own call gets nil.
void Finalize(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  // Both the argument count check and the result are skipped while the heap is finalizing.
  const bool collecting = e->state->heap.finalizing != 0;
  if (!collecting) c.Count(1);
  if (void* record = GetScriptMatrix(c.Arg(0))) MemFree(record);
  // With the member cleared, a second finalize finds no record and frees nothing twice.
  ClearNativeMember(c.Arg(0));
  if (!collecting) c.ReturnNil();
}

// V0 is the offset, V1 .. V3 the axes.
Vector& Row(Matrix& m, int i) {
  // An index other than 0, 1 or 2 yields v3, so callers must stay within 0 to 3.
  switch (i) {
    case 0: return m.offset;
    case 1: return m.v1;
    case 2: return m.v2;
    default: return m.v3;
  }
}

template <int Axis>
void SetV(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 2);
  // Read before the null test, so a wrong argument type raises even on a finalized instance.
  Vector v = c.Vec(1);
  if (m == nullptr) return c.ReturnLong(0);
  Row(*m, Axis) = v;
  c.ReturnLong(1);
}

template <int Axis>
void GetV(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 1);
  if (m == nullptr) return c.ReturnNil();
  c.ReturnVector(Row(*m, Axis));
}

void Trans(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  // Only the offset changes and the axes stay, unlike Scale and the rotations, which replace the
  // whole matrix.
  SetV<0>(e, sp, argc);
}

void Scale(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 2);
  Vector s = c.Vec(1);
  if (m == nullptr) return c.ReturnLong(0);
  MatrixScaling(*m, s);
  c.ReturnLong(1);
}

template <Matrix& (*Rotation)(Matrix&, float)>
void Rot(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 2);
  float angle = c.Real(1);
  if (m == nullptr) return c.ReturnLong(0);
  Rotation(*m, angle);
  c.ReturnLong(1);
}

void RotHPB(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 2);
  Vector hpb = c.Vec(1);
  if (m == nullptr) return c.ReturnLong(0);
  HpbToMatrix(*m, hpb.x, hpb.y, hpb.z);
  c.ReturnLong(1);
}

void RotAxis(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 3);
  Vector axis = c.Vec(1);
  float angle = c.Real(2);
  if (m == nullptr) return c.ReturnLong(0);
  AxisAngleToMatrix(*m, axis.x, axis.y, axis.z, angle);
  c.ReturnLong(1);
}

void GetHPB(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 1);
  if (m == nullptr) return c.ReturnNil();
  Vector hpb;
  c.ReturnVector(MatrixToHpb(hpb, *m));
}

template <bool Point>
void Mul(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 2);
  Vector v = c.Vec(1);
  if (m == nullptr) return c.ReturnNil();
  if (Point) return c.ReturnVector(ToVector(Apply(*m, v, true)));
  c.ReturnVector(v.RotateByMatrix(*m));
}

// Right applies n first, Left applies n last. If m moves by (1, 0, 0) and n doubles, the origin
// goes to (1, 0, 0) with MulM and to (2, 0, 0) with MulM_L.
template <bool Left>
void MulM(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix *m, *n;
  if (!TwoMatrices(c, &m, &n)) return c.ReturnLong(0);
  *m = Left ? Product(*n, *m) : Product(*m, *n);
  c.ReturnLong(1);
}

void Invert(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix* m = This(c, 1);
  if (m == nullptr) return c.ReturnLong(0);
  // Inverts in place. A singular matrix still answers 1 and becomes the identity.
  MatrixInvert(*m, *m);
  c.ReturnLong(1);
}

void IsEqual(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix *m, *n;
  if (!TwoMatrices(c, &m, &n)) return c.ReturnLong(0);
  for (int i = 0; i < 4; ++i) {
    const Vector& a = Row(*m, i);
    const Vector& b = Row(*n, i);
    // The comparison is exact, without tolerance: -0 equals 0, and a matrix holding a NaN does not
    // even equal itself.
    if (a.x != b.x || a.y != b.y || a.z != b.z) return c.ReturnLong(0);
  }
  c.ReturnLong(1);
}

void CopyTo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Matrix *m, *n;
  if (!TwoMatrices(c, &m, &n)) return c.ReturnLong(0);
  *n = *m;
  c.ReturnLong(1);
}

}  // namespace

Matrix* GetScriptMatrix(const ScriptValue& instance) {
  return static_cast<Matrix*>(GetNativeMember(instance));
}

// Answers 1 only when each step succeeds; the first failure skips the rest. Member m is the only
// one registered, and the handlers reach it as member 0.
int32_t RegisterMatrixClass(ScriptEngine* engine) {
  ScriptClass* cls = RegisterScriptClass(engine, kMatrixClass, nullptr);
  if (cls == nullptr) return 0;
  const ScriptMethodRow lifecycle[] = {{"constructor", Constructor}, {"finalize", Finalize}};
  const ScriptMethodRow methods[] = {
      {"SetV0", SetV<0>},   {"SetV1", SetV<1>},         {"SetV2", SetV<2>},        {"SetV3", SetV<3>},
      {"GetV0", GetV<0>},   {"GetV1", GetV<1>},         {"GetV2", GetV<2>},        {"GetV3", GetV<3>},
      {"Trans", Trans},     {"Scale", Scale},           {"RotX", Rot<MatrixRotX>}, {"RotY", Rot<MatrixRotY>},
      {"RotZ", Rot<MatrixRotZ>}, {"RotHPB", RotHPB},    {"RotAxis", RotAxis},      {"GetHPB", GetHPB},
      {"MulP", Mul<true>},  {"MulV", Mul<false>},       {"MulM", MulM<false>},     {"MulM_R", MulM<false>},
      {"MulM_L", MulM<true>}, {"Invert", Invert},       {"IsEqual", IsEqual},      {"CopyTo", CopyTo},
  };
  return RegisterScriptMethods(engine, cls, lifecycle) &&
         RegisterScriptMember(engine, "m", cls, SE_MEMBER_PRIVATE) && RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
