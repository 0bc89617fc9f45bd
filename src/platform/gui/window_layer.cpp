/*
 * Connects Qt's application events to the dialog windows. One agent object, owned by the
 * application, filters mouse presses and activations according to the modal stack and receives
 * updates posted to windows. A set of live windows lets a late update be dropped when its window
 * is gone. Key presses go through TranslateKeyPress, which turns them into command messages.
 * InstallWindowLayer has to run first, on the application's thread.
 */
#include "platform/gui/window_layer.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <unordered_set>

#include "platform/gui/accelerator_table.h"
#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/modal_stack.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_messages.h"
#include "platform/os/hook.h"
#include "platform/os/main_loop.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/startup.h"

namespace vorlan {
namespace {

// Neither handle is owned; ForgetWindowHandle clears them when their window goes away.
QWidget* activeWindow = nullptr;
QWidget* navigationWindow = nullptr;
std::unordered_set<DialogWindow*>& LiveWindows() {
  // Created on first use, so it does not depend on the initialization order of other globals.
  static std::unordered_set<DialogWindow*> live;
  return live;
}

Hook<HideBubbleHook> hideBubble;

// Carries a plain pointer that may be stale on delivery; it must pass IsLiveWindow before it is
// used. The event type is read from the app messages at construction.
class UpdateEvent : public QEvent {
 public:
  UpdateEvent(DialogWindow* window, int32_t code)
      : QEvent(Type(GetAppMessages().update)), window(window), code(code) {}
  DialogWindow* const window;
  const int32_t code;
};

bool IsMousePress(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

// Lives on the application object: the modal stack's input rules and the
// receiver of updates posted from other threads.
class LayerAgent : public QObject {
 protected:
  bool event(QEvent* e) override {
    if (e->type() != GetAppMessages().update) return QObject::event(e);
    auto* update = static_cast<UpdateEvent*>(e);
    // The window can close between posting and delivery, and its update is then discarded.
    if (IsLiveWindow(update->window)) HandleWindowUpdate(update->window, update->code);
    return true;
  }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (!IsMousePress(type) && type != QEvent::WindowActivate) return false;
    ModalEntry* top = GetModalStack().Top();
    if (!top || !receiver->isWidgetType()) return false;
    QWidget* window = static_cast<QWidget*>(receiver)->window();
    // Widgets outside a dialog window, and the modal dialog itself, are left alone.
    if (!DialogWidget::Of(window) || window == top->modal) return false;
    if (IsMousePress(type)) {
      // Behind a modal dialog: beep, and the click is gone.
      QApplication::beep();
      return true;
    }
    // Activating the owner is accepted; another dialog window sends the activation back to the
    // modal one. This is put off to the next event turn because the current activation is still
    // being delivered. Either window may be destroyed by then, hence the QPointers, and the owner
    // steps in when the modal window is gone.
    if (window != top->owner) {
      QPointer<QWidget> modal = top->modal;
      QPointer<QWidget> owner = top->owner;
      QTimer::singleShot(0, this, [modal, owner] {
        QWidget* back = modal ? modal.data() : owner.data();
        if (!back) return;
        back->raise();
        back->activateWindow();
      });
    }
    return false;
  }
};

// Atomic because PostUpdateEvent may read it from another thread.
std::atomic<LayerAgent*> agent{nullptr};

}  // namespace

void InstallWindowLayer() {
  QCoreApplication* app = QCoreApplication::instance();
  // A second call does nothing while the agent exists, nor does a call without an application or
  // from another thread.
  if (agent.load() || !app || QThread::currentThread() != app->thread()) return;
  RegisterAppMessages();
  InstallMainLoop();
  auto* created = new LayerAgent;
  created->setParent(app);
  app->installEventFilter(created);
  SetKeyTranslateHook(TranslateKeyPress);
  InstallKeyState();
  // The agent dies with the application object, its parent; clearing the pointer makes later posts
  // return false.
  QObject::connect(created, &QObject::destroyed, [] { agent = nullptr; });
  // Published last, so other threads find the agent with its setup finished.
  agent = created;
}

void AddLiveWindow(DialogWindow* window) { LiveWindows().insert(window); }
void RemoveLiveWindow(DialogWindow* window) { LiveWindows().erase(window); }
// Looks up the address alone and does not dereference it, so a pointer to a deleted window may be
// asked about.
bool IsLiveWindow(DialogWindow* window) { return LiveWindows().count(window) != 0; }

void SetActiveWindowHandle(QWidget* active, QWidget* navigation) {
  activeWindow = active;
  navigationWindow = navigation;
}

void ForgetWindowHandle(QWidget* window) {
  if (activeWindow == window) activeWindow = nullptr;
  if (navigationWindow == window) navigationWindow = nullptr;
  GetModalStack().WindowGone(window);
}

QWidget* GetActiveWindowHandle() { return activeWindow; }
QWidget* GetNavigationWindowHandle() { return navigationWindow; }

bool PostUpdateEvent(DialogWindow* window, int32_t code) {
  LayerAgent* receiver = agent.load();
  if (!receiver) return false;
  // postEvent takes ownership of the event, which must not be deleted here. On false nothing was
  // queued.
  QCoreApplication::postEvent(receiver, new UpdateEvent(window, code));
  return true;
}

bool TranslateKeyPress(QObject* receiver, QEvent* keyPress) {
  if (!receiver->isWidgetType()) return false;
  DialogWidget* dialog = DialogWidget::Of(static_cast<QWidget*>(receiver)->window());
  if (!dialog || !dialog->Owner()) return false;
  auto* key = static_cast<QKeyEvent*>(keyPress);
  const Qt::KeyboardModifiers mods = key->modifiers();

  // The navigation window's keys are its own: Escape cancels, Enter presses
  // the default button, the rest (Tab among them) go to its controls.
  if (dialog == navigationWindow) {
    // Alt and Control combinations are not handled for this window and do not reach the
    // accelerator table either.
    if (mods & (Qt::AltModifier | Qt::ControlModifier)) return false;
    if (key->key() == Qt::Key_Escape) {
      dialog->Send(MSG_COMMAND, PackWords(kIdCancel, NOTIFY_CLICKED), 0);
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      dialog->Send(MSG_COMMAND, PackWords(dialog->DefaultCommandId(), NOTIFY_CLICKED), 0);
      return true;
    }
    return false;
  }

  const int32_t vk = VirtualKeyFromQt(key->key(), (mods & Qt::KeypadModifier) != 0);
  int32_t accelMods = 0;
  if (mods & Qt::AltModifier) accelMods |= ACCEL_ALT;
  if (mods & Qt::ControlModifier) accelMods |= ACCEL_CTRL;
  if (mods & Qt::ShiftModifier) accelMods |= ACCEL_SHIFT;
  // Keys without a virtual code skip the lookup. Control+Shift+S, for example, is looked up as 65
  // + 18 = 83 with the control and shift flags.
  const int32_t command = vk ? FindAccelerator(kAppAccelerators, vk, accelMods) : 0;
  if (!command) return false;
  // NOTIFY_ACCELERATOR in the packed word lets the receiver tell a shortcut from a pressed button,
  // which sends NOTIFY_CLICKED.
  dialog->Send(MSG_COMMAND, PackWords(command, NOTIFY_ACCELERATOR), 0);
  return true;
}

void ShowStringMessage(int32_t stringId, int32_t icon) {
  char text[kResStringSize];
  LoadResString(stringId, text);
  PromptRequest request;
  // String 1 serves as the title; if it cannot be found the title is empty and the message still
  // appears.
  const char* title = FindResString(1);
  request.title = title ? title : "";
  request.text = text;
  request.style = PROMPT_OK | icon;
  Prompt(request);
}

HideBubbleHook SetHideBubbleHook(HideBubbleHook hook) { return hideBubble.Set(hook); }

void CallHideBubble() {
  hideBubble.Call();
}

}  // namespace vorlan
