/*
 * Lays the streaks summed in the motion blur buffer over the picture, so the streaks must have
 * been added before. Each pixel's weight decides how much of the picture shows through. A stop
 * ends the loop between lines, and the window is redrawn either way.
 */
#include <algorithm>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/thread.h"
#include "render/context/render_context.h"
#include "render/effects/motion_streak.h"
#include "render/effects/post_effects.h"
#include "render/render_progress.h"

namespace vorlan {
namespace {

constexpr int32_t kFilteringText = 6075;
// Weight of full coverage: 18 contributions of strength 1.
constexpr double kFullWeight = 4608.0;
constexpr double kSumScale = 1.0 / 18.0;

int32_t Channel(double value) { return value > 0.0 ? int32_t(std::min(value, 255.0)) : 0; }

}  // namespace

void CompositeObjectMotionBlur(RenderContext* context, Thread* breakThread) {
  const RenderParams& p = context->params;
  Bitmap* picture = context->output;
  if (!picture || !context->motionBlurBuffer) return;
  if (context->progress) context->progress->SetStatus(kFilteringText, nullptr);
  const double height = std::max(p.height, 1);
  for (int32_t y = 0; y < p.height; ++y) {
    if (breakThread && breakThread->TestBreak()) break;
    for (int32_t x = 0; x < p.width; ++x) {
      const MotionBlurEntry e = ReadMotionBlurEntry(context->motionBlurBuffer, int64_t(y) * p.width + x);
      // No streak touched this pixel, so it stays unchanged.
      if (e.weight == 0) continue;
      const double s[3] = {e.red * kSumScale, e.green * kSumScale, e.blue * kSumScale};
      const double l = e.weight / kFullWeight;
      int16_t pixel[3] = {};
      picture->GetRgb(x + p.paneLeft, y + p.paneTop, &pixel[0], &pixel[1], &pixel[2]);
      int32_t out[3];
      // At half coverage half of the old pixel is added. 36 contributions of strength 1 and red
      // 200 give s = 400 and l = 2, so the result is 200 again.
      for (int32_t k = 0; k < 3; ++k) out[k] = Channel(l > 1.0 ? s[k] / l : s[k] + (1.0 - l) * pixel[k]);
      picture->SetPixel(x + p.paneLeft, y + p.paneTop, out[0], out[1], out[2]);
    }
    if (context->progress) context->progress->SetPercent(y / height);
  }
  SendRedraw(context->pictureWindow);
}

}  // namespace vorlan
