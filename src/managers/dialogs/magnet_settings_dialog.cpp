/*
 * Edits the magnet's radius and falloff function and shows the falloff as a curve.
 * RunMagnetSettingsDialog fills a local MagnetSettings from the preferences, binds the dialog to
 * it and writes it back after OK. While the dialog is open, InitValues and OnCommand redraw the
 * preview bitmap from the chosen function, and DrawItem copies that bitmap to the screen. Bind
 * must come before the dialog opens, since the other methods use settings_ without a null check.
 */
#include "managers/dialogs/magnet_settings_dialog.h"

#include <algorithm>
#include <vector>

#include "geometry/magnet/magnet_falloff.h"
#include "managers/dialogs/dialog_data.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 157;
using namespace dialog_ids::MagnetSettingsDialog;
constexpr double kLargestRadius = 10000000.0;
using enum RangeCheck;
constexpr int32_t kGrey = 192;
constexpr double kSmallestRange = 0.001;
constexpr int32_t kArrow = 3;

}  // namespace

int32_t DrawMagnetPreview(Bitmap* picture, int32_t function) {
  const int32_t w = picture->width, h = picture->height;
  // Half the width, which is also the column of the vertical axis. A width of 100 gives a = 50 and
  // 99 samples, taken from -50/51 to 48/51, with sample 50 at exactly 0.
  const int32_t a = w / 2;
  if (a < 2 || h < 2) return 0;
  std::vector<double> samples(size_t(2 * a - 1));
  for (int32_t i = 0; i < 2 * a - 1; ++i) {
    samples[size_t(i)] = MagnetFalloff(double(i - a) / double(a + 1), function);
  }
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  const double smallest = *low, largest = *high;
  // The lower bound keeps rowOf from dividing by zero when the curve is flat; such a curve then
  // lies on the bottom row.
  const double range = std::max(largest - smallest, kSmallestRange);
  // Rows count downwards, so the largest value lands on row 0 and the smallest on h - 1. With h =
  // 50 and values from 0 to 1, 0.5 gives 49 - 24.5, cut to row 24.
  auto rowOf = [&](double v) { return int32_t((h - 1) - (h - 1) * (v - smallest) / range); };

  picture->Clear(kGrey, kGrey, kGrey);
  picture->SetPen(0, 0, 0);
  // The horizontal axis marks the value 0, so it is left out when the curve doesn't reach that
  // value; its row would lie outside the picture.
  if (smallest <= 0 && largest >= 0) {
    const int32_t y = rowOf(0);
    const int32_t right = 2 * a - 1;
    picture->Line(1, y, right, y);
    picture->Line(right, y, right - kArrow, y - kArrow);
    picture->Line(right, y, right - kArrow, y + kArrow);
  }
  picture->Line(a, 2 * (h / 2) - 1, a, 1);
  picture->Line(a, 1, a - kArrow, 1 + kArrow);
  picture->Line(a, 1, a + kArrow, 1 + kArrow);

  picture->SetPen(255, 255, 255);
  // Sample i is drawn at column i + 1, so the last segment ends at column 2a - 1, where the
  // horizontal axis ends too.
  for (int32_t i = 1; i < 2 * a - 1; ++i) {
    picture->Line(i, rowOf(samples[size_t(i - 1)]), i + 1, rowOf(samples[size_t(i)]));
  }
  return 1;
}

MagnetSettingsDialog::MagnetSettingsDialog() : ValueDialog(kTemplate) {}

MagnetSettingsDialog::~MagnetSettingsDialog() {
  // Closes while preview_ and the DrawItem override still exist; both are gone once the base
  // destructor runs.
  Close();
}

int32_t MagnetSettingsDialog::Bind(MagnetSettings* settings, const Document* document) {
  settings_ = settings;
  return BindDialogData(this, settings, int32_t(sizeof *settings), document);
}

int32_t MagnetSettingsDialog::InitValues() {
  int32_t width = 0, height = 0;
  // The bitmap takes the size of the preview item, so this has to succeed before anything can be
  // drawn; a failure here or in Init is returned as 0.
  if (!GetItemRect(kPreview, nullptr, nullptr, &width, &height)) return 0;
  if (!preview_.Init(width, height, 24)) return 0;
  SetMeter(kRadius, settings_->radius);
  SetSelection(kFunction, settings_->function);
  DrawMagnetPreview(&preview_, settings_->function);
  RedrawItem(kPreview);
  return 1;
}

int32_t MagnetSettingsDialog::OnCommand(int32_t id) {
  const int32_t function = DialogWindow::GetSelection(kFunction);
  // A negative selection means no entry is chosen, and the last function is kept. Writing at once,
  // before OK, is harmless to the preferences because settings_ points at the caller's working
  // copy.
  if (function >= 0) settings_->function = function;
  DrawMagnetPreview(&preview_, settings_->function);
  RedrawItem(kPreview);
  // A radius of 0 or below would leave the magnet nothing to pull.
  if (id == kIdOk) CheckMeter(kRadius, &settings_->radius, kAboveAtMost, 0, kLargestRadius);
  return 1;
}

void MagnetSettingsDialog::DrawItem(int32_t item) {
  if (item == kPreview) preview_.Blit(this, item);
}

int32_t RunMagnetSettingsDialog(Document* document, DialogWindow* parent) {
  Application* application = GetApplication();
  if (!application) return 0;
  // The preferences keep the magnet's radius and function under older names.
  PreferencesRecord& preferences = application->preferences;
  MagnetSettings settings{preferences.viewThreshold, preferences.viewCount};
  MagnetSettingsDialog dialog;
  if (!dialog.Bind(&settings, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  preferences.viewThreshold = settings.radius;
  preferences.viewCount = settings.function;
  return 1;
}

}  // namespace vorlan
