#pragma once
// Bubble help: a small yellow box with a window's explanation of the point
// under the pointer. The timer step checks the pointer; once it has rested on
// one point of one window for two checks in a row, that window's BubbleText
// is shown until the pointer leaves the text's part or any input comes.
#include <cstdint>

#include "platform/gui/dialog_window.h"

namespace vorlan {

class BubbleHelpWindow : public DialogWindow {
 public:
  static constexpr int32_t kTextSize = 512;

  BubbleHelpWindow() : DialogWindow(kBubbleTemplate) {}
  ~BubbleHelpWindow() override { Close(); }

  int32_t GetTemplate() override;
  // Takes no input, so its own moves never hide it.
  int32_t Translate(int32_t message, int32_t first, int32_t second) override;
  void Redraw() override;
  int32_t MinSize(int32_t* width, int32_t* height) override;  // 1 x 1

  // Stores the screen point and text (null empties it). A window that is not
  // open is only opened; an open one is sized to the text, placed below the
  // point within the desktop and shown without activation.
  virtual void ShowText(int32_t x, int32_t y, const char* text);

  const char* Text() const { return text_; }

 protected:
  int32_t x_ = 0, y_ = 0;
  char text_[kTextSize] = {};
};

// Start-up: clears the marks, opens the window without showing anything and
// installs the check and the hiding.
void InitBubbleHelp();
// Teardown, and when switched off: closes the window.
void CloseBubbleHelp();
// Any input but the timer hides a shown bubble.
void HideBubbleHelp();
// Off closes the window; on at start.
void EnableBubbleHelp(bool on);
// The timer's check (at most every 800 ms).
void BubbleHelpCheck();

BubbleHelpWindow& GetBubbleHelpWindow();

// How the check finds the pointer; tests place it. The default reads the
// desktop's pointer.
using PointerReader = void (*)(int32_t* screenX, int32_t* screenY);
PointerReader SetBubblePointerReader(PointerReader reader);

}  // namespace vorlan
