/*
 * Rations the input polls of long work and answers between its steps whether a quit or an Escape
 * ends it.
 */
#include "platform/gui/key_state_poller.h"

#include <chrono>

#include "platform/gui/dialog_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/thread.h"

namespace vorlan {

// A tap made before the work began does not count as new.
KeyStatePoller::KeyStatePoller() : escapes_(KeyPressCount(VK_ESCAPE)) {}

void KeyStatePoller::Poll() {
  using namespace std::chrono;
  const int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  if (polled_ && now - last_ < kIntervalMs) return;
  polled_ = true;
  last_ = now;
  PollKeyState();
}

bool KeyStatePoller::StopRequested(DialogWindow* window) {
  Poll();
  const uint32_t escapes = KeyPressCount(VK_ESCAPE);
  const bool tapped = escapes != escapes_;
  // Stored before the returns below, so a tap typed into another window is spent and cannot stop a
  // later call.
  escapes_ = escapes;
  if (QuitFlag) return true;
  if (!window) return false;
  // Held: the window's own answer, which counts Escape only while it is in front.
  const bool stop = (tapped && window->IsForeground()) || window->IsKeyDown(VK_ESCAPE);
  if (stop) keys_.DropEscape();
  return stop;
}

}  // namespace vorlan
