/*
 * Runs the life of a window object: it creates the widget from a template, starts it, translates
 * its messages into virtual hooks and lets it go at the end. handle_ is set while the window is
 * open, and clearing it in Finish is what ends the modal loop. busy_ and nesting_ keep hooks from
 * being entered again while one is running. Redraw requests may come from other threads; they are
 * merged per code and handed over as posted events, which then invalidate or draw.
 */
#include "platform/gui/dialog_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/drag_loop.h"
#include "platform/gui/gui_thread_check.h"
#include "platform/gui/menu_resource.h"
#include "platform/gui/modal_stack.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_layer.h"
#include "platform/gui/window_messages.h"
#include "platform/gui/window_scroll_bars.h"
#include "platform/os/debug_trace.h"
#include "platform/os/file_system.h"
#include "platform/os/main_loop.h"
#include "platform/os/path.h"
#include "platform/os/programs.h"
#include "platform/os/prompt.h"
#include "platform/os/qt_text.h"
#include "platform/os/res_string.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"

namespace vorlan {
namespace {

// The list of a combo box is a hidden text of at most this many characters.
constexpr int32_t kComboListChars = 511;
constexpr int32_t kStatusHeight = 16;

// A code is also a bit position in pendingUpdates_, so the values must be distinct and small
// enough for 1 << code.
enum : int32_t {
  UPDATE_STATUS_LAST = 3,  // codes 0-3 draw the status line
  UPDATE_LINE = 4,
  UPDATE_ALL = 5,
};

// Fills every combo box n from the "|"-separated hidden text n + 4000.
void FillComboBoxes(DialogWidget* widget) {
  for (const DialogWidget::Control& c : widget->Controls()) {
    auto* combo = qobject_cast<QComboBox*>(c.widget);
    if (!combo) continue;
    auto* list = qobject_cast<QLabel*>(widget->ControlById(c.id + kComboListOffset));
    if (!list) continue;
    char text[kComboListChars + 1];
    TextFromQString(list->text(), text, sizeof text);
    // Empty pieces count as items: "Red|Green|" gives Red, Green and an empty entry, and an empty
    // text gives a single empty entry.
    const char* piece = text;
    for (;;) {
      const char* bar = std::strchr(piece, '|');
      const size_t n = bar ? size_t(bar - piece) : std::strlen(piece);
      combo->addItem(QStringFromText(std::string(piece, n).c_str()));
      if (!bar) break;
      piece = bar + 1;
    }
  }
}

}  // namespace

DialogWindow::DialogWindow() { AddLiveWindow(this); }

DialogWindow::DialogWindow(int32_t templateId) : templateId_(templateId) { AddLiveWindow(this); }

// Virtual calls made from here reach the base versions, since the derived part is already gone. A
// derived CanClose is thus not asked; a class that needs it must close the window earlier.
DialogWindow::~DialogWindow() {
  RemoveLiveWindow(this);
  if (handle_) {
    Close();
    // A close the base refused still must not leave a widget pointing here.
    if (handle_) Finish(true);
  }
}

// --- Life cycle ---

QWidget* DialogWindow::OpenWithParent(DialogWindow* parent) {
  parentHandle_ = parent ? parent->GetHwnd() : nullptr;
  return Open();
}

QWidget* DialogWindow::Open() {
  VORLAN_GUI_THREAD_ONLY();
  if (QuitFlag) return nullptr;
  if (handle_) {
    ToFront();
    return handle_;
  }
  return CreateFromTemplate();
}

// Sets created as soon as the widget exists, even when InitValues then refuses the window.
// OpenModal needs this to tell a refused start from a missing template.
QWidget* DialogWindow::CreateFromTemplate(bool* created) {
  InstallWindowLayer();
  originX_ = originY_ = 0;
  clipX_ = clipY_ = clipWidth_ = clipHeight_ = 0;
  vScale_ = hScale_ = 0;
  const DialogTemplateData* dialog = FindDialogTemplate(GetTemplate() & 0xFFFF);
  if (!dialog || !QCoreApplication::instance()) {
    ShowStringMessage(3, PROMPT_ICONSTOP);
    return nullptr;
  }
  auto* widget = new DialogWidget(this, parentHandle_, *dialog);
  if (created) *created = true;
  Start(widget);
  if (!handle_) return nullptr;
  // Flags are set before show(), because changing them on a visible window would hide it again.
  if (dialog->id == kPaletteTemplate) {
    // A palette is a tool window that neither takes activation when it opens
    // nor when it is clicked.
    widget->setWindowFlag(Qt::Tool);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  } else if (dialog->id == kBubbleTemplate) {
    widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  widget->show();
  // Showing the window can run hooks that close it, so the current handle_ is returned, not
  // widget.
  return handle_;
}

// handle_ is set and the combo boxes are filled before InitValues, which can then reach the
// controls and select items. Having controls makes the window a dialog, which changes how
// Translate treats messages and how it repaints.
void DialogWindow::Start(DialogWidget* widget) {
  GetModalStack().WindowStarted(widget);
  handle_ = widget;
  FillComboBoxes(widget);
  if (!widget->Controls().empty()) dialogFlag_ = 1;
  // A window id of 0 means not registered; property pages and windows without a free id keep 0.
  if (!pageFlag_ && TypeRegistry::FreeId(&windowId_)) {
    if (!TypeRegistry::Register(windowId_, TYPE_WINDOW, 0, static_cast<WindowEventTarget*>(this))) {
      windowId_ = 0;
    }
  }
  // Comes before InitValues, so texts that InitValues sets can already trigger EditChanged.
  widget->SetStarted();
  // Refused at the start: the window goes without asking CanClose.
  if (!InitValues() && handle_ == widget) {
    Finish(true);
    return;
  }
  OfferLargestSize(widget);
}

void DialogWindow::OfferLargestSize(DialogWidget* widget) {
  QScreen* screen = widget->screen();
  if (!screen) return;
  // MinMax works on the client size, so the menu bar is taken off before the call and added back
  // after it. With 1040 pixels available and a 24 pixel bar it is offered 1016; an answer of 600
  // limits the widget to 624.
  const QSize around(0, widget->MenuBar() ? widget->MenuBar()->sizeHint().height() : 0);
  int32_t width = screen->availableGeometry().width() - around.width();
  int32_t height = screen->availableGeometry().height() - around.height();
  if (MinMax(&width, &height)) widget->setMaximumSize(width + around.width(), height + around.height());
}

// Returns 1 when a window was created, whatever the user did in it, and 0 when none was.
int32_t DialogWindow::OpenModal(DialogWindow* parent) {
  VORLAN_GUI_THREAD_ONLY();
  if (QuitFlag) return 0;
  if (handle_) {
    ToFront();
    return 0;
  }
  ModalStack& stack = GetModalStack();
  // Ten nested runs fill the stack; an eleventh is refused.
  if (stack.Depth() >= ModalStack::kDepth) {
    ShowStringMessage(3, PROMPT_ICONSTOP);
    return 0;
  }
  parentHandle_ = parent ? parent->GetHwnd() : nullptr;
  dialogFlag_ = 1;
  // The entry is pushed before the widget exists, so that Start finds it on the stack when it
  // reports the widget.
  stack.Push(nullptr);
  const int32_t depth = stack.Depth();
  bool created = false;
  CreateFromTemplate(&created);
  // A window that InitValues refused still ran; a missing template did not.
  while (handle_ && !QuitFlag) MainLoopStep();
  if (handle_) Finish(true);  // the program quits: the dialog goes with it
  // Runs nested in hooks ended before this one returns, so the entry is ours.
  if (stack.Depth() == depth) stack.Pop();
  return created ? 1 : 0;
}

void DialogWindow::Close() {
  VORLAN_GUI_THREAD_ONLY();
  if (handle_) CloseRequested();
}

// CanClose returning 0 keeps the window open. Once the program is quitting, the hook is no longer
// asked.
void DialogWindow::CloseRequested() {
  BeginEvent();
  if (!QuitFlag && !CanClose()) return;
  Finish(true);
}

// Does nothing when the window is already closed, so a second call is harmless. The timer, the
// registration and the binding are released while the widget still exists.
void DialogWindow::Finish(bool endWidget) {
  DialogWidget* widget = handle_;
  if (!widget) return;
  if (HasStatus()) widget->hide();
  if (timerId_) widget->killTimer(timerId_);
  timerId_ = 0;
  progress_ = -1;
  statusText_[0] = 0;
  EndOffscreen();
  if (windowId_) TypeRegistry::Remove(windowId_);
  windowId_ = 0;
  widget->Unbind();
  // From here on the object counts as closed, which ends the loops in OpenModal and
  // RunUntilClosed.
  handle_ = nullptr;
  ForgetWindowHandle(widget);
  // A property page belongs to its sheet, which ends it.
  if (endWidget && !pageFlag_) {
    widget->hide();
    // Finish can run inside one of the widget's own signals, such as a button click whose Command
    // returned 0. Deleting at once would destroy the widget while its handler is still on the
    // stack.
    widget->deleteLater();
  }
}

int32_t DialogWindow::RunUntilClosed() {
  while (handle_ && !QuitFlag) MainLoopStep();
  // Nonzero means that the program is quitting, and the window may then still be open.
  return QuitFlag;
}

void DialogWindow::Show(bool show) {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return;
  handle_->setVisible(show);
  if (show) handle_->update();
}

void DialogWindow::SetTitle(const char* title) {
  VORLAN_GUI_THREAD_ONLY();
  if (handle_ && title) handle_->setWindowTitle(QStringFromText(title));
}

void DialogWindow::ToFront() {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return;
  if (handle_->isMinimized()) handle_->showNormal();
  handle_->raise();
  handle_->activateWindow();
}

// --- Message translation ---

int32_t DialogWindow::Translate(int32_t message, int32_t first, int32_t second) {
  // Returns 1 when the message was dispatched and 0 when it was dropped or queued. A timer tick
  // leaves the bubble alone, as it is not an action of the user.
  if (message != MSG_TIMER) CallHideBubble();
  // Set while EditChanged runs, so texts changed by that hook do not call it again.
  if (nesting_ > 0) return 0;
  if (busy_) {
    const bool modifierAlone = (message == MSG_KEYDOWN || message == MSG_SYSKEYDOWN) &&
                               IsModifierKey(first);
    // While a hook runs, a window without controls gets the message later through the queue,
    // whereas a dialog loses it. A modifier key pressed alone is not worth queueing.
    if (!dialogFlag_ && !modifierAlone) QueueMessage(windowId_, message, first, second);
    return 0;
  }
  busy_ = 1;
  switch (message) {
    case MSG_MOVE:
      if (handle_ && !handle_->isMinimized()) Moved();
      break;
    case MSG_SIZE:
      if (first != kSizeMinimized) Resized();
      break;
    case MSG_KEYDOWN:
    case MSG_SYSKEYDOWN:
      HandleKey(message, first);
      break;
    case MSG_COMMAND:
      HandleCommand(first, second);
      break;
    case MSG_TIMER:
      Timer(timerPeriod_);
      break;
    case MSG_HSCROLL:
    case MSG_VSCROLL:
      BeginEvent();
      HandleScroll(message, first, second);
      EndEvent();
      break;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_RBUTTONDOWN:
      BeginEvent();
      HandleButton(message, second);
      EndEvent();
      break;
    default:
      break;
  }
  // Written after the hooks have returned, so a hook may close the window but must not delete the
  // object.
  busy_ = 0;
  return 1;
}

void DialogWindow::HandleKey(int32_t message, int32_t key) {
  if (message == MSG_KEYDOWN) key = MainKeyboardKey(key);
  if (IsModifierKey(key)) return;
  BeginEvent();
  KeyDown(key);
  EndEvent();
}

void DialogWindow::HandleCommand(int32_t first, int32_t) {
  const int32_t id = LowWord(first);
  const int32_t notify = HighWord(first);
  if (notify == NOTIFY_EDIT_CHANGED) {
    BeginEvent();
    ++nesting_;
    EditChanged(id);
    --nesting_;
    EndEvent();
    return;
  }
  // Notify codes other than these are ignored without BeginEvent or EndEvent.
  if (notify != NOTIFY_CLICKED && notify != NOTIFY_ACCELERATOR) return;
  BeginEvent();
  if (id == 103) {
    OpenManual();
  } else if (!Command(id)) {
    // A Command result of 0 asks for the window to close, and CanClose can still refuse.
    Close();
  }
  EndEvent();
}

void DialogWindow::HandleScroll(int32_t message, int32_t first, int32_t second) {
  const int32_t code = LowWord(first);
  if (second == 0) {
    // The window's own scroll bar: positions beyond 16384 steps come scaled.
    int32_t position = HighWord(first);
    const float scale = message == MSG_VSCROLL ? vScale_ : hScale_;
    // A scale of 0 means that positions are not scaled. With a scale of 2.5, position 1000 becomes
    // 2500.
    if (scale != 0) position = int32_t(float(position) * scale);
    if (message == MSG_VSCROLL) {
      VScroll(code, position);
    } else {
      HScroll(code, position);
    }
    return;
  }
  // A slider; the second parameter is its id.
  if (code == SCROLL_THUMBTRACK) {
    SliderTrack(second, HighShort(first));
  } else if (code == SCROLL_ENDSCROLL && !Command(second)) {
    Close();
  }
}

void DialogWindow::HandleButton(int32_t message, int32_t second) {
  const int32_t x = LowShort(second);
  const int32_t y = HighShort(second);
  // Width and Height leave out the status line and shown scroll bars. In a client area 300 high
  // with a status line and no bars, Height is 284 and a press at y = 290 is ignored.
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  if (message == MSG_LBUTTONDBLCLK) {
    DoubleClick(x, y);
  } else if (message == MSG_LBUTTONDOWN) {
    // DragLoop gets the press first; MouseDown follows only if it returns 0.
    if (inside && !DragLoop(this, x, y)) MouseDown(x, y, 1);
  } else if (inside) {
    int32_t index = 0;
    if (RightClickQuery(x, y, -1, &index)) {
      PopupMenu(x, y, index);
    } else {
      MouseDown(x, y, 2);
    }
  }
}

// --- Services ---

void DialogWindow::GetClientRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  VORLAN_GUI_THREAD_ONLY();
  // A closed window reports position 0, 0 and size 1 x 1. Sizes are kept at 1 or more, so callers
  // can divide by them.
  int32_t rx = 0, ry = 0, rw = 1, rh = 1;
  if (handle_) {
    QWidget* client = handle_->Client();
    const QPoint topLeft = client->mapToGlobal(QPoint(0, 0));
    rx = topLeft.x();
    ry = topLeft.y();
    // Shown scroll bars take their room from the client area.
    int32_t barWidth, barHeight;
    ScrollBarRoom(this, &barWidth, &barHeight);
    rw = std::max(client->width() - barWidth, 1);
    rh = std::max(client->height() - (HasStatus() ? kStatusHeight : 0) - barHeight, 1);
  }
  if (x) *x = rx;
  if (y) *y = ry;
  if (width) *width = rw;
  if (height) *height = rh;
}

int32_t DialogWindow::Width() {
  int32_t w;
  GetClientRect(nullptr, nullptr, &w, nullptr);
  return w;
}

int32_t DialogWindow::Height() {
  int32_t h;
  GetClientRect(nullptr, nullptr, nullptr, &h);
  return h;
}

void DialogWindow::Invalidate() {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return;
  // Clears old drawing, since a dialog's paint event copies the picture without calling Redraw.
  if (dialogFlag_) handle_->Client()->image.fill(QColor(192, 192, 192));
  handle_->Client()->update();
  for (const DialogWidget::Control& c : handle_->Controls()) c.widget->update();
}

void DialogWindow::InvalidateRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  VORLAN_GUI_THREAD_ONLY();
  if (handle_) handle_->Client()->update(x, y, width, height);
}

void DialogWindow::RedrawLine(int32_t y) { InvalidateRect(0, y, Width(), 1); }

// The id must fit the low word, as HandleCommand reads the bits above it as the notify code. The
// call runs at once unless a hook is already active.
void DialogWindow::SendCommand(int32_t id) { Translate(MSG_COMMAND, id, 0); }

void DialogWindow::SendKey(int32_t key) { Translate(MSG_KEYDOWN, key, 0); }

QWidget* DialogWindow::GetHwnd() { return handle_; }

void DialogWindow::SetTimer(int32_t period) {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return;
  if (timerId_) handle_->killTimer(timerId_);
  timerId_ = 0;
  timerPeriod_ = period;
  // The period counts steps of 10 ms, so 5 fires about every 50 ms; 0 or less just stops the old
  // timer.
  if (period > 0) timerId_ = handle_->startTimer(period * 10);
}

bool DialogWindow::GetMousePos(int32_t* x, int32_t* y) {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return false;
  const QPoint p = handle_->Client()->mapFromGlobal(QCursor::pos());
  *x = p.x();
  *y = p.y();
  return true;
}

int32_t DialogWindow::PopupMenu(int32_t x, int32_t y, int32_t index) {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return 0;
  const MenuData* menu = FindMenu(index >= 0 ? kPopupMenuMain : kPopupMenuIcons);
  // Negative indexes choose from the second menu, counting from -1: -1 is its popup 0 and -2 its
  // popup 1.
  const MenuRange popup = menu ? FindPopup(*menu, index >= 0 ? index : -1 - index) : MenuRange{};
  if (!popup.popup) return 0;
  QMenu qmenu(handle_);
  FillMenu(&qmenu, popup);
  QAction* chosen = ExecUnlessQuit(&qmenu, handle_->Client()->mapToGlobal(QPoint(x, y)));
  // The window may have closed while the menu was open, hence the second check of handle_. When
  // the menu came from a right click, busy_ is still set, so a window without controls gets the
  // command from the queue after the click is done.
  if (chosen && handle_) handle_->Send(MSG_COMMAND, PackWords(chosen->data().toInt(), 0), 0);
  return 1;
}

QWidget* DialogWindow::GetControl(int32_t id) { return handle_ ? handle_->ControlById(id) : nullptr; }

// The pointer holds until the window closes, but resizing can replace the picture's contents, so
// pixel addresses and sizes taken from it must not be kept.
QImage* DialogWindow::GetBackingImage() { return handle_ ? &handle_->Client()->image : nullptr; }

DialogWindow* DialogWindow::GetWindowObject(QWidget* handle) {
  for (QWidget* w = handle; w; w = w->parentWidget()) {
    // Stops at the nearest dialog widget, even if it is unbound and gives null.
    if (DialogWidget* dialog = DialogWidget::Of(w)) return dialog->Owner();
  }
  return nullptr;
}

DialogWindow* DialogWindow::GetWindowObjectAt(int32_t screenX, int32_t screenY) {
  return GetWindowObject(QApplication::widgetAt(screenX, screenY));
}

// --- Hooks ---

int32_t DialogWindow::GetTemplate() {
  if (!templateId_) DebugTrace("Warning: GetTemplate not overridden");
  return templateId_;
}
int32_t DialogWindow::HasStatus() { return 0; }
int32_t DialogWindow::InitValues() { return 1; }
int32_t DialogWindow::CanClose() { return 1; }
// By default Cancel closes the window and other commands leave it open.
int32_t DialogWindow::Command(int32_t id) { return id != kIdCancel ? 1 : 0; }
int32_t DialogWindow::BeginEvent() { return 1; }
int32_t DialogWindow::EndEvent() { return 1; }
int32_t DialogWindow::Timer(int32_t) { return 1; }
int32_t DialogWindow::MenuLoop() { return 1; }
int32_t DialogWindow::AutoScrollZone(int32_t, int32_t) { return 0; }
void DialogWindow::MouseDown(int32_t, int32_t, int32_t) {}
void DialogWindow::DoubleClick(int32_t, int32_t) {}
int32_t DialogWindow::KeyDown(int32_t) { return 0; }
void DialogWindow::HScroll(int32_t, int32_t) {}
void DialogWindow::VScroll(int32_t, int32_t) {}
void DialogWindow::DrawItem(int32_t) {}
int32_t DialogWindow::EditChanged(int32_t) { return 1; }
int32_t DialogWindow::SliderTrack(int32_t, int32_t) { return 1; }
void DialogWindow::Redraw() {}
int32_t DialogWindow::EventHook(int32_t, int32_t, int32_t) { return 0; }
int32_t DialogWindow::Resized() { return 1; }
int32_t DialogWindow::Moved() { return 1; }
int32_t DialogWindow::MinMax(int32_t*, int32_t*) { return 0; }
int32_t DialogWindow::MinSize(int32_t* width, int32_t* height) {
  if (width) *width = 64;
  if (height) *height = 64;
  return 1;
}
int32_t DialogWindow::BubbleText(int32_t, int32_t, char*) { return 0; }
int32_t DialogWindow::RightClickQuery(int32_t, int32_t, int32_t, int32_t*) { return 0; }
int32_t DialogWindow::DragStart(int32_t, int32_t, int32_t*, void**) { return 0; }
int32_t DialogWindow::DropQuery(int32_t, int32_t, int32_t, void*) { return 0; }
int32_t DialogWindow::Drop(int32_t, int32_t, int32_t, void*) { return 0; }
void DialogWindow::DragDone(DialogWindow*) {}
int32_t DialogWindow::PaletteChanged() { return 0; }

// --- Updates from any thread ---

void PostWindowUpdate(DialogWindow* window, int32_t code, int32_t value) {
  if (!window) return;
  if (code == UPDATE_LINE) {
    std::lock_guard<std::mutex> lock(window->lineMutex_);
    if (window->lineMin_ > window->lineMax_) {
      window->lineMin_ = window->lineMax_ = value;
    } else {
      window->lineMin_ = std::min(window->lineMin_, value);
      window->lineMax_ = std::max(window->lineMax_, value);
    }
  }
  const int32_t bit = 1 << code;
  // A request of the same code still waiting covers this one.
  if (window->pendingUpdates_.fetch_or(bit) & bit) return;
  // If posting fails, the bit is cleared again; otherwise later requests would wait for an event
  // that does not come.
  if (!PostUpdateEvent(window, code)) window->pendingUpdates_.fetch_and(~bit);
}

void HandleWindowUpdate(DialogWindow* window, int32_t code) {
  // The bit is cleared before the range is read. A line added in between is either read here or
  // brings its own event; in the first case that later event finds an empty range and does
  // nothing.
  window->pendingUpdates_.fetch_and(~(1 << code));
  if (code == UPDATE_LINE) {
    int32_t first, last;
    {
      std::lock_guard<std::mutex> lock(window->lineMutex_);
      first = window->lineMin_;
      last = window->lineMax_;
      window->lineMin_ = 0;
      window->lineMax_ = -1;
    }
    if (last >= first) window->InvalidateRect(0, first, window->Width(), last - first + 1);
    return;
  }
  if (!window->IsOpen()) return;
  if (code <= UPDATE_STATUS_LAST) {
    window->DrawStatus(code);
  } else if (code == UPDATE_ALL) {
    // A window without controls repaints through its paint handler, which
    // draws the status line and calls Redraw; a dialog is told directly.
    if (window->IsDialog()) window->Redraw();
    window->InvalidateRect(0, 0, INT16_MAX, INT16_MAX);
  }
}

void SendRedraw(DialogWindow* window) { PostWindowUpdate(window, UPDATE_ALL, 0); }

void SendRedrawPart(DialogWindow* window, int32_t value) {
  PostWindowUpdate(window, UPDATE_LINE, value);
}

// --- The manual ---

void OpenManual() {
  // Builds the program folder, then "pdf", then the file name from the string resource. The second
  // JoinPath writes into the buffer it reads from, so it must allow that.
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), "pdf");
  char name[kResStringSize];
  LoadResString(6324, name);
  JoinPath(path, path, name);
  if (FileExists(path)) {
    OpenWithShell(path);
  } else {
    ShowStringMessage(6325, PROMPT_ICONEXCLAMATION);
  }
}

}  // namespace vorlan
