#pragma once
// For tests: answers the texture error dialog once it opens on the GUI thread,
// keeping the lines it showed.
#include <QObject>
#include <QTimer>
#include <string>

#include "render/render_info_dialog.h"

namespace vorlan::testing {

struct RenderInfoAnswerer {
  int32_t button = 1;
  std::string lines[kRenderInfoLines];
  bool answered = false;

  void ArmOn(QObject* context) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
      RenderInfoDialog* dialog = RenderInfoDialog::GetOpen();
      if (!dialog) return;
      for (int32_t i = 0; i < kRenderInfoLines; ++i) {
        char text[300] = {};
        dialog->GetText(kRenderInfoFirstLine + i, text, sizeof(text));
        lines[i] = text;
      }
      answered = true;
      timer->stop();
      dialog->SendCommand(button);
    });
    timer->start(1);
  }
};

}  // namespace vorlan::testing
