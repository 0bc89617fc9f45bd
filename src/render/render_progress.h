#pragma once
// The state of a render in a window's status line: elapsed time, the frame out
// of how many, the current step and a percentage bar. The job's thread and the
// render workers call it; it talks to the window only through the window's
// thread-safe status-line operations.
#include <atomic>
#include <cstdint>

#include "scene/time.h"

namespace vorlan {

class DialogWindow;
struct UnitSettings;

class RenderProgress {
 public:
  // The rewrite of an unchanged percentage waits this long.
  static constexpr uint32_t kQuietMs = 2000;

  RenderProgress() = default;

  // rate 0 counts frames in seconds and shows no time text.
  void Begin(DialogWindow* window, const Time& start, const Time& end, int32_t rate,
             const UnitSettings* units);
  void SetFrame(const Time& t);
  // Shows text, or the string of the id when text is null; empty when both are 0.
  void SetStatus(int32_t stringId, const char* text);
  // fraction 0..1 of the current step.
  void SetPercent(double fraction);
  void UpdateText(int32_t final, int32_t notify);
  // Time between the two is not counted (a question to the user).
  void Pause();
  void Resume();
  // final 1 keeps the elapsed time in the status line, 0 clears it.
  void End(int32_t final);

  int32_t IsRunning() const { return window_.load() != nullptr ? 1 : 0; }
  const char* GetFrameText() const { return frameText_; }
  const char* GetStatusText() const { return status_; }

  // Milliseconds of the monotonic clock, as 32 bits that wrap.
  using TickSource = uint32_t (*)();
  // Null puts the steady clock back; answers the stand-in before (null for none).
  static TickSource SetTickSource(TickSource source);
  static uint32_t Now();

  // "hh:mm:ss" with hours not wrapped, into out (at least 16 bytes).
  static void FormatElapsed(uint32_t elapsedMs, char* out);

 private:
  Time current_;
  int32_t inSeconds_ = 0;
  int32_t rate_ = 1;
  int32_t firstFrame_ = 0;
  int32_t lastFrame_ = 0;
  // Workers race on these two; a lost update only delays a redraw.
  std::atomic<int32_t> lastPercent_{0};
  std::atomic<uint32_t> lastUpdate_{0};
  std::atomic<bool> updated_{false};
  uint32_t pausedAt_ = 0;
  uint32_t startTick_ = 0;
  char status_[64] = {};
  char frameText_[64] = {};
  const UnitSettings* units_ = nullptr;
  std::atomic<DialogWindow*> window_{nullptr};
};

}  // namespace vorlan
