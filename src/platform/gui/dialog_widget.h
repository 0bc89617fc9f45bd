#pragma once
// The Qt side of one open DialogWindow: a top-level dialog with an optional
// menu bar above a client area that holds the template's controls and shows
// the window's backing picture. It forwards its events to the object as
// window messages and tells the object when it goes away.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <vector>

#include "platform/gui/dialog_template.h"

class QMenu;
class QMenuBar;

namespace vorlan {

class DialogWindow;
class DialogWidget;

// The client area: painting, mouse and the backing picture.
class ClientArea : public QWidget {
 public:
  explicit ClientArea(DialogWidget* dialog);
  QImage image;
  QPoint lastMouse{-1, -1};

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DialogWidget* dialog_;
};

class DialogWidget : public QDialog {
 public:
  struct Control {
    int32_t id;
    int16_t kind;
    QWidget* widget;
  };

  DialogWidget(DialogWindow* owner, QWidget* parent, const DialogTemplateData& dialog);
  ~DialogWidget() override;

  // The widget of a top-level window, or null when it is not one of ours.
  static DialogWidget* Of(QWidget* window);

  DialogWindow* Owner() const { return owner_; }
  // The object lets go: no more events reach it.
  void Unbind() { owner_ = nullptr; }
  // Events reach the object only after it started the window.
  void SetStarted() { started_ = true; }
  int32_t TemplateId() const { return templateId_; }
  ClientArea* Client() const { return client_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  const std::vector<Control>& Controls() const { return controls_; }
  QWidget* ControlById(int32_t id) const;
  // True while an owner-drawn control paints: what it draws then is shown by
  // that paint, and asking for another would repaint for ever.
  bool PaintingItem() const { return paintingItem_; }
  void SetPaintingItem(bool on) { paintingItem_ = on; }
  // The id Enter presses: the focused button, else the default button, else 1.
  int32_t DefaultCommandId() const;

  // A window with a menu bar takes the keyboard when nothing or the menu bar
  // holds it: keys then reach the window, not the menu bar's letters.
  void ReclaimKeyboard(Qt::FocusReason reason);

  // Sends a message to the bound object's Translate; 0 when unbound.
  int32_t Send(int32_t message, int32_t first, int32_t second);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 public:
  // Escape and Enter are the dialog navigation's, never QDialog's.
  void reject() override {}
  void accept() override {}

 private:
  void BuildControls(const DialogTemplateData& dialog, const DialogLayout& layout);
  void BuildMenu(const DialogTemplateData& dialog);

  DialogWindow* owner_;
  bool started_ = false;
  bool paintingItem_ = false;
  int32_t templateId_;
  ClientArea* client_;
  QMenuBar* menuBar_ = nullptr;
  std::vector<Control> controls_;
};

// Fills a Qt menu with the items of a menu-resource range; actions carry the
// item id in their data.
void FillMenu(QMenu* menu, const struct MenuRange& range);
// The client size a window of that template gets in that font (the
// template's own font size applied); empty for an unknown template.
QSize DialogTemplateClientSize(int32_t templateId, const QFont& font);

}  // namespace vorlan
