/*
 * Lets the user edit a tag's record in a modal dialog. Each Edit finds the document through the
 * tag's object and ends in RunTagDialog, which hands the dialog the record, frame rate and units
 * and reports whether it was confirmed. InitValues fills the items from the record; OnCommand
 * writes them back when the id is kIdOk, and for other ids at most refreshes which items are
 * enabled. The UV and texture tags edit a temporary that is copied back after OK, while the others
 * pass their own fields.
 */
#include "scene/tags/tag_dialogs.h"

#include <cmath>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/tags/display_tag.h"
#include "scene/documents/document.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/texture_tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {

using namespace dialog_ids::TagDialogs;
using enum RangeCheck;

constexpr int32_t kSmoothingTemplate = 293;
constexpr int32_t kDisplayTemplate = 379;

constexpr int32_t kKinematicTemplate = 291;
// Heading, pitch, bank: the box, then the minimum and maximum fields.
constexpr int32_t kAxisItems[3][3] = {{1013, 1237, 1238}, {1015, 1240, 1241}, {1011, 1243, 1244}};
// In degrees, like the bounds it is paired with in the checks below.
constexpr double kAngleRange = 10000000.0;

constexpr int32_t kUVTemplate = 349;
constexpr int32_t kMotionblurTemplate = 343;
constexpr int32_t kShadowTemplate = 344;

constexpr int32_t kTextureTemplate = 235;
// In this and the next two tables the order is that of the vector's components, since the entries
// are passed one by one to the vector setters and checks.
constexpr int32_t kTexturePosition[3] = {1029, 106, 1134};
constexpr int32_t kTextureSize[3] = {1030, 107, 1135};
constexpr int32_t kTextureRotation[3] = {1032, 108, 1136};
constexpr double kTextureRange = 10000000.0;
// Lengths and tile counts couple only beyond this magnitude.
constexpr float kCouplingLimit = 0.001f;
// Grey 192 of the colour table: the preview without a material.
constexpr int32_t kNoPreviewColor = 3;

constexpr int32_t kURLTemplate = 376;

// The dialog of the tag's record, over the tag's object's document.
template <class Dialog, class Record>
int32_t EditTagRecord(Tag* tag, Record* record, DialogWindow* parent) {
  SceneObject* object = tag->GetObject();
  // A tag in no list has no object; the document is then null and RunTagDialog returns 0 without
  // opening the dialog.
  Document* document = object ? object->GetDocument() : nullptr;
  // The dialog keeps a pointer to the caller's record and its OK handler writes through it, so the
  // record must outlive this call.
  Dialog dialog(record);
  return RunTagDialog(&dialog, record, int32_t(sizeof(Record)), document, parent);
}

}  // namespace

// Runs the dialog from setup to close and returns its IsOk value, or 0 when there is no document
// or SetData refuses. Callers with a temporary record rely on that result to decide whether to
// copy it back.
int32_t RunTagDialog(ValueDialog* dialog, void* record, int32_t size, Document* document,
                     DialogWindow* parent) {
  if (!document) return 0;
  const int32_t fps = document->GetFps();
  Application* application = GetApplication();
  // The address of the local frame rate is passed on; it stays valid because the dialog is opened
  // and closed before this function returns. Without an application the units are passed as null.
  if (!dialog->SetData(record, size, &fps, application ? &application->preferences.units : nullptr, true)) {
    return 0;
  }
  dialog->OpenModal(parent);
  const int32_t ok = dialog->IsOk();
  dialog->Close();
  return ok;
}

SmoothingTagDialog::SmoothingTagDialog(float* angle) : ValueDialog(kSmoothingTemplate), angle_(angle) {}

int32_t SmoothingTagDialog::InitValues() {
  // A stored 0 means no limit. The box is then clear and the disabled field shows the default
  // angle instead of 0, so ticking the box starts from a usable value.
  const int32_t limited = *angle_ != 0.0f ? 1 : 0;
  SetCheck(kAngleLimitBox, limited);
  SetDegree(kAngleField, limited ? *angle_ : kDefaultSmoothingAngle);
  EnableItem(kAngleField, limited);
  return 1;
}

// Runs for every command, not just OK: the box is read each time so that the field can follow it,
// but the angle is written only for kIdOk.
int32_t SmoothingTagDialog::OnCommand(int32_t id) {
  int32_t limited = 0;
  GetCheck(kAngleLimitBox, &limited);
  if (id == kIdOk) {
    if (limited) {
      // The bounds are degrees while the angle is kept in radians: an entry of 90 is stored as
      // about 1.571.
      CheckDegree(kAngleField, angle_, kBetween, 0.0, 180.0);
    } else {
      *angle_ = 0.0f;
    }
  }
  EnableItem(kAngleField, limited != 0);
  return 1;
}

int32_t SmoothingTagDialog::EditChanged(int32_t id) {
  // Changing the angle implies that a limit is wanted, so the box is ticked; otherwise OK would
  // store 0 and drop the entry.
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

// Until OK the record keeps its old values, so nothing is read from the items for other commands.
int32_t DisplayTagDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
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
  // The table has one row per axis, but the setter wants one field of each axis: column 1 gives
  // the minimum fields 1237, 1240 and 1243, column 2 the maximum fields.
  SetDegreeVector(kAxisItems[0][1], kAxisItems[1][1], kAxisItems[2][1], data_->minimum);
  SetDegreeVector(kAxisItems[0][2], kAxisItems[1][2], kAxisItems[2][2], data_->maximum);
  SetPercent(kDampingField, data_->damping);
  // Must come after the boxes are set, because it reads their state from the dialog and not from
  // the record.
  EnableRanges();
  return 1;
}

// Makes the minimum and maximum fields of each axis usable only while its box is ticked. Reading
// the dialog lets the same code serve the first display and later clicks that are not in the
// record yet.
void KinematicTagDialog::EnableRanges() {
  for (const auto& axis : kAxisItems) {
    int32_t on = 0;
    GetCheck(axis[0], &on);
    EnableItem(axis[1], on != 0);
    EnableItem(axis[2], on != 0);
  }
}

int32_t KinematicTagDialog::OnCommand(int32_t id) {
  if (id == kIdOk) {
    GetCheck(kAxisItems[0][0], &data_->limit_h);
    GetCheck(kAxisItems[1][0], &data_->limit_p);
    GetCheck(kAxisItems[2][0], &data_->limit_b);
    // The minimum has to be taken over first, as the checks of the maximum use it as their lower
    // bound. The fields are checked for all three axes, whether or not their boxes are ticked.
    CheckDegreeVector(kAxisItems[0][1], kAxisItems[1][1], kAxisItems[2][1], &data_->minimum,
                      kWithin, -kAngleRange, kAngleRange);
    // Each maximum lies between its own minimum and the top of the range.
    CheckDegree(kAxisItems[0][2], &data_->maximum.x, kWithin, data_->minimum.x * kDegreesPerRadian, kAngleRange);
    CheckDegree(kAxisItems[1][2], &data_->maximum.y, kWithin, data_->minimum.y * kDegreesPerRadian, kAngleRange);
    CheckDegree(kAxisItems[2][2], &data_->maximum.z, kWithin, data_->minimum.z * kDegreesPerRadian, kAngleRange);
    CheckPercent(kDampingField, &data_->damping, kWithin, 0.0, 100.0);
  }
  EnableRanges();
  return 1;
}

// The flags belong to the caller, here a local in UVTag::Edit, and not to the tag itself.
UVPropertiesDialog::UVPropertiesDialog(UVFlags* flags) : ValueDialog(kUVTemplate), flags_(flags) {}

int32_t UVPropertiesDialog::InitValues() {
  SetCheck(kXCyclicBox, flags_->xCyclic);
  SetCheck(kYCyclicBox, flags_->yCyclic);
  return 1;
}

int32_t UVPropertiesDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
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
  // The strength may go past 100, up to 1000, unlike the damping of the kinematic dialog.
  if (id == kIdOk) CheckPercent(kStrengthField, &data_->strength, kWithin, 0.0, 1000.0);
  return 1;
}

ShadowTagDialog::ShadowTagDialog(ShadowTagData* data) : ValueDialog(kShadowTemplate), data_(data) {}

int32_t ShadowTagDialog::InitValues() {
  SetCheck(kCastBox, data_->cast);
  SetCheck(kReceiveBox, data_->receive);
  return 1;
}

int32_t ShadowTagDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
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
  if (id != kIdOk) return 1;
  // The same size limit is passed for both texts, so each of the two buffers in the record must
  // hold kURLTextBytes bytes.
  GetString(kURLField, data_->url, kURLTextBytes);
  GetString(kInfoField, data_->info, kURLTextBytes);
  return 1;
}

// The dialog keeps its own choice of material, starting with the record's. Searching changes only
// this choice, and OK stores it in the record.
TextureTagDialog::TextureTagDialog(TextureTagData* data, Document* document)
    : ValueDialog(kTextureTemplate), data_(data), document_(document), material_(data->material) {}

int32_t TextureTagDialog::InitValues() {
  SetMeterVector(kTexturePosition[0], kTexturePosition[1], kTexturePosition[2], data_->position);
  SetMeterVector(kTextureSize[0], kTextureSize[1], kTextureSize[2], data_->size);
  SetDegreeVector(kTextureRotation[0], kTextureRotation[1], kTextureRotation[2], data_->angles);
  SetPercent(kOffsetX, data_->off_x);
  SetPercent(kOffsetY, data_->off_y);
  SetPercent(kLengthX, data_->len_x);
  SetPercent(kLengthY, data_->len_y);
  // The tile counts are not part of the record. They are worked out from the length fields, which
  // must therefore be filled before these two calls.
  CoupleLength(kLengthX, kTilesX);
  CoupleLength(kLengthY, kTilesY);
  SetCheck(kTileBox, data_->tile);
  SetCheck(kSeamlessBox, data_->seamless);
  SetCheck(kMixBox, data_->mix);
  SetSelection(kProjectionCombo, data_->projection);
  const char* name = material_ ? material_->GetName() : "";
  SetString(kMaterialSearch, name);
  SetString(kMaterialFound, name);
  return 1;
}

void TextureTagDialog::CoupleLength(int32_t lengthItem, int32_t tilesItem) {
  float length = 0.0f;
  if (GetPercent(lengthItem, &length) && std::fabs(length) > kCouplingLimit) SetReal(tilesItem, 1.0 / length);
}

// The reverse of CoupleLength: 4 tiles give a length of 0.25. An unreadable or nearly zero count
// leaves the length field alone.
void TextureTagDialog::CoupleTiles(int32_t tilesItem, int32_t lengthItem) {
  float tiles = 0.0f;
  if (!GetReal(tilesItem, &tiles) || std::fabs(tiles) <= kCouplingLimit) return;
  SetPercent(lengthItem, 1.0 / tiles);
}

// Turns the search text into the dialog's current material and shows its name and preview. Empty
// text, or a dialog without a document, selects no material.
void TextureTagDialog::FindMaterial() {
  char text[kMaterialNameLength] = {};
  GetString(kMaterialSearch, text, kMaterialNameLength);
  // Text equal to the current name keeps the current material. A new search could pick another
  // material of the same name.
  if (material_ && StrCompare(text, material_->GetName()) == 0) return;
  material_ = document_ && text[0] ? document_->FindMaterialBestMatch(text) : nullptr;
  SetString(kMaterialFound, material_ ? material_->GetName() : "");
  RedrawItem(kMaterialPreview);
}

// Each length and tile field updates its partner, so the pair agrees whichever one the user edits.
int32_t TextureTagDialog::EditChanged(int32_t id) {
  switch (id) {
    case kLengthX: CoupleLength(kLengthX, kTilesX); break;
    case kLengthY: CoupleLength(kLengthY, kTilesY); break;
    case kTilesX: CoupleTiles(kTilesX, kLengthX); break;
    case kTilesY: CoupleTiles(kTilesY, kLengthY); break;
    case kMaterialSearch: FindMaterial(); break;
    default: break;
  }
  return 1;
}

void TextureTagDialog::DrawItem(int32_t id) {
  if (id != kMaterialPreview) return;
  int32_t x = 0, y = 0, width = 0, height = 0;
  if (!GetItemRect(id, &x, &y, &width, &height)) return;
  Bitmap* preview = material_ ? material_->GetPreview() : nullptr;
  // A missing material, a missing preview and an empty bitmap all end in the same plain rectangle.
  if (!preview || preview->width <= 0 || preview->height <= 0) {
    SetPenIndex(kNoPreviewColor);
    Rectangle(x, y, x + width, y + height);
    return;
  }
  // Half the spare room goes on each side: a preview 60 wide in an item 100 wide starts 20 to the
  // right of x.
  DrawBitmap(preview, x + (width - preview->width) / 2, y + (height - preview->height) / 2, 0, 0, 0, 0);
}

int32_t TextureTagDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // Entries are collected in locals first, so that a failed check leaves the whole record as it
  // was.
  Vector position, size, angles;
  float offX = 0, offY = 0, lenX = 0, lenY = 0, tilesX = 0, tilesY = 0;
  CheckMeterVector(kTexturePosition[0], kTexturePosition[1], kTexturePosition[2], &position, kWithin,
                   -kTextureRange, kTextureRange);
  CheckMeterVector(kTextureSize[0], kTextureSize[1], kTextureSize[2], &size, kWithin, -kTextureRange,
                   kTextureRange);
  CheckDegreeVector(kTextureRotation[0], kTextureRotation[1], kTextureRotation[2], &angles, kWithin,
                    -kTextureRange, kTextureRange);
  CheckPercent(kOffsetX, &offX, kWithin, -kTextureRange, kTextureRange);
  CheckPercent(kOffsetY, &offY, kWithin, -kTextureRange, kTextureRange);
  CheckPercent(kLengthX, &lenX, kWithin, -kTextureRange, kTextureRange);
  CheckPercent(kLengthY, &lenY, kWithin, -kTextureRange, kTextureRange);
  // The tile counts are only checked here. What the record keeps is the lengths, which the
  // coupling holds in step with them.
  CheckReal(kTilesX, &tilesX, kWithin, -kTextureRange, kTextureRange);
  CheckReal(kTilesY, &tilesY, kWithin, -kTextureRange, kTextureRange);
  // One test after all the checks covers every field; nothing may be written to the record above
  // this point.
  if (GetResult() == kCheckFailed) return 1;
  data_->position = position;
  data_->size = size;
  data_->SetRotation(angles.x, angles.y, angles.z);
  data_->off_x = offX;
  data_->off_y = offY;
  data_->len_x = lenX;
  data_->len_y = lenY;
  GetCheck(kTileBox, &data_->tile);
  GetCheck(kSeamlessBox, &data_->seamless);
  GetCheck(kMixBox, &data_->mix);
  GetSelection(kProjectionCombo, &data_->projection);
  // Searches once more so that the stored material matches the text as it stands at OK; with
  // unchanged text this returns at once.
  FindMaterial();
  data_->material = material_;
  // Comes last, so that it works on the newly entered values.
  data_->ClampRanges(1);
  data_->ClampRanges(0);
  return 1;
}

// Builds the dialog itself instead of using EditTagRecord, because this dialog also needs the
// document for its material search.
int32_t TextureTag::Edit(DialogWindow* window) {
  SceneObject* object = GetObject();
  Document* document = object ? object->GetDocument() : nullptr;
  if (!document) return 0;
  // Edited as a copy: Cancel leaves the tag untouched, OK takes the copy over.
  TextureTagData copy;
  data.CopyTo(&copy, nullptr);
  TextureTagDialog dialog(&copy, document);
  if (!RunTagDialog(&dialog, &copy, int32_t(sizeof copy), document, window)) return 0;
  copy.CopyTo(&data, nullptr);
  return 1;
}

// The dialog gets the address of the tag's own angle, so OK changes the tag directly and no
// copying back is needed.
int32_t SmoothingTag::Edit(DialogWindow* window) {
  return EditTagRecord<SmoothingTagDialog>(this, &angle, window);
}

int32_t DisplayTag::Edit(DialogWindow* window) {
  return EditTagRecord<DisplayTagDialog>(this, &info, window);
}

int32_t KinematicTag::Edit(DialogWindow* window) {
  return EditTagRecord<KinematicTagDialog>(this, &data, window);
}

int32_t UVTag::Edit(DialogWindow* window) {
  // The two flags are separate members of the tag, so they are gathered into one record for the
  // dialog and taken back only after OK.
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
