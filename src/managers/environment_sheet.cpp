#include "managers/environment_sheet.h"

#include <cstring>

#include "objects/environment_sheet_hook.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kColourTemplate = 154;
constexpr int32_t kFogTemplate = 200;
constexpr int32_t kSunTemplate = 203;
constexpr int32_t kSheetCaption = 6105;
constexpr int32_t kColourTitle = 6100;
constexpr int32_t kFogTitle = 6101;
constexpr int32_t kSunTitle = 6104;

using namespace dialog_ids::EnvironmentSheet;

using enum RangeCheck;
constexpr double kMaxFogDistance = 9e18;
constexpr double kMaxBrightnessPercent = 1000.0;

// OK, or the page being left.
bool Accepting(int32_t id) {
  return id == kIdOk || id == kIdLeavePage;
}

// The colour block of the colour and fog pages: the chooser on the colour, the
// brightness in percent.
void ColourCommand(ValueDialog* page, int32_t id, Vector* colour) {
  if (id == kColourButton) page->ChooseColor(colour);
}

int32_t CheckBrightness(ValueDialog* page, float* strength) {
  return page->CheckPercent(kBrightnessField, strength, kWithin, 0.0, kMaxBrightnessPercent);
}

}  // namespace

EnvironmentColourPage::EnvironmentColourPage(EnvironmentSheetData* data)
    : ValueDialog(kColourTemplate), data_(data) {}
EnvironmentColourPage::~EnvironmentColourPage() { Close(); }

int32_t EnvironmentColourPage::InitValues() {
  SetString(kNameField, data_->name);
  SetPercent(kBrightnessField, data_->info.diffuse_strength);
  return 1;
}

int32_t EnvironmentColourPage::OnCommand(int32_t id) {
  ColourCommand(this, id, &data_->info.diffuse_color);
  if (Accepting(id) && CheckString(kNameField, data_->name, int32_t(sizeof data_->name))) {
    CheckBrightness(this, &data_->info.diffuse_strength);
  }
  return 1;
}

FogPage::FogPage(EnvironmentSheetData* data) : ValueDialog(kFogTemplate), data_(data) {}
FogPage::~FogPage() { Close(); }

int32_t FogPage::InitValues() {
  SetCheck(kFogActiveBox, data_->info.fog_active);
  SetMeter(kDistanceField, data_->info.distance);
  SetPercent(kBrightnessField, data_->info.fog_strength);
  return 1;
}

int32_t FogPage::OnCommand(int32_t id) {
  ColourCommand(this, id, &data_->info.fog_color);
  if (Accepting(id) && CheckMeter(kDistanceField, &data_->info.distance, kWithin, 0.0, kMaxFogDistance)) {
    GetCheck(kFogActiveBox, &data_->info.fog_active);
    CheckBrightness(this, &data_->info.fog_strength);
  }
  return 1;
}

SunPage::SunPage(EnvironmentSheetData* data) : ValueDialog(kSunTemplate), data_(data) {}
SunPage::~SunPage() { Close(); }

int32_t SunPage::InitValues() {
  const SunData& sun = data_->info.sun;
  SetCheck(kSunActiveBox, data_->info.sun_active);
  SetCheck(kShadowBox, sun.shadow);
  SetDegree(kLatitudeField, sun.latitude);
  SetLongText(kHourField, sun.hour);
  SetLongText(kMinutesField, sun.minutes);
  SetLongText(kDayField, sun.day);
  SetLongText(kMonthField, sun.month);
  return 1;
}

int32_t SunPage::OnCommand(int32_t id) {
  if (!Accepting(id)) return 1;
  SunData& sun = data_->info.sun;
  if (CheckLong(kHourField, &sun.hour, kAtLeastBelow, 0, 24) && CheckLong(kDayField, &sun.day, kWithin, 1, 31) &&
      CheckLong(kMonthField, &sun.month, kWithin, 1, 12) &&
      CheckLong(kMinutesField, &sun.minutes, kAtLeastBelow, 0, 60) &&
      CheckDegree(kLatitudeField, &sun.latitude, kWithin, -90.0, 90.0)) {
    GetCheck(kSunActiveBox, &data_->info.sun_active);
    GetCheck(kShadowBox, &sun.shadow);
  }
  return 1;
}

EnvironmentSheet::EnvironmentSheet(const char* name, const EnviromentInfo& info, const Document* document) {
  info.CopyTo(&data.info, nullptr);
  StrCopyBounded(data.name, name, int32_t(sizeof data.name));
  const int32_t fps = document ? document->GetFps() : 25;
  const Application* application = GetApplication();
  const UnitSettings* units = application ? &application->preferences.units : nullptr;
  ready_ = 1;
  for (ValueDialog* page : {static_cast<ValueDialog*>(&colour), static_cast<ValueDialog*>(&fog),
                            static_cast<ValueDialog*>(&sun)}) {
    if (!page->SetData(&data, int32_t(sizeof data), &fps, units, true)) ready_ = 0;
  }
  if (ready_) {
    ready_ = sheet.AddPage(kColourTitle, &colour) && sheet.AddPage(kFogTitle, &fog) && sheet.AddPage(kSunTitle, &sun);
  }
}

int32_t EnvironmentSheet::Run(DialogWindow* parent) {
  return ready_ ? sheet.Run(kSheetCaption, parent) : 0;
}

int32_t RunEnvironmentSheetDialog(Document* document, DialogWindow* parent, char* name, EnviromentInfo* info) {
  if (!OptionDialogsOn()) return 1;
  EnvironmentSheet sheet(name, *info, document);
  if (!sheet.Run(parent)) return 0;
  sheet.data.info.CopyTo(info, nullptr);
  std::memcpy(name, sheet.data.name, sizeof sheet.data.name);
  return 1;
}

void InstallEnvironmentSheet() {
  SetEnvironmentSheetHook(&RunEnvironmentSheetDialog);
}

}  // namespace vorlan
