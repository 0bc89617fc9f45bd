/*
 * Gives the spline object its type identity, its stored record and its upkeep after edits, and
 * creates new splines. The object and its tags are allocated by type id, so the binding table has
 * to be registered before CreateSplineObject can succeed. Changed points or parameters take effect
 * through Update, which renews the box first and the interpolation caches after it.
 */
#include "geometry/spline/spline_object.h"

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_tags.h"
#include "platform/math/box.h"
#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/builtin_types.h"
#include "scene/element_factories.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kSplineTypeName = 4348;
constexpr int32_t kMaxSplinePoints = 1000000000;

const BuiltinBinding kSplineTypes[] = {
    BindingOf<SceneObject, SplineObject, TYPE_OBJECT, OBJECT_SPLINE>(),
    BindingOf<Tag, SplineCoefficientTag, TYPE_TAG, TAG_SPLINE_COEFFICIENT>(),
    BindingOf<Tag, SplineLengthTag, TYPE_TAG, TAG_SPLINE_LENGTH>(),
    BindingOf<Tag, SplineActiveElementTag, TYPE_TAG, TAG_SPLINE_ACTIVE_ELEMENT>(),
};
// Has to equal the number of rows in kSplineTypes: too small leaves the last types unregistered,
// too large reads past the table.
constexpr int32_t kSplineTypeCount = 4;

}  // namespace

void SplineObject::GetInfo(ObjectInfo* info) {
  *info = ObjectInfo{};
}

int32_t SplineObject::GetType() {
  return OBJECT_SPLINE;
}

void SplineObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 69, 0); }

void SplineObject::GetTypeName(char* buffer) {
  LoadResString(kSplineTypeName, buffer);
}

void SplineObject::CopyData(SceneObject* destination, RemapTable*) {
  // A destination without a spline record is left as it is.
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
  if (!FitBoxToPoints()) return 0;
  if (data.type != SPL_HERMITE) InitSplineInterpolation(this);
  return 1;
}

SplineObject* CreateSplineObject(const char* name, int32_t pointCount) {
  if (pointCount < 0 || pointCount > kMaxSplinePoints) return nullptr;
  SceneObject* object = AllocObject(OBJECT_SPLINE);
  if (!object) return nullptr;
  // The allocator registered under the id decides what comes back; this check makes the downcast
  // below valid.
  if (object->GetType() != OBJECT_SPLINE) {
    object->Delete(1);
    return nullptr;
  }
  auto* spline = static_cast<SplineObject*>(object);
  spline->SetName(name);
  if (!spline->MakeTag(TAG_POINT, pointCount, nullptr) ||
      !spline->MakeTag(TAG_TANGENT, pointCount, nullptr)) {
    spline->Delete(1);
    return nullptr;
  }
  // The record starts as linear, so this call drops the tangent tag made above.
  InitSplineInterpolation(spline);
  return spline;
}

int32_t RegisterSplineTypes() {
  return RegisterBoundTypes(kSplineTypes, kSplineTypeCount);
}

int32_t BindGeometryTypes() {
  return BindBuiltinTypes(kSplineTypes, kSplineTypeCount);
}

}  // namespace vorlan
