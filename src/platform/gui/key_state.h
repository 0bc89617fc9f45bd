#pragma once
// Which keys and mouse buttons are down now. Qt reports no asynchronous key
// state, so an application event filter follows presses and releases.
#include <cstdint>

class QEvent;
class QObject;

namespace vorlan {

class DialogWindow;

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
// How many presses of the key or button have been seen so far. A loop that
// compares counts sees a press and release that one poll let in together.
uint32_t KeyPressCount(int32_t key);

// For loops that poll the keys and buttons (drags, the walkthrough, a held
// icon): brings the key state up to date, as the keyboard's own state is on
// other systems. The input that arrived is taken into the key state and kept
// from every window (the drain that ends such a loop would drop it anyway, and
// a key reaching its window mid-drag would run a command); paint, timers,
// sockets and posted events run, so a quit request lands. A modal loop that
// starts within the pass (a box that a worker asked for) gets its own input,
// so it can be answered. GUI thread only.
void PollKeyState();
// The same pass for a caller that must also see the other events first (the
// script stop watch keeps closes back): `other` answers true for an event it
// took. It is not asked inside a modal loop that started within the pass.
using PollOtherEvent = bool (*)(void* user, QObject* receiver, QEvent* e);
void PollKeyState(PollOtherEvent other, void* user);
// One turn of a loop that waits on the key state: PollKeyState after resetting
// the message ring, then a millisecond's rest.
void WaitOnKeyState();

// Long work on the GUI thread that Escape or a quit may end (a load's run up
// to its time, an emitter's replay, the boolean engine, material previews, a
// file count) keeps one of these and asks StopRequested between its steps.
class KeyStatePoller {
 public:
  static constexpr int64_t kIntervalMs = 50;
  // While one lives, waits of this thread on workers poll as well.
  KeyStatePoller();
  ~KeyStatePoller();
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
  int64_t last_ = 0;
  bool polled_ = false;
  uint32_t escapes_ = 0;
  bool pumping_ = false;
};

}  // namespace vorlan
