#pragma once
// The console window: the last 81 printed lines, kept also while the window
// is closed, always scrolled to the newest. Prints may come from any thread; they only change the lines and ask
// for a redraw, and the GUI thread alone lays out and draws, reading the lines
// under the global lock.
#include <atomic>
#include <cstdint>

#include "platform/gui/console_lines.h"
#include "platform/gui/scroll_window.h"
#include "platform/os/console.h"

namespace vorlan {

class ConsoleWindow : public ScrollWindow, public Console {
 public:
  static constexpr int32_t kTemplate = 395;

  // Becomes the console that ConsolePrint reaches.
  ConsoleWindow();
  // Frees the lines and stops being the console.
  ~ConsoleWindow() override;

  // Stores the text whether the window is open or not (the lines are
  // allocated at the first print); nothing for an empty text or without lines.
  void Append(const char* text) override;

  int32_t Translate(int32_t message, int32_t first, int32_t second) override;
  void Close() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t CanClose() override;  // 1
  void Redraw() override;
  void GetScrollLayout() override;

 protected:
  ConsoleLines lines_;
  int32_t savedOriginX_ = 0, savedOriginY_ = 0;

 private:
  // Lays the content out anew and scrolls to its end (GUI thread).
  void FollowNewLines();

  std::atomic<bool> open_{false};
  std::atomic<bool> newLine_{false};
};

}  // namespace vorlan
