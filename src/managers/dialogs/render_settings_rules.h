#pragma once
// What the render settings pages compute without a window: the film and
// resolution presets, the frame count line and the General page's picture.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kFilmAutomatic = 0;
inline constexpr int32_t kFilmManual = 1;
inline constexpr int32_t kFilmFormatCount = 23;
inline constexpr int32_t kResolutionAsEditor = 0;
inline constexpr int32_t kResolutionManual = 1;
inline constexpr int32_t kResolutionPresetCount = 21;

// The aspect x : y of a film preset (2..22); 0 for Automatic, Manual and
// values outside the list, which keep the aspect as it is.
int32_t GetFilmAspect(int32_t filmFormat, float* x, float* y);
// The size of a resolution preset: As Editor takes the editor's size, 2..20
// the listed one; 0 for Manual and values outside the list.
int32_t GetResolutionSize(int32_t preset, int32_t editorWidth, int32_t editorHeight,
                          int32_t* width, int32_t* height);

// Frames a render from..to (seconds) writes at a rate: the rate is held to
// 1..500, both times are cut to whole frames; 0 frames when from is negative
// or to lies before it.
struct FrameCount {
  int32_t count = 0;
  int32_t fromFrame = 0;
  int32_t toFrame = 0;
};
FrameCount CountFrames(double fromSeconds, double toSeconds, int32_t rate);

// The built-in picture that shows what the render mode and the raytracing
// choices give.
int32_t GeneralPagePicture(int32_t renderMode, int32_t shadow, int32_t reflection,
                           int32_t transparency);

}  // namespace vorlan
