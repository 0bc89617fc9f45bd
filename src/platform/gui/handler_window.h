#pragma once
// A window whose menu checks and size changes an outside object follows.
#include <cstdint>

#include "platform/gui/dialog_window.h"

namespace vorlan {

class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  // A menu item was checked or unchecked; the answer is CheckMenuItem's.
  virtual int32_t MenuChecked(int32_t id, int32_t state) = 0;
  // The window was resized or moved.
  virtual void WindowChanged(DialogWindow* window) = 0;
};

class HandlerWindow : public DialogWindow {
 public:
  HandlerWindow() = default;
  explicit HandlerWindow(int32_t templateId) : DialogWindow(templateId) {}

  // With a handler, its answer.
  int32_t CheckMenuItem(int32_t id, bool check) override;
  // Brings the menu states up to date after every handled input event.
  int32_t EndEvent() override;
  int32_t Resized() override;
  int32_t Moved() override;

  // Null detaches.
  virtual void SetHandler(WindowHandler* handler);
  // A palette window opens or closes; 0 refuses.
  virtual int32_t PaletteOpened(DialogWindow* palette);
  virtual int32_t PaletteClosing(DialogWindow* palette);

 protected:
  WindowHandler* handler_ = nullptr;
};

}  // namespace vorlan
