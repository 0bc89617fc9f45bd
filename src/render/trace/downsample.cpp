/*
 * Reduces oversampled lines to one pixel row by a weighted integer mean. DownsampleRow decides
 * whether to filter; FilterRow picks the sample line for each kernel row, then sums, rounds and
 * distributes the bytes pixel by pixel. The context carries all the state, and the row's sample
 * lines must already be in its ring.
 */
#include "render/trace/downsample.h"

#include <algorithm>

#include "platform/bitmaps/render_image.h"
#include "platform/gui/dialog_window.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"

namespace vorlan {
namespace {

// Colour, alpha, glow and depth sums of one pixel.
constexpr int32_t kMaxSums = 6;

void FilterRow(RenderContext& c, int32_t a) {
  const RenderParams& p = c.params;
  const FilterWeights& kernel = c.filter;
  // The row and column tables below have room for kFilterTableSide entries each.
  if (kernel.rows > kFilterTableSide || kernel.columns > kFilterTableSide) return;
  const int32_t g = p.oversampling;
  const int32_t bytes = c.bytesPerSample;
  const int32_t sums = std::min(bytes, kMaxSums);
  // Kernel rows above the lines this band rendered repeat its first one.
  const int32_t first = std::max(g * (c.firstLine - c.lookBack), 0);
  const uint8_t* rows[kFilterTableSide];
  for (int32_t k = 0; k < kernel.rows; ++k) {
    const int32_t line = std::max(g * (a + 1) - kernel.rows + k, first);
    rows[k] = c.sampleRows[line % c.ringSize];
    if (!rows[k]) return;
  }
  const int32_t firstColumn = c.projection->firstColumn;
  const int32_t lastColumn = c.projection->lastColumn;
  // Adding half the weight sum rounds to nearest: a sum of 7 with total weight 4 gives (7 + 2) / 4
  // = 2.
  const int32_t half = kernel.sum / 2;
  const int32_t total = std::max(kernel.sum, 1);
  const int32_t alphaAt = 3;
  // Optional bytes close up when one is absent: without alpha, glow moves to byte 3 and depth to
  // byte 4.
  const int32_t glowAt = alphaAt + (c.scene.alphaChannel ? 1 : 0);
  const int32_t depthAt = glowAt + (c.glowImage ? 1 : 0);
  int32_t columns[kFilterTableSide];
  for (int32_t x = p.x1; x <= p.x2; ++x) {
    // Kernel columns outside the region repeat its edge column.
    const int32_t start = g * x - kernel.halfWidth;
    for (int32_t j = 0; j < kernel.columns; ++j) columns[j] = std::clamp(start + j, firstColumn, lastColumn);
    int32_t sum[kMaxSums] = {};
    for (int32_t k = 0; k < kernel.rows; ++k) {
      for (int32_t j = 0; j < kernel.columns; ++j) {
        const int32_t w = kernel.weights[k][j];
        const uint8_t* sample = rows[k] + int64_t(columns[j]) * bytes;
        for (int32_t b = 0; b < sums; ++b) sum[b] += w * sample[b];
      }
    }
    int32_t value[kMaxSums] = {};
    for (int32_t b = 0; b < sums; ++b) value[b] = (sum[b] + half) / total;
    if (c.output) {
      c.output->SetPixel(x + p.paneLeft, a + p.paneTop, value[0], value[1], value[2]);
      if (c.scene.alphaChannel) c.output->SetChannelPixel(c.scene.alphaChannel, x, a, value[alphaAt]);
      if (c.scene.depthChannel) c.output->SetChannelPixel(c.scene.depthChannel, x, a, value[depthAt]);
    }
    if (c.glowImage) {
      // Only the intensity is filtered; number, radius and strength stay.
      uint8_t pixel[4] = {};
      c.glowImage->GetPixelBytes(x, a, pixel);
      pixel[0] = uint8_t(value[glowAt]);
      c.glowImage->SetPixelBytes(x, a, pixel);
    }
  }
}

}  // namespace

void DownsampleRow(RenderContext* context, int32_t a) {
  RenderContext& c = *context;
  if (c.params.antialiasing != 0 && c.ringSize > 0 && c.projection) FilterRow(c, a);
  // Sent even if the filter returned early.
  if (c.pictureWindow) SendRedrawPart(c.pictureWindow, a + c.params.paneTop);
}

}  // namespace vorlan
