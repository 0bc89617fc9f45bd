// What the Time Control draws into the curve view: margins, the value axis,
// the legend, the drag status and the curves with their keys.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "animation/timecontrol/time_control.h"
#include "platform/gui/value_fields.h"
#include "platform/os/number_text.h"
#include "platform/os/res_string.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"

namespace vorlan {
namespace {

// Sets the left margin: a value label no wider than this starts at x 0 or further right, a wider
// one runs off the left edge.
constexpr char kMarginSample[] = "99999%";
constexpr char kCurveLabel[] = "s(t)";
constexpr char kSlopeLabel[] = "s'(t)";
// The curve is drawn in steps of this many pixels.
constexpr float kCurveStepPixels = 4.0f;
// More steps than any window shows: a step that stops advancing ends there.
constexpr int32_t kMaxCurveSteps = 1 << 20;
constexpr int32_t kStatusTextSize = 1024;
// A long's digits, its sign and the percent sign.
constexpr int32_t kLabelSize = 24;

Vector Plus(const Vector& a, const Vector& b) { return Vector(a.x + b.x, a.y + b.y, a.z + b.z); }

}  // namespace

void TimeControl::UpdateMargins() {
  // The axis and the curves are placed by these numbers, so they have to be measured before
  // drawing. The 5 pixels on the left match the gap DrawValueAxis leaves between a label and the
  // plot.
  TextExtent(kMarginSample, &textWidth, &textHeight);
  marginLeft = textWidth + 5;
  marginRight = 10;
  marginBottom = textHeight + 5;
  marginTop = textHeight + 5;
}

void TimeControl::DrawValueAxis() {
  SetPenIndex(3);
  SetBackColorIndex(3);
  SetTextColorIndex(1);
  Vector p;
  const float bottomValue = ScreenToCurve(p, 0.0f, float(PlotBottom()), 0.0f).y;
  const float topValue = ScreenToCurve(p, 0.0f, float(marginTop), 0.0f).y;
  const int32_t lines = NiceStep(clientHeight - marginTop - marginBottom, 2 * textHeight);
  const float percent = 0.5f + (topValue - bottomValue) * 100.0f / float(lines);
  // A zero line count gives infinity or NaN here; the negated comparison catches both, and the
  // bound keeps the cast to int32_t below in range.
  if (!(std::fabs(percent) < 1e9f)) return;
  const float step = float(NiceStep(int32_t(percent), 1)) * 0.01f;
  // The first line is the multiple of step at or below the bottom: from -0.1 to 1.1 with step 0.2
  // it is -0.2, count is 6.5 and seven lines run from -0.2 to 1.0.
  const float first = std::floor(bottomValue / step) * step;
  const float count = (topValue - first) / step;
  // A step of zero turns first and count into NaN, which fails this test too; the upper bound
  // keeps the loop short.
  if (!(count >= 0.0f && count < 1e6f)) return;
  float v = first;
  for (int32_t i = 0; i <= int32_t(count); ++i, v += step) {
    const float y = CurveToScreen(p, 0.0f, v, 0.0f).y;
    DrawLine(Vector(float(marginLeft), y, 0.0f), Vector(float(PlotRight()), y, 0.0f));
    if (!(std::fabs(v) < 1e7f)) continue;
    char label[kLabelSize];
    // Rounding with floor keeps negative values right: -0.2 gives floor(-19.5) = -20, where a
    // plain cast would give -19. The 1e7 bound above holds the result within int32_t.
    LongToText(int32_t(std::floor(0.5f + 100.0f * v)), label, 0);
    std::strcat(label, GetPercentSign());
    int32_t width = 0, height = 0;
    TextExtent(label, &width, &height);
    if (std::fabs(y) < 1e6f) DrawText(marginLeft - width - 5, int32_t(y - float(height / 2)), label);
  }
}

void TimeControl::DrawLegend(int32_t x, int32_t y) {
  const int32_t h = textHeight;
  SetBackColorIndex(2);
  SetTextColorIndex(1);
  SetPenIndex(11);
  Line(x, y, x + 30, y);
  Line(x, y + 1, x + 30, y + 1);
  DrawText(x + 35, y - h / 2, kCurveLabel);
  SetPenIndex(6);
  Line(x, y + h, x + 30, y + h);
  Line(x, y + 1 + h, x + 30, y + 1 + h);
  DrawText(x + 35, y + h - h / 2, kSlopeLabel);
}

void TimeControl::DrawDragStatus(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY, int32_t dx, int32_t dy) {
  Vector c, a, b;
  ScreenToCurve(c, float(mouseX), float(mouseY), 0.0f);
  // Subtracting the mapped origin removes the view's offset and leaves a distance. The two calls
  // also fill a and b, which deltaY reads, so it has to come after this line.
  const float deltaX = ScreenToCurve(a, float(dx), float(dy), 0.0f).x - ScreenToCurve(b, 0.0f, 0.0f, 0.0f).x;
  const float deltaY = a.y - b.y;
  char timeText[kFieldTextSize], deltaText[kFieldTextSize];
  char value[kMaxRealText], deltaValue[kMaxRealText];
  FormatSeconds(c.x, timeText);
  FormatSeconds(deltaX, deltaText);
  FormatReal(100.0f * c.y, value, 10, 2, true);
  FormatReal(100.0f * deltaY, deltaValue, 10, 2, true);
  char text[kStatusTextSize];
  std::snprintf(text, sizeof text, "X: %s  Y: %s%%  dx: %s  dy: %s%%", timeText, value, deltaText, deltaValue);
  SetBackColorIndex(3);
  SetTextColorIndex(1);
  DrawText(x, y, text);
}

void TimeControl::DrawCurves() {
  ActiveSequenceIterator sequences;
  for (Sequence* sequence = sequences.First(); sequence; sequence = sequences.Next()) {
    if (!sequence->GetFirstTimeKey()) continue;
    DrawCurve(sequence);
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) DrawKey(key, sequence);
  }
}

void TimeControl::DrawCurve(Sequence* sequence) {
  const float du = ScreenToSequence(kCurveStepPixels, 0.0f, sequence).x - ScreenToSequence(0.0f, 0.0f, sequence).x;
  // Only the visible part of t 0 to 1 is walked. If the view lies wholly outside it, both ends
  // clamp to the same t and a zero-length segment remains.
  const float t0 = std::clamp(ScreenToSequence(float(marginLeft), 0.0f, sequence).x, 0.0f, 1.0f);
  const float t1 = std::clamp(ScreenToSequence(float(PlotRight()), 0.0f, sequence).x, 0.0f, 1.0f);
  SetPenIndex(16);
  auto at = [&](float t) { return SequenceToScreen(Vector(t, sequence->MapTimeCurve(t), 0.0f), sequence); };
  Vector previous = at(t0);
  // An empty or broken step draws the single segment from t0 to t1.
  if (du > 0.0f) {
    float t = t0 + du;
    for (int32_t i = 0; t <= t1 && i < kMaxCurveSteps; ++i) {
      const Vector next = at(t);
      DrawLine(previous, next);
      previous = next;
      const float advanced = t + du;
      // Near t 0.5 a step of 1e-9 is lost in float rounding; without this test the loop would
      // redraw one point until kMaxCurveSteps.
      if (!(advanced > t)) break;
      t = advanced;
    }
  }
  // Covers the rest that is shorter than one step, so the curve reaches t1 exactly.
  DrawLine(previous, at(t1));
}

void TimeControl::DrawKey(Key* key, Sequence* sequence) {
  const PSRKeyData* data = PSRKeyData::Of(key);
  if (!data) return;
  const Vector p = SequenceToScreen(data->value, sequence);
  if (!IsTimeKeySelected(key)) {
    SetPenIndex(16);
    DrawMarker(p);
    return;
  }
  // The tangents are offsets from the value, so they are added to it before mapping.
  const Vector left = SequenceToScreen(Plus(data->value, data->left), sequence);
  const Vector right = SequenceToScreen(Plus(data->value, data->right), sequence);
  SetPenIndex(3);
  DrawLine(Vector(float(marginLeft), p.y, 0.0f), Vector(float(PlotRight()), p.y, 0.0f));
  DrawLine(Vector(p.x, float(marginTop), 0.0f), Vector(p.x, float(PlotBottom()), 0.0f));
  SetPenIndex(11);
  DrawLine(p, left);
  DrawLine(p, right);
  DrawMarker(left);
  DrawMarker(right);
  DrawMarker(p);
}

}  // namespace vorlan
