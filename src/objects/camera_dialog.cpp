/*
 * Edits a camera's name and settings in a dialog, for an existing camera as well as for one about
 * to be created. RunCameraDialog works on a local data block; the dialog changes that block as
 * items are picked, and OK checks the fields before it stores the focal length and focus
 * distances. Focal lengths go through SetFocal, which clamps by the stored projection. Edit hands
 * in the object's own record, while CmdCamera edits the shared defaults and inserts a camera made
 * from them.
 */
#include "objects/camera_dialog.h"

#include <cstring>

#include "objects/create_commands.h"
#include "objects/object_defaults.h"
#include "objects/object_type_kit.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kCameraTemplate = 381;
using namespace dialog_ids::CameraDialog;

using enum RangeCheck;

// Focal lengths of the presets Normal, Telephoto, Super-Telephoto, Wide Angle and
// Fish Eye (entry 0 is User Defined).
constexpr float kPresetFocal[] = {0.0f, 50.0f, 200.0f, 1000.0f, 25.0f, 10.0f};
constexpr int32_t kPresetNormal = 1;

// Compares the whole part, so 50.7 still selects entry 1. Entry 0 is skipped in the search and
// returned when nothing matches, as for 60.
int32_t PresetOf(float focal) {
  const float whole = float(int32_t(focal));
  for (int32_t i = 1; i < int32_t(std::size(kPresetFocal)); ++i) {
    if (kPresetFocal[i] == whole) return i;
  }
  return 0;
}

}  // namespace

CameraDialog::CameraDialog(CameraDialogData* data) : ValueDialog(kCameraTemplate), data_(data) {}

int32_t CameraDialog::InitValues() {
  const CameraInfo& info = data_->info;
  SetSelection(kProjectionCombo, info.pro);
  SetString(kNameField, data_->name);
  SetSelection(kPresetCombo, PresetOf(info.focal));
  SetMeter(kFrontField, info.f_focus);
  SetMeter(kSharpnessField, info.s_focus);
  SetMeter(kRearField, info.r_focus);
  SetSelection(kDepthCombo, info.dof);
  SetReal(kFocalField, info.focal);
  // Comes last because EnableFields reads the combo boxes back instead of the record.
  EnableFields();
  return 1;
}

void CameraDialog::EnableFields() {
  int32_t projection = 0, dof = 0;
  GetSelection(kProjectionCombo, &projection);
  GetSelection(kDepthCombo, &dof);
  EnableItem(kPresetCombo, projection == PROJECTION_CENTRAL);
  // Depth modes: 0 is off, 1 has a front and a rear limit, 2 a front limit, 3 a rear limit.
  // Sharpness counts in every mode but 0.
  EnableItem(kFrontField, dof == 1 || dof == 2);
  EnableItem(kSharpnessField, dof != 0);
  EnableItem(kRearField, dof == 1 || dof == 3);
}

int32_t CameraDialog::OnCommand(int32_t id) {
  CameraInfo& info = data_->info;
  GetSelection(kDepthCombo, &info.dof);
  if (id == kPresetCombo) {
    int32_t preset = 0;
    GetSelection(kPresetCombo, &preset);
    // Entry 0 sets nothing; the field is then refilled with the focal length already stored.
    if (preset > 0 && preset < int32_t(std::size(kPresetFocal))) info.SetFocal(kPresetFocal[preset]);
    SetReal(kFocalField, info.focal);
  } else if (id == kProjectionCombo) {
    int32_t projection = 0;
    GetSelection(kProjectionCombo, &projection);
    // Clamped by the projection stored so far; OK stores the new one.
    if (projection == PROJECTION_CENTRAL) {
      SetSelection(kPresetCombo, kPresetNormal);
      info.SetFocal(50.0f);
    } else {
      info.SetFocal(1.0f);
    }
    SetReal(kFocalField, info.focal);
  } else if (id == kIdOk) {
    // Stored before the checks, because both the lower limit below and the clamp in SetFocal
    // depend on the new projection.
    GetSelection(kProjectionCombo, &info.pro);
    CameraFocus focus = info.GetFocus();
    float focal = info.focal;
    const double lowest = info.pro == PROJECTION_CENTRAL ? 1.0 : 0.0001;
    // The checks stop at the first failure, and the later distances are tested against the one
    // before them, front, sharpness, rear. Distances and focal length stay in locals until the
    // whole chain has passed.
    if (CheckMeter(kFrontField, &focus.f_focus, kWithin, 0.0, CameraInfo::kMaxFocus) &&
        CheckMeter(kSharpnessField, &focus.s_focus, kAbove, focus.f_focus, 0.0) &&
        CheckMeter(kRearField, &focus.r_focus, kAbove, focus.s_focus, 0.0) &&
        CheckString(kNameField, data_->name, kObjectNameLength) &&
        CheckReal(kFocalField, &focal, kWithin, lowest, 10000.0)) {
      info.SetFocal(focal);
      info.SetFocus(focus);
    }
  }
  EnableFields();
  return 1;
}

int32_t RunCameraDialog(Document* document, DialogWindow* parent, char* name, CameraInfo* info) {
  CameraDialogData data;
  std::memcpy(data.name, name, sizeof data.name);
  data.info = *info;
  if (!OptionDialogsOn()) return 1;
  CameraDialog dialog(&data);
  if (!RunObjectDialog(&dialog, &data, int32_t(sizeof data), document, parent)) return 0;
  std::memcpy(name, data.name, sizeof data.name);
  *info = data.info;
  return 1;
}

int32_t CameraObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  char name[kObjectNameLength];
  // Copies the full buffer length, not up to the terminator, so GetName must point to at least
  // kObjectNameLength readable bytes.
  std::memcpy(name, GetName(), sizeof name);
  if (!RunCameraDialog(document, window, name, &info)) return 0;
  // The record was already written back through the pointer to info; the name was edited in a
  // local buffer and still has to be set.
  SetName(name);
  return 1;
}

int32_t CmdCamera(Document* document, DialogWindow* parent) {
  SceneObject* active = document->GetActiveCamera();
  const bool camera = active && active->GetType() == OBJECT_CAMERA;
  // The shared defaults keep the values of the last confirmed dialog, but the focal length is
  // seeded anew on each call, from the active camera or with 50.
  cameraDefaults.info.SetFocal(camera ? static_cast<CameraObject*>(active)->info.GetFocal() : 50.0f);
  if (!RunCameraDialog(document, parent, cameraDefaults.name, &cameraDefaults.info)) return 0;
  // The new camera takes the active camera's place in the world.
  Matrix global;
  if (active) active->GetGlobalMatrix(global);
  return InsertNewObject(document, OBJECT_CAMERA, cameraDefaults.name, &cameraDefaults.info,
                         int32_t(sizeof cameraDefaults.info), active ? &global : nullptr)
             ? 1
             : 0;
}

}  // namespace vorlan
