#pragma once
// Shared by the managers' drop tests: a drag from one window to another played
// with the mouse as the desktop delivers it, and answers to what the drop then
// asks, given as clicks on the buttons of the dialog or message box. A click
// only arrives when the drag holds no input any more; a dialog that never gets
// it is closed unanswered after a while, so no test waits on it.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/window_test_support.h"

namespace vorlan::testing {

// Presses at from in the source's client area, moves past the drag threshold
// and over the global point to, runs during (a key, say), and releases there.
inline void DragBetween(DialogWindow& source, QPoint from, QPoint to, std::function<void()> during = {}) {
  QWidget* client = ClientOf(source);
  struct Play {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
  };
  auto play = std::make_shared<Play>();
  play->steps.push_back([=] { SendMouse(client, QEvent::MouseMove, from + QPoint(6, 0)); });
  play->steps.push_back([=] { SendMouse(client, QEvent::MouseMove, client->mapFromGlobal(to)); });
  if (during) play->steps.push_back(during);
  play->steps.push_back([=] { SendMouse(client, QEvent::MouseButtonRelease, client->mapFromGlobal(to)); });
  auto next = std::make_shared<std::function<void()>>();
  *next = [play, weak = std::weak_ptr<std::function<void()>>(next)] {
    if (play->next >= play->steps.size()) return;
    play->steps[play->next++]();
    if (auto again = weak.lock()) QTimer::singleShot(0, *again);
  };
  QTimer::singleShot(0, *next);
  SendMouse(client, QEvent::MouseButtonPress, from);
  while (play->next < play->steps.size()) QCoreApplication::processEvents();
}

// Nothing holds the program's input: no mouse grab, no drag cursor.
inline bool InputIsFree() { return !QWidget::mouseGrabber() && !QGuiApplication::overrideCursor(); }

inline void ClickOn(QWidget* button) {
  if (!button) return;
  const QPoint middle(button->width() / 2, button->height() / 2);
  SendMouse(button, QEvent::MouseButtonPress, middle);
  SendMouse(button, QEvent::MouseButtonRelease, middle);
}

// Clicks the button of the given id (1 OK, 2 Cancel) in the next value dialog
// that opens; inputFree says whether input was free when it showed.
inline void ClickInNextValueDialog(int32_t button, bool* inputFree) {
  WhenValueDialogShown([button, inputFree](ValueDialog* dialog) {
    *inputFree = InputIsFree();
    ClickOn(dialog->GetControl(button));
  });
}

// Clicks the given button in the next message box.
inline void ClickInNextMessageBox(QMessageBox::StandardButton button, bool* inputFree, int32_t looks = 500) {
  QTimer::singleShot(looks == 500 ? 0 : 5, [button, inputFree, looks] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      if (looks > 1) ClickInNextMessageBox(button, inputFree, looks - 1);
      return;
    }
    *inputFree = InputIsFree();
    ClickOn(box->button(button));
    QTimer::singleShot(2000, [open = QPointer<QMessageBox>(box)] {
      if (open) open->reject();
    });
  });
}

}  // namespace vorlan::testing
