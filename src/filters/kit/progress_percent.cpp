#include "filters/kit/progress_percent.h"

#include <cmath>

#include "platform/os/progress_target.h"

namespace vorlan {

void ShowProgressPercent(ProgressTarget* window, float done, float total) {
  if (!window || total == 0.0f) return;
  const double percent = double(done) / double(total) * 100.0;
  if (std::isnan(percent)) return;
  // The bar shows -1 .. 100; clamping first keeps the conversion defined.
  window->SetProgress(int32_t(std::fmax(-1.0, std::fmin(100.0, percent))), 1);
}

}  // namespace vorlan
