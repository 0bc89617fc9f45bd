// The document settings record: default camera, view state, display record, frame
// rate, time, tool mode, edit action and axis locks.
#include <initializer_list>

#include "scene/files/data_stream.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

}  // namespace

void Document::WriteSettings(DataStream* stream) {
  const Vector zero;
  const Vector one(1.0f, 1.0f, 1.0f);
  SceneObject* camera = defaultCamera_;
  WriteVector(stream, camera ? camera->GetPosition() : zero);
  WriteVector(stream, camera ? camera->GetScale() : one);
  WriteVector(stream, camera ? camera->GetRotation() : zero);
  stream->WriteReal(GetCameraFocalLength(camera));
  stream->WriteLong(viewState_.split1);
  stream->WriteLong(viewState_.split2);
  stream->WriteLong(viewState_.paneLayout);
  stream->WriteReal(viewState_.GetZoom());
  Vector offset;
  WriteVector(stream, viewState_.GetViewOffset(offset));
  display_.Write(stream);
  stream->WriteBool(1);
  stream->WriteLong(fps_);
  stream->WriteTime(time_.GetNumerator(), time_.GetDenominator());
  stream->WriteLong(toolMode_);
  stream->WriteLong(editAction_);
  stream->WriteLong(0);
  stream->WriteLong(kEditActionCount);
  for (const AxisLocks& locks : axisLocks_) {
    for (int32_t flag : {locks.x, locks.y, locks.z, locks.world}) stream->WriteBool(flag);
  }
}

int32_t Document::ReadSettings(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  Vector position;
  Vector scale(1.0f, 1.0f, 1.0f);
  Vector rotation;
  float focal = 50.0f;
  stream->ReadVector(&position);
  stream->ReadVector(&scale);
  stream->ReadVector(&rotation);
  stream->ReadReal(&focal);
  // Values of a broken record never reach the camera or the views.
  if (!stream->GetError() && defaultCamera_) {
    defaultCamera_->SetPosition(position.x, position.y, position.z);
    defaultCamera_->SetScale(scale.x, scale.y, scale.z);
    defaultCamera_->SetRotation(rotation.x, rotation.y, rotation.z);
    SetCameraFocalLength(defaultCamera_, focal);
  }
  stream->ReadLong(&viewState_.split1);
  stream->ReadLong(&viewState_.split2);
  stream->ReadLong(&viewState_.paneLayout);
  // The layout indexes the panes: a value from a file outside them shows the camera.
  if (viewState_.paneLayout < 0 || viewState_.paneLayout > 4) viewState_.paneLayout = 3;
  float zoom = viewState_.GetZoom();
  Vector offset;
  viewState_.GetViewOffset(offset);
  stream->ReadReal(&zoom);
  stream->ReadVector(&offset);
  if (!stream->GetError()) {
    viewState_.SetZoom(zoom);
    viewState_.SetViewOffset(offset.x, offset.y, offset.z);
  }
  display_.Read(stream);
  int32_t ignored = 0;
  stream->ReadBool(&ignored);
  int32_t fps = fps_;
  stream->ReadLong(&fps);
  SetFps(fps);
  stream->ReadTime(&time_);
  stream->ReadLong(&toolMode_);
  stream->ReadLong(&editAction_);
  // The edit action indexes the axis locks: a value from a broken file must not.
  if (toolMode_ < TOOL_CAMERA || toolMode_ > TOOL_MODEL) toolMode_ = TOOL_CAMERA;
  if (editAction_ < 0 || editAction_ >= kEditActionCount) editAction_ = 0;
  stream->ReadLong(&ignored);
  int32_t count = 0;
  stream->ReadLong(&count);
  if (count > kEditActionCount) count = kEditActionCount;
  for (int32_t i = 0; i < count; ++i) {
    AxisLocks& locks = axisLocks_[i];
    for (int32_t* flag : {&locks.x, &locks.y, &locks.z, &locks.world}) stream->ReadBool(flag);
  }
  return 1;
}

}  // namespace vorlan
