/*
 * Keeps a table of which virtual keys and mouse buttons are down, fed by an application-wide event
 * filter. Code that runs long without returning to the event loop polls to refresh it; a poll
 * handles the pending events but records and swallows the input among them. While a LongWorkKeys
 * object of the same loop lives, swallowed key events are copied, and its destructor posts the
 * copies or passes them to the work around it. The copies have a type of their own, so they don't
 * change the table again.
 */
#include "platform/gui/key_state.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <bitset>
#include <memory>

#include "platform/gui/modal_stack.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/message_ring.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

constexpr int32_t kKeys = 256;
std::bitset<kKeys> down;
// ClearKeyState leaves these counts alone, so a press already released between two looks still
// shows as a changed count.
uint32_t presses[kKeys] = {};

void Set(int32_t key, bool isDown) {
  // ButtonKey answers 0 for buttons other than left and right; they end here.
  if (key <= 0 || key >= kKeys) return;
  if (isDown) ++presses[key];
  down[size_t(key)] = isDown;
}

int32_t ButtonKey(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return 1;
  if (button == Qt::RightButton) return 2;
  return 0;
}

class KeyStateFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    TrackKeyState(e);
    return false;
  }
};

KeyStateFilter* filter = nullptr;

class ReplayedKeyEvent : public QKeyEvent {
 public:
  explicit ReplayedKeyEvent(const QKeyEvent& typed) : QKeyEvent(typed) {}
  // A run inside later work keeps it again as what it is.
  QKeyEvent* clone() const override { return new ReplayedKeyEvent(*this); }
};

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

LongWorkKeys* innermostWork = nullptr;

// First in line while a poll runs: every input event ends in the key state,
// and long work of this loop keeps the keys for later. A modal loop that
// starts inside the pass (a box a worker queued) is not the poller's: its
// input goes to it, or nobody could answer it and the polling loop would wait
// on it for ever.
class InputTaker : public QObject {
 public:
  InputTaker(PollOtherEvent other, void* user)
      : other_(other), user_(user), loop_(LongWorkKeys::LoopMark::Now()) {
    LongWorkKeys* work = LongWorkKeys::Current();
    // A poll from a modal loop opened during the work still swallows input, but keeps none of it
    // for that work.
    if (work && !loop_.Inside(work->Loop())) keep_ = work;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (LongWorkKeys::LoopMark::Now().Inside(loop_)) return false;
    if (!e->isInputEvent()) return other_ && other_(user_, receiver, e);
    // Qt runs the filter installed last first, and the true below stops the event before
    // KeyStateFilter, so it is tracked here.
    TrackKeyState(e);
    if (keep_) keep_->Keep(receiver, e);
    return true;
  }

 private:
  PollOtherEvent other_;
  void* user_;
  LongWorkKeys::LoopMark loop_;
  LongWorkKeys* keep_ = nullptr;
};

}  // namespace

void InstallKeyState() {
  QCoreApplication* app = QCoreApplication::instance();
  if (filter || !app) return;
  filter = new KeyStateFilter;
  filter->setParent(app);
  app->installEventFilter(filter);
  // The application owns the filter and deletes it; clearing the pointer lets a later application
  // install a new one.
  QObject::connect(filter, &QObject::destroyed, [] { filter = nullptr; });
}

void TrackKeyState(const QEvent* e) {
  // A replayed key was tracked when it was typed; counting it again could mark a key down that has
  // long been released.
  if (IsReplayedKey(e)) return;
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<const QKeyEvent*>(e);
      if (key->isAutoRepeat()) break;
      const bool keypad = (key->modifiers() & Qt::KeypadModifier) != 0;
      Set(VirtualKeyFromQt(key->key(), keypad), e->type() == QEvent::KeyPress);
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      Set(ButtonKey(static_cast<const QMouseEvent*>(e)->button()), true);
      break;
    case QEvent::MouseButtonRelease:
      Set(ButtonKey(static_cast<const QMouseEvent*>(e)->button()), false);
      break;
    case QEvent::ApplicationDeactivate:
      // Releases that happen while another application is active don't arrive here, so held keys
      // would stay down.
      ClearKeyState();
      break;
    default:
      break;
  }
}

bool KeyStateDown(int32_t key) { return key > 0 && key < kKeys && down[size_t(key)]; }

void ClearKeyState() { down.reset(); }

void SyncModifierKeys() {
  if (!OnGuiThread() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  // Asks for the present modifiers, not those of the last event handled; the press counts stay as
  // they are.
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  down[VK_SHIFT] = (held & Qt::ShiftModifier) != 0;
  down[VK_CONTROL] = (held & Qt::ControlModifier) != 0;
  down[VK_MENU] = (held & Qt::AltModifier) != 0;
}

bool IsReplayedKey(const QEvent* e) {
  const QEvent::Type type = e->type();
  return (type == QEvent::KeyPress || type == QEvent::KeyRelease) && dynamic_cast<const ReplayedKeyEvent*>(e);
}

uint32_t KeyPressCount(int32_t key) { return key > 0 && key < kKeys ? presses[key] : 0; }

void PollKeyState() { PollKeyState(nullptr, nullptr); }

void PollKeyState(PollOtherEvent other, void* user) {
  if (!OnGuiThread()) return;
  QCoreApplication* app = QCoreApplication::instance();
  InputTaker taker(other, user);
  app->installEventFilter(&taker);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  app->removeEventFilter(&taker);
}

void WaitOnKeyState() {
  ResetMessageRing();
  PollKeyState();
  QThread::msleep(1);
}

LongWorkKeys::LoopMark LongWorkKeys::LoopMark::Now() {
  LoopMark mark;
  mark.depth = GetModalStack().Depth();
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    mark.modal = QApplication::activeModalWidget();
    mark.popup = QApplication::activePopupWidget();
  }
  return mark;
}

bool LongWorkKeys::LoopMark::Inside(const LoopMark& outer) const {
  // A box opened since the outer mark gives another non-null modal widget, so this is inside; once
  // it closes, the widget is null or the outer one again and no longer counts.
  return depth > outer.depth || (modal && modal != outer.modal) || (popup && popup != outer.popup);
}

struct LongWorkKeys::Kept {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

LongWorkKeys::LongWorkKeys() {
  // Off the GUI thread the object stays inactive and its destructor does nothing.
  if (!OnGuiThread()) return;
  active_ = true;
  loop_ = LoopMark::Now();
  outer_ = innermostWork;
  innermostWork = this;
}

LongWorkKeys::~LongWorkKeys() {
  if (!active_) return;
  // Works form a stack through outer_, so they must end in the reverse order of their start.
  innermostWork = outer_;
  if (QuitFlag) return;
  // Nested work in the same loop appends its keys to the outer work's, which keeps them in typing
  // order until the outermost ends.
  const bool handOn = outer_ && !loop_.Inside(outer_->loop_);
  for (Kept& k : kept_) {
    // The receiver may have been destroyed during the work; the QPointer is null then.
    if (!k.receiver) continue;
    if (dropEscape_ && static_cast<QKeyEvent*>(k.event.get())->key() == Qt::Key_Escape) continue;
    if (handOn) {
      outer_->kept_.push_back(std::move(k));
    } else {
      // postEvent takes ownership of the event, hence the release.
      QCoreApplication::postEvent(k.receiver, k.event.release());
    }
  }
}

void LongWorkKeys::Keep(QObject* receiver, const QEvent* e) {
  // Other input swallowed by a poll, such as clicks, is not replayed.
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return;
  const auto* key = static_cast<const QKeyEvent*>(e);
  if (key->isAutoRepeat()) return;
  kept_.push_back({receiver, std::make_unique<ReplayedKeyEvent>(*key)});
}

LongWorkKeys* LongWorkKeys::Current() { return innermostWork; }

bool LongWorkPolls() {
  return innermostWork && !LongWorkKeys::LoopMark::Now().Inside(innermostWork->Loop());
}

}  // namespace vorlan
