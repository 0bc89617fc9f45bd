/*
 * Gives a window up to two scroll bars of its own and turns their slider actions into scroll
 * messages sent to its dialog. A bar is created on the first request as a child of the client area
 * and found again by object name, so no pointer table has to be kept in step with closing windows.
 * One event filter, shared by both bars, lays them out again on a resize; creating, showing or
 * hiding a bar runs the same layout directly.
 */
#include "platform/gui/window_scroll_bars.h"

#include <QEvent>
#include <algorithm>
#include <QScrollBar>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/window_messages.h"

namespace vorlan {
namespace {

// Indexed by the vertical flag: false picks the horizontal name, true the vertical one.
const char* const kBarName[2] = {"vorlanHScroll", "vorlanVScroll"};
const char* const kPlacerName = "vorlanBarPlacer";

// Answers -1 for an action without a scroll code, which the caller drops.
int32_t CodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SCROLL_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SCROLL_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SCROLL_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SCROLL_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SCROLL_TOP;
    case QAbstractSlider::SliderToMaximum: return SCROLL_BOTTOM;
    case QAbstractSlider::SliderMove: return SCROLL_THUMBTRACK;
    default: return -1;
  }
}

// Looks at direct children only, so a bar nested inside a control of the client area is not taken
// for the window's own.
QScrollBar* FindBar(ClientArea* client, bool vertical) {
  return client->findChild<QScrollBar*>(kBarName[vertical], Qt::FindDirectChildrenOnly);
}

// A hidden bar takes no room.
QScrollBar* ShownBar(ClientArea* client, bool vertical) {
  QScrollBar* bar = FindBar(client, vertical);
  // isHidden rather than isVisible: a bar already shown inside a window not yet on screen still
  // counts and keeps its room.
  return bar && !bar->isHidden() ? bar : nullptr;
}

ClientArea* ClientOfWindow(DialogWindow* window) {
  DialogWidget* dialog = window ? DialogWidget::Of(window->GetHwnd()) : nullptr;
  return dialog ? dialog->Client() : nullptr;
}

// Keeps the bars at the edges when the client area changes its size.
class BarPlacer : public QObject {
 public:
  BarPlacer(ClientArea* client, DialogWidget* dialog) : QObject(client), dialog_(dialog) {}
  void Place() {
    ClientArea* client = dialog_->Client();
    QScrollBar* v = ShownBar(client, true);
    QScrollBar* h = ShownBar(client, false);
    const int32_t vw = v ? v->sizeHint().width() : 0;
    const int32_t hh = h ? h->sizeHint().height() : 0;
    const int32_t bottom = client->height();
    // In a 200 by 100 client with both bars 16 thick, the vertical one gets x 184 and height 84,
    // the horizontal one y 84 and width 184. The corner stays free, and a tiny client gives length
    // 0, not a negative one.
    if (v) v->setGeometry(client->width() - vw, 0, vw, std::max(bottom - hh, 0));
    if (h) h->setGeometry(0, bottom - hh, std::max(client->width() - vw, 0), hh);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) Place();
    // False lets the client area handle its own resize too.
    return false;
  }

 private:
  DialogWidget* dialog_;
};

}  // namespace

QScrollBar* GetWindowScrollBar(DialogWindow* window, bool vertical) {
  DialogWidget* dialog = window ? DialogWidget::Of(window->GetHwnd()) : nullptr;
  if (!dialog) return nullptr;
  ClientArea* client = dialog->Client();
  if (QScrollBar* bar = FindBar(client, vertical)) return bar;
  auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, client);
  bar->setObjectName(kBarName[vertical]);
  bar->setRange(0, 0);
  const int32_t message = vertical ? MSG_VSCROLL : MSG_HSCROLL;
  QObject::connect(bar, &QAbstractSlider::actionTriggered, dialog, [dialog, bar, message](int a) {
    const int32_t code = CodeOf(a);
    if (code < 0) return;
    // The slider already stands where the action takes it; the value follows later.
    dialog->Send(message, PackWords(code, bar->sliderPosition()), 0);
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, dialog, [dialog, bar, message] {
    dialog->Send(message, PackWords(SCROLL_THUMBPOSITION, bar->value()), 0);
    dialog->Send(message, PackWords(SCROLL_ENDSCROLL, 0), 0);
  });
  // The unchecked cast relies on this name being given to a BarPlacer only.
  auto* placer = static_cast<BarPlacer*>(
      client->findChild<QObject*>(kPlacerName, Qt::FindDirectChildrenOnly));
  if (!placer) {
    placer = new BarPlacer(client, dialog);
    placer->setObjectName(kPlacerName);
    client->installEventFilter(placer);
  }
  // Shown before placing, because Place skips hidden bars.
  bar->show();
  placer->Place();
  return bar;
}

QScrollBar* FindWindowScrollBar(DialogWindow* window, bool vertical) {
  ClientArea* client = ClientOfWindow(window);
  return client ? FindBar(client, vertical) : nullptr;
}

void ShowWindowScrollBar(DialogWindow* window, bool vertical, bool show) {
  ClientArea* client = ClientOfWindow(window);
  QScrollBar* bar = client ? FindBar(client, vertical) : nullptr;
  // Equal values mean a change is due: hidden and asked to show, or shown and asked to hide.
  if (!bar || bar->isHidden() != show) return;
  bar->setVisible(show);
  if (auto* placer = static_cast<BarPlacer*>(
          client->findChild<QObject*>(kPlacerName, Qt::FindDirectChildrenOnly))) {
    placer->Place();
  }
}

void ScrollBarRoom(DialogWindow* window, int32_t* width, int32_t* height) {
  *width = *height = 0;
  ClientArea* client = ClientOfWindow(window);
  if (!client) return;
  if (QScrollBar* v = ShownBar(client, true)) *width = v->sizeHint().width();
  if (QScrollBar* h = ShownBar(client, false)) *height = h->sizeHint().height();
}

}  // namespace vorlan
