/*
 * Fills the controls of the material editor's pages from one shared material and writes the user's
 * changes straight back into it. Showing a page fills its own fields and, when the page was not
 * the current one, binds its channel to the blocks of the base class. Changes come in three ways:
 * typing is taken leniently, a slider drag updates value and field together, and accepting runs
 * the fields through a last read, mostly with range checks. StopPreview comes before every write
 * to the material; RestartPreview follows typed changes and finished slider moves, but not drags
 * or accepting.
 */
#include "managers/sheets/material_pages.h"

#include <cmath>

#include "managers/dialogs/dialog_data.h"
#include "managers/sheets/channel_page_rules.h"
#include "materials/standard_material.h"

namespace vorlan {

namespace {

using enum RangeCheck;

// Upper limit for accepted values that have no natural one; besides lengths it bounds the tile
// counts and the glow frequency.
constexpr double kMaxLength = 10000000.0;

// Transparency.
constexpr int32_t kFresnelBox = 120;
// Control ids are meaningful only within one page's dialog, so the same number can name different
// controls on different pages. Compare an id only with the constants of its own page.
constexpr int32_t kIndexField = 1063;
// Environment.
constexpr int32_t kTilesX = 1282;
constexpr int32_t kTilesY = 1283;
// Fog.
constexpr int32_t kDistanceField = 1013;
// Bump and Displacement.
constexpr int32_t kStrengthSlider = 1111;
constexpr int32_t kStrengthField = 1025;
// The same number as kTilesY, on another page.
constexpr int32_t kMaxHeightField = 1283;
// Genlocking.
constexpr int32_t kToleranceSliders[3] = {1022, 1023, 1024};
constexpr int32_t kToleranceFields[3] = {1136, 1137, 1138};
// Highlight.
constexpr int32_t kWidthField = 1110;
// 1111 is a field here but the strength slider on the Bump and Displacement pages; kModeCombo
// likewise shares 1022 with a tolerance slider.
constexpr int32_t kHeightField = 1111;
constexpr int32_t kWidthSlider = 1021;
constexpr int32_t kHeightSlider = 1029;
constexpr int32_t kModeCombo = 1022;
constexpr int32_t kCurveItem = 1079;
// Glow.
constexpr int32_t kInnerField = 1347;
constexpr int32_t kOuterField = 1348;
constexpr int32_t kRadiusField = 1025;
constexpr int32_t kRandomField = 1077;
constexpr int32_t kFrequencyField = 1142;
constexpr int32_t kMaterialColourBox = 1365;

// Both ids take the same accept branch in the pages' OnCommand methods, so a page needs no
// separate case for 71.
bool Accepting(int32_t id) {
  return id == kIdOk || id == 71;
}

using FieldReader = int32_t (ValueDialog::*)(int32_t, float*);

// A field read while the user types: only a finite number changes the value.
bool ReadTyped(ValueDialog* page, FieldReader read, int32_t item, float* out) {
  // The number goes into a local first, so *out keeps its old value when the text can't be read.
  // The finite test matters to callers that limit with "value < 0 ? 0 : value": a NaN compares
  // false there and would be stored.
  float value = 0.0f;
  if (!(page->*read)(item, &value) || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Returns a reference so that callers can write through it. Any k other than 0 or 1 gives z, so k
// must already be within 0 to 2.
float& Component(Vector& v, int32_t k) {
  return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

// Gives the position of id in the array, or -1 when it is not there; callers test the sign before
// using it as an index.
int32_t IndexOf(const int32_t (&items)[3], int32_t id) {
  for (int32_t k = 0; k < 3; ++k) {
    if (items[k] == id) return k;
  }
  return -1;
}

}  // namespace

// The number does double duty: it indexes the material's channel array and marks the current page
// in the shared state, so it must be a valid channel index.
MaterialPage::MaterialPage(int32_t number, int32_t templateId, int32_t kind, StandardMaterial* material,
                           ChannelSheetState* state)
    : ChannelPage(templateId), number_(number), kind_(kind) {
  SetMaterial(material);
  ShareState(state);
}

MaterialPage::~MaterialPage() = default;

// Null without a material; Bind relies on this and then leaves the blocks unbound.
MaterialChannel* MaterialPage::Channel() const {
  return material_ ? material_->channels[number_] : nullptr;
}

// Points the base class's binding at the live channel data, so edits in the common blocks land in
// the material itself. The reset comes first, because only the parts this kind uses are set
// afterwards. PAGE_GENLOCK, for example, gets colour and texture but neither brightness nor
// strength, and PAGE_NOTHING gets only previewOn.
void MaterialPage::Bind() {
  ResetBinding();
  binding_.previewOn = 1;
  MaterialChannel* channel = Channel();
  if (!channel) return;
  const bool colour = kind_ == PAGE_FULL || kind_ == PAGE_COLOUR_ONLY || kind_ == PAGE_GENLOCK;
  const bool texture = kind_ == PAGE_FULL || kind_ == PAGE_TEXTURE_ONLY || kind_ == PAGE_GENLOCK;
  const bool brightness = kind_ == PAGE_FULL || kind_ == PAGE_COLOUR_ONLY;
  if (colour) {
    binding_.colour = &channel->col;
    binding_.checkColour = 1;
  }
  if (brightness) {
    binding_.brightness = &channel->col_s;
    binding_.hasBrightness = 1;
  }
  if (texture) {
    binding_.textureName = channel->tex;
    binding_.interpolation = &channel->inter;
    binding_.channel = channel;
    binding_.hasTexture = 1;
    binding_.hasInterpolation = 1;
  }
  if (kind_ == PAGE_FULL) {
    binding_.strength = &channel->tex_s;
    binding_.hasStrength = 1;
  }
}

// Own fields are filled on every call, but the common blocks are bound and refreshed only when the
// shared state names another page as current. The preview stops before the binding changes under
// it. Returns 0 when the blocks can't be refreshed. Pages that fill own fields dereference
// material_, so it must be set by then.
int32_t MaterialPage::InitValues() {
  FillOwnFields();
  if (GetState()->currentPage != number_) {
    GetState()->currentPage = number_;
    SetUsedBoxes();
    StopPreview();
    Bind();
    const bool colour = kind_ == PAGE_FULL || kind_ == PAGE_COLOUR_ONLY || kind_ == PAGE_GENLOCK;
    const bool texture = kind_ == PAGE_FULL || kind_ == PAGE_TEXTURE_ONLY || kind_ == PAGE_GENLOCK;
    if (!RefreshBlocks(colour, texture)) return 0;
  }
  ApplyEditRule();
  return 1;
}

// --- Transparency ---

TransparencyPage::TransparencyPage(StandardMaterial* material, ChannelSheetState* state)
    : MaterialPage(CHANNEL_TRANSPARENCY, 214, PAGE_FULL, material, state) {}

void TransparencyPage::FillOwnFields() {
  SetCheck(kFresnelBox, material_->transparency.fresnel ? 1 : 0);
  SetReal(kIndexField, material_->transparency.n);
}

// Typed values are limited at once: 5 is stored as 4 and 0.1 as 0.25, while this method leaves the
// typed text alone. Unreadable text keeps the old value. The base class gets the id in either
// case.
int32_t TransparencyPage::EditChanged(int32_t id) {
  float n = 0.0f;
  if (id == kIndexField && ReadTyped(this, &ValueDialog::GetReal, id, &n)) {
    StopPreview();
    material_->transparency.n = ClampReal(n, 0.25f, 4.0f);
    RestartPreview();
  }
  return ChannelPage::EditChanged(id);
}

int32_t TransparencyPage::OnCommand(int32_t id) {
  TransparencyChannel& t = material_->transparency;
  if (id == kFresnelBox) {
    StopPreview();
    t.fresnel = DialogWindow::GetCheck(kFresnelBox) ? 1 : 0;
    RestartPreview();
  } else if (Accepting(id)) {
    StopPreview();
    t.fresnel = DialogWindow::GetCheck(kFresnelBox) ? 1 : 0;
    // The same limits that EditChanged clamps to, here as a check on the field.
    CheckReal(kIndexField, &t.n, kWithin, 0.25, 4.0);
  }
  return ChannelPage::OnCommand(id);
}

// --- Environment ---

EnvironmentPage::EnvironmentPage(StandardMaterial* material, ChannelSheetState* state)
    : MaterialPage(CHANNEL_ENVIRONMENT, 216, PAGE_FULL, material, state) {}

void EnvironmentPage::FillOwnFields() {
  SetReal(kTilesX, material_->environment.x_tiles);
  SetReal(kTilesY, material_->environment.y_tiles);
}

int32_t EnvironmentPage::EditChanged(int32_t id) {
  if (id == kTilesX || id == kTilesY) {
    StopPreview();
    EnvironmentChannel& e = material_->environment;
    float value = 0.0f;
    // Both fields are read whichever one changed. They are independent: an unreadable one keeps
    // its stored count while the other is still taken, and -3 becomes 0.
    if (ReadTyped(this, &ValueDialog::GetReal, kTilesX, &value)) e.x_tiles = value < 0.0f ? 0.0f : value;
    if (ReadTyped(this, &ValueDialog::GetReal, kTilesY, &value)) e.y_tiles = value < 0.0f ? 0.0f : value;
    RestartPreview();
  }
  return ChannelPage::EditChanged(id);
}

int32_t EnvironmentPage::OnCommand(int32_t id) {
  if (Accepting(id)) {
    StopPreview();
    EnvironmentChannel& e = material_->environment;
    // The second field is checked only once the first has passed, so accepting stops at the first
    // failure.
    if (CheckReal(kTilesX, &e.x_tiles, kWithin, 0.0, kMaxLength)) {
      CheckReal(kTilesY, &e.y_tiles, kWithin, 0.0, kMaxLength);
    }
  }
  return ChannelPage::OnCommand(id);
}

// --- Fog ---

FogMaterialPage::FogMaterialPage(StandardMaterial* material, ChannelSheetState* state)
    : MaterialPage(CHANNEL_FOG, 217, PAGE_COLOUR_ONLY, material, state) {}

void FogMaterialPage::FillOwnFields() {
  SetMeter(kDistanceField, material_->fog.distance);
}

int32_t FogMaterialPage::EditChanged(int32_t id) {
  float value = 0.0f;
  if (id == kDistanceField && ReadTyped(this, &ValueDialog::GetReal, id, &value)) {
    StopPreview();
    material_->fog.distance = value < 0.0f ? 0.0f : value;
    RestartPreview();
  }
  return ChannelPage::EditChanged(id);
}

int32_t FogMaterialPage::OnCommand(int32_t id) {
  if (Accepting(id)) {
    StopPreview();
    float value = 0.0f;
    // Accepting uses the lenient reading as well: a negative distance becomes 0 and unreadable
    // text keeps the stored one, with no range check.
    if (ReadTyped(this, &ValueDialog::GetReal, kDistanceField, &value)) {
      material_->fog.distance = value < 0.0f ? 0.0f : value;
    }
  }
  return ChannelPage::OnCommand(id);
}

// --- Bump: the strength is stored in percent numbers (100.0 is 100 %) ---

BumpPage::BumpPage(StandardMaterial* material, ChannelSheetState* state)
    : MaterialPage(CHANNEL_BUMP, 218, PAGE_TEXTURE_ONLY, material, state) {}

void BumpPage::FillOwnFields() {
  const float bump = material_->bumpChannel.bump;
  SetSliderRange(kStrengthSlider, 0, 200);
  // The slider runs from 0 to 200 with its centre at no bump: a strength of -100 sits at 0, 0 at
  // 100 and 50 at 150. SetPercent takes a fraction, so 50 is passed on as 0.5.
  SetSliderPos(kStrengthSlider, SliderPosition(100.0 + double(bump), 0, 200));
  SetPercent(kStrengthField, double(bump) * 0.01);
}

// Reverses the mapping of FillOwnFields: position 30 gives -70 and shows -70 %. The preview stays
// stopped during the drag; OnCommand restarts it when the slider's own id arrives there.
int32_t BumpPage::SliderTrack(int32_t id, int32_t position) {
  if (id != kStrengthSlider) return ChannelPage::SliderTrack(id, position);
  StopPreview();
  material_->bumpChannel.bump = float(position - 100);
  SetPercent(kStrengthField, double(position - 100) * 0.01);
  return 1;
}

int32_t BumpPage::EditChanged(int32_t id) {
  float typed = 0.0f;
  // ParseReal is used instead of ReadTyped because the strength is kept in percent numbers: a
  // typed 50 must be stored as 50, not as 0.5. The finite test is therefore repeated here.
  if (id == kStrengthField && ParseReal(id, &typed, true) && std::isfinite(typed)) {
    StopPreview();
    material_->bumpChannel.bump = typed;
    SetSliderPos(kStrengthSlider, SliderPosition(100.0 + double(typed), 0, 200));
    RestartPreview();
  }
  return ChannelPage::EditChanged(id);
}

int32_t BumpPage::OnCommand(int32_t id) {
  if (id == kStrengthSlider) {
    SliderTrack(id, GetSliderPos(id));
    RestartPreview();
  } else if (Accepting(id)) {
    StopPreview();
    float fraction = 0.0f, typed = 0.0f;
    // The fraction serves only the range check and is dropped; the stored value comes from the
    // second read, in percent numbers. The limits are wider than the slider's reach of -100 to
    // 100.
    if (CheckPercent(kStrengthField, &fraction, kWithin, -500.0, 500.0) && ParseReal(kStrengthField, &typed, true)) {
      material_->bumpChannel.bump = typed;
    }
  }
  return ChannelPage::OnCommand(id);
}

// --- Displacement: the strength is stored as a fraction (1.0 is 100 %) ---

DisplacementPage::DisplacementPage(StandardMaterial* material, ChannelSheetState* state)
    : MaterialPage(CHANNEL_DISPLACEMENT, 346, PAGE_TEXTURE_ONLY, material, state) {}

void DisplacementPage::FillOwnFields() {
  const DisplacementChannel& d = material_->displacement;
  SetSliderRange(kStrengthSlider, 0, 200);
  // The stored fraction is shifted by one and scaled: -1.0 sits at 0, 0.0 at 100 and 0.25 at 125.
  SetSliderPos(kStrengthSlider, SliderPosition((double(d.strength) + 1.0) * 100.0, 0, 200));
  SetPercent(kStrengthField, d.strength);
  SetMeter(kMaxHeightField, d.height);
}

int32_t DisplacementPage::SliderTrack(int32_t id, int32_t position) {
  if (id != kStrengthSlider) return ChannelPage::SliderTrack(id, position);
  StopPreview();
  // The inverse of the slider mapping above: position 150 gives 0.5. As on the Bump page, the
  // restart is left to OnCommand.
  material_->displacement.strength = float(position) * 0.01f - 1.0f;
  SetPercent(kStrengthField, material_->displacement.strength);
  return 1;
}

int32_t DisplacementPage::EditChanged(int32_t id) {
  DisplacementChannel& d = material_->displacement;
  float value = 0.0f;
  if (id == kStrengthField && ReadTyped(this, &ValueDialog::GetPercent, id, &value)) {
    StopPreview();
    // Typed strength and height are stored without limits; their ranges are applied on accepting.
    d.strength = value;
    SetSliderPos(kStrengthSlider, SliderPosition((double(value) + 1.0) * 100.0, 0, 200));
    RestartPreview();
  } else if (id == kMaxHeightField && ReadTyped(this, &ValueDialog::GetReal, id, &value)) {
    StopPreview();
    d.height = value;
    RestartPreview();
  }
  return ChannelPage::EditChanged(id);
}

int32_t DisplacementPage::OnCommand(int32_t id) {
  DisplacementChannel& d = material_->displacement;
  if (id == kStrengthSlider) {
    SliderTrack(id, GetSliderPos(id));
    RestartPreview();
  } else if (Accepting(id)) {
    StopPreview();
    // The limits are in percent although the result is a fraction, so -100 to 100 allows strengths
    // from -1.0 to 1.0. The height is checked only if the strength passes.
    if (CheckPercent(kStrengthField, &d.strength, kWithin, -100.0, 100.0)) {
      CheckReal(kMaxHeightField, &d.height, kWithin, 0.0, kMaxLength);
    }
  }
  return ChannelPage::OnCommand(id);
}

// --- Genlocking ---

GenlockPage::GenlockPage(StandardMaterial* material, ChannelSheetState* state)
    : MaterialPage(CHANNEL_GENLOCK, 219, PAGE_GENLOCK, material, state) {}

// The slider and field arrays run parallel to the x, y and z of delta, so one index k ties all
// three together. A tolerance of 0.35 shows as slider position 35 and 35 %.
void GenlockPage::FillOwnFields() {
  Vector& delta = material_->genlock.delta;
  for (int32_t k = 0; k < 3; ++k) {
    SetSliderRange(kToleranceSliders[k], 0, 100);
    SetSliderPos(kToleranceSliders[k], SliderPosition(double(Component(delta, k)) * 100.0, 0, 100));
    SetPercent(kToleranceFields[k], Component(delta, k));
  }
}

// Takes all three fields into delta and moves the sliders to match. An unreadable field is skipped
// without holding up the others; 150 % is stored as 1.0 and puts its slider at 100.
void GenlockPage::ReadFields() {
  Vector& delta = material_->genlock.delta;
  for (int32_t k = 0; k < 3; ++k) {
    float value = 0.0f;
    if (!ReadTyped(this, &ValueDialog::GetPercent, kToleranceFields[k], &value)) continue;
    Component(delta, k) = ClampReal(value, 0.0f, 1.0f);
    SetSliderPos(kToleranceSliders[k], SliderPosition(double(Component(delta, k)) * 100.0, 0, 100));
  }
}

int32_t GenlockPage::SliderTrack(int32_t id, int32_t position) {
  const int32_t k = IndexOf(kToleranceSliders, id);
  if (k < 0) return ChannelPage::SliderTrack(id, position);
  StopPreview();
  // Only the dragged component changes; position 35 gives 0.35, and the matching field follows.
  Component(material_->genlock.delta, k) = float(position) * 0.01f;
  SetPercent(kToleranceFields[k], Component(material_->genlock.delta, k));
  return 1;
}

int32_t GenlockPage::EditChanged(int32_t id) {
  if (IndexOf(kToleranceFields, id) >= 0) {
    StopPreview();
    ReadFields();
    RestartPreview();
  }
  return ChannelPage::EditChanged(id);
}

int32_t GenlockPage::OnCommand(int32_t id) {
  if (IndexOf(kToleranceSliders, id) >= 0) {
    SliderTrack(id, GetSliderPos(id));
    // Must come after SliderTrack, which has written the new value into the field. Read earlier,
    // an old field value would move the slider back.
    ReadFields();
    RestartPreview();
  } else if (Accepting(id)) {
    StopPreview();
    Vector& delta = material_->genlock.delta;
    for (int32_t k = 0; k < 3; ++k) {
      // Checks in the order x, y, z and stops at the first failure, leaving later components as
      // they are.
      if (!CheckPercent(kToleranceFields[k], &Component(delta, k), kWithin, 0.0, 100.0)) break;
    }
  }
  return ChannelPage::OnCommand(id);
}

// --- Highlight ---

HighlightPage::HighlightPage(StandardMaterial* material, ChannelSheetState* state)
    : MaterialPage(CHANNEL_HIGHLIGHT, 221, PAGE_NOTHING, material, state) {}

// The picture is fitted first, since RedrawCurve draws into it; if that fails, nothing else is set
// up and 0 is returned. The fields are filled here and not in FillOwnFields, so the base call at
// the end adds only the common part.
int32_t HighlightPage::InitValues() {
  if (!FitPictureToItem(this, kCurveItem, &curve_)) return 0;
  const HighlightChannel& h = material_->highlight;
  SetPercent(kWidthField, h.width);
  SetPercent(kHeightField, h.height);
  SetSliderRange(kWidthSlider, 0, 100);
  SetSliderRange(kHeightSlider, 0, 100);
  SetSliderPos(kWidthSlider, SliderPosition(double(h.width) * 100.0, 0, 100));
  // Height may go up to 10.0, but the slider covers just 0 to 1.0; larger heights can only be
  // typed.
  SetSliderPos(kHeightSlider, SliderPosition(double(h.height) * 100.0, 0, 100));
  SetSelection(kModeCombo, h.shader);
  RedrawCurve();
  return MaterialPage::InitValues();
}

// Renders the curve into the bitmap and then shows it. Call it after any change of width or
// height, the two values that shape the curve.
void HighlightPage::RedrawCurve() {
  DrawHighlightCurve(&curve_, material_->highlight.width, material_->highlight.height);
  DrawItem(kCurveItem);
}

// The curve item is handled here completely, and nothing is copied while the bitmap has no pixels.
void HighlightPage::DrawItem(int32_t id) {
  if (id == kCurveItem) {
    if (curve_.pixels) curve_.Blit(this, id);
    return;
  }
  ChannelPage::DrawItem(id);
}

// Unlike the other pages, the own fields are finished here and return 1 without reaching the base
// class, even when the text can't be read.
int32_t HighlightPage::EditChanged(int32_t id) {
  HighlightChannel& h = material_->highlight;
  float value = 0.0f;
  if (id != kWidthField && id != kHeightField) return ChannelPage::EditChanged(id);
  if (!ReadTyped(this, &ValueDialog::GetPercent, id, &value)) return 1;
  StopPreview();
  if (id == kWidthField) {
    h.width = ClampReal(value, 0.0f, 1.0f);
    SetSliderPos(kWidthSlider, SliderPosition(double(h.width) * 100.0, 0, 100));
  } else {
    // Width is limited to 100 %, height to 1000 %: a typed 250 % is stored as 2.5 for height but
    // as 1.0 for width.
    h.height = ClampReal(value, 0.0f, 10.0f);
    SetSliderPos(kHeightSlider, SliderPosition(double(h.height) * 100.0, 0, 100));
  }
  RedrawCurve();
  RestartPreview();
  return 1;
}

// For other ids it returns 0 before touching anything, so callers can use it both as the test and
// as the action. Position 40 stores 0.4 and shows 40 %.
int32_t HighlightPage::MoveSlider(int32_t id, int32_t position) {
  if (id != kWidthSlider && id != kHeightSlider) return 0;
  StopPreview();
  HighlightChannel& h = material_->highlight;
  float& value = id == kWidthSlider ? h.width : h.height;
  value = float(position) * 0.01f;
  SetPercent(id == kWidthSlider ? kWidthField : kHeightField, value);
  RedrawCurve();
  return 1;
}

int32_t HighlightPage::SliderTrack(int32_t id, int32_t position) {
  return MoveSlider(id, position) ? 1 : ChannelPage::SliderTrack(id, position);
}

int32_t HighlightPage::OnCommand(int32_t id) {
  HighlightChannel& h = material_->highlight;
  // A finished slider move: the value is set once more from the current position and the preview
  // restarts. Other ids give 0 and fall through.
  if (MoveSlider(id, GetSliderPos(id))) {
    RestartPreview();
    return 1;
  }
  if (id == kModeCombo) {
    StopPreview();
    const int32_t mode = DialogWindow::GetSelection(kModeCombo);
    // A negative selection means no entry is chosen, and the stored mode stays.
    if (mode >= 0) h.shader = mode;
    RedrawCurve();
    RestartPreview();
    return 1;
  }
  if (Accepting(id)) {
    StopPreview();
    const int32_t mode = DialogWindow::GetSelection(kModeCombo);
    if (mode >= 0) h.shader = mode;
    // The percent limits match the clamps used while typing, 1.0 for width and 10.0 for height.
    if (CheckPercent(kWidthField, &h.width, kWithin, 0.0, 100.0)) {
      CheckPercent(kHeightField, &h.height, kWithin, 0.0, 1000.0);
    }
  }
  return ChannelPage::OnCommand(id);
}

// --- Glow ---

GlowPage::GlowPage(StandardMaterial* material, ChannelSheetState* state)
    : MaterialPage(CHANNEL_GLOW, 399, PAGE_COLOUR_ONLY, material, state) {}

void GlowPage::FillOwnFields() {
  const GlowChannel& g = material_->glow;
  SetPercent(kInnerField, g.inner);
  SetPercent(kOuterField, g.outer);
  SetMeter(kRadiusField, g.radius);
  SetPercent(kRandomField, g.random);
  SetReal(kFrequencyField, g.frequency);
  SetCheck(kMaterialColourBox, g.usematcol ? 1 : 0);
}

// The results of ReadTyped can be ignored, because a failed read leaves its member untouched. No
// limits apply here; those wait for accepting. The check box is read along with the fields, so
// OnCommand can use this method for it too.
void GlowPage::ReadFields() {
  GlowChannel& g = material_->glow;
  ReadTyped(this, &ValueDialog::GetPercent, kInnerField, &g.inner);
  ReadTyped(this, &ValueDialog::GetPercent, kOuterField, &g.outer);
  ReadTyped(this, &ValueDialog::GetReal, kRadiusField, &g.radius);
  ReadTyped(this, &ValueDialog::GetPercent, kRandomField, &g.random);
  ReadTyped(this, &ValueDialog::GetReal, kFrequencyField, &g.frequency);
  g.usematcol = DialogWindow::GetCheck(kMaterialColourBox) ? 1 : 0;
}

int32_t GlowPage::EditChanged(int32_t id) {
  if (id == kInnerField || id == kOuterField || id == kRadiusField || id == kRandomField || id == kFrequencyField) {
    StopPreview();
    ReadFields();
    RestartPreview();
  }
  return ChannelPage::EditChanged(id);
}

int32_t GlowPage::OnCommand(int32_t id) {
  GlowChannel& g = material_->glow;
  if (id == kMaterialColourBox) {
    StopPreview();
    ReadFields();
    RestartPreview();
  } else if (Accepting(id)) {
    StopPreview();
    // Stored before the checks, so the box counts even if a field fails.
    g.usematcol = DialogWindow::GetCheck(kMaterialColourBox) ? 1 : 0;
    // The order matters: the lower limit for outer is the inner value just checked, turned from
    // fraction to percent. With inner at 0.5, outer must be at least 50 %. The first failure ends
    // the chain, and later fields are not checked.
    if (CheckPercent(kInnerField, &g.inner, kWithin, 0.0, 10000.0) &&
        CheckPercent(kOuterField, &g.outer, kWithin, double(g.inner) * 100.0, 10000.0) &&
        CheckReal(kRadiusField, &g.radius, kAboveAtMost, 0.0, kMaxLength) &&
        CheckPercent(kRandomField, &g.random, kWithin, 0.0, 100.0)) {
      CheckReal(kFrequencyField, &g.frequency, kAboveAtMost, 0.0, kMaxLength);
    }
  }
  return ChannelPage::OnCommand(id);
}

}  // namespace vorlan
