#include "managers/light_sheet.h"

#include <cstring>

#include "objects/light_sheet_hook.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kGeneralTemplate = 415;
constexpr int32_t kSheetCaption = 4023;
constexpr int32_t kGeneralTitle = 6135;

using namespace dialog_ids::LightSheet;

using enum RangeCheck;
constexpr double kMaxRadius = 10000000.0;
constexpr double kMaxBiasPercent = 50.0;
constexpr double kMaxBrightnessPercent = 1000.0;

// OK, or the page being left.
bool Accepting(int32_t id) {
  return id == kIdOk || id == kIdLeavePage;
}

}  // namespace

LightGeneralPage::LightGeneralPage(LightSheetData* data) : ValueDialog(kGeneralTemplate), data_(data) {}
LightGeneralPage::~LightGeneralPage() { Close(); }

int32_t LightGeneralPage::InitValues() {
  const LightData& d = data_->data;
  SetMeter(kDistanceField, d.distance);
  SetMeter(kRadiusField, d.radius);
  SetDegree(kAngleField, d.angle);
  SetPercent(kBrightnessField, d.strength);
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
  return 1;
}

void LightGeneralPage::ApplyRules() {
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

int32_t LightGeneralPage::OnCommand(int32_t id) {
  LightData& d = data_->data;
  GetSelection(kShadowCombo, &d.shadowmap);
  GetSelection(kMapSizeCombo, &d.mapsize);
  GetCheck(kSpotBox, &d.spot);
  GetCheck(kDecreaseBox, &d.decrease);
  GetCheck(kParallelBox, &d.parallel);
  GetCheck(kSoftConeBox, &d.softlight);
  GetCheck(kNoLightBox, &d.nolight);
  ApplyRules();
  if (id == kColourButton) ChooseColor(&d.color);
  if (Accepting(id) && CheckMeter(kRadiusField, &d.radius, kAboveAtMost, 0.0, kMaxRadius) &&
      CheckDegree(kAngleField, &d.angle, kBetween, 0.0, 180.0) &&
      CheckMeter(kDistanceField, &d.distance, kAbove, 0.0, 0.0) &&
      CheckPercent(kBiasField, &d.bias, kAboveAtMost, 0.0, kMaxBiasPercent) &&
      CheckString(kNameField, data_->name, int32_t(sizeof data_->name))) {
    CheckPercent(kBrightnessField, &d.strength, kWithin, 0.0, kMaxBrightnessPercent);
  }
  return 1;
}

LightSheet::LightSheet(const char* name, const LightData& light, const Document* document) {
  data.data = light;
  StrCopyBounded(data.name, name, int32_t(sizeof data.name));
  const int32_t fps = document ? document->GetFps() : 25;
  const Application* application = GetApplication();
  const UnitSettings* units = application ? &application->preferences.units : nullptr;
  ready_ = general.SetData(&data, int32_t(sizeof data), &fps, units, true) && sheet.AddPage(kGeneralTitle, &general);
}

int32_t LightSheet::Run(DialogWindow* parent) {
  return ready_ ? sheet.Run(kSheetCaption, parent) : 0;
}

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
