#include "platform/gui/modal_stack.h"

#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "platform/gui/key_state.h"
#include "platform/os/thread.h"

namespace vorlan {

namespace {

// Looks at the QuitFlag while the loop of the window runs.
class QuitLook {
 public:
  explicit QuitLook(QWidget* loopWindow) {
    QObject::connect(&look_, &QTimer::timeout, loopWindow, [loopWindow] {
      if (!QuitFlag) return;
      // A dialog is rejected (its exec answers cancel); a menu closes unchosen.
      if (auto* dialog = qobject_cast<QDialog*>(loopWindow)) dialog->reject();
      else loopWindow->close();
    });
    look_.start(kQuitLookMs);
  }

 private:
  QTimer look_;
};

}  // namespace

int ExecUnlessQuit(QDialog* dialog) {
  if (Quitting()) return QDialog::Rejected;
  QuitLook look(dialog);
  const int answer = dialog->exec();
  return Quitting() ? int(QDialog::Rejected) : answer;
}

QAction* ExecUnlessQuit(QMenu* menu, const QPoint& at) {
  if (Quitting()) return nullptr;
  QuitLook look(menu);
  QAction* chosen = menu->exec(at);
  return Quitting() ? nullptr : chosen;
}

bool Quitting() { return QuitFlag != 0; }

int32_t ModalStack::Push(QWidget* owner) {
  if (depth_ >= kDepth) return 0;
  entries_[depth_++] = {nullptr, owner};
  return 1;
}

void ModalStack::Pop() {
  if (depth_ == 0) return;
  entries_[--depth_] = {};
  // The box's loop dropped the key events of the windows behind it.
  SyncModifierKeys();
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
