/*
 * Answers three questions for the render settings pages with plain integer and float arithmetic:
 * which size or aspect a preset stands for, how many frames a time range gives, and which picture
 * id matches the render choices. The functions share nothing but the constant tables above them
 * and keep no state between calls. The two preset lookups report failure by returning 0 and leave
 * their outputs untouched, so a caller can pass its stored values directly.
 */
#include "managers/dialogs/render_settings_rules.h"

#include <cmath>

namespace vorlan {

namespace {

struct Aspect {
  float x, y;
};

// Indexed by film format; the first two keep what is stored.
constexpr Aspect kFilmAspects[kFilmFormatCount] = {
    {0, 0},      {0, 0},     {1.34f, 1},   {1.371f, 1}, {4, 3},     {2.278f, 1},
    {2.199f, 1}, {18, 13},   {24, 18},     {4, 3},      {16, 9},    {72, 56},
    {1.43f, 1},  {36, 24},   {6, 6},       {8, 5},      {4, 3},     {1.36f, 1},
    {1.66f, 1},  {9, 6.5f},  {12, 9},      {2.35f, 1},  {1, 0.67f}};

struct Size {
  int32_t width, height;
};

constexpr Size kResolutions[kResolutionPresetCount] = {
    {0, 0},       {0, 0},       {160, 120},   {320, 240},   {384, 288},   {480, 360},
    {640, 480},   {720, 486},   {756, 480},   {768, 576},   {720, 576},   {800, 600},
    {1024, 768},  {1280, 1024}, {1280, 720},  {1920, 1080}, {2000, 1125}, {2048, 1366},
    {2048, 1536}, {1248, 384},  {2048, 768}};

constexpr int32_t kRaytracer = 3;
constexpr int32_t kEditorModePictures[kRaytracer] = {319, 320, 321};
// By reflection (None, Floor & Sky Only, All Objects) and refraction (without,
// with); the shadowed set lies 7 ids below.
constexpr int32_t kRaytracedPictures[3][2] = {{176, 175}, {174, 173}, {171, 170}};
constexpr int32_t kNoTransparencyPicture = 172;
constexpr int32_t kShadowOffset = 7;

}  // namespace

int32_t GetFilmAspect(int32_t filmFormat, float* x, float* y) {
  // Returns before the table is read, so the two {0, 0} placeholder rows never reach the caller.
  if (filmFormat <= kFilmManual || filmFormat >= kFilmFormatCount) return 0;
  *x = kFilmAspects[filmFormat].x;
  *y = kFilmAspects[filmFormat].y;
  return 1;
}

int32_t GetResolutionSize(int32_t preset, int32_t editorWidth, int32_t editorHeight,
                          int32_t* width, int32_t* height) {
  // Tested first because this preset is 0 and the range check below would refuse it.
  if (preset == kResolutionAsEditor) {
    *width = editorWidth;
    *height = editorHeight;
    return 1;
  }
  if (preset <= kResolutionManual || preset >= kResolutionPresetCount) return 0;
  *width = kResolutions[preset].width;
  *height = kResolutions[preset].height;
  return 1;
}

FrameCount CountFrames(double fromSeconds, double toSeconds, int32_t rate) {
  if (rate < 2) rate = 1;
  if (rate > 499) rate = 500;
  FrameCount result;
  // Times come from typed fields: anything not finite counts as no frames.
  if (!std::isfinite(fromSeconds) || !std::isfinite(toSeconds)) return result;
  // Cuts down to a whole frame: 0.07 s at 25 is 1.75, which becomes frame 1, or 0.04 s.
  const double from = std::floor(fromSeconds * rate) / rate;
  const double to = std::floor(toSeconds * rate) / rate;
  constexpr double kLargestFrame = 2147483647.0;
  // Converting a double outside the int32_t range is undefined, so such times leave here with the
  // zeroed result.
  if (std::fabs(from * rate) > kLargestFrame || std::fabs(to * rate) > kLargestFrame) return result;
  result.fromFrame = int32_t(std::floor(fromSeconds * rate));
  result.toFrame = int32_t(std::floor(toSeconds * rate));
  // Both end frames count: 0 to 2 s at 25 gives 50 - 0 + 1 = 51. For a negative or reversed range
  // the frame numbers stay filled in and just the count is 0.
  if (from >= 0 && to >= from) result.count = result.toFrame - result.fromFrame + 1;
  return result;
}

int32_t GeneralPagePicture(int32_t renderMode, int32_t shadow, int32_t reflection,
                           int32_t transparency) {
  if (renderMode >= 0 && renderMode < kRaytracer) return kEditorModePictures[renderMode];
  // Values outside the lists count as None.
  const int32_t offset = shadow > 0 && shadow <= 2 ? kShadowOffset : 0;
  // Without transparency the reflection choice has no effect: a shadowed scene gives 172 - 7 =
  // 165.
  if (transparency <= 0 || transparency > 2) return kNoTransparencyPicture - offset;
  if (reflection < 0 || reflection > 2) reflection = 0;
  // Reflection 2 and transparency 2 pick 170, or 163 with shadows.
  return kRaytracedPictures[reflection][transparency - 1] - offset;
}

}  // namespace vorlan
