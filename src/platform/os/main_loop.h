#pragma once
// The one step that every loop waiting for the user calls (the main window's
// loop, modal dialogs, tracking loops) until its own end or the QuitFlag. It
// delivers the application events, the messages put aside for busy windows and
// the pending Qt events, in that order.
#include <cstdint>

class QEvent;
class QObject;
class QWidget;

namespace vorlan {

// 1: leave your loop (the QuitFlag after the step).
int32_t MainLoopStep();

// Posts the quit event: when it is handled it sets the QuitFlag and is posted
// once more, so that loops waiting further up wake and end too.
void PostQuitMessage();

// After capture and drag loops: user input queued so far is swallowed until the
// next step; paint and other events go through. Returns the QuitFlag.
int32_t DrainMessages();

// While long operations run: handles pending events except user input (paint
// included). The window is not singled out: Qt paints every window that waits.
// 1 when the application quits.
int32_t PumpPaintMessages(QWidget* window = nullptr);

// The 250 ms timer's step: runs the bubble-help check when more than 800 ms
// passed since the last one. A call made while one runs returns at once.
void TimerTick();
// The same at a given steady-clock time in milliseconds.
void TimerTickAt(int64_t nowMs);
// Forgets the last check, as at start-up: the next tick checks at any time.
void ResetTimerTick();

// Starts the 250 ms timer of the GUI thread that drives TimerTick; 1, or 0 when
// there is no application object. StopTickTimer kills it.
int32_t StartTickTimer();
void StopTickTimer();

// The bubble-help check, filled in by the bubble help. Returns the old hook.
using BubbleHelpCheckHook = void (*)();
BubbleHelpCheckHook SetBubbleHelpCheckHook(BubbleHelpCheckHook hook);

// Keyboard navigation and accelerator translation of a key press before its
// window sees it; true consumes the key. Filled in by the window layer.
using KeyTranslateHook = bool (*)(QObject* receiver, QEvent* keyPress);
KeyTranslateHook SetKeyTranslateHook(KeyTranslateHook hook);

// Makes the main loop's event filter, quit receiver and wait pump ready; the
// steps above call it themselves. Needs the application object.
void InstallMainLoop();

}  // namespace vorlan
