/*
 * Edits one light through a five-page sheet that works on a private copy of the light's name and
 * record. LightSheet binds its pages to that shared copy, the pages write their edits straight
 * into it, and only a run that does not return 0 copies it back to the caller. The pages defined
 * here load their controls in InitValues, read switches back in OnCommand, and range-check typed
 * values on an accept command. Enable rules work from the record, so controls must be read into it
 * first. The lens page stops its preview before changing the record and starts it again afterwards
 * where a new picture is wanted.
 */
#include "managers/light_sheet.h"

#include <cstring>

#include "managers/dialogs/dialog_data.h"
#include "managers/sheets/channel_page_rules.h"
#include "objects/light_sheet_hook.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kGeneralTemplate = 415;
constexpr int32_t kVisibleTemplate = 416;
constexpr int32_t kLensTemplate = 226;
constexpr int32_t kSheetCaption = 4023;
constexpr int32_t kGeneralTitle = 6135;
constexpr int32_t kVisibleTitle = 6494;
constexpr int32_t kLensTitle = 6133;
constexpr int32_t kGlowTitle = 6468;
// The spline shapes hold the id the reflex page's title had.
constexpr int32_t kReflexesTitle = 6466;

using enum RangeCheck;
constexpr double kMaxRadius = 10000000.0;
constexpr double kMaxBiasPercent = 50.0;
constexpr double kMaxPercent = 1000.0;
constexpr double kMaxLength = 10000000.0;
// Typing a radius clamps it to these bounds, while an accept command refuses a value outside them.
constexpr float kMinLensRadius = 0.1f, kMaxLensRadius = 10.0f;
// The stored form of kMaxPercent: percent fields are kept as fractions, so 1000 percent is 10.
constexpr float kMaxStrength = 10.0f;

// The values are also the selection indices of the density combo, since decay goes to and from it
// unconverted. Xyz, Xy and Z must stay adjacent because ApplyRules tests them as one range.
enum Density : int32_t { kDensityNone, kDensityXyz, kDensityXy, kDensityZ, kDensityConstant };

// Lens presets: Inactive, Manual (the elements as edited), Default, then the named ones.
constexpr int32_t kPresetInactive = 0, kPresetManual = 1, kPresetDefault = 2;
constexpr int32_t kGlowPresetCount = 24, kReflexPresetCount = 17;

}  // namespace

// --- General ---

LightGeneralPage::LightGeneralPage(LightSheetData* data) : ChannelPage(kGeneralTemplate), data_(data) {}
LightGeneralPage::~LightGeneralPage() {
  StopPreview();
  Close();
}

// ApplyRules comes after the controls are filled because it may replace the shadow selection just
// set. The colour block then works on the record's own colour and strength, and its result is the
// page's result.
int32_t LightGeneralPage::InitValues() {
  using namespace dialog_ids::LightSheet;
  StopPreview();
  LightData& d = data_->data;
  SetMeter(kDistanceField, d.distance);
  SetMeter(kRadiusField, d.radius);
  SetDegree(kAngleField, d.angle);
  SetPercent(kBiasField, d.bias);
  SetCheck(kSpotBox, d.spot);
  SetCheck(kDecreaseBox, d.decrease);
  SetCheck(kParallelBox, d.parallel);
  SetCheck(kSoftConeBox, d.softlight);
  SetCheck(kNoLightBox, d.nolight);
  SetSelection(kShadowCombo, d.shadowmap);
  SetSelection(kMapSizeCombo, d.mapsize);
  SetString(kNameField, data_->name);
  ApplyRules();
  return ShowColourBlock(&d.color, &d.strength);
}

// Reads the record, not the controls, so both callers bring the two into step first. With spot,
// parallel and a soft shadow set, the shadow becomes hard, Radius is enabled, and Angle, map size
// and bias are disabled.
void LightGeneralPage::ApplyRules() {
  using namespace dialog_ids::LightSheet;
  LightData& d = data_->data;
  if (d.parallel && d.shadowmap == SHD_SOFT) {
    d.shadowmap = SHD_HARD;
    SetSelection(kShadowCombo, d.shadowmap);
  }
  EnableItem(kDistanceField, d.decrease != 0);
  EnableItem(kAngleField, d.spot && !d.parallel);
  EnableItem(kRadiusField, d.spot && d.parallel);
  const bool softMap = d.shadowmap == SHD_SOFT && !d.parallel;
  EnableItem(kMapSizeCombo, softMap);
  EnableItem(kBiasField, softMap);
}

// The && chain stops at the first refused field, so one accept raises at most one of these
// messages. The angle excludes both ends (180 is refused), the bias allows exactly 50, and the
// distance has only a lower bound: its second 0.0 is no upper limit.
bool LightGeneralPage::CheckOwnFields() {
  using namespace dialog_ids::LightSheet;
  LightData& d = data_->data;
  return CheckMeter(kRadiusField, &d.radius, kAboveAtMost, 0.0, kMaxRadius) &&
         CheckDegree(kAngleField, &d.angle, kBetween, 0.0, 180.0) &&
         CheckMeter(kDistanceField, &d.distance, kAbove, 0.0, 0.0) &&
         CheckPercent(kBiasField, &d.bias, kAboveAtMost, 0.0, kMaxBiasPercent) &&
         CheckString(kNameField, data_->name, int32_t(sizeof data_->name));
}

int32_t LightGeneralPage::OnCommand(int32_t id) {
  using namespace dialog_ids::LightSheet;
  LightData& d = data_->data;
  // All switches are read on any command, whichever control sent it, so the rules below see one
  // consistent state.
  GetSelection(kShadowCombo, &d.shadowmap);
  GetSelection(kMapSizeCombo, &d.mapsize);
  GetCheck(kSpotBox, &d.spot);
  GetCheck(kDecreaseBox, &d.decrease);
  GetCheck(kParallelBox, &d.parallel);
  GetCheck(kSoftConeBox, &d.softlight);
  GetCheck(kNoLightBox, &d.nolight);
  ApplyRules();
  // Returning here keeps the accept command from the base class while a field is refused.
  if (IsAcceptCommand(id) && !CheckOwnFields()) return 1;
  return ChannelPage::OnCommand(id);
}

// --- Visible Light ---

VisibleLightPage::VisibleLightPage(LightSheetData* data) : ValueDialog(kVisibleTemplate), data_(data) {}
VisibleLightPage::~VisibleLightPage() { Close(); }

int32_t VisibleLightPage::InitValues() {
  using namespace dialog_ids::VisibleLight;
  const LightData& d = data_->data;
  SetMeter(kXRadiusField, d.rad.x);
  SetMeter(kYRadiusField, d.rad.y);
  SetMeter(kZRadiusField, d.rad.z);
  SetMeter(kSampleDistanceField, d.sampledistance);
  SetReal(kRateField, d.rate);
  SetPercent(kBrightnessField, d.brightness);
  SetPercent(kDustField, d.dust);
  SetSelection(kDensityCombo, d.decay);
  SetCheck(kVolumetricBox, d.volumetric);
  ApplyRules();
  return 1;
}

// Density 2, for example, enables the X and Y radii, rate, brightness and dust but not the Z
// radius. Density 4 keeps only brightness and dust, plus sampling when the shadow is soft.
void VisibleLightPage::ApplyRules() {
  using namespace dialog_ids::VisibleLight;
  const LightData& d = data_->data;
  const int32_t density = d.decay;
  const bool decreasing = density >= kDensityXyz && density <= kDensityZ;
  EnableItem(kXRadiusField, density == kDensityXyz || density == kDensityXy);
  EnableItem(kYRadiusField, density == kDensityXyz || density == kDensityXy);
  EnableItem(kZRadiusField, density == kDensityXyz || density == kDensityZ);
  EnableItem(kRateField, decreasing);
  EnableItem(kBrightnessField, density != kDensityNone);
  EnableItem(kDustField, density != kDensityNone);
  // The shadow kind belongs to the General page and is seen here through the shared record.
  const bool sampled = density != kDensityNone && d.shadowmap == SHD_SOFT;
  EnableItem(kSampleDistanceField, sampled);
  EnableItem(kVolumetricBox, sampled);
}

// Dust and sample distance are checked for every density, even 0 where their fields are disabled.
// A rate of 0 is therefore refused with density 1 but passes with 0 or 4, which never reach the
// rate check. Each refusal ends the checks, so only one message appears.
void VisibleLightPage::CheckFields() {
  using namespace dialog_ids::VisibleLight;
  LightData& d = data_->data;
  if (!CheckPercent(kDustField, &d.dust, kWithin, 0.0, 100.0) ||
      !CheckMeter(kSampleDistanceField, &d.sampledistance, kWithin, 0.001, kMaxLength)) {
    return;
  }
  const int32_t density = d.decay;
  if (density == kDensityNone) return;
  if (density != kDensityConstant) {
    const bool xy = density == kDensityXyz || density == kDensityXy;
    const bool z = density == kDensityXyz || density == kDensityZ;
    if ((xy && (!CheckMeter(kXRadiusField, &d.rad.x, kAtLeast, 0.0, 0.0) ||
                !CheckMeter(kYRadiusField, &d.rad.y, kAtLeast, 0.0, 0.0))) ||
        (z && !CheckMeter(kZRadiusField, &d.rad.z, kAtLeast, 0.0, 0.0)) ||
        !CheckReal(kRateField, &d.rate, kAboveAtMost, 0.0, 100.0)) {
      return;
    }
  }
  CheckPercent(kBrightnessField, &d.brightness, kWithin, 0.0, kMaxLength);
}

int32_t VisibleLightPage::OnCommand(int32_t id) {
  using namespace dialog_ids::VisibleLight;
  LightData& d = data_->data;
  GetSelection(kDensityCombo, &d.decay);
  GetCheck(kVolumetricBox, &d.volumetric);
  ApplyRules();
  if (IsAcceptCommand(id)) CheckFields();
  return 1;
}

// --- Lens Effects ---

LensEffectsPage::LensEffectsPage(LightSheetData* data) : LightPreviewPage(kLensTemplate, data) {}
LensEffectsPage::~LensEffectsPage() {
  StopPreview();
  Close();
}

int32_t LensEffectsPage::InitValues() {
  using namespace dialog_ids::LensEffects;
  StopPreview();
  // A picture that cannot be fitted fails the page before any control is filled or a render
  // started.
  if (!FitPictureToItem(this, kPreview, &flarePicture_)) return 0;
  const LightData& d = data_->data;
  SetCheck(kLightParametersBox, d.use_light_parameters);
  SetCheck(kFadeBehindBox, d.fade_behind_objects);
  SetCheck(kFadeApproachingBox, d.fade_approaching_objects);
  SetCheck(kNearBorderBox, d.fade_near_border);
  SetPercent(kGlowStrengthField, d.glow_strength);
  SetPercent(kReflexStrengthField, d.reflex_strength);
  FillRadii();
  // Only the shown choice is clamped; the record keeps its number. A stored glow preset of 77
  // shows entry 23.
  SetSelection(kGlowCombo, ClampIndex(d.glow_preset, kGlowPresetCount));
  SetSelection(kReflexCombo, ClampIndex(d.reflex_preset, kReflexPresetCount));
  EnableItem(kFadeApproachingBox, d.fade_behind_objects != 0);
  StartFlare(0);
  return 1;
}

void LensEffectsPage::FillRadii() {
  using namespace dialog_ids::LensEffects;
  SetReal(kGlowRadiusField, data_->data.glow_r);
  SetReal(kReflexRadiusField, data_->data.reflex_r);
}

// Changes the preset number and the combo only; the elements stay as they are because no preset is
// loaded.
void LensEffectsPage::ActivatePreset(int32_t* preset, int32_t combo) {
  if (*preset != kPresetInactive) return;
  *preset = kPresetDefault;
  SetSelection(combo, kPresetDefault);
}

// Two flags pick one of four targets: the reflex radius field gives glow false and radius true,
// hence reflex_r. A typed radius of 20 is stored as 10, and 0.01 as 0.1. The field's text is not
// rewritten here.
int32_t LensEffectsPage::EditChanged(int32_t id) {
  using namespace dialog_ids::LensEffects;
  LightData& d = data_->data;
  const bool glow = id == kGlowRadiusField || id == kGlowStrengthField;
  const bool radius = id == kGlowRadiusField || id == kReflexRadiusField;
  if (!glow && !radius && id != kReflexStrengthField) return 1;
  float value = 0.0f;
  // Text that does not read as a number leaves the record and the running preview untouched.
  if (!(radius ? GetReal(id, &value) : GetPercent(id, &value))) return 1;
  StopPreview();
  if (radius) {
    (glow ? d.glow_r : d.reflex_r) = ClampReal(value, kMinLensRadius, kMaxLensRadius);
  } else {
    (glow ? d.glow_strength : d.reflex_strength) = ClampReal(value, 0.0f, kMaxStrength);
  }
  if (glow) {
    ActivatePreset(&d.glow_preset, kGlowCombo);
  } else {
    ActivatePreset(&d.reflex_preset, kReflexCombo);
  }
  StartFlare(0);
  return 1;
}

int32_t LensEffectsPage::OnCommand(int32_t id) {
  using namespace dialog_ids::LensEffects;
  LightData& d = data_->data;
  if (id == kGlowCombo || id == kReflexCombo) {
    StopPreview();
    // A negative index means no choice: the record stays as it is, and the preview just restarts.
    const int32_t index = DialogWindow::GetSelection(id);
    if (index >= 0 && id == kGlowCombo) {
      d.glow_preset = index;
      // Manual for the other side leaves that side's elements alone, so choosing a glow does not
      // overwrite edited reflexes.
      d.SetLensPresets(index, kPresetManual);
    } else if (index >= 0) {
      d.reflex_preset = index;
      d.SetLensPresets(kPresetManual, index);
    }
    FillRadii();
    StartFlare(0);
  } else if (id == kNearBorderBox || id == kLightParametersBox) {
    StopPreview();
    GetCheck(kNearBorderBox, &d.fade_near_border);
    GetCheck(kLightParametersBox, &d.use_light_parameters);
    StartFlare(0);
  } else if (id == kFadeBehindBox) {
    StopPreview();
    GetCheck(kFadeBehindBox, &d.fade_behind_objects);
    EnableItem(kFadeApproachingBox, d.fade_behind_objects != 0);
  } else if (id == kIdCancel) {
    StopPreview();
  } else if (IsAcceptCommand(id)) {
    StopPreview();
    GetCheck(kLightParametersBox, &d.use_light_parameters);
    GetCheck(kFadeBehindBox, &d.fade_behind_objects);
    GetCheck(kFadeApproachingBox, &d.fade_approaching_objects);
    GetCheck(kNearBorderBox, &d.fade_near_border);
    const bool ok = CheckPercent(kGlowStrengthField, &d.glow_strength, kWithin, 0.0, kMaxPercent) &&
                    CheckPercent(kReflexStrengthField, &d.reflex_strength, kWithin, 0.0, kMaxPercent) &&
                    CheckReal(kGlowRadiusField, &d.glow_r, kWithin, kMinLensRadius, kMaxLensRadius) &&
                    CheckReal(kReflexRadiusField, &d.reflex_r, kWithin, kMinLensRadius, kMaxLensRadius);
    // A refused value keeps the page, and its preview goes on.
    if (!ok) StartFlare(0);
  }
  return 1;
}

// --- The sheet ---

LightSheet::LightSheet(const char* name, const LightData& light, const Document* document) {
  data.data = light;
  StrCopyBounded(data.name, name, int32_t(sizeof data.name));
  ready_ = 1;
  ValueDialog* pages[] = {&general, &visible, &lens, &glow, &reflexes};
  // A failed binding does not end the loop; it only marks the whole sheet as not ready.
  for (ValueDialog* page : pages) {
    if (!BindDialogData(page, &data, int32_t(sizeof data), document)) ready_ = 0;
  }
  // The order of these calls sets the page numbers, 0 for General to 4 for Reflexes. One failed
  // call skips the rest and leaves ready_ at 0.
  ready_ = ready_ && sheet.AddPage(kGeneralTitle, &general) && sheet.AddPage(kVisibleTitle, &visible) &&
           sheet.AddPage(kLensTitle, &lens) && sheet.AddPage(kGlowTitle, &glow) &&
           sheet.AddPage(kReflexesTitle, &reflexes);
}

// A sheet that was not built completely gives 0, which callers cannot tell from Cancel.
int32_t LightSheet::Run(DialogWindow* parent) {
  return ready_ ? sheet.Run(kSheetCaption, parent) : 0;
}

// The name buffer must hold the full 32 bytes, since the whole array is copied back and not just
// the text up to its terminator. On a 0 result neither name nor light is written.
int32_t RunLightSheetDialog(Document* document, DialogWindow* parent, char* name, LightData* light) {
  if (!OptionDialogsOn()) return 1;
  LightSheet sheet(name, *light, document);
  if (!sheet.Run(parent)) return 0;
  *light = sheet.data.data;
  std::memcpy(name, sheet.data.name, sizeof sheet.data.name);
  return 1;
}

void InstallLightSheet() {
  SetLightSheetHook(&RunLightSheetDialog);
}

}  // namespace vorlan
