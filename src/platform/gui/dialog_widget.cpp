/*
 * Builds the Qt widgets of one open window from its template and turns Qt events into window
 * messages. Clicks, keys, moves, timer ticks and control changes go through Send, which drops them
 * unless an owner is bound and has started the window. Painting runs the other way: the owner
 * draws into the client area's image, and paint events copy that image to the screen. The owner
 * can unbind while the widget still exists, so the owner pointer is checked before it is used.
 */
#include "platform/gui/dialog_widget.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/gui/dialog_window.h"
#include "platform/gui/menu_resource.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_layer.h"
#include "platform/gui/window_messages.h"
#include "platform/os/qt_text.h"

namespace vorlan {
namespace {

// The grey of window backgrounds.
const QColor kWindowGrey(192, 192, 192);

int32_t PackPoint(const QPoint& p) { return PackWords(p.x(), p.y()); }

// A control whose face the window paints: DrawItem draws into the window's
// backing picture, which this shows at the control's place.
class OwnerItem : public QWidget {
 public:
  OwnerItem(DialogWidget* dialog, int32_t id, QWidget* parent)
      : QWidget(parent), dialog_(dialog), id_(id) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (DialogWindow* owner = dialog_->Owner()) {
      dialog_->SetPaintingItem(true);
      owner->DrawItem(id_);
      dialog_->SetPaintingItem(false);
    }
    QPainter painter(this);
    // The parent is the client area, so geometry() is both this control's place in the window and
    // the matching cut-out of the picture.
    painter.drawImage(QPoint(0, 0), dialog_->Client()->image, geometry());
  }

 private:
  DialogWidget* dialog_;
  int32_t id_;
};

// The advance of 52 letters divided by 26 is twice the average letter width, and adding 1 before
// halving rounds to the nearest pixel. An advance of 390 gives 15, then 16 / 2 = 8 for an average
// of 7.5.
DialogUnitBase UnitBaseOf(const QFont& font) {
  const QFontMetrics metrics(font);
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  DialogUnitBase base;
  base.charWidth = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
  base.charHeight = metrics.height();
  if (base.charWidth < 1) base.charWidth = 1;
  if (base.charHeight < 1) base.charHeight = 1;
  return base;
}

}  // namespace

ClientArea::ClientArea(DialogWidget* dialog) : QWidget(dialog), dialog_(dialog) {
  setMouseTracking(true);
  // paintEvent covers the exposed rectangle from the picture, so Qt need not erase the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::paintEvent(QPaintEvent* event) {
  DialogWindow* owner = dialog_->Owner();
  // A window without controls paints itself and never erases.
  if (owner && !owner->IsDialog()) {
    owner->DrawStatus(0);
    owner->Redraw();
  }
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), image, event->rect());
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
  lastMouse = event->position().toPoint();
  // Done before the message is sent, so keys already go to the window while the owner handles the
  // click.
  dialog_->ReclaimKeyboard(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton) {
    dialog_->Send(MSG_LBUTTONDOWN, 0, PackPoint(lastMouse));
  } else if (event->button() == Qt::RightButton) {
    dialog_->Send(MSG_RBUTTONDOWN, 0, PackPoint(lastMouse));
  }
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
  lastMouse = event->position().toPoint();
  if (event->button() == Qt::LeftButton) dialog_->Send(MSG_LBUTTONDBLCLK, 0, PackPoint(lastMouse));
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) { lastMouse = event->position().toPoint(); }

void ClientArea::resizeEvent(QResizeEvent*) {
  // The picture only grows, so drawing outside the visible part stays safe.
  const QSize need = size().expandedTo(image.size());
  // A 400x300 picture in an area resized to 500x200 becomes 500x300: the old pixels stay and the
  // new strip is grey.
  if (need != image.size()) {
    QImage grown(need, QImage::Format_RGB32);
    grown.fill(kWindowGrey);
    // The painter is a temporary, so it has ended before the picture is assigned on the next line.
    QPainter(&grown).drawImage(0, 0, image);
    image = grown;
  }
  const bool minimized = dialog_->isMinimized();
  dialog_->Send(MSG_SIZE, minimized ? kSizeMinimized : 0, PackWords(width(), height()));
}

// Repeats the constructor's font and layout steps without building a window, so both must change
// together for the sizes to agree.
QSize DialogTemplateClientSize(int32_t templateId, const QFont& font) {
  const DialogTemplateData* dialog = FindDialogTemplate(templateId);
  if (!dialog) return {};
  QFont f = font;
  if (dialog->fontPoints > 0) f.setPointSize(dialog->fontPoints);
  const DialogLayout layout = LayoutToPixels(LayoutDialogUnits(*dialog), UnitBaseOf(f));
  return {std::max(layout.width, 1), std::max(layout.height, 1)};
}

// The order matters: the font comes first because UnitBaseOf measures it, and the client area must
// exist before the controls that become its children. started_ is still false, so signals raised
// during the build do not reach the owner.
DialogWidget::DialogWidget(DialogWindow* owner, QWidget* parent, const DialogTemplateData& dialog)
    : QDialog(parent, Qt::Window), owner_(owner), templateId_(dialog.id) {
  setWindowTitle(QStringFromText(dialog.title));
  if (dialog.fontPoints > 0) {
    QFont f = font();
    f.setPointSize(dialog.fontPoints);
    setFont(f);
  }
  setSizeGripEnabled(false);
  client_ = new ClientArea(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildMenu(dialog);
  if (menuBar_) {
    column->setMenuBar(menuBar_);
    // The menu bar gives the keyboard back to the widget that had it before
    // the user walked its titles; with none, it would keep it for good.
    setFocus(Qt::OtherFocusReason);
  }
  column->addWidget(client_);

  const DialogLayout layout = LayoutToPixels(LayoutDialogUnits(dialog), UnitBaseOf(font()));
  BuildControls(dialog, layout);
  // Gives the picture its size before the window is shown, so the owner can already draw into it
  // from InitValues.
  client_->image = QImage(QSize(std::max(layout.width, 1), std::max(layout.height, 1)),
                          QImage::Format_RGB32);
  client_->image.fill(kWindowGrey);
  const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
  resize(std::max(layout.width, 1), std::max(layout.height, 1) + menuHeight);
}

DialogWidget::~DialogWidget() {
  // Destroyed with its parent window while still open: the object lets go.
  if (DialogWindow* owner = owner_) {
    // Cleared first, so messages raised during Finish are dropped. Finish(false) schedules no
    // deletion, as this destructor is already running.
    owner_ = nullptr;
    owner->Finish(false);
  }
}

DialogWidget* DialogWidget::Of(QWidget* window) { return dynamic_cast<DialogWidget*>(window); }

QWidget* DialogWidget::ControlById(int32_t id) const {
  for (const Control& c : controls_) {
    if (c.id == id) return c.widget;
  }
  return nullptr;
}

// A focused button is returned at once; otherwise the scan runs on and the last button marked
// default is kept.
int32_t DialogWidget::DefaultCommandId() const {
  QWidget* focus = focusWidget();
  int32_t defaultId = 1;
  for (const Control& c : controls_) {
    if (c.kind != CONTROL_BUTTON) continue;
    if (c.widget == focus) return c.id;
    if (static_cast<QPushButton*>(c.widget)->isDefault()) defaultId = c.id;
  }
  return defaultId;
}

void DialogWidget::ReclaimKeyboard(Qt::FocusReason reason) {
  if (!menuBar_) return;
  QWidget* focus = focusWidget();
  if (!focus || focus == menuBar_) setFocus(reason);
}

// A result of 0 can also come from Translate itself, when it drops or queues the message, so it
// does not tell why.
int32_t DialogWidget::Send(int32_t message, int32_t first, int32_t second) {
  if (!owner_ || !started_) return 0;
  return owner_->Translate(message, first, second);
}

void DialogWidget::BuildMenu(const DialogTemplateData& dialog) {
  const MenuData* menu = dialog.menu ? FindMenu(dialog.menu) : nullptr;
  if (!menu) return;
  menuBar_ = new QMenuBar(this);
  for (int32_t i = 0;; ++i) {
    const MenuRange popup = FindPopup(*menu, i);
    if (!popup.popup) break;
    QMenu* sub = menuBar_->addMenu(QStringFromText(popup.popup->text));
    FillMenu(sub, popup);
    QObject::connect(sub, &QMenu::aboutToShow, this, [this] {
      if (owner_ && started_) owner_->MenuLoop();
    });
  }
  // The menu bar's signal also covers actions inside nested submenus, so one connection is enough.
  QObject::connect(menuBar_, &QMenuBar::triggered, this, [this](QAction* action) {
    Send(MSG_COMMAND, PackWords(action->data().toInt(), NOTIFY_CLICKED), 0);
  });
}

// The range is a flat run of items with depths. The loop takes the items one level below the
// range's own popup and skips deeper ones, which the recursive call adds to their submenu.
void FillMenu(QMenu* menu, const MenuRange& range) {
  const int16_t depth = int16_t(range.popup->depth + 1);
  int32_t subIndex = 0;
  for (const MenuItemData* it = range.first; it < range.end; ++it) {
    if (it->depth != depth) continue;
    if (it->kind == MENU_SEPARATOR) {
      menu->addSeparator();
    } else if (it->kind == MENU_POPUP) {
      // subIndex counts popups of this level alone: with an item, popup A, a separator and popup
      // B, A is 0 and B is 1.
      FillMenu(menu->addMenu(QStringFromText(it->text)), FindSubPopup(range, subIndex++));
    } else {
      QAction* action = menu->addAction(QStringFromText(it->text));
      action->setData(int(it->id));
    }
  }
}

void DialogWidget::BuildControls(const DialogTemplateData& dialog, const DialogLayout& layout) {
  QButtonGroup* radios = nullptr;
  auto command = [this](int32_t id, int32_t notify) {
    return [this, id, notify] { Send(MSG_COMMAND, PackWords(id, notify), 0); };
  };
  // Hidden texts take no place; every other control has one, in template order.
  size_t place = 0;
  for (int32_t i = 0; i < dialog.controlCount; ++i) {
    const DialogControlData& c = dialog.controls[i];
    const QString text = QStringFromText(c.text);
    const int32_t id = c.id;
    QWidget* w = nullptr;
    switch (c.kind) {
      case CONTROL_EDIT: {
        auto* edit = new QLineEdit(client_);
        // textChanged also fires when the program sets the text, so EditChanged can run for such
        // changes too.
        QObject::connect(edit, &QLineEdit::textChanged, this, command(id, NOTIFY_EDIT_CHANGED));
        w = edit;
        break;
      }
      case CONTROL_MULTILINE: {
        auto* edit = new QPlainTextEdit(client_);
        QObject::connect(edit, &QPlainTextEdit::textChanged, this, command(id, NOTIFY_EDIT_CHANGED));
        w = edit;
        break;
      }
      case CONTROL_BUTTON: {
        auto* button = new QPushButton(text, client_);
        // QDialog would otherwise move the default mark to a focused auto-default button, and
        // DefaultCommandId would no longer find the template's choice.
        button->setAutoDefault(false);
        button->setDefault((c.flags & CONTROL_DEFAULT) != 0);
        QObject::connect(button, &QPushButton::clicked, this, command(id, NOTIFY_CLICKED));
        w = button;
        break;
      }
      case CONTROL_CHECK: {
        auto* check = new QCheckBox(text, client_);
        QObject::connect(check, &QCheckBox::clicked, this, command(id, NOTIFY_CLICKED));
        w = check;
        break;
      }
      case CONTROL_RADIO: {
        auto* radio = new QRadioButton(text, client_);
        // Radio buttons with the same parent exclude one another, so separate button groups keep
        // the template's groups independent.
        if (!radios || (c.flags & CONTROL_STARTS_GROUP)) radios = new QButtonGroup(this);
        radios->addButton(radio);
        QObject::connect(radio, &QRadioButton::clicked, this, command(id, NOTIFY_CLICKED));
        w = radio;
        break;
      }
      case CONTROL_COMBO: {
        auto* combo = new QComboBox(client_);
        // activated reports choices by the user, not changes by the program, so filling the list
        // sends no command.
        QObject::connect(combo, &QComboBox::activated, this, command(id, NOTIFY_ACCELERATOR));
        w = combo;
        break;
      }
      case CONTROL_STATIC:
      case CONTROL_HIDDEN:
        w = new QLabel(text, client_);
        break;
      case CONTROL_SLIDER: {
        const bool vertical = (c.flags & CONTROL_VERTICAL) != 0;
        auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, client_);
        // The slider's id travels as the second parameter, where HandleScroll reads 0 as the
        // window's own scroll bar. A slider therefore needs a nonzero id.
        const int32_t message = vertical ? MSG_VSCROLL : MSG_HSCROLL;
        QObject::connect(slider, &QSlider::sliderMoved, this, [this, id, message](int pos) {
          Send(message, PackWords(SCROLL_THUMBTRACK, pos), id);
        });
        QObject::connect(slider, &QSlider::sliderReleased, this, [this, id, message, slider] {
          Send(message, PackWords(SCROLL_ENDSCROLL, slider->value()), id);
        });
        // Keys and page clicks end their step at once, after the value moved.
        QObject::connect(slider, &QSlider::actionTriggered, this,
                         [this, id, message, slider](int action) {
                           if (action == QAbstractSlider::SliderMove) return;
                           // Qt emits actionTriggered before value() changes, so the call is
                           // queued to read the new value. With the slider as context, the call is
                           // dropped if the slider is deleted first.
                           QMetaObject::invokeMethod(
                               slider,
                               [this, id, message, slider] {
                                 Send(message, PackWords(SCROLL_ENDSCROLL, slider->value()), id);
                               },
                               Qt::QueuedConnection);
                         });
        w = slider;
        break;
      }
      case CONTROL_GROUP:
        w = new QGroupBox(text, client_);
        break;
      case CONTROL_LIST: {
        auto* list = new QListWidget(client_);
        QObject::connect(list, &QAbstractItemView::clicked, this, command(id, NOTIFY_ACCELERATOR));
        w = list;
        break;
      }
      case CONTROL_OWNER:
        w = new OwnerItem(this, id, client_);
        break;
      default:
        continue;
    }
    if (c.kind == CONTROL_HIDDEN) {
      // It stays in controls_ because it is looked up by id, as FillComboBoxes does for its item
      // lists.
      w->hide();
    } else if (place < layout.places.size()) {
      const ControlPlace& p = layout.places[place++];
      w->setGeometry(p.x, p.y, p.width, p.height);
    }
    // Placed below its siblings so that the box does not cover the controls it frames.
    if (c.kind == CONTROL_GROUP) w->lower();
    controls_.push_back({id, c.kind, w});
  }
}

bool DialogWidget::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      if (owner_) SetActiveWindowHandle(this, owner_->IsDialog() ? this : nullptr);
      // Leaving the window ended the menu bar's keyboard walk, but the menu
      // bar stays the window's focus: it would take the keys coming back.
      if (focusWidget() == menuBar_) ReclaimKeyboard(Qt::ActiveWindowFocusReason);
      break;
    case QEvent::WindowDeactivate:
      // Another window may have registered itself by now; the check keeps its entry from being
      // cleared.
      if (GetActiveWindowHandle() == this) SetActiveWindowHandle(nullptr, nullptr);
      break;
    default:
      break;
  }
  return QDialog::event(e);
}

// Keys without a virtual key code are swallowed, and QDialog's handler is not called, so its own
// Escape and Enter handling stays out. A held Alt+F arrives as MSG_SYSKEYDOWN with both the repeat
// and the Alt bit.
void DialogWidget::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int32_t vk = VirtualKeyFromQt(event->key(), (mods & Qt::KeypadModifier) != 0);
  if (!vk) return;
  int32_t second = event->isAutoRepeat() ? kKeyRepeatBit : 0;
  int32_t message = MSG_KEYDOWN;
  if ((mods & Qt::AltModifier) || vk == VK_MENU) {
    message = MSG_SYSKEYDOWN;
    second |= kKeyAltBit;
  }
  Send(message, vk, second);
}

void DialogWidget::closeEvent(QCloseEvent* event) {
  // The object decides; it ends the widget itself when it lets the window go.
  event->ignore();
  if (owner_ && started_) owner_->CloseRequested();
}

void DialogWidget::moveEvent(QMoveEvent*) { Send(MSG_MOVE, 0, PackPoint(pos())); }

void DialogWidget::timerEvent(QTimerEvent* event) {
  // SetTimer starts its timer on this widget, so the id tells it from other timers. The message
  // carries the period in SetTimer's units, not milliseconds.
  if (owner_ && event->timerId() == owner_->timerId_) {
    Send(MSG_TIMER, owner_->timerPeriod_, 0);
  }
}

}  // namespace vorlan
