#pragma once
// Driving a module's shader dialog on the offscreen platform: typing into its
// fields, running steps once the modal dialog shows, waiting for a preview
// picture and comparing it with the module's colour function.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/shader_dialog.h"
#include "platform/math/vector.h"

namespace vorlan::test {

// As the user types: the field's change notice reaches the dialog.
inline void TypeInto(ShaderDialog* dialog, int32_t item, const char* text) {
  static_cast<QLineEdit*>(dialog->GetControl(item))->setText(text);
}

// Runs the steps on the shader dialog once it shows; a dialog still open after
// them is cancelled.
inline void WhenShaderDialogOpens(std::function<void(ShaderDialog*)> steps) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, steps] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* open = dynamic_cast<ShaderDialog*>(DialogWindow::GetWindowObject(widget));
      if (!open || !open->IsOpen()) continue;
      poll->stop();
      poll->deleteLater();
      steps(open);
      if (open->IsOpen()) open->SendCommand(2);
      return;
    }
  });
  poll->start(5);
}

inline bool WaitUntil(const std::function<bool()>& done) {
  for (int32_t i = 0; i < 3000 && !done(); ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

inline int32_t PreviewByte(float c) {
  return int32_t((c < 0.0f ? 0.0f : c > 1.0f ? 1.0f : c) * 255.99f);
}

// The shown picture is the colour function with a zero footprint at the time:
// v = y / H when the module flips its preview, else 1 - y / H.
inline bool PreviewShows(ShaderDialog* dialog, channel_shader_kit::ChannelColorFunction colour,
                         const ShaderData* data, bool flipped, float time) {
  Bitmap* picture = dialog->GetShownBitmap();
  const int32_t w = picture->width, h = picture->height;
  for (int32_t y = 0; y < h; y += 7) {
    for (int32_t x = 0; x < w; x += 5) {
      const float v = flipped ? float(y) / float(h) : 1.0f - float(y) / float(h);
      Vector expected;
      colour(&expected, data, float(x) / float(w), v, 0.0f, 0.0f, time);
      int16_t r, g, b;
      picture->GetRgb(x, y, &r, &g, &b);
      if (r != PreviewByte(expected.x) || g != PreviewByte(expected.y) ||
          b != PreviewByte(expected.z)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace vorlan::test
