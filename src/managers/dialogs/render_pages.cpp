/*
 * Runs five pages of the render settings: general, save, effects, options and QuickTime VR. Each
 * InitValues shows the record, and each OnCommand first reads the choices back and then updates
 * what depends on them. The effects, options and VR pages read their numbers through range checks
 * only on an accept command. Tables pairing an item with a settings field serve both directions,
 * so loading and reading use the same pairs.
 */
#include <cstring>

#include "managers/dialogs/dialog_data.h"
#include "managers/dialogs/render_settings_rules.h"
#include "managers/dialogs/render_settings_sheet.h"
#include "platform/bitmaps/compressor_settings.h"
#include "platform/gui/file_requester.h"
#include "platform/os/path.h"
#include "platform/os/platform_text.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

using namespace dialog_ids::RenderSettingsSheet;
using enum RangeCheck;
constexpr int32_t kRaytracer = 3;

// Pairs a dialog item with a pointer to a member of RenderSettings, so one loop can handle fields
// that differ only in name.
struct ComboField {
  int32_t item;
  int32_t RenderSettings::*field;
};
struct CheckField {
  int32_t item;
  int32_t RenderSettings::*field;
};

// The pages' combos and check boxes as tables of their fields.
template <size_t N>
void SetCombos(ValueDialog* page, const RenderSettings& s, const ComboField (&combos)[N]) {
  for (const ComboField& c : combos) page->SetSelection(c.item, s.*c.field);
}
template <size_t N>
void ReadCombos(RenderSettingsPage* page, RenderSettings& s, const ComboField (&combos)[N]) {
  for (const ComboField& c : combos) page->ReadCombo(c.item, &(s.*c.field));
}
template <size_t N>
void SetChecks(ValueDialog* page, const RenderSettings& s, const CheckField (&checks)[N]) {
  // Any nonzero value shows as a ticked box; a stored 2, for instance, is passed on as 1.
  for (const CheckField& c : checks) page->SetCheck(c.item, s.*c.field ? 1 : 0);
}
template <size_t N>
void ReadChecks(ValueDialog* page, RenderSettings& s, const CheckField (&checks)[N]) {
  for (const CheckField& c : checks) page->GetCheck(c.item, &(s.*c.field));
}

// --- General ---
constexpr ComboField kGeneralCombos[] = {
    {kRenderMode, &RenderSettings::renderMode},   {kShadow, &RenderSettings::shadow},
    {kReflection, &RenderSettings::reflection},   {kTransparency, &RenderSettings::transparency},
    {kOversampling, &RenderSettings::oversampling}, {kAntialiasing, &RenderSettings::antialiasing}};

// --- Save ---
constexpr int32_t kSystemCompression = 8;
constexpr ComboField kSaveCombos[] = {{101, &RenderSettings::format},
                                      {14, &RenderSettings::colours},
                                      {1017, &RenderSettings::nameFormat},
                                      {17, &RenderSettings::alphaChannel},
                                      {1016, &RenderSettings::depthChannel}};

// --- Effects ---
constexpr int32_t kLastFilter = 3, kLastSceneBlur = 4;
constexpr ComboField kEffectsCombos[] = {{kFilter, &RenderSettings::filter},
                                         {kSceneBlur, &RenderSettings::sceneMotionBlur}};
constexpr CheckField kEffectsChecks[] = {{1130, &RenderSettings::lensEffects},
                                         {1204, &RenderSettings::depthOfField},
                                         {kObjectBlur, &RenderSettings::objectMotionBlur},
                                         {1131, &RenderSettings::glow},
                                         {1377, &RenderSettings::volumetricLighting}};

// --- Options ---
constexpr CheckField kOptionsChecks[] = {{113, &RenderSettings::textures},
                                         {114, &RenderSettings::autoLight},
                                         {12, &RenderSettings::blackEdges},
                                         {10, &RenderSettings::noLight},
                                         {1205, &RenderSettings::activeObjectOnly},
                                         {1407, &RenderSettings::protocolFile},
                                         {1408, &RenderSettings::cancelIfTextureError}};

// --- QuickTime VR ---
constexpr int32_t kVrNone = 0, kPanoramicPicture = 4;
constexpr double kLargestAngle = 10000000.0;

}  // namespace

// --- General ---

RenderGeneralPage::RenderGeneralPage() : RenderSettingsPage(104) {}

int32_t RenderGeneralPage::InitValues() {
  SetCombos(this, *settings_, kGeneralCombos);
  // Forgets the picture of an earlier opening, so that Refresh loads it again even when the
  // settings give the same one.
  shownPicture_ = 0;
  Refresh();
  return 1;
}

// The item does not matter: any command reads all combos again, and Refresh then works from the
// record.
int32_t RenderGeneralPage::OnCommand(int32_t) {
  ReadCombos(this, *settings_, kGeneralCombos);
  Refresh();
  return 1;
}

void RenderGeneralPage::DrawItem(int32_t item) {
  if (item == kGeneralPicture) DrawPictureCentred(this, item, &picture_);
}

// Enables the combos that the render mode uses. Mode 2 enables just the shadow combo; mode 3 adds
// transparency, reflection and antialiasing, and oversampling too if antialiasing is not 0.
// Disabling a combo does not reset its setting.
void RenderGeneralPage::Refresh() {
  const RenderSettings& s = *settings_;
  const bool raytracer = s.renderMode >= kRaytracer;
  EnableItem(kOversampling, raytracer && s.antialiasing != 0);
  EnableItem(kAntialiasing, raytracer);
  EnableItem(kTransparency, raytracer);
  EnableItem(kReflection, raytracer);
  EnableItem(kShadow, s.renderMode > 1);
  const int32_t picture =
      GeneralPagePicture(s.renderMode, s.shadow, s.reflection, s.transparency);
  // Loading is slow next to a click: only a new picture is loaded.
  if (picture != shownPicture_) {
    shownPicture_ = picture;
    ShowPicture(kGeneralPicture, picture);
  }
}

// --- Save ---

RenderSavePage::RenderSavePage() : RenderSettingsPage(393) {}

int32_t RenderSavePage::InitValues() {
  SetCombos(this, *settings_, kSaveCombos);
  EnableItem(kCompressorButton, settings_->format == kSystemCompression);
  SetPath(kOutputPath, settings_->picturePath);
  SetPath(kExternalPath, settings_->externalPath);
  return 1;
}

void RenderSavePage::ReadCombos() {
  // The qualified name is needed because the member ReadCombos hides the template of the same name
  // inside this class.
  vorlan::ReadCombos(this, *settings_, kSaveCombos);
  EnableItem(kCompressorButton, settings_->format == kSystemCompression);
}

// The path must point to a buffer of kRenderPathLength characters, the bound used when the chosen
// name is stored.
void RenderSavePage::ChoosePath(int32_t item, char* path, int32_t mode) {
  char chosen[kMaxPath];
  // The field's text goes into the record before the requester opens, so a typed path is kept even
  // if nothing is picked. The requester then works on its own copy.
  GetPath(item, path);
  StrCopyBounded(chosen, path, kMaxPath);
  // The output is a picture or a movie: its requester lists those first.
  const int32_t picked = item == kOutputPath ? SelectPictureFile(this, chosen, mode, nullptr)
                                             : SelectFileOrDirectory(this, chosen, mode, nullptr);
  if (!picked) return;
  StrCopyBounded(path, chosen, kRenderPathLength);
  SetPath(item, path);
}

void RenderSavePage::PickCompressor() {
  CompressorOptions& stored = settings_->compressor;
  CompressorSettings chosen;
  // Stored options are read only if they were saved on this kind of platform and are large enough.
  // Otherwise the chooser starts from default settings.
  if (stored.platform == GetPlatformKind() && stored.size >= kCompressorSettingsBytes) {
    chosen = ReadCompressorSettings(stored.options);
  }
  // Cancelling leaves the stored block as it was. After a choice, platform and size are written
  // along with the options, because the test above needs them to accept the block next time.
  if (!DialogWindow::ChooseCompressor(&chosen)) return;
  stored.platform = GetPlatformKind();
  stored.size = kCompressorSettingsBytes;
  StoreCompressorSettings(chosen, stored.options);
}

// Typed paths go into the record with each edit, ahead of any accept command.
int32_t RenderSavePage::EditChanged(int32_t id) {
  if (id == kOutputPath) GetPath(kOutputPath, settings_->picturePath);
  if (id == kExternalPath) GetPath(kExternalPath, settings_->externalPath);
  return 1;
}

int32_t RenderSavePage::OnCommand(int32_t id) {
  ReadCombos();
  if (id == kPathButton) ChoosePath(kOutputPath, settings_->picturePath, 0);
  if (id == kExternalButton) ChoosePath(kExternalPath, settings_->externalPath, 1);
  if (id == kCompressorButton) PickCompressor();
  // Reads both fields once more on accept, after a requester may have changed them.
  if (IsAcceptCommand(id)) {
    GetPath(kOutputPath, settings_->picturePath);
    GetPath(kExternalPath, settings_->externalPath);
  }
  return 1;
}

// --- Effects ---

RenderEffectsPage::RenderEffectsPage() : RenderSettingsPage(448) {}

int32_t RenderEffectsPage::InitValues() {
  const RenderSettings& s = *settings_;
  SetChecks(this, s, kEffectsChecks);
  // The block keeps the scene blur strength where the glow strength stood.
  SetPercent(kSceneBlurStrength, s.glowStrength);
  SetPercent(kObjectBlurStrength, s.motionBlurStrength);
  SetPercent(kFilterStrength, s.filterStrength);
  SetCombos(this, s, kEffectsCombos);
  Enable();
  return 1;
}

// Scene blur and object blur exclude each other in the controls. A scene blur from 1 to 4 enables
// its own strength and disables the object blur box and strength; 0 or 5 does the opposite. The
// stored object blur value is not cleared.
void RenderEffectsPage::Enable() {
  const RenderSettings& s = *settings_;
  // Values outside the lists count as None.
  const bool filtered = s.filter > 0 && s.filter <= kLastFilter;
  const bool sceneBlur = s.sceneMotionBlur > 0 && s.sceneMotionBlur <= kLastSceneBlur;
  EnableItem(kFilterStrength, filtered);
  EnableItem(kObjectBlur, !sceneBlur);
  EnableItem(kObjectBlurStrength, !sceneBlur);
  EnableItem(kSceneBlurStrength, sceneBlur);
}

void RenderEffectsPage::ReadControls() {
  ReadChecks(this, *settings_, kEffectsChecks);
  ReadCombos(this, *settings_, kEffectsCombos);
  // Comes after the combos are read, since Enable decides from the record and not from the
  // controls.
  Enable();
}

int32_t RenderEffectsPage::OnCommand(int32_t id) {
  ReadControls();
  if (IsAcceptCommand(id)) {
    RenderSettings& s = *settings_;
    // Writes to glowStrength to match InitValues, which shows the scene blur strength from that
    // field. The three strengths are checked even while Enable has their fields disabled.
    CheckPercent(kSceneBlurStrength, &s.glowStrength, kWithin, 0, 400);
    CheckPercent(kObjectBlurStrength, &s.motionBlurStrength, kWithin, 0, 400);
    CheckPercent(kFilterStrength, &s.filterStrength, kWithin, 0, 100);
  }
  return 1;
}

// --- Options ---

RenderOptionsPage::RenderOptionsPage() : RenderSettingsPage(449) {}

int32_t RenderOptionsPage::InitValues() {
  SetLongText(kRayDepth, settings_->rayDepth);
  SetLongText(kShadowDepth, settings_->shadowDepth);
  SetPercent(kThreshold, settings_->threshold);
  SetChecks(this, *settings_, kOptionsChecks);
  return 1;
}

int32_t RenderOptionsPage::OnCommand(int32_t id) {
  RenderSettings& s = *settings_;
  ReadChecks(this, s, kOptionsChecks);
  if (IsAcceptCommand(id)) {
    // The three limits differ at their ends. The ray depth must be above 0, the shadow depth may
    // be 0, and both may reach 100. The threshold may be 0 but must stay below 100.
    CheckLong(kRayDepth, &s.rayDepth, kAboveAtMost, 0, 100);
    CheckLong(kShadowDepth, &s.shadowDepth, kWithin, 0, 100);
    CheckPercent(kThreshold, &s.threshold, kAtLeastBelow, 0, 100);
  }
  return 1;
}

// --- QuickTime VR ---

RenderVrPage::RenderVrPage() : RenderSettingsPage(322) {}

int32_t RenderVrPage::InitValues() {
  const RenderSettings& s = *settings_;
  SetSelection(kVrOutput, s.panorama);
  SetDegree(kHorizontalFrom, s.horizontalFrom);
  SetDegree(kHorizontalTo, s.horizontalTo);
  SetDegree(kVerticalFrom, s.verticalFrom);
  SetDegree(kVerticalTo, s.verticalTo);
  SetLongText(kHorizontalSteps, s.horizontalSteps);
  SetLongText(kVerticalSteps, s.verticalSteps);
  Enable();
  return 1;
}

// Chooses the fields the output kind uses. None disables all six. A panoramic picture, value 4,
// keeps both horizontal angles and the first vertical one, but not the second vertical angle or
// the steps. Values 1 to 3 enable all six, and a stored 7 acts like None.
void RenderVrPage::Enable() {
  // A value outside the list counts as None.
  const int32_t vr = settings_->panorama >= 0 && settings_->panorama <= kPanoramicPicture
                         ? settings_->panorama
                         : kVrNone;
  EnableItem(kHorizontalFrom, vr != kVrNone);
  EnableItem(kHorizontalTo, vr != kVrNone);
  EnableItem(kVerticalFrom, vr != kVrNone);
  const bool moving = vr != kVrNone && vr != kPanoramicPicture;
  EnableItem(kVerticalTo, moving);
  EnableItem(kHorizontalSteps, moving);
  EnableItem(kVerticalSteps, moving);
}

int32_t RenderVrPage::OnCommand(int32_t id) {
  RenderSettings& s = *settings_;
  ReadCombo(kVrOutput, &s.panorama);
  // Follows the reading of the combo, because Enable looks at the stored kind.
  Enable();
  if (IsAcceptCommand(id)) {
    // The numbers are checked for every output kind, including those whose fields Enable has
    // disabled.
    CheckLong(kHorizontalSteps, &s.horizontalSteps, kWithin, 1, 10000);
    CheckLong(kVerticalSteps, &s.verticalSteps, kWithin, 1, 10000);
    CheckDegree(kHorizontalFrom, &s.horizontalFrom, kWithin, -kLargestAngle, kLargestAngle);
    // The angle must differ from the start that the line above has just stored, so that check has
    // to come first. Stored angles are in radians while the limits are in degrees, hence the
    // factor: a start of 90 degrees is stored as about 1.571 and multiplies back to 90, which is
    // then refused as the end.
    CheckDegree(kHorizontalTo, &s.horizontalTo, kDiffers, s.horizontalFrom * kDegreesPerRadian, 0);
    CheckDegree(kVerticalFrom, &s.verticalFrom, kWithin, -90, 90);
    CheckDegree(kVerticalTo, &s.verticalTo, kDiffers, s.verticalFrom * kDegreesPerRadian, 0);
  }
  return 1;
}

}  // namespace vorlan
