/*
 * Builds the wizard window from a control table, paints the parts that are not controls, and turns
 * clicks, keys and wheel turns into commands. Input ends in one command dispatcher, which moves
 * the page state or calls an injected action; a page change then goes through one routine that
 * shows or hides the controls by the page code in their identifiers. The tester's state object is
 * shared with the code behind those actions, which reports back through the view overrides.
 * Controls must exist before the first page is shown, and the help pages are filled in later, when
 * the layer flags have settled.
 */
#include "cartridge_tester/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include "cartridge_tester/password_dialog.h"
#include "cartridge_tester/test_panel.h"
#include "cartridge_tester/tester_look.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/tester_texts.h"
#include "cartridge_tester/title_animation.h"

namespace krt {
namespace {

constexpr int kClientWidth = 467;
constexpr int kClientHeight = 337;
// Holds a control's full identifier, font selector included. A widget without this property is one
// of Qt's own inner children, such as a viewport, and the searches below pass over it.
constexpr char kIdProperty[] = "krtId";
// Qt reports wheel turns in eighths of a degree, and one notch of a common mouse is 15 degrees,
// hence 120.
constexpr int kWheelNotch = 120;
const QRect kFrameRect(16, 18, TitleAnimation::kFrameWidth, TitleAnimation::kFrameHeight);
// Must cover both outlines that paintEvent draws. The outer one reaches from 338 to 447 and from 8
// to 31, since a one-pixel pen makes drawRect one pixel larger than its arguments.
const QRect kBlinkArea(338, 8, 111, 25);

// One opener for the whole process. A function-local static is built on first use, so it does not
// depend on the order in which other globals are initialised. Empty means the system's own URL
// handling.
UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}

// A missing property reads as 0, so callers that must tell "no identifier" from a real one check
// the property first.
uint32_t IdOf(const QObject* control) {
  return control->property(kIdProperty).toUInt();
}

// The sunken-edge, nothing, or etched frame of a box, by its font selector.
class FrameWidget : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // For a frame the font selector chooses the border style: 1 is sunken, 2 draws nothing and
    // leaves the widget as an empty box, any other value is etched.
    const int selector = FontSelector(IdOf(this));
    if (selector == 2) return;
    if (selector == 1) {
      DrawSunkenEdge(p, 0, 0, width(), height());
      return;
    }
    p.setPen(kDarkGrey);
    p.drawLine(0, height() - 1, 0, 0);
    p.drawLine(0, 0, width() - 1, 0);
    // Drawn after the grey so that white wins the two corners both colours touch, top right and
    // bottom left.
    p.setPen(Qt::white);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(width() - 1, height() - 1, 0, height() - 1);
  }
};

// Four bevelled squares filling the rectangle, two by two.
void DrawMark(QPainter& p, int left, int top, int right, int bottom) {
  // Integer halves: a mark from 157 to 203 and from 57 to 104 gets squares of 23 by 23, the odd
  // pixel of the height being dropped.
  const int w = (right - left) / 2, h = (bottom - top) / 2;
  for (int i = 0; i < 4; ++i) {
    // The remainder picks the column and the quotient the row, so i = 2 is the lower left square.
    // Edges stop at w - 2 and h - 2, which leaves one pixel free between neighbours.
    const int x = left + (i % 2) * w, y = top + (i / 2) * h;
    p.setPen(Qt::white);
    p.drawLine(x, y + h - 2, x, y);
    p.drawLine(x, y, x + w - 2, y);
    p.setPen(kDarkGrey);
    p.drawLine(x + w - 2, y, x + w - 2, y + h - 2);
    p.drawLine(x + w - 2, y + h - 2, x, y + h - 2);
  }
}

// White, then black one pixel lower right.
void DrawHeadline(QPainter& p, int x, int y, const char* text) {
  p.setFont(TesterFont(4));
  const QRect box(x, y, kClientWidth - x, 40);
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
  p.setPen(Qt::black);
  p.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
  // The old opener is moved out before the new one takes its place, so a caller can hand it back
  // later and restore the earlier behaviour.
  UrlOpener old = std::move(Opener());
  Opener() = std::move(opener);
  return old;
}

int OpenAddress(const char* address) {
  const bool opened =
      Opener() ? Opener()(address)
               : QDesktopServices::openUrl(QUrl(QString::fromLatin1(address), QUrl::StrictMode));
  if (opened) return 1;
  // The pointer may still be the title link's hand; it goes back to the default before the message
  // comes up.
  if (QWidget* w = QApplication::activeWindow()) w->unsetCursor();
  TesterPrompt(PromptKind::LinkFailed, kLinkFailedText);
  return 0;
}

// The real widget behind MainWindow. It paints, tracks the title link and vetoes closing, but
// keeps no page state of its own: that is read from the owner at each event.
class MainWindow::Window : public QWidget {
 public:
  explicit Window(MainWindow& owner) : owner_(owner) {
    setMouseTracking(true);
    // Installed on the application, not on this widget, because a focused help pane would
    // otherwise take the arrow and page keys before the window saw them.
    qApp->installEventFilter(this);
  }
  // A second lock on closing, next to the test state; EnableClose sets it together with the Exit
  // button.
  bool closeEnabled = true;
  // Where the title link was last painted. PaintTitlePage sets it, so it is null until the title
  // page has been painted, and stays null without a maker's address.
  QRect linkRect;
  // True while the pointer is over the link. It picks the link's colour and decides whether a
  // press opens it.
  bool hand = false;
  QColor blinkColour;  // invalid until the first blink

  // Accelerators first, then the wheel, for everything inside the window.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Wheel) return false;
    // The application filter also sees events on their way to QWindow objects. Dropping those that
    // are not widgets keeps one key press from running its command twice.
    auto* w = qobject_cast<QWidget*>(watched);
    // isAncestorOf is false for a widget in another window, so a dialog with this window as its
    // parent keeps its own keys and wheel.
    if (!w || (w != this && !isAncestorOf(w))) return false;
    if (type == QEvent::Wheel) {
      owner_.Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
      // Consumed even on pages without a pane; otherwise the event would go on to the pane's own
      // scrolling or to a parent widget.
      return true;
    }
    const uint32_t command = Accelerator(static_cast<QKeyEvent*>(event));
    if (!command) return false;
    owner_.Command(command);
    return true;
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // From state 2 on a test is in progress, and closing is refused whichever way it was asked
    // for: Exit, the X key or the title bar.
    if (!closeEnabled || owner_.state_.test.testState >= 2) {
      event->ignore();
      return;
    }
    event->accept();
    QCoreApplication::quit();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(kDarkGrey);
    // Dark grey directly above white makes an etched line that parts the page from the buttons.
    p.drawLine(15, 289, 446, 289);
    p.setPen(Qt::white);
    p.drawLine(446, 290, 14, 290);
    const int page = owner_.pages_.page;
    if (page == 0) PaintTitlePage(p);
    if (page <= 7) {
      p.setFont(TesterFont(0));
      p.setPen(kDarkGrey);
      // drawText takes the baseline at a point, so the ascent is added to place the top of the
      // text at y 298.
      p.drawText(QPoint(15, 298) + QPoint(0, QFontMetrics(p.font()).ascent()), kNoticeLines[0]);
      p.drawText(QPoint(15, 311) + QPoint(0, QFontMetrics(p.font()).ascent()), kNoticeLines[1]);
    }
    if (page == kLastPage) {
      DrawHeadline(p, 12, 37, kClosingHeadline);
      DrawMark(p, 401, 16, 447, 64);
    }
    // Two nested outlines give a frame two pixels thick. The colour stays after the blinking ends;
    // the last tick runs at count 1, which is odd, so the frame comes to rest in light grey.
    if (WizardPages::IsTabPage(page) && blinkColour.isValid()) {
      p.setPen(blinkColour);
      p.setBrush(Qt::NoBrush);
      p.drawRect(339, 9, 107, 21);
      p.drawRect(338, 8, 109, 23);
    }
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (owner_.pages_.page != 0) return;
    const bool inside = !linkRect.isNull() && linkRect.contains(event->position().toPoint());
    // Nothing to do until the pointer crosses the link's edge, which spares a repaint for every
    // mouse move.
    if (inside == hand) return;
    hand = inside;
    if (inside)
      setCursor(Qt::PointingHandCursor);
    else
      unsetCursor();  // back to the arrow
    update(linkRect);
  }

  void mousePressEvent(QMouseEvent* event) override {
    // The page is checked as well because a key can leave the title page while the pointer still
    // rests on the link and the flag is still set.
    if (event->button() == Qt::LeftButton && hand && owner_.pages_.page == 0)
      OpenAddress(owner_.addresses_.maker);
  }
  // Qt delivers the second press of a fast pair as a double click, so without this it would be
  // lost.
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

 private:
  static uint32_t Accelerator(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Shift is let through in both cases. B, N and X also work with Alt, as button mnemonics do;
    // the other keys want neither Alt nor Ctrl.
    const bool plain = !(mods & (Qt::ControlModifier | Qt::MetaModifier));
    const bool noAlt = plain && !(mods & Qt::AltModifier);
    switch (key->key()) {
      case Qt::Key_B:
        return plain ? kIdBack : 0;
      case Qt::Key_N:
        return plain ? kIdNext : 0;
      case Qt::Key_X:
        return plain ? kIdExit : 0;
      case Qt::Key_C:
        return noAlt ? kIdCopy : 0;
      // Sign and unshifted key are both listed, so on layouts where "<" is Shift and comma the key
      // works either way.
      case Qt::Key_Less:
      case Qt::Key_Comma:
      case Qt::Key_Left:
        return noAlt ? kIdBack : 0;
      case Qt::Key_Greater:
      case Qt::Key_Period:
      case Qt::Key_Right:
        return noAlt ? kIdNext : 0;
      case Qt::Key_Up:
        return noAlt ? kIdLineUp : 0;
      // The scroll commands are consecutive, and their offsets from kIdLineUp must match the order
      // of the action table in Scroll.
      case Qt::Key_Down:
        return noAlt ? kIdLineUp + 1 : 0;
      case Qt::Key_PageUp:
        return noAlt ? kIdLineUp + 2 : 0;
      case Qt::Key_PageDown:
        return noAlt ? kIdLineUp + 3 : 0;
      case Qt::Key_End:
        return noAlt ? kIdLineUp + 4 : 0;
      case Qt::Key_Home:
        return noAlt ? kIdHome : 0;
      default:
        return 0;
    }
  }

  // Besides painting, this measures the link and stores its rectangle for the mouse handlers, so
  // the link reacts only after a paint.
  void PaintTitlePage(QPainter& p) {
    DrawMark(p, 157, 57, 203, 104);
    QImage frame(TitleAnimation::kFrameWidth, TitleAnimation::kFrameHeight,
                 QImage::Format_Indexed8);
    QList<QRgb> colours;
    // The table is filled in palette order, so the animation's pixel values can be stored as
    // colour indices unchanged.
    for (const uint8_t* c : TitleAnimation::kPalette) colours.append(qRgb(c[0], c[1], c[2]));
    frame.setColorTable(colours);
    const TitleAnimation& a = owner_.animation_;
    for (int y = 0; y < frame.height(); ++y) {
      // Rows are fetched one by one because QImage pads each of them to a multiple of four bytes.
      uchar* line = frame.scanLine(y);
      for (int x = 0; x < frame.width(); ++x) line[x] = static_cast<uchar>(a.Index(x, y));
    }
    p.drawImage(kFrameRect.topLeft(), frame);
    DrawHeadline(p, 156, 11, kHeadline);

    const QFont text = TesterFont(2);
    p.setFont(text);
    p.setPen(Qt::black);
    const int baseline = 248 + QFontMetrics(text).ascent();
    p.drawText(QPoint(156, baseline), kTitleLine);
    // Without a maker's address there is nothing to link to: the line stands alone.
    linkRect = QRect();
    if (owner_.addresses_.maker[0] == '\0') return;
    // The link starts where the title line ends, measured in the title line's font rather than the
    // link's.
    const int linkX = 156 + QFontMetrics(text).horizontalAdvance(kTitleLine);
    const QFont font = TesterFont(kLinkFont);
    p.setFont(font);
    p.setPen(hand ? QColor(Qt::red) : QColor(Qt::blue));
    p.drawText(QPoint(linkX, baseline), kTitleLinkCaption);
    const QFontMetrics m(font);
    linkRect = QRect(linkX, 248, m.horizontalAdvance(kTitleLinkCaption), m.height());
  }

  MainWindow& owner_;
};

MainWindow::MainWindow(TesterState& state, const HelpText& help, TitleAnimation& animation,
                       const LinkAddresses& addresses)
    : state_(state),
      help_(help),
      animation_(animation),
      addresses_(addresses),
      window_(std::make_unique<Window>(*this)) {
  Window* w = window_.get();
  w->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  w->setWindowTitle(kWindowTitle);
  w->setFixedSize(kClientWidth, kClientHeight);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, kButtonFace);
  palette.setColor(QPalette::Button, kButtonFace);
  w->setPalette(palette);
  w->setAutoFillBackground(true);
  // Centred by the client size, without the window frame. A system without a screen leaves the
  // position to the window manager.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    w->move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
  // ShowPage looks up the Back and Next buttons and uses the tab bar, so the controls have to be
  // there first.
  CreateControls();
  ShowPage();
}

MainWindow::~MainWindow() = default;

void MainWindow::SetId(QWidget* control, uint32_t id) {
  control->setProperty(kIdProperty, id);
  // toUpper also raises the prefix, which is then put back: 0xabc becomes "0XABC" and finally
  // "0xABC".
  control->setObjectName(QString("0x%1").arg(id, 0, 16).toUpper().replace("0X", "0x"));
}

void MainWindow::CreateControls() {
  QWidget* w = window_.get();
  for (const ControlDescriptor& d : kControls) {
    // The panel has to come before the controls that sit on it in the table, since panel_ is null
    // until its own entry is reached.
    QWidget* parent = d.onPanel ? static_cast<QWidget*>(panel_) : w;
    QWidget* c = nullptr;
    const uint32_t key = ControlKey(d.id);
    switch (d.kind) {
      case ControlClass::Button: {
        auto* b = new QPushButton(QString::fromLatin1(d.text), parent);
        // Buttons send the same commands as the accelerators, so both follow one path through
        // Command.
        QObject::connect(b, &QPushButton::clicked, [this, key] { Command(key); });
        if (key == kIdStartStop) startStop_ = b;
        if (key == kIdExit) exit_ = b;
        c = b;
        break;
      }
      case ControlClass::CheckBox:
        c = sound_ = new QCheckBox(QString::fromLatin1(d.text), parent);
        break;
      case ControlClass::Static: {
        auto* l = new QLabel(QString::fromLatin1(d.text), parent);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        c = l;
        break;
      }
      case ControlClass::RichEdit: {
        auto* r = new QTextBrowser(parent);
        r->setFrameShape(QFrame::NoFrame);
        // A click on a link inside the help text must not make the browser load another document
        // over the section.
        r->setOpenLinks(false);
        QPalette pal = r->palette();
        pal.setColor(QPalette::Base, kButtonFace);
        r->setPalette(pal);
        const Pane pane = key == 0x101   ? kPage1
                          : key == 0x201 ? kPage2
                          : key == 0x301 ? kPage3
                          : key == 0x701 ? kPage7
                                         : kResults;
        panes_[pane].window = r;
        c = r;
        break;
      }
      case ControlClass::TabControl:
        c = tabs_ = new QTabBar(parent);
        tabs_->setExpanding(false);
        tabs_->setStyleSheet("QTabBar::tab { width: 143px; }");
        break;
      case ControlClass::Panel:
        c = panel_ = new TestPanel(state_, parent);
        break;
      case ControlClass::Frame:
        c = new FrameWidget(parent);
        break;
    }
    // The frame widget reads its identifier while painting and ShowPage reads it to choose the
    // page, so it is set before either can happen.
    SetId(c, d.id);
    c->setGeometry(d.x, d.y, d.width, d.height);
    c->setFont(TesterFont(FontSelector(d.id)));
  }
}

// Reads the layer flags and the results section from the state, so it belongs after the start-up
// that sets them. A missing layer outranks an unusable one when page 3 is chosen.
void MainWindow::SetUpPages() {
  ShowHelpPage(panes_[kPage1], "instruct", help_);
  const char* page3 = !state_.layerLoaded          ? "noaspi"
                      : state_.aspiUnusableFlag != 0 ? "trouble"
                                                     : "aspiver";
  ShowHelpPage(panes_[kPage3], page3, help_);
  ShowHelpPage(panes_[kPage2], "ppaver", help_);
  ShowHelpPage(panes_[kResults], state_.resultsSection, help_);
  ShowHelpPage(panes_[kPage7], "makerquote", help_);
  // Calling this again refreshes the texts but adds no second set of tabs and no second handler.
  if (tabs_->count() == 0) {
    const QSignalBlocker block(tabs_);
    for (const char* text : kTabTexts) tabs_->addTab(QString::fromLatin1(text));
    QObject::connect(tabs_, &QTabBar::currentChanged, [this](int tab) {
      // An index of -1 means no tab. A tab that already matches the page is ignored, so the
      // handler does not answer a change the page itself made.
      if (tab < 0 || tab + kPanelPage == pages_.page) return;
      pages_.SelectTab(tab);
      ShowPage();
    });
  }
  const int nt = kWindowsNt != 0 ? 1 : 0;
  static_cast<QPushButton*>(Control(kIdParallelFull))->setText(kParallelCaptions[nt][0]);
  static_cast<QPushButton*>(Control(kIdParallelBasic))->setText(kParallelCaptions[nt][1]);
  SetButtonCaption(ButtonCaption::Idle);
  // Stays off until the code that watches the drives finds something the button can do.
  EnableButton(false);
  ShowPage();
}

void MainWindow::SetStartStopAction(std::function<void()> action) {
  startStopAction_ = std::move(action);
}

void MainWindow::SetPollAction(std::function<void()> action) {
  pollAction_ = std::move(action);
}

QWidget* MainWindow::Widget() const {
  return window_.get();
}

WizardPages& MainWindow::Pages() {
  return pages_;
}

int MainWindow::Page() const {
  return pages_.page;
}

// Searches the panel's children too, so the sound box is found. Identifiers change with
// SetCovered: while covered, the panel answers to kIdPanelHidden and not to kIdPanel. Null when
// nothing matches.
QWidget* MainWindow::Control(uint32_t id) const {
  for (QWidget* c : window_->findChildren<QWidget*>())
    if (c->property(kIdProperty).isValid() && ControlKey(IdOf(c)) == ControlKey(id)) return c;
  return nullptr;
}

void MainWindow::Show() {
  window_->show();
}

PageConditions MainWindow::Conditions() const {
  PageConditions c;
  c.oldParallelPort = state_.oldParallelPortFlag != 0;
  c.aspiAttention = state_.aspiAttentionFlag != 0;
  c.aspiUnusable = state_.aspiUnusableFlag != 0;
  c.drives = state_.driveTable.count;
  return c;
}

// Null means the control is no link at all; an empty string means a link with nowhere to go.
// ShowPage hides only the second kind.
const char* MainWindow::AddressOf(uint32_t id) const {
  const int nt = kWindowsNt != 0 ? 1 : 0;
  switch (id) {
    case kIdParallelFull:
      return addresses_.parallelFull[nt];
    case kIdParallelBasic:
      return addresses_.parallelBasic[nt];
    case kIdLayerUpdate:
      return addresses_.layerUpdate;
    case kIdAudio1:
      return addresses_.audio[0];
    case kIdAudio2:
      return addresses_.audio[1];
    case kIdMakerSite:
      return addresses_.maker;
    default:
      return nullptr;
  }
}

void MainWindow::ShowPage() {
  Window* w = window_.get();
  const int page = pages_.page;
  // Updates are held back while controls come and go, so the change appears in one repaint instead
  // of piece by piece.
  w->setUpdatesEnabled(false);
  // Direct children only: what sits on the panel appears and disappears with the panel.
  for (QObject* child : w->children()) {
    auto* c = qobject_cast<QWidget*>(child);
    if (!c || !c->property(kIdProperty).isValid()) continue;
    const uint32_t id = IdOf(c);
    const int code = PageCode(id);
    if (code == kEveryPage) continue;
    const char* address = AddressOf(ControlKey(id));
    c->setVisible(ShownOnPage(code, page) && (!address || *address));
  }
  if (WizardPages::IsTabPage(page)) {
    // Moving the tab to follow the page must not come back through currentChanged as if the user
    // had chosen it.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(page - kPanelPage);
  }
  w->setUpdatesEnabled(true);
  // Bit n of a mask stands for page n; on page 3 the mask is shifted right by three and its lowest
  // bit decides.
  Control(kIdBack)->setEnabled((kBackPageMask >> page) & 1);
  Control(kIdNext)->setEnabled((kNextPageMask >> page) & 1);
  w->update();
}

QTextBrowser* MainWindow::RichEditOfPage(int page) const {
  switch (page) {
    case 1:
      return panes_[kPage1].window;
    case 2:
      return panes_[kPage2].window;
    case 3:
      return panes_[kPage3].window;
    case kPanelPage:
      // The panel page has a text to scroll or copy only while the results lie over the panel.
      return state_.covered ? panes_[kResults].window : nullptr;
    case kResultsPage:
      return panes_[kResults].window;
    case 7:
      return panes_[kPage7].window;
    default:
      return nullptr;
  }
}

HelpPane& MainWindow::PaneOfPage(int page) {
  // On a page without a pane the right side is null and no created pane matches, so the results
  // pane is returned.
  for (HelpPane& pane : panes_)
    if (pane.window == RichEditOfPage(page)) return pane;
  return panes_[kResults];
}

void MainWindow::Command(uint32_t id) {
  id = ControlKey(id);
  switch (id) {
    case kIdBack:
      if (pages_.page > 0) {
        pages_.Back(Conditions());
        ShowPage();
      }
      return;
    case kIdNext:
      if (pages_.page < kLastPage) {
        pages_.Next(Conditions());
        ShowPage();
      }
      return;
    case kIdExit:
      // Goes through close(), so closeEvent still has its say when closing is disabled.
      if (state_.test.testState < 2) window_->close();
      return;
    case kIdCopy:
      CopyToClipboard();
      return;
    case kIdStartStop:
      if (startStopAction_) startStopAction_();
      return;
    default:
      break;
  }
  if (id >= kIdLineUp && id <= kIdHome) {
    Scroll(id);
    return;
  }
  if (const char* address = AddressOf(id); address && *address) OpenAddress(address);
}

// Expects a command from kIdLineUp to kIdHome, because the difference is used as an array index:
// kIdLineUp + 4 jumps to the end.
void MainWindow::Scroll(uint32_t command) {
  QTextBrowser* edit = RichEditOfPage(pages_.page);
  if (!edit) return;
  static constexpr QAbstractSlider::SliderAction kActions[6] = {
      QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd,
      QAbstractSlider::SliderPageStepSub,   QAbstractSlider::SliderPageStepAdd,
      QAbstractSlider::SliderToMaximum,     QAbstractSlider::SliderToMinimum};
  edit->verticalScrollBar()->triggerAction(kActions[command - kIdLineUp]);
}

void MainWindow::Wheel(int delta) {
  // Turns made where nothing scrolls are dropped, not saved up for the next page that has a pane.
  if (!RichEditOfPage(pages_.page)) return;
  // Fine wheels send fractions of a notch, which add up here: -60 does nothing, a second -60
  // scrolls one line down. The remainder keeps its sign for the next event.
  wheelDelta_ += delta;
  for (; wheelDelta_ >= kWheelNotch; wheelDelta_ -= kWheelNotch) Scroll(kIdLineUp);
  for (; wheelDelta_ <= -kWheelNotch; wheelDelta_ += kWheelNotch) Scroll(kIdLineUp + 1);
}

void MainWindow::CopyToClipboard() {
  if (QTextBrowser* edit = RichEditOfPage(pages_.page)) {
    edit->selectAll();
    edit->copy();
    return;
  }
  // The picture ends at y 288, one row above the etched line, so the notice and the bottom row are
  // left out.
  const QImage picture = window_->grab(QRect(0, 0, 462, 289)).toImage();
  QGuiApplication::clipboard()->setImage(picture);
}

void MainWindow::AnimationTimer() {
  if (pages_.page == 0) {
    animation_.AnimateSprites();
    window_->update(kFrameRect);
  }
  // Polled before the blink step, so a blink that the poll starts shows its first colour on the
  // same tick.
  if (pollAction_) pollAction_();
  // The count runs down only while a tab page is showing; on other pages a pending blink waits.
  if (state_.blinkCount > 0 && WizardPages::IsTabPage(pages_.page)) {
    window_->blinkColour = state_.blinkCount & 1 ? kLightGrey : QColor(Qt::black);
    window_->update(kBlinkArea);
    --state_.blinkCount;
  }
}

void MainWindow::SetButtonCaption(ButtonCaption caption) {
  startStop_->setText(QString::fromLatin1(ButtonCaptionText(caption)));
}

void MainWindow::EnableButton(bool enabled) {
  startStop_->setEnabled(enabled);
}

bool MainWindow::ButtonEnabled() const {
  return startStop_->isEnabled();
}

void MainWindow::FocusButton() {
  startStop_->setFocus();
}

void MainWindow::ShowResults(const char* section) {
  ShowHelpPage(panes_[kResults], section, help_);
}

// Changes the page codes inside the two identifiers instead of the visibility, so later page
// changes keep to the choice. The font selector is carried over in the bits from 16 up. The
// state's covered flag is not set here, and RichEditOfPage depends on it, so callers set both.
void MainWindow::SetCovered(bool covered) {
  SetId(panel_, FontSelector(IdOf(panel_)) << 16 | (covered ? kIdPanelHidden : kIdPanel));
  QWidget* results = panes_[kResults].window;
  SetId(results,
        FontSelector(IdOf(results)) << 16 | (covered ? kIdResultsCovering : kIdResults));
  ShowPage();
}

void MainWindow::RepaintPanel(bool whole) {
  if (whole)
    panel_->update();
  else
    panel_->update(QRect(114, 8, 128, 20));
}

// Events handled here can run button clicks, timers and close requests inside the caller, so its
// state must be consistent before the call.
void MainWindow::PumpMessages() {
  QCoreApplication::processEvents();
}

void MainWindow::RefreshPanel() {
  panel_->Refresh();
  PumpMessages();
}

void MainWindow::EnableClose(bool enabled) {
  window_->closeEnabled = enabled;
  exit_->setEnabled(enabled);
}

bool MainWindow::SoundEnabled() const {
  return sound_->isChecked();
}

void MainWindow::Beep() {
  QApplication::beep();
}

bool MainWindow::ShiftHeld() const {
  // Asks for the keys held at this moment; the modifiers of the last event could be out of date
  // during a long operation.
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void InstallInteractivePrompt(QWidget* parent) {
  // The parent is captured as a bare pointer and has to outlive the handler.
  SetTesterPromptHandler([parent](PromptKind kind, const std::string& text, std::string& input) {
    if (kind == PromptKind::Password) {
      PasswordDialog dialog(parent);
      return dialog.Run(input);
    }
    const QString message = QString::fromStdString(text);
    if (kind == PromptKind::WriteProtected)
      QMessageBox::information(parent, "Write-Protected Cartridge", message);
    else if (kind == PromptKind::StartFailed)
      QMessageBox::critical(parent, kWindowTitle, message);
    else
      QMessageBox::warning(parent,
                           kind == PromptKind::VolumeInUse
                               ? QString::fromStdString(input + " in use")
                               : QString(kWindowTitle),
                           message);
    return 1;
  });
}

}  // namespace krt
