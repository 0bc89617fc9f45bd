/*
 * Edits a light's lens glow, beams, ring and reflexes directly in the record behind the light
 * sheet. A change generally runs one path: end the preview threads, write the value, set the
 * preset to manual, start the previews again on the new data. The indices of the shown glow, beam
 * and reflex live in the shared LightSheetData and are used as array indices unchecked, so
 * InitValues or Refresh must clamp them first. Typing clamps a value silently, while leaving a
 * glow or beam element or accepting the Glow page checks the fields and can refuse. The Beam
 * Editor works on the Glow page's selected beam, and its caller sets the preset.
 */
#include "managers/dialogs/lens_element_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "managers/dialogs/dialog_data.h"
#include "managers/light_sheet.h"
#include "managers/sheets/channel_page_rules.h"
#include "platform/os/res_string.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {

using enum RangeCheck;

constexpr int32_t kGlowTemplate = 374;
constexpr int32_t kReflexTemplate = 370;
constexpr int32_t kBeamTemplate = 371;
// Stored in glow_preset or reflex_preset once the user has changed a value by hand.
constexpr int32_t kPresetManual = 1;
// The whole lens effect, not only the light's own glow.
constexpr int32_t kWholeEffect = 1;

// The same limit as kMaxSize in the other unit: the checks count in percent, the record holds a
// fraction, so 1000 percent is 10.0.
constexpr double kMaxPercent = 1000.0;
constexpr float kMinRadius = 0.1f, kMaxRadius = 10.0f, kMaxSize = 10.0f;
// In degrees for CheckDegree; EditChanged converts it with kDegree, because it clamps the angle in
// radians.
constexpr double kMaxAngleDegrees = 10000000.0;
constexpr float kDegree = 3.14159265358979f / 180.0f;

// Glow element types 0..4, beam types 0 Inactive, 1 Manual, 2..6, ring types 0..2.
constexpr int32_t kGlowTypeCount = 5, kBeamTypeCount = 7, kRingTypeCount = 3;
// Beam types above this one get their values from InitGlowElement; this one and 0 leave the beam's
// values alone.
constexpr int32_t kBeamManual = 1;
constexpr int32_t kRingPlain = 1, kRingRainbow = 2;

// Reflexes: shapes 0..13; "+" stops below the last slot.
constexpr int32_t kReflexTypeCount = 14;
// A fraction with either sign: the position field runs from -250 to 250 percent.
constexpr float kMaxReflexPosition = 2.5f;
constexpr int32_t kElementNumberString = 6429;
constexpr int32_t kTypeString = 6430;
// The reflex type names, one hidden text in the template.
constexpr int32_t kTypeNames = 5024;

// The Beam Editor's labels (the spline shapes hold the first two ids the texts had).
constexpr int32_t kDepthString = 6482;
constexpr int32_t kBeamsString = 6483;
constexpr int32_t kBreaksString = 6464;
constexpr int32_t kWidthString = 6465;
// Slider position 0 stands for this thickness, and each step adds kThicknessStep, so position 100
// is 0.01 + 100 * 0.0005 = 0.06.
constexpr float kMinThickness = 0.01f;
constexpr float kThicknessStep = 0.0005f;
constexpr int32_t kMinBeams = 3, kMaxBeams = 200, kMaxBreaks = 40, kMinWidth = 1, kMaxWidth = 99;

// The loaded text is itself the printf format, so it must hold one string conversion. out must
// have room for kResStringSize characters, and a longer result is cut there.
void FormatLabel(char* out, int32_t textId, const char* value) {
  char format[kResStringSize];
  LoadResString(textId, format);
  std::snprintf(out, kResStringSize, format, value);
}

// As above, but the text must hold a conversion for a long, such as %ld; a mismatch between text
// and argument type is undefined behaviour.
void FormatLabel(char* out, int32_t textId, long value) {
  char format[kResStringSize];
  LoadResString(textId, format);
  std::snprintf(out, kResStringSize, format, value);
}

// A percent label with one decimal.
void FormatPercentLabel(char* out, int32_t textId, double value) {
  // The number is turned into text first, so the resource needs a string conversion and not one
  // for a double.
  char number[64];
  std::snprintf(number, sizeof number, "%.1f", value);
  FormatLabel(out, textId, number);
}

}  // namespace

// The inner max keeps the upper bound from falling below 0, which std::clamp requires. With a
// count of 5, index 7 gives 4 and -1 gives 0; with a count of 0 the answer is 0.
int32_t ClampIndex(int32_t index, int32_t count) {
  return std::clamp(index, 0, std::max(count - 1, 0));
}

// --- Pages with previews ---

LightPreviewPage::LightPreviewPage(int32_t templateId, LightSheetData* data)
    : ValueDialog(templateId), data_(data) {}

// StopPreview is virtual, so on the Reflexes page this ends the element's thread as well. Closing
// is not refused here.
int32_t LightPreviewPage::CanClose() {
  StopPreview();
  return 1;
}

int32_t LightPreviewPage::KeyDown(int32_t) {
  StopPreview();
  return 1;
}

void LightPreviewPage::StopPreview() {
  flare_.End();
}

// The running preview ends before Init gives the thread new data. Without pixels in the picture
// nothing starts, so a call before InitValues has fitted it does no harm.
void LightPreviewPage::StartFlare(int32_t flag) {
  flare_.End();
  if (!flarePicture_.pixels) return;
  flare_.Init(this, &flarePicture_, flag, data_->data);
  flare_.Start(true, 1);
}

// Fills the swatch at full strength and keeps the result in the bitmap, so DrawItem can later blit
// it without knowing the colour.
void LightPreviewPage::PaintColour(Bitmap* swatch, int32_t item, const Vector& colour) {
  PaintSwatch(swatch, colour, 1.0f);
  if (swatch->pixels) swatch->Blit(this, item);
}

// --- Glow ---

GlowEditorPage::GlowEditorPage(LightSheetData* data) : LightPreviewPage(kGlowTemplate, data) {}
// The thread draws into flarePicture_ and belongs to the base class, so it has to end before the
// members are destroyed. Close runs here while this class's overrides can still be reached.
GlowEditorPage::~GlowEditorPage() {
  StopPreview();
  Close();
}

// Returns 0 as soon as one of the four pictures can't be fitted, before any field is filled. The
// old preview ends first because fitting may touch the picture it draws into.
int32_t GlowEditorPage::InitValues() {
  using namespace dialog_ids::GlowEditor;
  StopPreview();
  if (!FitPictureToItem(this, kGlowSwatch, &glowSwatch_) ||
      !FitPictureToItem(this, kBeamSwatch, &beamSwatch_) ||
      !FitPictureToItem(this, kRingSwatch, &ringSwatch_) ||
      !FitPictureToItem(this, kPreview, &flarePicture_)) {
    return 0;
  }
  // The indices come from the shared sheet data and are used below to address the arrays, so they
  // are brought into range before the first Fill call.
  data_->glowElement = ClampIndex(data_->glowElement, LightData::kGlowCount);
  data_->beamElement = ClampIndex(data_->beamElement, LightData::kBeamCount);
  FillGlow();
  FillBeam();
  FillRing();
  StartFlare(kWholeEffect);
  return 1;
}

// An unknown type is clamped for the combo alone; the record keeps its own value until the user
// picks another.
void GlowEditorPage::FillGlow() {
  using namespace dialog_ids::GlowEditor;
  const LensGlow& glow = data_->data.glows[data_->glowElement];
  SetSelection(kGlowElementCombo, data_->glowElement);
  SetSelection(kGlowTypeCombo, ClampIndex(glow.type, kGlowTypeCount));
  SetPercent(kGlowSizeField, glow.size);
  SetReal(kGlowRadiusField, glow.r);
  PaintColour(&glowSwatch_, kGlowSwatch, glow.color);
}

void GlowEditorPage::FillBeam() {
  using namespace dialog_ids::GlowEditor;
  const LensBeam& beam = data_->data.beams[data_->beamElement];
  SetSelection(kBeamElementCombo, data_->beamElement);
  SetSelection(kBeamTypeCombo, ClampIndex(beam.type, kBeamTypeCount));
  SetPercent(kBeamSizeField, beam.size);
  SetReal(kBeamRadiusField, beam.r);
  SetDegree(kBeamAngleField, beam.angle);
  PaintColour(&beamSwatch_, kBeamSwatch, beam.color);
}

void GlowEditorPage::FillRing() {
  using namespace dialog_ids::GlowEditor;
  const LightData& d = data_->data;
  SetSelection(kRingTypeCombo, ClampIndex(d.ring_type, kRingTypeCount));
  SetPercent(kRingSizeField, d.ring_size);
  SetReal(kRingRadiusField, d.ring_r);
  PaintColour(&ringSwatch_, kRingSwatch, d.ring_color);
}

void GlowEditorPage::DrawItem(int32_t id) {
  using namespace dialog_ids::GlowEditor;
  Bitmap* swatch = nullptr;
  if (id == kGlowSwatch) swatch = &glowSwatch_;
  if (id == kBeamSwatch) swatch = &beamSwatch_;
  if (id == kRingSwatch) swatch = &ringSwatch_;
  if (swatch && swatch->pixels) swatch->Blit(this, id);
}

// Checks the shown glow and beam and stops at the first refused field, leaving those after it
// unchecked. The ring is not covered, since switching elements doesn't affect it; the accept
// branch of OnCommand checks it separately.
bool GlowEditorPage::CheckElements() {
  using namespace dialog_ids::GlowEditor;
  LensGlow& glow = data_->data.glows[data_->glowElement];
  LensBeam& beam = data_->data.beams[data_->beamElement];
  return CheckPercent(kGlowSizeField, &glow.size, kWithin, 0.0, kMaxPercent) &&
         CheckReal(kGlowRadiusField, &glow.r, kWithin, kMinRadius, kMaxRadius) &&
         CheckPercent(kBeamSizeField, &beam.size, kWithin, 0.0, kMaxPercent) &&
         CheckReal(kBeamRadiusField, &beam.r, kWithin, kMinRadius, kMaxRadius) &&
         CheckDegree(kBeamAngleField, &beam.angle, kWithin, -kMaxAngleDegrees, kMaxAngleDegrees);
}

// Called after the record has been written, so the new preview starts from the changed values. It
// fills no fields, which leaves the text being typed as it is.
void GlowEditorPage::Edited() {
  data_->data.glow_preset = kPresetManual;
  StartFlare(kWholeEffect);
}

// Finds the field's target and limits in a table, reads it in its own unit and writes the clamped
// value. Typing 1500 percent as a glow size stores 10.0 while the field's text stays. An id
// outside the table changes nothing.
int32_t GlowEditorPage::EditChanged(int32_t id) {
  using namespace dialog_ids::GlowEditor;
  LightData& d = data_->data;
  LensGlow& glow = d.glows[data_->glowElement];
  LensBeam& beam = d.beams[data_->beamElement];
  struct Field {
    int32_t id;
    float* value;
    bool percent;
    float low, high;
  };
  // GetDegree delivers radians, so the limit is converted too: 10000000 degrees are about 174533
  // radians.
  const float maxAngle = float(kMaxAngleDegrees) * kDegree;
  const Field fields[] = {
      {kGlowSizeField, &glow.size, true, 0.0f, kMaxSize},   {kGlowRadiusField, &glow.r, false, kMinRadius, kMaxRadius},
      {kBeamSizeField, &beam.size, true, 0.0f, kMaxSize},   {kBeamRadiusField, &beam.r, false, kMinRadius, kMaxRadius},
      {kRingSizeField, &d.ring_size, true, 0.0f, kMaxSize}, {kRingRadiusField, &d.ring_r, false, kMinRadius, kMaxRadius},
      {kBeamAngleField, &beam.angle, false, -maxAngle, maxAngle},
  };
  for (const Field& field : fields) {
    if (field.id != id) continue;
    float value = 0.0f;
    const int32_t read = id == kBeamAngleField ? GetDegree(id, &value)
                         : field.percent      ? GetPercent(id, &value)
                                              : GetReal(id, &value);
    // Text that can't be read as a number, as can happen halfway through typing, leaves the old
    // value and the running preview alone.
    if (!read) return 1;
    StopPreview();
    *field.value = ClampReal(value, field.low, field.high);
    Edited();
  }
  return 1;
}

// glow and beam refer to the elements selected on entry. index means something only for the combo
// branches, where a negative value stands for no selection.
int32_t GlowEditorPage::OnCommand(int32_t id) {
  using namespace dialog_ids::GlowEditor;
  LightData& d = data_->data;
  LensGlow& glow = d.glows[data_->glowElement];
  LensBeam& beam = d.beams[data_->beamElement];
  const int32_t index = DialogWindow::GetSelection(id);
  if (id == kGlowElementCombo || id == kBeamElementCombo) {
    StopPreview();
    const bool glowSide = id == kGlowElementCombo;
    int32_t& selected = glowSide ? data_->glowElement : data_->beamElement;
    // CheckElements must run before the index changes: the fields still show the old element, and
    // after the change their values would be stored in the newly chosen one.
    if (index >= 0 && CheckElements()) {
      selected = index;
      if (glowSide) {
        FillGlow();
      } else {
        FillBeam();
      }
    } else {
      // With no selection or a refused field the combo goes back to the element whose values are
      // still shown.
      SetSelection(id, selected);
    }
    d.glow_preset = kPresetManual;
  } else if (id == kRingTypeCombo && index >= 0) {
    StopPreview();
    d.ring_type = index;
    // Choosing plain or rainbow replaces the ring's colour with a dark red or a dark grey; type 0
    // keeps the colour it had.
    if (index == kRingPlain) d.ring_color = Vector(0.25f, 0.0f, 0.0f);
    if (index == kRingRainbow) d.ring_color = Vector(0.25f, 0.25f, 0.25f);
    PaintColour(&ringSwatch_, kRingSwatch, d.ring_color);
    Edited();
  } else if (id == kBeamTypeCombo && index >= 0) {
    StopPreview();
    beam.type = index;
    // Despite its name the call gets a beam's index and a beam type. FillBeam follows it so that
    // the fields and swatch show whatever values the beam now has.
    if (index > kBeamManual) d.InitGlowElement(data_->beamElement, index);
    FillBeam();
    Edited();
  } else if (id == kGlowTypeCombo && index >= 0) {
    StopPreview();
    glow.type = index;
    Edited();
  } else if (id == kGlowColourButton || id == kBeamColourButton || id == kRingColourButton) {
    struct Target {
      int32_t button, swatchItem;
      Bitmap* swatch;
      Vector* colour;
    };
    // Ties each button to its swatch and to the colour in the record, so one loop serves all
    // three.
    const Target targets[] = {{kGlowColourButton, kGlowSwatch, &glowSwatch_, &glow.color},
                              {kBeamColourButton, kBeamSwatch, &beamSwatch_, &beam.color},
                              {kRingColourButton, kRingSwatch, &ringSwatch_, &d.ring_color}};
    StopPreview();
    for (const Target& target : targets) {
      if (target.button != id) continue;
      ChooseColor(target.colour);
      PaintColour(target.swatch, target.swatchItem, *target.colour);
    }
    Edited();
  } else if (id == kBeamEditButton) {
    StopPreview();
    // The dialog edits this very beam, so after OK only the type is left to set, in the record and
    // in the combo.
    if (RunBeamEditorDialog(this, d, &beam)) {
      beam.type = kBeamManual;
      SetSelection(kBeamTypeCombo, kBeamManual);
      Edited();
    }
  } else if (id == kIdCancel) {
    StopPreview();
  } else if (IsAcceptCommand(id)) {
    StopPreview();
    // The checks run in order and stop at the first refusal. The preview, stopped above, restarts
    // only in that case; when all fields pass it stays off.
    const bool ok = CheckElements() && CheckPercent(kRingSizeField, &d.ring_size, kWithin, 0.0, kMaxPercent) &&
                    CheckReal(kRingRadiusField, &d.ring_r, kWithin, kMinRadius, kMaxRadius);
    if (!ok) StartFlare(kWholeEffect);
  }
  return 1;
}

// --- Reflexes ---

ReflexEditorPage::ReflexEditorPage(LightSheetData* data) : LightPreviewPage(kReflexTemplate, data) {}
ReflexEditorPage::~ReflexEditorPage() {
  StopPreview();
  Close();
}

// Replaces the base version so that CanClose, KeyDown and StartFlare's callers can rely on both
// threads being stopped through one call.
void ReflexEditorPage::StopPreview() {
  element_.End();
  flare_.End();
}

// The stored count is limited to the array's size, so loops and indices built on it stay inside
// reflexes.
int32_t ReflexEditorPage::Count() const {
  return std::clamp(data_->data.reflex_count, 0, LightData::kReflexCount);
}

// Does no range check: reflexElement must already have been clamped, as Refresh does. With a count
// of 0 the index is 0, which still addresses a real slot.
LensReflex& ReflexEditorPage::Selected() {
  return data_->data.reflexes[data_->reflexElement];
}

int32_t ReflexEditorPage::InitValues() {
  using namespace dialog_ids::ReflexEditor;
  StopPreview();
  if (!FitPictureToItem(this, kPreview, &flarePicture_) ||
      !FitPictureToItem(this, kElementPreview, &elementPicture_) ||
      !FitPictureToItem(this, kSwatch, &swatch_)) {
    return 0;
  }
  Refresh();
  return 1;
}

// Rebuilds the page from the record. The selection is clamped first because Selected relies on it,
// and the count may just have changed through AddElement or RemoveElement.
void ReflexEditorPage::Refresh() {
  using namespace dialog_ids::ReflexEditor;
  const int32_t count = Count();
  data_->reflexElement = ClampIndex(data_->reflexElement, count);
  const int32_t selected = data_->reflexElement;
  SetSliderRange(kNumberSlider, 0, std::max(count - 1, 0));
  SetSliderPos(kNumberSlider, selected);
  char text[kResStringSize];
  // The slider counts from 0 and the label from 1, so the first reflex reads as 1.
  FormatLabel(text, kElementNumberString, long(selected + 1));
  SetString(kNumberText, text);

  const LensReflex& reflex = Selected();
  const int32_t type = ClampIndex(reflex.type, kReflexTypeCount);
  SetSliderRange(kTypeSlider, 0, kReflexTypeCount - 1);
  SetSliderPos(kTypeSlider, type);
  char names[kResStringSize] = {};
  DialogWindow::GetText(kTypeNames, names, int32_t(sizeof names));
  char name[kResStringSize] = {};
  const char* start = names;
  // The names stand in one text, separated by bars. For type 2 in "A|B|C" the loop steps past two
  // bars and start points at C. If there are too few names start becomes null and the name stays
  // empty.
  for (int32_t k = 0; k < type && start; ++k) {
    start = std::strchr(start, '|');
    if (start) ++start;
  }
  // Copies up to the next bar or the end of the text, cut to the size of name.
  if (start) std::snprintf(name, sizeof name, "%.*s", int(std::strcspn(start, "|")), start);
  FormatLabel(text, kTypeString, name);
  SetString(kTypeText, text);

  SetPercent(kPositionField, reflex.position);
  SetPercent(kSizeField, reflex.size);
  PaintColour(&swatch_, kSwatch, reflex.color);
  RestartPreviews();
}

void ReflexEditorPage::RestartPreviews() {
  StopPreview();
  if (elementPicture_.pixels) {
    element_.Init(this, &elementPicture_, data_->data, &Selected(), nullptr);
    element_.Start(true, 1);
  }
  // While a slider is dragged only the small element preview is drawn, and the whole effect waits
  // for the release.
  if (!data_->tracking) StartFlare(kWholeEffect);
}

void ReflexEditorPage::DrawItem(int32_t id) {
  if (id == dialog_ids::ReflexEditor::kSwatch && swatch_.pixels) swatch_.Blit(this, id);
}

// An id other than the number slider counts as the type slider, so callers must filter ids first.
// Moving to another element leaves the preset alone; changing a type sets it to manual.
void ReflexEditorPage::SliderMoved(int32_t id, int32_t position) {
  using namespace dialog_ids::ReflexEditor;
  StopPreview();
  if (id == kNumberSlider) {
    data_->reflexElement = ClampIndex(position, Count());
  } else {
    Selected().type = ClampIndex(position, kReflexTypeCount);
    data_->data.reflex_preset = kPresetManual;
  }
  Refresh();
}

int32_t ReflexEditorPage::SliderTrack(int32_t id, int32_t position) {
  using namespace dialog_ids::ReflexEditor;
  if (id != kNumberSlider && id != kTypeSlider) return 1;
  // A drag renders only the element; its release renders the whole effect too.
  data_->tracking = 1;
  SliderMoved(id, position);
  data_->tracking = 0;
  return 1;
}

int32_t ReflexEditorPage::EditChanged(int32_t id) {
  using namespace dialog_ids::ReflexEditor;
  if (id != kPositionField && id != kSizeField) return 1;
  float value = 0.0f;
  if (!GetPercent(id, &value)) return 1;
  StopPreview();
  LensReflex& reflex = Selected();
  if (id == kPositionField) {
    reflex.position = ClampReal(value, -kMaxReflexPosition, kMaxReflexPosition);
  } else {
    reflex.size = ClampReal(value, 0.0f, kMaxSize);
  }
  data_->data.reflex_preset = kPresetManual;
  // Restarts only the previews. Refresh would write the fields again and overwrite the text the
  // user is still typing.
  RestartPreviews();
  return 1;
}

void ReflexEditorPage::AddElement() {
  const int32_t count = Count();
  // The count stops one short of the array: with 40 slots, 38 grows to 39 and 39 is refused.
  if (count + 1 >= LightData::kReflexCount) return;
  data_->data.reflex_count = count + 1;
  // The old count is the index of the new last element. Its slot is not reset, so adding right
  // after a removal brings back the reflex RemoveElement put there.
  data_->reflexElement = count;
}

// Keeps at least one reflex. With A B C D and B selected, the array becomes A C D B, the count 3,
// and the selection stays at index 1, now C.
void ReflexEditorPage::RemoveElement() {
  const int32_t count = Count();
  if (count < 2) return;
  LightData& d = data_->data;
  const int32_t selected = data_->reflexElement;
  // A copy is needed because the shift below overwrites this slot first.
  const LensReflex removed = d.reflexes[selected];
  for (int32_t k = selected; k + 1 < count; ++k) d.reflexes[k] = d.reflexes[k + 1];
  // The removed element waits in the first unused slot.
  d.reflexes[count - 1] = removed;
  d.reflex_count = count - 1;
  // When the last element was removed its index is no longer in use, so the selection moves to the
  // one before.
  if (selected == count - 1) data_->reflexElement = selected - 1;
}

int32_t ReflexEditorPage::OnCommand(int32_t id) {
  using namespace dialog_ids::ReflexEditor;
  if (id == kNumberSlider || id == kTypeSlider) {
    // The end of a drag arrives here: with the flag cleared, SliderMoved starts the whole effect
    // along with the element.
    data_->tracking = 0;
    SliderMoved(id, GetSliderPos(id));
  } else if (id == kColourButton || id == kAddButton || id == kRemoveButton) {
    StopPreview();
    if (id == kColourButton) ChooseColor(&Selected().color);
    if (id == kAddButton) AddElement();
    if (id == kRemoveButton) RemoveElement();
    data_->data.reflex_preset = kPresetManual;
    Refresh();
  } else if (id == kIdCancel || IsAcceptCommand(id)) {
    StopPreview();
  }
  return 1;
}

// --- Beam Editor ---

BeamEditorDialog::BeamEditorDialog(const LightData& light, LensBeam* beam)
    : ValueDialog(kBeamTemplate), light_(light), beam_(beam) {}

// The thread draws into picture_ and must end before that bitmap is destroyed.
BeamEditorDialog::~BeamEditorDialog() {
  StopPreview();
  Close();
}

void BeamEditorDialog::StopPreview() {
  preview_.End();
}

int32_t BeamEditorDialog::CanClose() {
  StopPreview();
  return 1;
}

int32_t BeamEditorDialog::InitValues() {
  using namespace dialog_ids::BeamEditor;
  if (!FitPictureToItem(this, kPreview, &picture_)) return 0;
  SetSliderRange(kThicknessSlider, 0, 100);
  // Reverses the formula in SliderTrack: a thickness of 0.035 gives (0.035 - 0.01) / 0.0005 = 50.
  SetSliderPos(kThicknessSlider, SliderPosition(double(beam_->thickness - kMinThickness) / kThicknessStep, 0, 100));
  SetSliderRange(kBeamsSlider, kMinBeams, kMaxBeams);
  // Only the slider is clamped. The beam keeps a count outside the range, and the label shows it,
  // until the slider is moved.
  SetSliderPos(kBeamsSlider, std::clamp(beam_->beams, kMinBeams, kMaxBeams));
  SetSliderRange(kBreaksSlider, 0, kMaxBreaks);
  SetSliderPos(kBreaksSlider, std::clamp(beam_->breaks, 0, kMaxBreaks));
  SetSliderRange(kWidthSlider, kMinWidth, kMaxWidth);
  // The width is a fraction and the slider counts hundredths, so 0.25 stands at 25.
  SetSliderPos(kWidthSlider, SliderPosition(double(beam_->width) * 100.0, kMinWidth, kMaxWidth));
  SetCheck(kRandomDistributionBox, beam_->random_distribution);
  SetCheck(kRandomLengthBox, beam_->random_length);
  SetCheck(kStarLikeBox, beam_->star_like);
  ShowLabels();
  StartPreview();
  return 1;
}

void BeamEditorDialog::ShowLabels() {
  using namespace dialog_ids::BeamEditor;
  char text[kResStringSize];
  // The factor 2000 is 1 / kThicknessStep, so the label equals the slider's position: 0.035 reads
  // 50.0 and 0.06 reads 100.0.
  FormatPercentLabel(text, kDepthString, (double(beam_->thickness) - kMinThickness) * 2000.0);
  SetString(kDepthText, text);
  FormatLabel(text, kBeamsString, long(beam_->beams));
  SetString(kBeamsText, text);
  FormatLabel(text, kBreaksString, long(beam_->breaks));
  SetString(kBreaksText, text);
  FormatPercentLabel(text, kWidthString, double(beam_->width) * 100.0);
  SetString(kWidthText, text);
}

void BeamEditorDialog::StartPreview() {
  StopPreview();
  if (!picture_.pixels) return;
  // The null takes the place where the Reflexes page passes its reflex; here the beam is the
  // element to draw.
  preview_.Init(this, &picture_, light_, nullptr, beam_);
  preview_.Start(true, 1);
}

// Writes the position into the beam and updates the labels but leaves the preview stopped, so a
// drag doesn't restart it at each step; OnCommand does that at the end. Thickness position 50
// stores 0.035 and width position 25 stores 0.25.
int32_t BeamEditorDialog::SliderTrack(int32_t id, int32_t position) {
  using namespace dialog_ids::BeamEditor;
  StopPreview();
  if (id == kThicknessSlider) beam_->thickness = kMinThickness + float(position) * kThicknessStep;
  if (id == kBeamsSlider) beam_->beams = position;
  if (id == kBreaksSlider) beam_->breaks = position;
  if (id == kWidthSlider) beam_->width = float(position) * 0.01f;
  ShowLabels();
  return 1;
}

int32_t BeamEditorDialog::OnCommand(int32_t id) {
  using namespace dialog_ids::BeamEditor;
  if (id == kThicknessSlider || id == kBeamsSlider || id == kBreaksSlider || id == kWidthSlider) {
    // Takes the slider's final position through the same path as a drag, so both use the same
    // conversions.
    SliderTrack(id, GetSliderPos(id));
    StartPreview();
  } else if (id == kRandomDistributionBox || id == kRandomLengthBox || id == kStarLikeBox) {
    StopPreview();
    // All three boxes are read whichever one was clicked; the other two just store their present
    // state again.
    GetCheck(kRandomDistributionBox, &beam_->random_distribution);
    GetCheck(kRandomLengthBox, &beam_->random_length);
    GetCheck(kStarLikeBox, &beam_->star_like);
    StartPreview();
  } else if (id == kIdOk || id == kIdCancel) {
    StopPreview();
  }
  return 1;
}

// The dialog writes into beam while it is open, so the beam is bound before OpenModal. A failed
// binding returns 0 without opening the dialog, which the Glow page treats like a cancel. light
// and beam must stay alive until the modal call returns.
int32_t RunBeamEditorDialog(DialogWindow* parent, const LightData& light, LensBeam* beam) {
  BeamEditorDialog dialog(light, beam);
  if (!BindDialogData(&dialog, beam, int32_t(sizeof *beam), ActiveDocument())) return 0;
  dialog.OpenModal(parent);
  return dialog.IsOk();
}

}  // namespace vorlan
