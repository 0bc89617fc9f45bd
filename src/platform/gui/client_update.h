#pragma once
// Asks for a repaint of part of a window's client area, except from inside
// its own paint handler or an owner-drawn control's, where the drawing is
// already being shown and another request would paint for ever.
#include <QRect>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"

namespace vorlan {

inline void UpdateClient(DialogWindow* window, const QRect& part = QRect()) {
  DialogWidget* widget = DialogWidget::Of(window->GetHwnd());
  if (!widget) return;
  ClientArea* client = widget->Client();
  if (client->testAttribute(Qt::WA_WState_InPaintEvent) || widget->PaintingItem()) return;
  if (part.isNull()) {
    client->update();
  } else {
    client->update(part);
  }
}

}  // namespace vorlan
