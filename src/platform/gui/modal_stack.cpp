#include "platform/gui/modal_stack.h"

#include <QDialog>
#include <QWidget>

#include "platform/os/thread.h"

namespace vorlan {

QuitEndsLoop::QuitEndsLoop(QWidget* loopWindow) {
  QObject::connect(&look_, &QTimer::timeout, loopWindow, [loopWindow] {
    if (!QuitFlag) return;
    // A dialog is rejected (its exec answers cancel); a menu closes unchosen.
    if (auto* dialog = qobject_cast<QDialog*>(loopWindow)) dialog->reject();
    else loopWindow->close();
  });
  look_.start(kLookMs);
}

bool QuitEndsLoop::Ends() { return QuitFlag != 0; }

int32_t ModalStack::Push(QWidget* owner) {
  if (depth_ >= kDepth) return 0;
  entries_[depth_++] = {nullptr, owner};
  return 1;
}

void ModalStack::Pop() {
  if (depth_ > 0) entries_[--depth_] = {};
}

void ModalStack::WindowStarted(QWidget* window) {
  // Only the window the run waits for: one opened from inside it later is modeless.
  if (ModalEntry* top = Top(); top && !top->modal) top->modal = window;
}

void ModalStack::WindowGone(QWidget* window) {
  for (int32_t i = 0; i < depth_; ++i) {
    if (entries_[i].modal == window) entries_[i].modal = nullptr;
    if (entries_[i].owner == window) entries_[i].owner = nullptr;
  }
}

ModalStack& GetModalStack() {
  static ModalStack stack;
  return stack;
}

}  // namespace vorlan
