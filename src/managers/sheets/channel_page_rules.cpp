/*
 * Turns material channel values into slider positions, pixel bytes and preview pixels, with no
 * window involved and no state kept between calls. Colours pass through ClampReal before they
 * become integers, so values outside 0..1 and NaN still end up as valid positions and bytes. The
 * painting functions write straight into a bitmap that the caller owns and return early when it
 * has no pixels. The curve drawing takes its column heights from HighlightColumnHeight, which can
 * therefore be checked without a picture.
 */
#include "managers/sheets/channel_page_rules.h"

#include <cmath>
#include <cstdio>

#include "materials/bitmap_resource.h"
#include "materials/material_channel.h"
#include "materials/resource_cache.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_fields.h"
#include "platform/math/color.h"

namespace vorlan {

int32_t ColourSliderScale(int32_t colorMode) {
  if (IsPercentMode(colorMode)) return 100;
  return Is16BitMode(colorMode) ? 16384 : 255;
}

float ClampReal(float value, float low, float high) {
  // Negated because NaN fails every comparison: with value <= low a NaN would reach the next line
  // and come out as high.
  if (!(value > low)) return low;
  return value < high ? value : high;
}

int32_t SliderPosition(double value, int32_t low, int32_t high) {
  if (!(value > low)) return low;
  // The bound is tested before the cast, since converting a double too large for int32_t is
  // undefined. The cast truncates, so 127.5 becomes 127.
  return value < high ? int32_t(value) : high;
}

void ColourToSliders(const Vector& colour, int32_t colorMode, int32_t positions[3]) {
  Vector c = colour;
  // Works in place on the copy and before the clamp, so the conversion sees the colour as it was
  // given.
  if (IsHsvMode(colorMode)) RgbToHsv(c);
  const int32_t scale = ColourSliderScale(colorMode);
  const float parts[3] = {c.x, c.y, c.z};
  for (int32_t k = 0; k < 3; ++k) positions[k] = SliderPosition(double(ClampReal(parts[k], 0.0f, 1.0f)) * scale, 0, scale);
}

Vector SlidersToColour(const int32_t positions[3], int32_t colorMode) {
  const float scale = float(ColourSliderScale(colorMode));
  Vector c(ClampReal(float(positions[0]) / scale, 0.0f, 1.0f), ClampReal(float(positions[1]) / scale, 0.0f, 1.0f),
           ClampReal(float(positions[2]) / scale, 0.0f, 1.0f));
  // Comes after the clamp, because in HSV modes the three positions are hue, saturation and value
  // and not yet RGB.
  if (IsHsvMode(colorMode)) HsvToRgb(c);
  return c;
}

int32_t ColourByte(float component) {
  // 255.99 lets 1.0 truncate to 255 and not overflow to 256; 0.5 gives 127.995 and so 127.
  return int32_t(ClampReal(component, 0.0f, 1.0f) * 255.99f);
}

void PaintSwatch(Bitmap* swatch, const Vector& colour, float brightness) {
  if (!swatch || !swatch->pixels) return;
  swatch->Clear(ColourByte(colour.x * brightness), ColourByte(colour.y * brightness), ColourByte(colour.z * brightness));
}

void FillShaderPreview(Bitmap* picture, CachedResource* shader, MaterialChannel* channel, float strength,
                       float time) {
  if (!picture || !picture->pixels || !shader || !channel) return;
  const int32_t w = picture->width;
  const int32_t h = picture->height;
  Vector footprint(0.5f / float(w), 0.5f / float(h), 0.0f);
  for (int32_t i = 0; i < h; ++i) {
    for (int32_t j = 0; j < w; ++j) {
      // Dividing by w + 1 keeps the samples off the texture's borders: a picture 7 wide samples u
      // from 1/8 to 7/8.
      Vector uvw(float(j + 1) / float(w + 1), float(i + 1) / float(h + 1), 0.0f);
      Vector further;
      // Sample takes the footprint through a non-const pointer, so each pixel gets a fresh copy
      // and a change made by one call can't reach the next.
      Vector footprintCopy = footprint;
      Vector colour;
      shader->Sample(&colour, &channel->data, channel->inter, channel->blurOffset, channel->blurScale, &uvw,
                     &footprintCopy, &further, time, 0);
      picture->SetPixel(j, i, ColourByte(colour.x * strength), ColourByte(colour.y * strength),
                        ColourByte(colour.z * strength));
    }
  }
}

void ScalePictureInto(const TexelPlane& texels, Bitmap* picture, int32_t brightness) {
  if (!picture || !picture->pixels || !texels.origin || texels.width < 1 || texels.height < 1) return;
  const int32_t dw = picture->width;
  const int32_t dh = picture->height;
  // Texels per picture pixel, the same on both axes.
  const double s = std::fmax(double(texels.width) / dw, double(texels.height) / dh);
  // Half of the unused space goes to each side. A 4 x 2 picture in 8 x 8 has s = 0.5, left = 0 and
  // top = 2, so it fills rows 2 to 5.
  const double left = (dw - texels.width / s) * 0.5;
  const double top = (dh - texels.height / s) * 0.5;
  for (int32_t y = 0; y < dh; ++y) {
    for (int32_t x = 0; x < dw; ++x) {
      // floor and not a plain cast: -0.5 would truncate to 0 and smear the first texel into the
      // black band.
      const double sx = std::floor((x - left) * s);
      const double sy = std::floor((y - top) * s);
      if (sx < 0 || sy < 0 || sx >= texels.width || sy >= texels.height) {
        picture->SetPixel(x, y, 0, 0, 0);
        continue;
      }
      const uint8_t* t = texels.At(int32_t(sx), int32_t(sy));
      auto scaled = [brightness](uint8_t c) {
        const int64_t v = (int64_t(c) * brightness) >> 8;
        return int32_t(v < 0 ? 0 : v > 255 ? 255 : v);
      };
      // Texels are stored blue first, while SetPixel takes red first.
      picture->SetPixel(x, y, scaled(t[2]), scaled(t[1]), scaled(t[0]));
    }
  }
}

void FormatPictureSize(char* out, int32_t outSize, int32_t width, int32_t height, int32_t depth) {
  std::snprintf(out, size_t(outSize), "%dx%dx%d", int(width), int(height), int(depth));
}

bool EditButtonEnabled(const MaterialChannel* channel, bool movieTimingAllowed) {
  if (!channel || !channel->tex[0]) return false;
  // Shader values enable the button whatever the key is; without values, only key 0 together with
  // movie timing does.
  return channel->data.count > 0 || (channel->data.key == 0 && movieTimingAllowed);
}

int32_t HighlightColumnHeight(int32_t i, int32_t w, int32_t h, float width, float height) {
  // Two pixels wide would divide by (w - 1) / 2 = 0.
  if (w < 3 || h < 3 || i < 1 || i > w - 1) return 0;
  const double x = double(i - w / 2) / double((w - 1) / 2);
  const double s = 0.001 + 5.0 * double(width) * double(width);
  // The bell's own value at x = -1 and x = 1. Subtracting it and dividing by 1 - floor brings the
  // curve to zero there while the peak stays at height.
  const double floor = std::exp(-5.0 / (s * s));
  const double y = double(height) * (std::exp(-5.0 * (x / s) * (x / s)) - floor) / (1.0 - floor);
  const double e = double(h - 2) * y;
  // Negated so that NaN also gives no column.
  if (!(e >= 1.0)) return 0;
  return e < double(h - 2) ? int32_t(e) : h - 2;
}

void DrawHighlightCurve(Bitmap* picture, float width, float height) {
  if (!picture || !picture->pixels) return;
  const int32_t w = picture->width;
  const int32_t h = picture->height;
  picture->Clear(kWindowGrey, kWindowGrey, kWindowGrey);
  for (int32_t x = 0; x < w; ++x) {
    picture->SetPixel(x, 0, 0, 0, 0);
    picture->SetPixel(x, h - 1, 0, 0, 0);
  }
  for (int32_t y = 0; y < h; ++y) {
    picture->SetPixel(0, y, 0, 0, 0);
    picture->SetPixel(w - 1, y, 0, 0, 0);
  }
  for (int32_t i = 1; i <= w - 1; ++i) {
    const int32_t e = HighlightColumnHeight(i, w, h, width, height);
    // Since e is at most h - 2, the column starts at row 1 or lower and leaves both the top and
    // the bottom frame rows black.
    for (int32_t y = h - e - 1; e > 0 && y <= h - 2; ++y) picture->SetPixel(i, y, 255, 255, 255);
  }
}

}  // namespace vorlan
