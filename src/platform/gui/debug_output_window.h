#pragma once
// The developer's output window: a list box of printed lines, newest selected.
// One static object lives as long as the program; teardown closes it.
#include <cstdint>

#include "platform/gui/dialog_window.h"

namespace vorlan {

class DebugOutputWindow : public DialogWindow {
 public:
  static constexpr int32_t kTemplate = 100;
  static constexpr int32_t kList = 101;
  // Longest line of one print, without the terminator.
  static constexpr int32_t kLineLength = 199;

  DebugOutputWindow() : DialogWindow(kTemplate) {}
  ~DebugOutputWindow() override { Close(); }

  int32_t GetTemplate() override;
  // Stretches the list over the whole client area.
  int32_t Resized() override;

  // Formats printf-style, appends the line and selects it; nothing while closed.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

DebugOutputWindow& GetDebugOutputWindow();
// The teardown step.
void CloseDebugOutputWindow();

}  // namespace vorlan
