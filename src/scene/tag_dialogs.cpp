/*
 * Runs the settings dialogs of the tags. Each Edit method passes its tag's record to
 * EditTagRecord, which finds the document through the tag's object and hands a dialog to
 * RunTagDialog. InitValues fills the items from the record, and OnCommand writes them back when
 * the command is kOk. The dialogs hold plain pointers to the record, so it must outlive the modal
 * run.
 */
#include "scene/tag_dialogs.h"

#include "scene/application.h"
#include "scene/display_tag.h"
#include "scene/document.h"
#include "scene/kinematic_tag.h"
#include "scene/scene_object.h"
#include "scene/smoothing_tag.h"
#include "scene/uv_tag.h"

namespace vorlan {
namespace {

constexpr int32_t kOk = 1;
constexpr int32_t kCompareExclusive = 4;
constexpr int32_t kCompareInclusive = 5;

constexpr int32_t kSmoothingTemplate = 293;
// Item numbers count only within their own template: 1239 is a check box here and the damping
// field in the kinematic dialog.
constexpr int32_t kAngleLimitBox = 1239;
constexpr int32_t kAngleField = 1240;

constexpr int32_t kDisplayTemplate = 379;
constexpr int32_t kDisplayModeCombo = 1091;
constexpr int32_t kHideRenderBox = 1247;
constexpr int32_t kHideEditorBox = 1248;

constexpr int32_t kKinematicTemplate = 291;
// Heading, pitch, bank: the box, then the minimum and maximum fields.
constexpr int32_t kAxisItems[3][3] = {{1013, 1237, 1238}, {1015, 1240, 1241}, {1011, 1243, 1244}};
constexpr int32_t kDampingField = 1239;
// In degrees, like the other bounds passed to the degree checks, while the record keeps radians.
constexpr double kAngleRange = 10000000.0;

constexpr int32_t kUVTemplate = 349;
constexpr int32_t kXCyclicBox = 1284;
constexpr int32_t kYCyclicBox = 1285;

constexpr int32_t kMotionblurTemplate = 343;
constexpr int32_t kStrengthField = 11;

constexpr int32_t kShadowTemplate = 344;
constexpr int32_t kCastBox = 1281;
constexpr int32_t kReceiveBox = 1282;

constexpr int32_t kURLTemplate = 376;
constexpr int32_t kURLField = 1334;
constexpr int32_t kInfoField = 1021;

// The dialog of the tag's record, over the tag's object's document.
template <class Dialog, class Record>
int32_t EditTagRecord(Tag* tag, Record* record, DialogWindow* parent) {
  // A tag that hangs on no object gives a null document, and RunTagDialog then returns 0 without
  // opening anything.
  SceneObject* object = tag->GetObject();
  Document* document = object ? object->GetDocument() : nullptr;
  Dialog dialog(record);
  return RunTagDialog(&dialog, record, int32_t(sizeof(Record)), document, parent);
}

}  // namespace

int32_t RunTagDialog(ValueDialog* dialog, void* record, int32_t size, Document* document,
                     DialogWindow* parent) {
  if (!document) return 0;
  // SetData gets the address of this local, which stays valid because the dialog is opened and
  // closed before the function returns.
  const int32_t fps = document->GetFps();
  Application* application = GetApplication();
  if (!dialog->SetData(record, size, &fps, application ? &application->preferences.units : nullptr, true)) {
    return 0;
  }
  dialog->OpenModal(parent);
  // The answer is fetched before Close, while the dialog is still open.
  const int32_t ok = dialog->IsOk();
  dialog->Close();
  return ok;
}

SmoothingTagDialog::SmoothingTagDialog(float* angle) : ValueDialog(kSmoothingTemplate), angle_(angle) {}

int32_t SmoothingTagDialog::InitValues() {
  // An angle of 0 means no limit. The field then shows the default angle greyed out, so that
  // ticking the box starts from a usable value instead of 0.
  const int32_t limited = *angle_ != 0.0f ? 1 : 0;
  SetCheck(kAngleLimitBox, limited);
  SetDegree(kAngleField, limited ? *angle_ : kDefaultSmoothingAngle);
  EnableItem(kAngleField, limited);
  return 1;
}

int32_t SmoothingTagDialog::OnCommand(int32_t id) {
  int32_t limited = 0;
  GetCheck(kAngleLimitBox, &limited);
  // Other commands, such as a click on the box, only refresh the enabled state below; the angle
  // changes on kOk alone.
  if (id == kOk) {
    if (limited) {
      // The bounds are exclusive because a stored 0 would read back as no limit.
      CheckDegree(kAngleField, angle_, kCompareExclusive, 0.0, 180.0);
    } else {
      *angle_ = 0.0f;
    }
  }
  EnableItem(kAngleField, limited != 0);
  return 1;
}

int32_t SmoothingTagDialog::EditChanged(int32_t id) {
  // Typing an angle implies that it should apply, so the box is ticked along with it.
  if (id == kAngleField) SetCheck(kAngleLimitBox, 1);
  return 1;
}

DisplayTagDialog::DisplayTagDialog(DisplayInfo* info) : ValueDialog(kDisplayTemplate), info_(info) {}

int32_t DisplayTagDialog::InitValues() {
  SetSelection(kDisplayModeCombo, info_->display);
  SetCheck(kHideRenderBox, info_->hide_render);
  SetCheck(kHideEditorBox, info_->hide_editor);
  return 1;
}

int32_t DisplayTagDialog::OnCommand(int32_t id) {
  // Any other command leaves the record alone, so leaving the dialog without kOk keeps the old
  // settings.
  if (id != kOk) return 1;
  GetSelection(kDisplayModeCombo, &info_->display);
  GetCheck(kHideRenderBox, &info_->hide_render);
  GetCheck(kHideEditorBox, &info_->hide_editor);
  return 1;
}

KinematicTagDialog::KinematicTagDialog(KinematicTagData* data)
    : ValueDialog(kKinematicTemplate), data_(data) {}

int32_t KinematicTagDialog::InitValues() {
  SetCheck(kAxisItems[0][0], data_->limit_h);
  SetCheck(kAxisItems[1][0], data_->limit_p);
  SetCheck(kAxisItems[2][0], data_->limit_b);
  // The vector calls take one column of the table, heading, pitch and bank, so x, y and z of the
  // record belong to these three in that order.
  SetDegreeVector(kAxisItems[0][1], kAxisItems[1][1], kAxisItems[2][1], data_->minimum);
  SetDegreeVector(kAxisItems[0][2], kAxisItems[1][2], kAxisItems[2][2], data_->maximum);
  SetPercent(kDampingField, data_->damping);
  EnableRanges();
  return 1;
}

// Takes the state from the check boxes and not from the record, so it also follows clicks that are
// not stored yet.
void KinematicTagDialog::EnableRanges() {
  for (const auto& axis : kAxisItems) {
    int32_t on = 0;
    GetCheck(axis[0], &on);
    EnableItem(axis[1], on != 0);
    EnableItem(axis[2], on != 0);
  }
}

int32_t KinematicTagDialog::OnCommand(int32_t id) {
  if (id == kOk) {
    GetCheck(kAxisItems[0][0], &data_->limit_h);
    GetCheck(kAxisItems[1][0], &data_->limit_p);
    GetCheck(kAxisItems[2][0], &data_->limit_b);
    // The minimums must be stored before the maximums are checked, because each maximum uses the
    // new minimum as its lower bound. A heading minimum of -45 degrees is kept as about -0.785 and
    // multiplied back to -45, so the heading maximum may lie between -45 and 10000000.
    CheckDegreeVector(kAxisItems[0][1], kAxisItems[1][1], kAxisItems[2][1], &data_->minimum,
                      kCompareInclusive, -kAngleRange, kAngleRange);
    // Each maximum lies between its own minimum and the top of the range.
    CheckDegree(kAxisItems[0][2], &data_->maximum.x, kCompareInclusive, data_->minimum.x * kDegreesPerRadian, kAngleRange);
    CheckDegree(kAxisItems[1][2], &data_->maximum.y, kCompareInclusive, data_->minimum.y * kDegreesPerRadian, kAngleRange);
    CheckDegree(kAxisItems[2][2], &data_->maximum.z, kCompareInclusive, data_->minimum.z * kDegreesPerRadian, kAngleRange);
    CheckPercent(kDampingField, &data_->damping, kCompareInclusive, 0.0, 100.0);
  }
  // Runs for every command, so that ticking an axis box enables its two fields at once.
  EnableRanges();
  return 1;
}

UVPropertiesDialog::UVPropertiesDialog(UVFlags* flags) : ValueDialog(kUVTemplate), flags_(flags) {}

int32_t UVPropertiesDialog::InitValues() {
  SetCheck(kXCyclicBox, flags_->xCyclic);
  SetCheck(kYCyclicBox, flags_->yCyclic);
  return 1;
}

int32_t UVPropertiesDialog::OnCommand(int32_t id) {
  if (id != kOk) return 1;
  GetCheck(kXCyclicBox, &flags_->xCyclic);
  GetCheck(kYCyclicBox, &flags_->yCyclic);
  return 1;
}

MotionblurTagDialog::MotionblurTagDialog(MotionblurTagData* data)
    : ValueDialog(kMotionblurTemplate), data_(data) {}

int32_t MotionblurTagDialog::InitValues() {
  SetPercent(kStrengthField, data_->strength);
  return 1;
}

int32_t MotionblurTagDialog::OnCommand(int32_t id) {
  // Unlike the damping, the strength may go beyond 100 percent, up to ten times the full value.
  if (id == kOk) CheckPercent(kStrengthField, &data_->strength, kCompareInclusive, 0.0, 1000.0);
  return 1;
}

ShadowTagDialog::ShadowTagDialog(ShadowTagData* data) : ValueDialog(kShadowTemplate), data_(data) {}

int32_t ShadowTagDialog::InitValues() {
  SetCheck(kCastBox, data_->cast);
  SetCheck(kReceiveBox, data_->receive);
  return 1;
}

int32_t ShadowTagDialog::OnCommand(int32_t id) {
  if (id != kOk) return 1;
  GetCheck(kCastBox, &data_->cast);
  GetCheck(kReceiveBox, &data_->receive);
  return 1;
}

URLTagDialog::URLTagDialog(URLTagData* data) : ValueDialog(kURLTemplate), data_(data) {}

int32_t URLTagDialog::InitValues() {
  SetString(kURLField, data_->url);
  SetString(kInfoField, data_->info);
  return 1;
}

int32_t URLTagDialog::OnCommand(int32_t id) {
  if (id != kOk) return 1;
  // The limit is the same for both texts and must not exceed the size of either buffer in the
  // record.
  GetString(kURLField, data_->url, kURLTextBytes);
  GetString(kInfoField, data_->info, kURLTextBytes);
  return 1;
}

int32_t SmoothingTag::Edit(DialogWindow* window) {
  // The dialog writes straight into the tag's own member, so nothing has to be copied back
  // afterwards.
  return EditTagRecord<SmoothingTagDialog>(this, &angle, window);
}

int32_t DisplayTag::Edit(DialogWindow* window) {
  return EditTagRecord<DisplayTagDialog>(this, &info, window);
}

int32_t KinematicTag::Edit(DialogWindow* window) {
  return EditTagRecord<KinematicTagDialog>(this, &data, window);
}

int32_t UVTag::Edit(DialogWindow* window) {
  // The tag keeps its two flags as separate members, so the dialog works on a temporary record.
  // The members are set only after the dialog was confirmed; a return of 0 leaves the tag
  // unchanged.
  UVFlags flags{xCyclic, yCyclic};
  if (!EditTagRecord<UVPropertiesDialog>(this, &flags, window)) return 0;
  xCyclic = flags.xCyclic;
  yCyclic = flags.yCyclic;
  return 1;
}

int32_t MotionblurTag::Edit(DialogWindow* window) {
  return EditTagRecord<MotionblurTagDialog>(this, &data, window);
}

int32_t ShadowTag::Edit(DialogWindow* window) {
  return EditTagRecord<ShadowTagDialog>(this, &data, window);
}

int32_t URLTag::Edit(DialogWindow* window) {
  return EditTagRecord<URLTagDialog>(this, &data, window);
}

}  // namespace vorlan
