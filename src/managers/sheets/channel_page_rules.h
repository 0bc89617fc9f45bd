#pragma once
// What the channel pages compute without a window: the colour sliders of each
// colour mode, the swatch, the texture preview of a channel shader or a
// picture with its size text, the Edit... rule and the Highlight page's curve.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class Bitmap;
class CachedResource;
class MaterialChannel;
struct TexelPlane;

// The window grey of empty previews.
inline constexpr int32_t kWindowGrey = 192;

// Top of the colour sliders: 100 in the percent modes, 16384 in the 65535
// modes, else 255.
int32_t ColourSliderScale(int32_t colorMode);
// The slider positions of a colour (converted to HSV first in HSV modes).
void ColourToSliders(const Vector& colour, int32_t colorMode, int32_t positions[3]);
// The colour of three slider positions, each clamped to 0..1, back in RGB.
Vector SlidersToColour(const int32_t positions[3], int32_t colorMode);
// A position for value x scale within low..high; NaN gives low.
int32_t SliderPosition(double value, int32_t low, int32_t high);
// value within low..high; NaN gives low.
float ClampReal(float value, float low, float high);

// A component 0..1 as a pixel byte: (c x 255.99) truncated, clamped first.
int32_t ColourByte(float component);
// The swatch filled with colour x brightness.
void PaintSwatch(Bitmap* swatch, const Vector& colour, float brightness);

// The channel shader over the picture: pixel (j, i) samples u = (j + 1) / (w + 1),
// v = (i + 1) / (h + 1) with a footprint of half a pixel, times the strength.
void FillShaderPreview(Bitmap* picture, CachedResource* shader, MaterialChannel* channel,
                       float strength, float time);
// The texels scaled into the whole picture, proportions kept, centred on
// black; brightness 256 keeps the colours.
void ScalePictureInto(const TexelPlane& texels, Bitmap* picture, int32_t brightness);
// "320x240x24".
void FormatPictureSize(char* out, int32_t outSize, int32_t width, int32_t height, int32_t depth);

// Edit... opens shader settings for a channel holding shader values, and Time
// Controls for a picture (shader id 0) where movie timing is allowed.
bool EditButtonEnabled(const MaterialChannel* channel, bool movieTimingAllowed);

// The white height of column i of a w x h curve picture (0 for none); width
// and height are the highlight's. Pictures below 3 pixels wide have no curve.
int32_t HighlightColumnHeight(int32_t i, int32_t w, int32_t h, float width, float height);
// Grey picture, black frame and the white curve columns.
void DrawHighlightCurve(Bitmap* picture, float width, float height);

}  // namespace vorlan
