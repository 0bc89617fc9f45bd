/*
 * Keeps a camera's record within its limits, reads and writes it in a fixed field order, and ties
 * it to the object system. The object's data methods pass straight on to the record, and
 * RegisterCameraType installs the focal length hooks before it registers the type.
 */
#include "objects/camera_object.h"

#include <algorithm>
#include <cmath>

#include "objects/object_type_kit.h"
#include "scene/documents/application.h"
#include "objects/register_object_type.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/builtin_types.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kCameraTypeName = 4350;

// The cast is unchecked, so callers must pass a camera; the same holds for SetFocalOf.
float GetFocalOf(SceneObject* camera) {
  return static_cast<CameraObject*>(camera)->info.GetFocal();
}

void SetFocalOf(SceneObject* camera, float focal) {
  static_cast<CameraObject*>(camera)->info.SetFocal(focal);
}

}  // namespace

// The limit follows the projection at the time of the call: 0.5 becomes 1 in the central
// projection and stays 0.5 in others. A later change of pro does not clamp again.
void CameraInfo::SetFocal(float value) {
  const float lowest = pro == PROJECTION_CENTRAL ? 1.0f : 0.0001f;
  // A value that is no number takes the lowest focal length.
  focal = value == value ? std::clamp(value, lowest, 10000.0f) : lowest;
}

void CameraInfo::SetFocus(CameraFocus focus) {
  f_focus = focus.f_focus;
  r_focus = focus.r_focus;
  s_focus = focus.s_focus;
  dof = focus.dof;
}

void CameraInfo::GetValues(float* out) const {
  out[0] = focal;
  out[1] = f_focus;
  out[2] = s_focus;
  out[3] = r_focus;
}

// Takes the order of GetValues: focal length, front, sharpness, rear. Later distances are raised
// to the one before: 300, 100, 200 become 300, 300, 300 if kMaxFocus allows it. Projection and
// depth mode are left alone.
void CameraInfo::SetValues(const float* values) {
  f_focus = std::clamp(values[1], 0.0f, kMaxFocus);
  s_focus = std::max(f_focus, std::min(values[2], kMaxFocus));
  r_focus = std::max(s_focus, std::min(values[3], kMaxFocus));
  SetFocal(values[0]);
}

int32_t CameraInfo::Read(DataStream* stream, int32_t level) {
  // A negative level reads nothing and still reports success.
  if (level < 0) return 1;
  float unusedReal = 0.0f;
  Vector unusedVector;
  stream->ReadReal(&focal);
  // This real and the vector after it are read to keep the stream in step and then dropped.
  stream->ReadReal(&unusedReal);
  stream->ReadVector(&unusedVector);
  stream->ReadLong(&pro);
  stream->ReadReal(&f_focus);
  stream->ReadReal(&r_focus);
  stream->ReadReal(&s_focus);
  stream->ReadLong(&dof);
  // A focal of 0 or below would divide the frame and the handles by zero; the
  // projection it is clamped by comes after it in the record.
  SetFocal(focal == focal ? focal : 50.0f);
  const CameraFocus defaults;
  // Distances are replaced one by one, so a single bad value does not discard the others.
  if (!std::isfinite(f_focus)) f_focus = defaults.f_focus;
  if (!std::isfinite(r_focus)) r_focus = defaults.r_focus;
  if (!std::isfinite(s_focus)) s_focus = defaults.s_focus;
  return 1;
}

int32_t CameraInfo::Write(DataStream* stream) const {
  stream->WriteReal(focal);
  // This 1 and the zero vector fill the places that Read skips; removing them would shift the
  // fields that follow.
  stream->WriteReal(1.0f);
  stream->WriteVector(0.0f, 0.0f, 0.0f);
  stream->WriteLong(pro);
  stream->WriteReal(f_focus);
  stream->WriteReal(r_focus);
  stream->WriteReal(s_focus);
  stream->WriteLong(dof);
  return 1;
}

void CameraObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
}

int32_t CameraObject::GetType() {
  return OBJECT_CAMERA;
}

void CameraObject::GetTypeName(char* buffer) {
  LoadResString(kCameraTypeName, buffer);
}

void CameraObject::CopyData(SceneObject* destination, RemapTable*) {
  // A destination of another type, or none, is left untouched.
  if (destination && destination->GetType() == OBJECT_CAMERA)
    static_cast<CameraObject*>(destination)->info = info;
}

void* CameraObject::GetData() {
  // Points into the object itself, so it is valid for as long as the camera exists, and writes
  // through it skip the clamping.
  return &info;
}

void CameraObject::WriteData(DataStream* stream, RemapTable*) {
  info.Write(stream);
}

int32_t CameraObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  return info.Read(stream, level);
}

void CameraObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 184, 0);
}

void InstallCameraFocalHooks() {
  SetCameraFocalHooks(&GetFocalOf, &SetFocalOf);
}

int32_t RegisterCameraType() {
  InstallCameraFocalHooks();
  return RegisterObjectType(
      OBJECT_CAMERA, &AllocateBuiltin<SceneObject, CameraObject, TYPE_OBJECT, OBJECT_CAMERA>);
}

}  // namespace vorlan
