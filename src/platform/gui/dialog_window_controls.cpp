// Control, menu and slider access of a window; ids of missing controls and
// calls on closed windows do nothing.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <algorithm>
#include <cstring>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/gui_thread_check.h"
#include "platform/os/qt_text.h"

namespace vorlan {
namespace {

// A control's text never holds more than this.
constexpr int32_t kControlTextMax = 255;

// Every action of a menu and its sub-menus, depth first.
template <typename Visit>
bool VisitActions(QMenu* menu, Visit&& visit) {
  // Only leaf items reach visit; an action that opens a sub-menu is entered instead, so it is
  // never matched itself. A true result from visit ends the whole walk, passing up through each
  // level of the recursion.
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) {
      if (VisitActions(sub, visit)) return true;
    } else if (visit(menu, action)) {
      return true;
    }
  }
  return false;
}

// Actions placed directly in the bar without a menu are skipped, and a null bar visits nothing.
template <typename Visit>
void VisitMenuBar(QMenuBar* bar, Visit&& visit) {
  if (!bar) return;
  for (QAction* top : bar->actions()) {
    if (QMenu* menu = top->menu(); menu && VisitActions(menu, visit)) return;
  }
}

// Gives the first match in depth-first order, so when two items share an id the later one is out
// of reach.
QAction* FindMenuAction(QMenuBar* bar, int32_t id) {
  QAction* found = nullptr;
  VisitMenuBar(bar, [&](QMenu*, QAction* action) {
    // Data that was never set converts to 0, so without the separator test a search for id 0 could
    // stop at a separator.
    if (action->isSeparator() || action->data().toInt() != id) return false;
    found = action;
    return true;
  });
  return found;
}

// The index counts from 0 and covers only actions that open a menu. With a sub-menu, a plain item
// and another sub-menu in the holder, index 1 gives the last of them.
QMenu* NthSubMenu(QWidget* holder, int32_t index) {
  if (index < 0) return nullptr;
  int32_t n = 0;
  for (QAction* action : holder->actions()) {
    if (QMenu* menu = action->menu()) {
      if (n++ == index) return menu;
    }
  }
  return nullptr;
}

}  // namespace

// Qt emits the change signal inside setChecked, so nesting_ has to be raised before the call and
// lowered after it. It is a counter, so calls nested in one another stay balanced. A missing
// control or one that is not a button casts to null and is left alone.
void DialogWindow::SetCheck(int32_t id, int32_t state) {
  VORLAN_GUI_THREAD_ONLY();
  if (auto* button = qobject_cast<QAbstractButton*>(GetControl(id))) {
    ++nesting_;
    button->setChecked(state != 0);
    --nesting_;
  }
}

// The result 0 also stands for a missing control or one that is not a button.
int32_t DialogWindow::GetCheck(int32_t id) {
  VORLAN_GUI_THREAD_ONLY();
  auto* button = qobject_cast<QAbstractButton*>(GetControl(id));
  return button && button->isChecked() ? 1 : 0;
}

void DialogWindow::SetText(int32_t id, const char* text) {
  VORLAN_GUI_THREAD_ONLY();
  QWidget* control = GetControl(id);
  if (!control) return;
  const QString qtext = QStringFromText(text ? text : "");
  // The change notice it causes reaches no hook.
  ++nesting_;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(qtext);
  } else if (auto* lines = qobject_cast<QPlainTextEdit*>(control)) {
    lines->setPlainText(qtext);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(qtext);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(qtext);
  } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable()) {
    // A combo box that is not editable falls through to the last branch, which changes its window
    // title and leaves its selection as it was.
    combo->setEditText(qtext);
  } else {
    control->setWindowTitle(qtext);
  }
  --nesting_;
}

int32_t DialogWindow::GetText(int32_t id, char* buffer, int32_t size) {
  VORLAN_GUI_THREAD_ONLY();
  if (!buffer || size < 1) return 0;
  // Emptied before the lookup, so that a missing control still leaves the caller a valid empty
  // string.
  buffer[0] = 0;
  QWidget* control = GetControl(id);
  if (!control) return 0;
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    text = edit->text();
  } else if (auto* lines = qobject_cast<QPlainTextEdit*>(control)) {
    text = lines->toPlainText();
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    text = label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    text = button->text();
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // Unlike in SetText, the box need not be editable: the entry it shows is read either way.
    text = combo->currentText();
  } else {
    text = control->windowTitle();
  }
  // The limit includes the closing zero: a size of 1000 becomes 256, which leaves room for 255
  // characters.
  TextFromQString(text, buffer, std::min(size, kControlTextMax + 1));
  return int32_t(std::strlen(buffer));
}

void DialogWindow::SetSelection(int32_t id, int32_t index) {
  VORLAN_GUI_THREAD_ONLY();
  ++nesting_;
  if (auto* combo = qobject_cast<QComboBox*>(GetControl(id))) {
    // Any index outside the list clears the selection: with 3 entries, 2 picks the last, while 3
    // and -5 both become -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  } else if (auto* list = qobject_cast<QListWidget*>(GetControl(id))) {
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
  }
  --nesting_;
}

// Gives -1 when nothing is selected and also when the control is missing or is neither a combo box
// nor a list.
int32_t DialogWindow::GetSelection(int32_t id) {
  VORLAN_GUI_THREAD_ONLY();
  if (auto* combo = qobject_cast<QComboBox*>(GetControl(id))) return combo->currentIndex();
  if (auto* list = qobject_cast<QListWidget*>(GetControl(id))) return list->currentRow();
  return -1;
}

void DialogWindow::EnableItem(int32_t id, bool enable) {
  VORLAN_GUI_THREAD_ONLY();
  if (QWidget* control = GetControl(id)) control->setEnabled(enable);
}

// Qt also reports a control as disabled while a widget that contains it is disabled, whatever
// EnableItem last set.
bool DialogWindow::IsItemEnabled(int32_t id) {
  VORLAN_GUI_THREAD_ONLY();
  QWidget* control = GetControl(id);
  return control && control->isEnabled();
}

void DialogWindow::FocusItem(int32_t id) {
  VORLAN_GUI_THREAD_ONLY();
  if (QWidget* control = GetControl(id)) control->setFocus();
}

void DialogWindow::RedrawItem(int32_t id) {
  VORLAN_GUI_THREAD_ONLY();
  // update() only schedules the painting, so several calls before the next paint event merge into
  // one.
  if (QWidget* control = GetControl(id)) control->update();
}

// Any of the out pointers may be null; on false none of them is written.
bool DialogWindow::GetItemRect(int32_t id, int32_t* x, int32_t* y, int32_t* width,
                               int32_t* height) {
  VORLAN_GUI_THREAD_ONLY();
  QWidget* control = GetControl(id);
  if (!control) return false;
  // Controls lie in the client area: their geometry is in client coordinates.
  const QRect r = control->geometry();
  if (x) *x = r.x();
  if (y) *y = r.y();
  if (width) *width = r.width();
  if (height) *height = r.height();
  return true;
}

// With a text, popup and subPopup are positions counted from 0, and a negative subPopup means the
// popup itself: 2 and -1 append to the third popup. With a null text both are ignored and id is
// looked up in the whole menu bar.
bool DialogWindow::SetMenuItem(const char* text, int32_t popup, int32_t subPopup, int32_t id) {
  VORLAN_GUI_THREAD_ONLY();
  QMenuBar* bar = handle_ ? handle_->MenuBar() : nullptr;
  if (!bar) return false;
  if (!text) {
    QAction* action = FindMenuAction(bar, id);
    if (!action) return false;
    // A deleted action leaves every menu that shows it.
    delete action;
    return true;
  }
  QMenu* menu = NthSubMenu(bar, popup);
  if (menu && subPopup >= 0) menu = NthSubMenu(menu, subPopup);
  if (!menu) return false;
  QAction* action = menu->addAction(QStringFromText(text));
  // FindMenuAction compares this value, so enabling, checking and deleting the item later all
  // depend on it.
  action->setData(int(id));
  return true;
}

void DialogWindow::EnableMenuItem(int32_t id, bool enable) {
  VORLAN_GUI_THREAD_ONLY();
  if (QAction* action = handle_ ? FindMenuAction(handle_->MenuBar(), id) : nullptr) {
    action->setEnabled(enable);
  }
}

int32_t DialogWindow::CheckMenuItem(int32_t id, bool check) {
  VORLAN_GUI_THREAD_ONLY();
  QAction* action = handle_ ? FindMenuAction(handle_->MenuBar(), id) : nullptr;
  if (!action) return 0;
  // Qt shows a check mark only on a checkable action. The item stays checkable after it is
  // unchecked, so from then on a click toggles it.
  action->setCheckable(true);
  action->setChecked(check);
  return 1;
}

void DialogWindow::SetSliderRange(int32_t id, int32_t min, int32_t max) {
  VORLAN_GUI_THREAD_ONLY();
  if (auto* slider = qobject_cast<QSlider*>(GetControl(id))) {
    ++nesting_;
    // A max below min is raised to min, so 10 and 5 give the single position 10. Qt pulls the
    // current value into the new range, which can emit a change signal; hence the raised nesting_.
    slider->setRange(min, std::max(min, max));
    slider->setSingleStep(1);
    --nesting_;
  }
}

// Qt clamps the position to the slider's current range, so SetSliderRange has to come first: with
// a range of 0 to 50, a position of 80 ends up as 50.
void DialogWindow::SetSliderPos(int32_t id, int32_t position) {
  VORLAN_GUI_THREAD_ONLY();
  if (auto* slider = qobject_cast<QSlider*>(GetControl(id))) {
    ++nesting_;
    slider->setValue(position);
    --nesting_;
  }
}

// A missing slider also gives 0, which callers cannot tell from a real position 0.
int32_t DialogWindow::GetSliderPos(int32_t id) {
  VORLAN_GUI_THREAD_ONLY();
  auto* slider = qobject_cast<QSlider*>(GetControl(id));
  return slider ? slider->value() : 0;
}

}  // namespace vorlan
