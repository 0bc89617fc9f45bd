#pragma once
// Which keys and mouse buttons are down now. Qt reports no asynchronous key
// state, so an application event filter follows presses and releases.
#include <cstdint>

class QEvent;

namespace vorlan {

// Installs the filter (GUI thread, needs the application); repeats do nothing.
void InstallKeyState();
// Virtual key, or 1 / 2 for the left / right mouse button.
bool KeyStateDown(int32_t key);
// Follows one key or button event. A filter that takes input away from the
// program (a drag's grab) passes what it swallows here, so that Shift, Ctrl and
// the button stay known.
void TrackKeyState(const QEvent* e);
// Forgets every key (the program lost the keyboard).
void ClearKeyState();

// For loops that poll the keys and buttons (drags, the walkthrough, a held
// icon): brings the key state up to date, as the keyboard's own state is on
// other systems. The input that arrived is taken into the key state and kept
// from every window (the drain that ends such a loop would drop it anyway, and
// a key reaching its window mid-drag would run a command); paint, timers,
// sockets and posted events run, so a quit request lands. GUI thread only.
void PollKeyState();
// One turn of a loop that waits on the key state: PollKeyState after resetting
// the message ring, then a millisecond's rest.
void WaitOnKeyState();

// Long work on the GUI thread that Escape or a quit may end (a load's run up
// to its time, an emitter's replay, material previews, a file count) asks
// Poll between its steps: the first time it polls at once, then at most every
// kIntervalMs, so that a run of tiny steps loses nothing to the looks and a key
// still lands within a fraction of a second. The caller then reads the key
// state and the QuitFlag.
class KeyStatePoller {
 public:
  static constexpr int64_t kIntervalMs = 50;
  void Poll();

 private:
  int64_t last_ = 0;
  bool polled_ = false;
};

}  // namespace vorlan
