/*
 * Shows the progress of a render in a dialog window as a percentage and a line of elapsed time,
 * frame number and status. Begin must come first, as it sets the frame range and the window;
 * SetFrame only stores its text, which the next SetStatus or SetPercent displays. End lets go of
 * the window, after which calls that would draw return at once.
 */
#include "render/render_progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/gui/dialog_window.h"
#include "platform/gui/value_fields.h"
#include "platform/os/hook.h"
#include "platform/os/res_string.h"

namespace vorlan {
namespace {

uint32_t SteadyTicks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constinit Hook<RenderProgress::TickSource> tickSource(&SteadyTicks);

}  // namespace

RenderProgress::TickSource RenderProgress::SetTickSource(TickSource source) {
  return tickSource.Set(source);
}

uint32_t RenderProgress::Now() { return tickSource.Call(); }

// Needs 16 bytes at out. Padding spaces become zeros: 3723000 ms gives " 1: 2: 3" and then
// "01:02:03".
void RenderProgress::FormatElapsed(uint32_t elapsedMs, char* out) {
  std::snprintf(out, 16, "%2lu:%2lu:%2lu", static_cast<unsigned long>(elapsedMs / 3600000u),
                static_cast<unsigned long>(elapsedMs / 60000u % 60u),
                static_cast<unsigned long>(elapsedMs / 1000u % 60u));
  for (char* c = out; *c; ++c) {
    if (*c == ' ') *c = '0';
  }
}

void RenderProgress::Begin(DialogWindow* window, const Time& start, const Time& end, int32_t rate,
                           const UnitSettings* units) {
  current_ = start;
  inSeconds_ = 0;
  rate_ = rate;
  // Without a usable rate the frames are counted as whole seconds, and SetFrame leaves out the
  // formatted time.
  if (rate_ <= 0) {
    rate_ = 1;
    inSeconds_ = 1;
  }
  firstFrame_ = start.GetFrame(rate_);
  lastFrame_ = end.GetFrame(rate_);
  startTick_ = Now();
  pausedAt_ = 0;
  updated_ = false;
  lastPercent_ = 0;
  units_ = units;
  frameText_[0] = 0;
  status_[0] = 0;
  window_ = window;
}

void RenderProgress::SetFrame(const Time& t) {
  current_ = t;
  if (firstFrame_ == lastFrame_) {
    frameText_[0] = 0;
    return;
  }
  // Counted from 1: in a range of frames 1 to 5, frame 3 reads 3/5.
  const long number = static_cast<long>(t.GetFrame(rate_)) - firstFrame_ + 1;
  const long count = static_cast<long>(lastFrame_) - firstFrame_ + 1;
  char time[kFieldTextSize] = {};
  if (units_ && !inSeconds_) FormatTime(rate_, *units_, t.Get(), time);
  char full[sizeof(frameText_) + kFieldTextSize + 8];
  if (time[0]) {
    std::snprintf(full, sizeof(full), "  %ld/%ld (%s)", number, count, time);
  } else {
    std::snprintf(full, sizeof(full), "  %ld/%ld", number, count);
  }
  // Cut to what frameText_ holds, terminator included.
  const size_t length = std::min(std::strlen(full), sizeof(frameText_) - 1);
  std::memcpy(frameText_, full, length);
  frameText_[length] = 0;
}

void RenderProgress::SetStatus(int32_t stringId, const char* text) {
  DialogWindow* window = window_.load();
  if (!window) return;
  lastPercent_ = 0;
  if (text) {
    std::snprintf(status_, sizeof(status_), " %s", text);
  } else if (stringId) {
    char loaded[256] = {};
    LoadResString(stringId, loaded);
    std::snprintf(status_, sizeof(status_), " %s", loaded);
  } else {
    status_[0] = 0;
  }
  window->SetProgress(0, 0);
  UpdateText(0, 1);
}

void RenderProgress::SetPercent(double fraction) {
  DialogWindow* window = window_.load();
  if (!window) return;
  double scaled = fraction * 100.0;
  // NaN and negative fractions show 0.
  int32_t p = scaled > 0.0 ? (scaled < 100.0 ? static_cast<int32_t>(scaled) : 100) : 0;
  const uint32_t now = Now();
  // An update that does not raise the percentage is dropped within kQuietMs of the last one;
  // updated_ lets the very first through.
  if (p <= lastPercent_.load() && updated_.load() && now - lastUpdate_.load() < kQuietMs) return;
  lastPercent_ = p;
  window->SetProgress(p, 1);
  UpdateText(0, 1);
}

void RenderProgress::UpdateText(int32_t final, int32_t notify) {
  DialogWindow* window = window_.load();
  if (!window) return;
  const uint32_t now = Now();
  lastUpdate_ = now;
  updated_ = true;
  // Room for all three parts at full length, so the appending below cannot overflow.
  char text[16 + sizeof(frameText_) + sizeof(status_)];
  FormatElapsed(now - startTick_, text);
  if (!final) {
    std::strcat(text, frameText_);
    std::strcat(text, status_);
  }
  window->SetStatusText(text, notify);
}

void RenderProgress::Pause() { pausedAt_ = Now() - startTick_; }

void RenderProgress::Resume() {
  // Moves the start forward by the pause: begun at 1000 and paused at 5000, a resume at 9000 sets
  // it to 5000, and the elapsed time goes on from 4000.
  startTick_ = Now() - pausedAt_;
  pausedAt_ = 0;
}

void RenderProgress::End(int32_t final) {
  DialogWindow* window = window_.load();
  if (!window) return;
  window->SetProgress(-1, 0);
  if (final) {
    UpdateText(1, 1);
  } else {
    window->ClearStatus();
  }
  window_ = nullptr;
}

}  // namespace vorlan
