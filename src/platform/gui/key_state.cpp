#include "platform/gui/key_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <bitset>
#include <chrono>

#include "platform/gui/virtual_keys.h"
#include "platform/os/message_ring.h"

namespace vorlan {
namespace {

constexpr int32_t kKeys = 256;
std::bitset<kKeys> down;

void Set(int32_t key, bool isDown) {
  if (key > 0 && key < kKeys) down[size_t(key)] = isDown;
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

// First in line while a poll runs: every input event ends in the key state.
class InputTaker : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (!e->isInputEvent()) return false;
    TrackKeyState(e);
    return true;
  }
};

}  // namespace

void InstallKeyState() {
  QCoreApplication* app = QCoreApplication::instance();
  if (filter || !app) return;
  filter = new KeyStateFilter;
  filter->setParent(app);
  app->installEventFilter(filter);
  QObject::connect(filter, &QObject::destroyed, [] { filter = nullptr; });
}

void TrackKeyState(const QEvent* e) {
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
      ClearKeyState();
      break;
    default:
      break;
  }
}

bool KeyStateDown(int32_t key) { return key > 0 && key < kKeys && down[size_t(key)]; }

void ClearKeyState() { down.reset(); }

void PollKeyState() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  InputTaker taker;
  app->installEventFilter(&taker);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  app->removeEventFilter(&taker);
}

void WaitOnKeyState() {
  ResetMessageRing();
  PollKeyState();
  QThread::msleep(1);
}

void KeyStatePoller::Poll() {
  using namespace std::chrono;
  const int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  if (polled_ && now - last_ < kIntervalMs) return;
  polled_ = true;
  last_ = now;
  PollKeyState();
}

}  // namespace vorlan
