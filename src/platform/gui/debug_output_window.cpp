/*
 * Formats each print into a fixed buffer and adds it as the last item of the list control; without
 * that control Print returns before it formats.
 */
#include "platform/gui/debug_output_window.h"

#include <QListWidget>
#include <cstdarg>

#include "platform/os/c_locale.h"
#include "platform/os/qt_text.h"

namespace vorlan {

int32_t DebugOutputWindow::GetTemplate() {
  return kTemplate;
}

int32_t DebugOutputWindow::Resized() {
  if (QWidget* list = GetControl(kList)) list->setGeometry(0, 0, Width(), Height());
  return 1;
}

void DebugOutputWindow::Print(const char* format, ...) {
  auto* list = qobject_cast<QListWidget*>(GetControl(kList));
  if (!list || !format) return;
  // Room for 199 characters and the terminator; of a text of 1000 characters the first 199 are
  // shown.
  char line[kLineLength + 1];
  va_list args;
  va_start(args, format);
  CLocaleVsnprintf(line, int32_t(sizeof line), format, args);
  va_end(args);
  list->addItem(QStringFromText(line));
  list->setCurrentRow(list->count() - 1);
}

DebugOutputWindow& GetDebugOutputWindow() {
  static DebugOutputWindow window;
  return window;
}

void CloseDebugOutputWindow() {
  GetDebugOutputWindow().Close();
}

}  // namespace vorlan
