/*
 * Pure arithmetic for showing a picture: the zoom factor, the centred rectangle it fills, and the
 * colour of a pixel under the channel switches.
 */
#include "editor/window/output_view.h"

#include <algorithm>

namespace vorlan {

// Zooms 1 to 7 run from 1/8 to 8/1, with 5 as full size; others give 1/1.
void OutputZoomFactor(int32_t zoom, int32_t* multiplier, int32_t* divisor) {
  static constexpr int32_t kMultiplier[kOutputZoomCount] = {1, 1, 1, 1, 1, 2, 4, 8};
  static constexpr int32_t kDivisor[kOutputZoomCount] = {1, 8, 4, 2, 1, 1, 1, 1};
  const bool known = zoom >= 1 && zoom < kOutputZoomCount;
  *multiplier = known ? kMultiplier[zoom] : 1;
  *divisor = known ? kDivisor[zoom] : 1;
}

// At zoom 1, 800x600 in a 640x480 client becomes 100x75 at (270, 202). Zooms outside the table fit
// the picture to the client without enlarging it: 800x600 in 400x400 becomes 400x300 at (0, 50).
OutputRect OutputZoomedRect(int32_t zoom, int32_t pictureWidth, int32_t pictureHeight, int32_t clientWidth,
                            int32_t clientHeight) {
  OutputRect r;
  if (pictureWidth <= 0 || pictureHeight <= 0) return r;
  if (zoom >= 1 && zoom < kOutputZoomCount) {
    int32_t m = 1, d = 1;
    OutputZoomFactor(zoom, &m, &d);
    // Multiplied in 64 bits, so large pictures don't overflow before the division.
    r.width = int32_t(int64_t(m) * pictureWidth / d);
    r.height = int32_t(int64_t(m) * pictureHeight / d);
  } else {
    const double scale = std::min({double(clientWidth) / pictureWidth, double(clientHeight) / pictureHeight, 1.0});
    r.width = std::max(0, int32_t(pictureWidth * scale));
    r.height = std::max(0, int32_t(pictureHeight * scale));
  }
  r.x = std::max(0, (clientWidth - r.width) / 2);
  r.y = std::max(0, (clientHeight - r.height) / 2);
  return r;
}

int32_t OutputShowsPlain(const int32_t* channels) {
  return channels[OUTPUT_RED] && channels[OUTPUT_GREEN] && channels[OUTPUT_BLUE] && !channels[OUTPUT_ALPHA] &&
         !channels[OUTPUT_GREY];
}

// Grey wins over alpha and averages only the enabled colours: red 90 and blue 30 without green
// give 60.
void OutputFilterPixel(const int32_t* channels, int32_t hasAlpha, const uint8_t* rgb, uint8_t alpha, uint8_t* out) {
  if (channels[OUTPUT_GREY]) {
    int32_t sum = 0, shown = 0;
    for (int32_t c = 0; c < 3; ++c) {
      if (!channels[c]) continue;
      sum += rgb[c];
      ++shown;
    }
    const uint8_t mean = uint8_t(shown ? sum / shown : 0);
    out[0] = out[1] = out[2] = mean;
  } else if (channels[OUTPUT_ALPHA] && hasAlpha) {
    out[0] = out[1] = out[2] = alpha;
  } else {
    for (int32_t c = 0; c < 3; ++c) out[c] = channels[c] ? rgb[c] : 0;
  }
}

}  // namespace vorlan
