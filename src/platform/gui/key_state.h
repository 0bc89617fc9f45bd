#pragma once
// Which keys and mouse buttons are down now. Qt reports no asynchronous key
// state, so an application event filter follows presses and releases.
#include <cstdint>
#include <vector>

class QEvent;
class QObject;
class QWidget;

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
// Shift, Ctrl and Alt as the keyboard holds them now. A box's modal loop drops
// the key events of the windows it blocks, a modifier's release among them
// when a quick chord opened the box (Ctrl+O let go before the box had the
// focus): every box that closes sets them again from the keyboard.
void SyncModifierKeys();
// A key that long work kept and handed on after it (LongWorkKeys): it was
// counted when it was typed, so it leaves the key state alone. Counted again,
// a replayed Escape would stop the next long work a replayed key starts.
bool IsReplayedKey(const QEvent* e);
// How many presses of the key or button have been seen so far. A loop that
// compares counts sees a press and release that one poll let in together.
uint32_t KeyPressCount(int32_t key);

// For loops that poll the keys and buttons (drags, the walkthrough, a held
// icon): brings the key state up to date, as the keyboard's own state is on
// other systems. The input that arrived is taken into the key state and kept
// from every window (the drain that ends such a loop would drop it anyway, and
// a key reaching its window mid-drag would run a command; long work hands its
// keys on when it ends, see LongWorkKeys); paint, timers, sockets and posted
// events run, so a quit request lands. A modal loop that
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

// One run of long work on the GUI thread (a KeyStatePoller or a script's run
// holds one). While it lives, the polls keep the key presses and releases they
// take, in the order typed, and its end posts them to their windows, as the
// keyboard's queue keeps them for the end of the work on other systems
// (IsReplayedKey). Mouse input stays taken: a click handed on later would land
// on what the work changed meanwhile. Auto-repeats are dropped, so a held key runs its command once.
// A run inside another of the same loop hands its keys on to that one; a run
// inside a box opened during the work posts them when it ends, while the box
// still takes them. A quit drops them. GUI thread only; elsewhere it is idle.
class LongWorkKeys {
 public:
  LongWorkKeys();
  ~LongWorkKeys();
  LongWorkKeys(const LongWorkKeys&) = delete;
  LongWorkKeys& operator=(const LongWorkKeys&) = delete;
  // The Escape that stopped the work stays with it.
  void DropEscape() { dropEscape_ = true; }
  // The polls put each input event they take here.
  void Keep(QObject* receiver, const QEvent* e);
  // The innermost run, or null.
  static LongWorkKeys* Current();

  // Where a loop runs: the modal stack's depth and Qt's modal and popup widget.
  struct LoopMark {
    int32_t depth = 0;
    QWidget* modal = nullptr;
    QWidget* popup = nullptr;
    static LoopMark Now();
    // A modal loop started since `outer` was taken.
    bool Inside(const LoopMark& outer) const;
  };
  const LoopMark& Loop() const { return loop_; }

 private:
  struct Kept;
  std::vector<Kept> kept_;
  LongWorkKeys* outer_ = nullptr;
  LoopMark loop_;
  bool active_ = false;
  bool dropEscape_ = false;
};

// Long work on the GUI thread polls now (not from a box opened inside it):
// the main loop's waits on workers poll as well, so that Escape still lands.
bool LongWorkPolls();

}  // namespace vorlan
