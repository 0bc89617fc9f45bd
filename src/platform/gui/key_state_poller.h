#pragma once
// The stop test of long work on the GUI thread.
#include <cstdint>

#include "platform/gui/key_state.h"

namespace vorlan {

class DialogWindow;

// Long work on the GUI thread that Escape or a quit may end (a load's run up
// to its time, an emitter's replay, the boolean engine, material previews, a
// file count) keeps one of these and asks StopRequested between its steps.
// The keys typed meanwhile reach their windows when it ends (LongWorkKeys).
class KeyStatePoller {
 public:
  static constexpr int64_t kIntervalMs = 50;
  KeyStatePoller();
  KeyStatePoller(const KeyStatePoller&) = delete;
  KeyStatePoller& operator=(const KeyStatePoller&) = delete;
  // Lets the input in: the first time at once, then at most every
  // kIntervalMs, so that a run of tiny steps loses nothing to the looks and
  // a key still lands within a fraction of a second.
  void Poll();
  // Poll, then: the quit was asked, or Escape went down since the last call
  // (however briefly) or is held, while `window` is the foreground window.
  // Without a window only the quit counts.
  bool StopRequested(DialogWindow* window);

 private:
  LongWorkKeys keys_;
  int64_t last_ = 0;
  bool polled_ = false;
  uint32_t escapes_ = 0;
};

}  // namespace vorlan
