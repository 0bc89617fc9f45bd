#pragma once
// The modal stack: one entry per running modal dialog, message box or
// requester, naming the modal window (once it started) and its owner. While it
// is not empty only the top modal window takes clicks and activation.
#include <cstdint>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace vorlan {

struct ModalEntry {
  QWidget* modal = nullptr;  // null until the modal window starts
  QWidget* owner = nullptr;
};

class ModalStack {
 public:
  static constexpr int32_t kDepth = 10;

  // 1, or 0 when the stack is full (the run must be refused).
  int32_t Push(QWidget* owner);
  // The run's box has closed: also sets Shift, Ctrl and Alt of the key state
  // from the keyboard (SyncModifierKeys).
  void Pop();
  int32_t Depth() const { return depth_; }
  // The top entry, or null when empty.
  ModalEntry* Top() { return depth_ > 0 ? &entries_[depth_ - 1] : nullptr; }
  // A window starting while a run waits for its window becomes the top modal window.
  void WindowStarted(QWidget* window);
  // A closing window leaves every entry that names it.
  void WindowGone(QWidget* window);

 private:
  ModalEntry entries_[kDepth];
  int32_t depth_ = 0;
};

// The process-wide stack (GUI thread only).
ModalStack& GetModalStack();

// Qt's own modal loops (message boxes, the system requesters, popup menus)
// run exec(), which knows nothing of the quit request: our own loops end on it
// in MainLoopStep, and the program would run on until the box was answered.
// These run exec() unless the program quits already, and end it as cancelled
// within kQuitLookMs once the quit is asked.
constexpr int kQuitLookMs = 50;
// exec()'s answer; QDialog::Rejected on the quit.
int ExecUnlessQuit(QDialog* dialog);
// The chosen item, or none.
QAction* ExecUnlessQuit(QMenu* menu, const QPoint& at);
// The program quits: no box opens, and one that ran answers cancelled.
bool Quitting();

}  // namespace vorlan
