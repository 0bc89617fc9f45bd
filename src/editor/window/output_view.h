#pragma once
// Where the Output window draws its picture and what a pixel shows under the
// channel filter, apart from the window.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kOutputZoomCount = 8;
// Pictures with a side above this are always shown fitted.
inline constexpr int32_t kOutputMaxZoomedSide = 2000;

// The factor of zoom 1 to 7 as multiplier / divisor; 1/1 for anything else.
void OutputZoomFactor(int32_t zoom, int32_t* multiplier, int32_t* divisor);

struct OutputRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The picture's place in the client: zoom 1-7 at its factor, zoom 0 scaled to
// fit but never enlarged; centred, never left of or above the client.
OutputRect OutputZoomedRect(int32_t zoom, int32_t pictureWidth, int32_t pictureHeight, int32_t clientWidth,
                            int32_t clientHeight);

// The channel flags in the layout record's order.
enum : int32_t { OUTPUT_RED, OUTPUT_GREEN, OUTPUT_BLUE, OUTPUT_ALPHA, OUTPUT_GREY };

// 1 when every colour channel is shown plainly, so the picture is drawn as it is.
int32_t OutputShowsPlain(const int32_t* channels);
// The shown colour of a pixel: greyscale is the mean of the shown colour
// channels, alpha (when the picture has one) every component, else the hidden
// channels are 0.
void OutputFilterPixel(const int32_t* channels, int32_t hasAlpha, const uint8_t* rgb, uint8_t alpha, uint8_t* out);

}  // namespace vorlan
