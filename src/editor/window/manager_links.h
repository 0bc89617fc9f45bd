#pragma once
// The calls the windows beside the main window make into it, one layer for
// each kind of call, so that a window's link adds only what is its own.
#include <cstdint>

#include "editor/window/ctrl_key_maps.h"

namespace vorlan {

class DialogWindow;
class Time;

// What the links do in the main window; nothing without an editor window.
void StopMainDrawing(DialogWindow* mainWindow);
// Hands the command to the main window; 1.
int32_t ForwardToMain(DialogWindow* mainWindow, int32_t id);
void SetMainDocumentTime(DialogWindow* mainWindow, const Time& time, int32_t quantize);
void RedrawMainViews(DialogWindow* mainWindow, int32_t asynchronous, int32_t timeLimit,
                     int32_t staticIntoFront);
// 1 when an object is active, else the message and 0 (editor_window.h).
int32_t RequireActiveObject(DialogWindow* window);

// Drawing stops and commands go on to the main window.
template <class Host>
class MainWindowLink : public Host {
 public:
  explicit MainWindowLink(DialogWindow* mainWindow) : mainWindow_(mainWindow) {}
  void StopDrawing() override { StopMainDrawing(mainWindow_); }
  int32_t ForwardCommand(int32_t id) override { return ForwardToMain(mainWindow_, id); }

 protected:
  DialogWindow* mainWindow_;
};

// Keys go through the window's own Ctrl-key map.
template <class Host>
class KeyedLink : public MainWindowLink<Host> {
 public:
  KeyedLink(DialogWindow* mainWindow, CtrlKeyMap keys) : MainWindowLink<Host>(mainWindow), keys_(keys) {}
  int32_t MapKey(int32_t key, int32_t ctrl, int32_t shift, int32_t* command) override {
    return keys_(key, ctrl, shift, command);
  }

 private:
  CtrlKeyMap keys_;
};

// A command that needs an active object asks the main window for one.
template <class Base>
class ActiveObjectLink : public Base {
 public:
  using Base::Base;
  int32_t RequireActiveObject() override { return vorlan::RequireActiveObject(this->mainWindow_); }
};

// The time windows set the document's time and redraw the views.
template <class Base>
class TimeLink : public Base {
 public:
  using Base::Base;
  void SetDocumentTime(const Time& time, int32_t quantize) override {
    SetMainDocumentTime(this->mainWindow_, time, quantize);
  }
  void RedrawViews(int32_t asynchronous, int32_t timeLimit, int32_t staticIntoFront) override {
    RedrawMainViews(this->mainWindow_, asynchronous, timeLimit, staticIntoFront);
  }
};

}  // namespace vorlan
