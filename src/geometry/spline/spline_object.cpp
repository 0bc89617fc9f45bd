#include "geometry/spline/spline_object.h"

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_tags.h"
#include "platform/math/box.h"
#include "platform/os/res_string.h"
#include "platform/os/type_registry.h"
#include "scene/element_factories.h"
#include "scene/tangent_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kSplineTypeName = 4348;
constexpr int32_t kMaxSplinePoints = 1000000000;

template <class T, int32_t MemoryTag>
T* Allocate() {
  return new (MemoryTag) T();
}

SceneObject* AllocateSplineObject() {
  return Allocate<SplineObject, 923002>();
}

Tag* AllocateCoefficientTag() {
  return Allocate<SplineCoefficientTag, 924005>();
}

Tag* AllocateLengthTag() {
  return Allocate<SplineLengthTag, 924007>();
}

Tag* AllocateActiveElementTag() {
  return Allocate<SplineActiveElementTag, 924017>();
}

// The built-in type table may hold the id already with a null allocator.
int32_t Bind(int32_t id, int32_t kind, void* allocator) {
  TypeEntry* entry = nullptr;
  if (TypeRegistry::Find(id, &entry, kind) && entry) {
    entry->pointer = allocator;
    return 1;
  }
  return TypeRegistry::Register(id, kind, 0, allocator);
}

}  // namespace

void SplineObject::GetInfo(ObjectInfo* info) {
  *info = ObjectInfo{};
}

int32_t SplineObject::GetType() {
  return OBJECT_SPLINE;
}

void SplineObject::GetTypeName(char* buffer) {
  LoadResString(kSplineTypeName, buffer);
}

void SplineObject::CopyData(SceneObject* destination, RemapTable*) {
  if (SplineData* record = GetSplineData(destination)) *record = data;
}

void* SplineObject::GetData() {
  return &data;
}

void SplineObject::WriteData(DataStream* stream, RemapTable*) {
  data.Write(stream);
}

int32_t SplineObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  return data.Read(stream, level);
}

int32_t SplineObject::Update() {
  const Vector* points = GetPoints();
  const int32_t n = points ? GetPointCount() : 0;
  if (n <= 0) {
    SetBoxCenter(0.0f, 0.0f, 0.0f);
    SetBoxSize(0.0f, 0.0f, 0.0f);
    return 0;
  }
  Vector min, max, centre, half;
  BoxInit(min, max);
  for (int32_t i = 0; i < n; ++i) BoxExtend(min, max, points[i].x, points[i].y, points[i].z);
  BoxToCenterSize(min, max, centre, half);
  SetBoxCenter(centre.x, centre.y, centre.z);
  SetBoxSize(half.x, half.y, half.z);
  if (data.type != SPL_HERMITE) InitSplineInterpolation(this);
  return 1;
}

SplineObject* CreateSplineObject(const char* name, int32_t pointCount) {
  if (pointCount < 0 || pointCount > kMaxSplinePoints) return nullptr;
  SceneObject* object = AllocObject(OBJECT_SPLINE);
  if (!object) return nullptr;
  if (object->GetType() != OBJECT_SPLINE) {
    object->Delete(1);
    return nullptr;
  }
  auto* spline = static_cast<SplineObject*>(object);
  spline->SetName(name);
  if (!spline->MakeTag(TAG_POINT, pointCount, nullptr) || !spline->MakeTag(TAG_TANGENT, pointCount, nullptr)) {
    spline->Delete(1);
    return nullptr;
  }
  InitSplineInterpolation(spline);
  return spline;
}

int32_t RegisterSplineTypes() {
  int32_t ok = Bind(OBJECT_SPLINE, TYPE_OBJECT, reinterpret_cast<void*>(&AllocateSplineObject));
  ok &= Bind(TAG_SPLINE_COEFFICIENT, TYPE_TAG, reinterpret_cast<void*>(&AllocateCoefficientTag));
  ok &= Bind(TAG_SPLINE_LENGTH, TYPE_TAG, reinterpret_cast<void*>(&AllocateLengthTag));
  ok &= Bind(TAG_SPLINE_ACTIVE_ELEMENT, TYPE_TAG, reinterpret_cast<void*>(&AllocateActiveElementTag));
  return ok;
}

}  // namespace vorlan
