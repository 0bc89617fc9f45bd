#include "platform/gui/property_sheet.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/modal_stack.h"
#include "platform/os/main_loop.h"
#include "platform/os/memory.h"
#include "platform/os/qt_text.h"
#include "platform/os/res_string.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

constexpr int32_t kCheckFailedResult = 9999;

// The window fields a sheet drives in its pages; they are kept for
// subclasses, and a sheet is no subclass.
class PageFields : public DialogWindow {
 public:
  static int32_t& Result(DialogWindow* w) { return w->*(&PageFields::result_); }
  static int32_t& Busy(DialogWindow* w) { return w->*(&PageFields::busy_); }
  static void MarkAsPage(DialogWindow* w) {
    w->*(&PageFields::dialogFlag_) = 1;
    w->*(&PageFields::pageFlag_) = 1;
  }
};

}  // namespace

class SheetDialog : public QDialog {
 public:
  SheetDialog(PropertySheet* sheet, QWidget* owner) : QDialog(owner), sheet_(sheet) {
    auto* column = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    column->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { sheet_->PressOk(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { sheet_->PressCancel(); });
  }
  // Escape and the close box cancel; the sheet decides when the window goes.
  void reject() override { sheet_->PressCancel(); }
  void accept() override { sheet_->PressOk(); }

  QTabWidget* tabs;

 protected:
  // A page window keeps the keys it gets; Escape and Enter belong to the sheet.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape) {
        sheet_->PressCancel();
        return true;
      }
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        sheet_->PressOk();
        return true;
      }
    }
    return QDialog::eventFilter(watched, event);
  }

  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    sheet_->PressCancel();
  }

 private:
  PropertySheet* sheet_;
};

PropertySheet::PropertySheet() {
  pages_ = static_cast<PageRecord*>(MemAllocUntagged(kMaxPages * int32_t(sizeof(PageRecord))));
}

PropertySheet::~PropertySheet() { MemFreePtr(&pages_); }

int32_t PropertySheet::AddPage(int32_t titleId, DialogWindow* page) {
  if (!pages_ || !page || count_ >= kMaxPages) return 0;
  pages_[count_++] = {titleId, page, 0};
  PageFields::MarkAsPage(page);
  return 1;
}

QWidget* PropertySheet::GetSheetWidget() const { return sheet_; }

int32_t PropertySheet::Run(int32_t captionId, DialogWindow* parent) {
  if (!pages_ || count_ == 0 || QuitFlag || sheet_) return 0;
  ModalStack& stack = GetModalStack();
  QWidget* owner = parent && parent->GetHwnd() ? parent->GetHwnd() : GetActiveWindowHandle();
  if (!stack.Push(parent ? parent->GetHwnd() : nullptr)) return 0;
  const int32_t depth = stack.Depth();

  char caption[kResStringSize];
  LoadResString(captionId, caption);
  sheet_ = new SheetDialog(this, owner);
  sheet_->setWindowTitle(QStringFromText(caption));
  // The sheet is the modal window; its pages start inside it.
  stack.WindowStarted(sheet_);
  // As large as the largest page from the start, as the system's sheet is:
  // a page opened later would otherwise widen the sheet under the user's eyes.
  QSize largest;
  for (int32_t i = 0; i < count_; ++i) {
    largest = largest.expandedTo(DialogTemplateClientSize(pages_[i].window->GetTemplate(), sheet_->font()));
  }
  for (int32_t i = 0; i < count_; ++i) {
    pages_[i].shown = 0;
    auto* place = new QWidget;
    place->setMinimumSize(largest);
    new QVBoxLayout(place);
    place->layout()->setContentsMargins(0, 0, 0, 0);
    char title[kResStringSize];
    LoadResString(pages_[i].titleId, title);
    sheet_->tabs->addTab(place, QStringFromText(title));
  }
  done_ = 0;
  result_ = 0;
  current_ = 0;
  ActivatePage(0);
  QObject::connect(sheet_->tabs, &QTabWidget::currentChanged, sheet_,
                   [this](int index) { PageChanged(index); });
  sheet_->show();

  while (!done_ && !QuitFlag) MainLoopStep();

  // The page windows end with the sheet; the page objects live on.
  delete sheet_;
  sheet_ = nullptr;
  current_ = -1;
  for (int32_t i = 0; i < count_; ++i) pages_[i].window->CanClose();
  if (stack.Depth() == depth) stack.Pop();
  return done_ ? result_ : 0;
}

void PropertySheet::SelectPage(int32_t index) {
  if (sheet_ && index >= 0 && index < count_) sheet_->tabs->setCurrentIndex(index);
}

void PropertySheet::PageChanged(int32_t index) {
  if (restoring_ || index == current_ || index < 0 || index >= count_) return;
  if (current_ >= 0 && Notify(current_, kIdLeavePage)) {
    // Qt tabs cannot refuse a change: the page whose check failed comes back.
    restoring_ = true;
    sheet_->tabs->setCurrentIndex(current_);
    restoring_ = false;
    return;
  }
  current_ = index;
  ActivatePage(index);
}

void PropertySheet::ActivatePage(int32_t index) {
  if (!pages_[index].shown) OpenPage(index);
  if (!pages_[index].window->IsOpen()) return;
  pages_[index].window->InitValues();
  Notify(index, kIdEnterPage);
}

void PropertySheet::OpenPage(int32_t index) {
  PageRecord& page = pages_[index];
  page.shown = 1;
  if (!page.window->OpenWithParent(nullptr)) return;
  QWidget* widget = page.window->GetHwnd();
  QWidget* place = sheet_->tabs->widget(index);
  // The page keeps the size its template gave it: the tab grows to hold it.
  const QSize size = widget->size();
  widget->setParent(place, Qt::Widget);
  widget->setMinimumSize(size);
  place->layout()->addWidget(widget);
  widget->installEventFilter(sheet_);
  widget->show();
}

bool PropertySheet::Notify(int32_t index, int32_t command) {
  DialogWindow* page = pages_[index].window;
  PageFields::Result(page) = 0;
  int32_t& busy = PageFields::Busy(page);
  if (!busy) {
    busy = 1;
    if (page->BeginEvent()) page->Command(command);
    busy = 0;
  }
  return PageFields::Result(page) == kCheckFailedResult;
}

void PropertySheet::PressOk() {
  if (!sheet_ || done_) return;
  if (current_ >= 0 && Notify(current_, kIdLeavePage)) return;
  result_ = 1;
  done_ = 1;
}

void PropertySheet::PressCancel() {
  if (!sheet_ || done_) return;
  for (int32_t i = 0; i < count_; ++i) {
    if (pages_[i].shown) Notify(i, kIdCancel);
  }
  result_ = 0;
  done_ = 1;
}

}  // namespace vorlan
