/*
 * Keeps the output page's record, its fields and its derived lines in step. Choices in the combos
 * go into the settings first, then Refresh writes the values of the presets and recomputes the
 * frame count and the actual size from the fields. Typing a size, film aspect or time turns the
 * matching preset to manual, so that the typed value survives the refresh. Ranges are checked only
 * on OK or when the page is left.
 */
#include <cstdio>

#include "managers/dialogs/render_settings_rules.h"
#include "managers/dialogs/render_settings_sheet.h"
#include "platform/os/res_string.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

using namespace dialog_ids::RenderSettingsSheet;
constexpr int32_t kFramesFormat = 6215, kInvalidPixelRatio = 6190;

constexpr int32_t kRangeManual = 0, kRangeCurrent = 1, kRangeAll = 2;
using enum RangeCheck;
constexpr double kLargestAspect = 100000.0;
constexpr double kLatestSeconds = 10000.0;

}  // namespace

RenderOutputPage::RenderOutputPage(int32_t editorWidth, int32_t editorHeight)
    : RenderSettingsPage(377), editorWidth_(editorWidth), editorHeight_(editorHeight) {}

int32_t RenderOutputPage::InitValues() {
  RenderSettings& s = *settings_;
  SetLongText(kWidth, s.width);
  SetLongText(kHeight, s.height);
  SetReal(kFilmX, s.filmAspectX);
  SetReal(kFilmY, s.filmAspectY);
  SetReal(kPixelX, s.pixelAspectX);
  SetReal(kPixelY, s.pixelAspectY);
  SetSelection(kFrameRange, s.frameRange);
  SetSelection(kFields, s.fieldRendering);
  // Runs before the times are shown, as it may replace them with those of the document. Refresh
  // comes last because it parses the filled fields.
  ApplyFrameRange();
  SetTime(kFrom, s.from);
  SetTime(kTo, s.to);
  SetLongText(kRate, s.frameRate);
  Refresh();
  return 1;
}

// The current range sets both ends to the document's time, and the full range runs from a default
// Time to the document's maximum. A manual range, or a page without a document, keeps the stored
// times.
void RenderOutputPage::ApplyFrameRange() {
  RenderSettings& s = *settings_;
  if (s.frameRange == kRangeCurrent && document_) {
    s.from = document_->GetTime();
    s.to = document_->GetTime();
  } else if (s.frameRange == kRangeAll && document_) {
    s.from = Time();
    document_->GetMaxTime(s.to, 1);
  } else {
    return;
  }
  SetTime(kFrom, s.from);
  SetTime(kTo, s.to);
}

// The count and the actual size come from the fields, not the record, because typed numbers reach
// the record only in Check.
void RenderOutputPage::Refresh() {
  RenderSettings& s = *settings_;
  // The count line.
  Time from, to;
  GetTime(kFrom, &from);
  GetTime(kTo, &to);
  int32_t rate = 0;
  ParseLong(kRate, &rate);
  const FrameCount frames = CountFrames(from.Get(), to.Get(), rate);
  char line[kFieldTextSize];
  std::snprintf(line, sizeof line, GetResString(kFramesFormat), long(frames.count),
                long(frames.fromFrame), long(frames.toFrame));
  SetString(kCountLine, line);

  // The presets write their values into the record and the fields.
  SetSelection(kResolution, s.resolutionPreset);
  SetSelection(kFilm, s.filmFormat);
  if (GetFilmAspect(s.filmFormat, &s.filmAspectX, &s.filmAspectY)) {
    SetReal(kFilmX, s.filmAspectX);
    SetReal(kFilmY, s.filmAspectY);
  } else if (s.filmFormat == kFilmAutomatic) {
    SetString(kFilmX, "--");
    SetString(kFilmY, "--");
  }
  if (GetResolutionSize(s.resolutionPreset, editorWidth_, editorHeight_, &s.width, &s.height)) {
    SetLongText(kWidth, s.width);
    SetLongText(kHeight, s.height);
  }

  // The size the render will have, from what the fields hold.
  int32_t width = 0, height = 0;
  ParseLong(kWidth, &width);
  ParseLong(kHeight, &height);
  // With the automatic film format the aspect is the frame's own width to height, such as 800 to
  // 600, since the film fields then hold dashes instead of numbers.
  float aspectX = float(width), aspectY = float(height);
  if (s.filmFormat != kFilmAutomatic) {
    ParseReal(kFilmX, &aspectX, false);
    ParseReal(kFilmY, &aspectY, false);
  }
  SetLongText(kActualWidth, width);
  SetLongText(kActualHeight, ComputeFrameHeight(s.filmFormat, width, height, aspectX, aspectY));
}

void RenderOutputPage::ReadCombos() {
  ReadCombo(kResolution, &settings_->resolutionPreset);
  ReadCombo(kFilm, &settings_->filmFormat);
  ReadCombo(kFields, &settings_->fieldRendering);
  ReadCombo(kFrameRange, &settings_->frameRange);
}

int32_t RenderOutputPage::EditChanged(int32_t id) {
  switch (id) {
    case kFrom:
    case kTo:
      // The range turns manual first; otherwise ApplyFrameRange would overwrite the typed time.
      // Going through OnCommand makes ReadCombos carry the new selection into the record.
      SetSelection(kFrameRange, kRangeManual);
      OnCommand(kFrameRange);
      return 1;
    case kWidth:
    case kHeight:
      // Set before Refresh, which would otherwise write the preset's size over the number being
      // typed.
      settings_->resolutionPreset = kResolutionManual;
      break;
    case kFilmX:
    case kFilmY:
      settings_->filmFormat = kFilmManual;
      break;
    case kRate:
      break;
    default:
      return 1;
  }
  Refresh();
  return 1;
}

int32_t RenderOutputPage::OnCommand(int32_t id) {
  ReadCombos();
  if (id == kFrameRange) ApplyFrameRange();
  Refresh();
  // Checked after Refresh, so that sizes and aspects written by a preset are the ones tested.
  if (id == kIdOk || id == kIdLeavePage) Check();
  return 1;
}

void RenderOutputPage::Check() {
  RenderSettings& s = *settings_;
  if (s.filmFormat != kFilmAutomatic) {
    CheckReal(kFilmX, &s.filmAspectX, kAboveAtMost, 0, kLargestAspect);
    CheckReal(kFilmY, &s.filmAspectY, kAboveAtMost, 0, kLargestAspect);
    CheckReal(kPixelX, &s.pixelAspectX, kAboveAtMost, 0, kLargestAspect);
    CheckReal(kPixelY, &s.pixelAspectY, kAboveAtMost, 0, kLargestAspect);
  } else {
    GetReal(kPixelX, &s.pixelAspectX);
    GetReal(kPixelY, &s.pixelAspectY);
  }
  if (GetResult() == kCheckFailed) return;
  const double ratio = double(s.pixelAspectX) / double(s.pixelAspectY);
  // Both limits are excluded, so 1 to 10 and 10 to 1 are refused while 1 to 5 passes. The negated
  // form also refuses a ratio that is not a number.
  if (s.pixelAspectY == 0.0f || !(ratio > 0.1 && ratio < 10.0)) {
    // A ratio the renderer cannot scale to: no single field is to blame.
    ShowMessage(this, kInvalidPixelRatio);
    result_ = kCheckFailed;
    return;
  }
  CheckLong(kWidth, &s.width, kWithin, 40, 16000);
  CheckLong(kHeight, &s.height, kWithin, 40, 16000);
  Time earliest, latest;
  latest.Set(kLatestSeconds, 1);
  CheckTime(kFrom, &s.from, kWithin, earliest, latest);
  // The start just read is the lower limit here, so the order of the two checks matters. With a
  // start of 2 seconds, the end may be from 2 to 10000 seconds.
  CheckTime(kTo, &s.to, kWithin, s.from, latest);
  CheckLong(kRate, &s.frameRate, kWithin, 1, 500);
}

}  // namespace vorlan
