/*
 * Runs the three-page environment sheet on a working copy of a name and an environment record. The
 * constructor fills the copy and adds the pages, which all hold a pointer to it; each page shows
 * its part in InitValues and checks and stores it when an accept command arrives.
 * RunEnvironmentSheetDialog copies the result back to the caller only after OK.
 */
#include "managers/environment_sheet.h"

#include <cstring>

#include "managers/dialogs/dialog_data.h"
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

}  // namespace

EnvironmentColourPage::EnvironmentColourPage(EnvironmentSheetData* data)
    : ChannelPage(kColourTemplate), data_(data) {}
EnvironmentColourPage::~EnvironmentColourPage() {
  StopPreview();
  Close();
}

int32_t EnvironmentColourPage::InitValues() {
  // A running preview is stopped before the fields and the colour block are filled again.
  StopPreview();
  SetString(kNameField, data_->name);
  // The colour block receives the addresses in the working copy, so moving a slider changes the
  // copy at once, before OK.
  return ShowColourBlock(&data_->info.diffuse_color, &data_->info.diffuse_strength);
}

int32_t EnvironmentColourPage::OnCommand(int32_t id) {
  // A refused name returns here without reaching ChannelPage, so the base class does not act on
  // the accept command.
  if (IsAcceptCommand(id) && !CheckString(kNameField, data_->name, int32_t(sizeof data_->name))) return 1;
  return ChannelPage::OnCommand(id);
}

FogPage::FogPage(EnvironmentSheetData* data) : ChannelPage(kFogTemplate), data_(data) {}
FogPage::~FogPage() {
  StopPreview();
  Close();
}

int32_t FogPage::InitValues() {
  StopPreview();
  SetCheck(kFogActiveBox, data_->info.fog_active);
  SetMeter(kDistanceField, data_->info.distance);
  return ShowColourBlock(&data_->info.fog_color, &data_->info.fog_strength);
}

int32_t FogPage::OnCommand(int32_t id) {
  if (IsAcceptCommand(id)) {
    // The distance is checked first; if it is refused, the fog switch is not read and the base
    // class does not see the command.
    if (!CheckMeter(kDistanceField, &data_->info.distance, kWithin, 0.0, kMaxFogDistance)) return 1;
    GetCheck(kFogActiveBox, &data_->info.fog_active);
  }
  return ChannelPage::OnCommand(id);
}

SunPage::SunPage(EnvironmentSheetData* data) : ValueDialog(kSunTemplate), data_(data) {}
SunPage::~SunPage() { Close(); }

int32_t SunPage::InitValues() {
  const SunData& sun = data_->info.sun;
  SetCheck(kSunActiveBox, data_->info.sun_active);
  SetCheck(kShadowBox, sun.shadow);
  // The latitude is held in radians and converted for display; -45 degrees is stored as about
  // -0.785.
  SetDegree(kLatitudeField, sun.latitude);
  SetLongText(kHourField, sun.hour);
  SetLongText(kMinutesField, sun.minutes);
  SetLongText(kDayField, sun.day);
  SetLongText(kMonthField, sun.month);
  return 1;
}

int32_t SunPage::OnCommand(int32_t id) {
  if (!IsAcceptCommand(id)) return 1;
  SunData& sun = data_->info.sun;
  // The chain stops at the first refused field, so one OK raises one prompt at most. Fields before
  // it are already stored: with hour 12 and day 0 the hour is kept, the day is refused and the
  // month is not looked at. Hours and minutes exclude their upper bound, so 23 and 59 are the
  // largest; the other ranges include both ends.
  if (CheckLong(kHourField, &sun.hour, kAtLeastBelow, 0, 24) && CheckLong(kDayField, &sun.day, kWithin, 1, 31) &&
      CheckLong(kMonthField, &sun.month, kWithin, 1, 12) &&
      CheckLong(kMinutesField, &sun.minutes, kAtLeastBelow, 0, 60) &&
      CheckDegree(kLatitudeField, &sun.latitude, kWithin, -90.0, 90.0)) {
    GetCheck(kSunActiveBox, &data_->info.sun_active);
    GetCheck(kShadowBox, &sun.shadow);
  }
  return 1;
}

// The pages were built with the address of data before this body runs, so the copy is filled in
// place, and the sheet object must not be moved while they exist.
EnvironmentSheet::EnvironmentSheet(const char* name, const EnviromentInfo& info, const Document* document) {
  info.CopyTo(&data.info, nullptr);
  StrCopyBounded(data.name, name, int32_t(sizeof data.name));
  // Without a document 25 frames per second is assumed, and without an application the units are
  // passed as null.
  const int32_t fps = document ? document->GetFps() : 25;
  const Application* application = GetApplication();
  const UnitSettings* units = application ? &application->preferences.units : nullptr;
  ready_ = 1;
  for (ValueDialog* page : {static_cast<ValueDialog*>(&colour), static_cast<ValueDialog*>(&fog),
                            static_cast<ValueDialog*>(&sun)}) {
    // Every page is bound to the whole shared record. One failure clears ready_, and Run then
    // returns 0 without opening the sheet.
    if (!page->SetData(&data, int32_t(sizeof data), &fps, units, true)) ready_ = 0;
  }
  if (ready_) {
    // The order of the calls sets the page numbers: colour 0, fog 1, sun 2.
    ready_ = sheet.AddPage(kColourTitle, &colour) && sheet.AddPage(kFogTitle, &fog) && sheet.AddPage(kSunTitle, &sun);
  }
}

int32_t EnvironmentSheet::Run(DialogWindow* parent) {
  return ready_ ? sheet.Run(kSheetCaption, parent) : 0;
}

int32_t RunEnvironmentSheetDialog(Document* document, DialogWindow* parent, char* name, EnviromentInfo* info) {
  // Returning 1 with name and info untouched makes the caller go on with the values it passed.
  if (!OptionDialogsOn()) return 1;
  EnvironmentSheet sheet(name, *info, document);
  if (!sheet.Run(parent)) return 0;
  sheet.data.info.CopyTo(info, nullptr);
  // The whole array is copied, not just the text, so name must have room for all 32 bytes.
  std::memcpy(name, sheet.data.name, sizeof sheet.data.name);
  return 1;
}

void InstallEnvironmentSheet() {
  SetEnvironmentSheetHook(&RunEnvironmentSheetDialog);
}

}  // namespace vorlan
