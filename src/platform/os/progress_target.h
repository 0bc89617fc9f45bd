#pragma once
// What a long file operation reports its progress to: the status bar of a window.
// The window layer implements it; tests record the calls.
#include <cstdint>

namespace vorlan {

class ProgressTarget {
 public:
  // percent 0 to 100; show 1 redraws at once.
  virtual void SetProgress(int32_t percent, int32_t show) = 0;
  // One step of the busy spinner, for work of unknown length.
  virtual void StepBusy() = 0;
  virtual void ClearStatus() = 0;

 protected:
  ~ProgressTarget() = default;
};

}  // namespace vorlan
