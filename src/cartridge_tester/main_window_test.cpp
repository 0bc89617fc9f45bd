/*
 * Drives the wizard window through real Qt events, button clicks and direct commands, and checks
 * the outcome in page numbers, control visibility, clipboard contents and grabbed pixels. Plain
 * window tests set a bare state by hand, while those about the Start/Stop button join the window
 * to a simulated drive through the same two actions the program uses. Links go to a recording
 * opener, so no browser starts. The grabs compare exact coordinates and colours, so a layout
 * change in the window has to be matched here. The last test covers the password dialog by itself.
 */
#include "cartridge_tester/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QTimer>

#include "cartridge_tester/krt_test_rig.h"
#include "cartridge_tester/krt_window_rig.h"
#include "cartridge_tester/password_dialog.h"
#include "cartridge_tester/test_panel.h"
#include "cartridge_tester/tester_look.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {
namespace {
namespace main_window_test {

// No two addresses are alike, so a mix-up between buttons or between the older-system and NT
// entries shows in the recorded list.
constexpr LinkAddresses kTestAddresses{"https://maker.test/",
                                       {"https://maker.test/full95", "https://maker.test/fullnt"},
                                       {"https://maker.test/basic95", "https://maker.test/basicnt"},
                                       "https://maker.test/update",
                                       {"https://maker.test/a1", "https://maker.test/a2"}};

// Records the addresses the window opens instead of opening them.
struct FakeOpener {
  // The opener captures this object by pointer, so it has to stay in place until its destructor
  // hands the former opener back.
  explicit FakeOpener(bool succeed = true) {
    previous = SetUrlOpener([this, succeed](const char* a) {
      opened.push_back(a);
      return succeed;
    });
  }
  // Restored even when an assertion ends the test early, so later tests do not write to a dead
  // recorder.
  ~FakeOpener() { SetUrlOpener(std::move(previous)); }
  std::vector<std::string> opened;
  UrlOpener previous;
};

// Sets the page directly, past the skip rules of Next and Back, so pages the current state would
// skip can be shown too. The remembered tab page is left as it was.
void GoTo(MainWindow& w, int page) {
  w.Pages().page = page;
  w.ShowPage();
}

void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  // sendEvent delivers at once and passes the application's event filter first, which is where the
  // accelerators are handled.
  QApplication::sendEvent(target, &press);
}

// Asks whether the control would show if the window did, so tests need not open the window.
bool IsShown(MainWindow& w, const QWidget* c) {
  return c->isVisibleTo(w.Widget());
}

// Drives and the window wired like the program, with a Zip drive at 0:1.
struct WiredRig : Rig {
  // Order matters: the drive is in place before Start, and the window is built from the state
  // Start leaves behind. The monitor comes last because it needs the window as its view.
  explicit WiredRig(SimCartridge c = {}) {
    sim.AddDrive(0, 1).Insert(c);
    Start();
    windowRig = std::make_unique<WindowRig>(state);
    monitorOfWindow = std::make_unique<DriveMonitor>(state, scsi, access, W());
    W().SetStartStopAction([this] { monitorOfWindow->StartStop(); });
    W().SetPollAction([this] { monitorOfWindow->PollDrives(); });
    W().Show();
  }
  MainWindow& W() { return *windowRig->window; }
  // Declared before the monitor and therefore destroyed after it, since the monitor works on this
  // window.
  std::unique_ptr<WindowRig> windowRig;
  std::unique_ptr<DriveMonitor> monitorOfWindow;
};

// Works out from the control table where each control belongs and compares that with the window,
// on all nine pages, with the panel open and with the results covering it.
TEST(KrtMainWindow, EveryControlShowsExactlyOnThePagesItsCodeNames) {
  TesterState state;
  WindowRig rig(state, kTestAddresses);
  MainWindow& w = *rig.window;
  for (bool covered : {false, true}) {
    w.SetCovered(covered);
    for (int page = 0; page <= kLastPage; ++page) {
      GoTo(w, page);
      for (const ControlDescriptor& d : kControls) {
        uint32_t id = d.id;
        // Covering swaps these two identifiers inside the window, while the table keeps the
        // original ones, so the expectation has to follow the swap.
        if (covered && ControlKey(id) == kIdPanel) id = kIdPanelHidden;
        if (covered && ControlKey(id) == kIdResults) id = kIdResultsCovering;
        const int code = PageCode(id);
        // The sound check box sits on the panel and hides with it.
        const bool expected =
            (code == kEveryPage || (code == kTabPages && (page == 5 || page == 6)) ||
             code == page) &&
            !(d.onPanel && covered);
        // Looked up by the swapped identifier, which also shows that SetCovered renamed the
        // control.
        const QWidget* c = w.Control(id);
        ASSERT_TRUE(c) << std::hex << id;
        EXPECT_EQ(IsShown(w, c), expected)
            << "control " << std::hex << d.id << " page " << page << " covered " << covered;
      }
    }
  }
  // Back and Next follow their page masks.
  for (int page = 0; page <= kLastPage; ++page) {
    GoTo(w, page);
    // Pins the two masks: Back is off on page 0 alone and Next is off on the last page alone.
    EXPECT_EQ(w.Control(kIdBack)->isEnabled(), page > 0);
    EXPECT_EQ(w.Control(kIdNext)->isEnabled(), page < kLastPage);
  }
}

TEST(KrtMainWindow, ControlsKeepTheirIdentifierAndFont) {
  TesterState state;
  WindowRig rig(state);
  for (const ControlDescriptor& d : kControls) {
    QWidget* c = rig.window->Control(d.id);
    ASSERT_TRUE(c) << std::hex << d.id;
    EXPECT_EQ(c->objectName(), QString("0x%1").arg(d.id, 0, 16).toUpper().replace("0X", "0x"));
    // Indexed by font selector: selector 4, the headline font, is 28 pixels high, and selector 2
    // is 13 pixels and not bold.
    const int pixels[] = {10, 10, 13, 13, 28, 13};
    EXPECT_EQ(c->font().pixelSize(), pixels[FontSelector(d.id)]) << std::hex << d.id;
    EXPECT_EQ(c->font().bold(), FontSelector(d.id) == 1 || FontSelector(d.id) >= 3);
  }
  // Empty addresses as shipped: no link button ever shows.
  for (int page = 0; page <= kLastPage; ++page) {
    // Showing a page hides link buttons with an empty address even on the page they belong to, so
    // walking through the pages must not bring one up.
    GoTo(*rig.window, page);
    for (uint32_t id : {kIdParallelFull, kIdLayerUpdate, kIdAudio2, kIdMakerSite})
      EXPECT_FALSE(IsShown(*rig.window, rig.window->Control(id)));
  }
  // Written as plain numbers so that a change of the client size is noticed here.
  EXPECT_EQ(rig.window->Widget()->size(), QSize(467, 337));
  EXPECT_EQ(rig.window->Tabs()->count(), 2);
}

// Covers the three outcomes for page 3. The first case has a good support status but no layer,
// which shows that a missing layer decides before the flags are looked at.
TEST(KrtMainWindow, HelpPagesFollowTheFlags) {
  struct Case {
    bool present;
    int supportStatus;
    const char* page3;
  } cases[] = {
      {false, kStatusDone, "noaspi"},
      {true, kStatusInitFailed, "trouble"},
      {true, kStatusDone, "aspiver"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.sim.present = c.present;
    rig.sim.supportStatus = c.supportStatus;
    rig.sim.AddDrive(0, 1);
    rig.Start();
    WindowRig w(rig.state);
    EXPECT_STREQ(w.window->PaneOfPage(3).name, c.page3);
    // The name alone would not prove that text arrived, so a minimum length is asked for as well.
    EXPECT_TRUE(w.window->RichEditOfPage(3)->toPlainText().size() > 20);
    EXPECT_STREQ(w.window->PaneOfPage(2).name, "ppaver");
    EXPECT_STREQ(w.window->PaneOfPage(1).name, "instruct");
    EXPECT_STREQ(w.window->PaneOfPage(7).name, "makerquote");
    EXPECT_STREQ(w.window->ResultsPane().name, "notrunning");
    // NT captions on the page-2 buttons.
    EXPECT_EQ(static_cast<QPushButton*>(w.window->Control(kIdParallelFull))->text(),
              kParallelCaptions[1][0]);
  }
}

TEST(KrtMainWindow, WizardWorksWithoutLayerOrDrives) {
  struct Case {
    bool present;
    const char* page3;
  } cases[] = {{false, "noaspi"}, {true, "trouble"}};
  for (const Case& c : cases) {
    Rig rig;
    rig.sim.present = c.present;
    // An adapter without drives: the layer answers in the second case, but there is nothing to
    // test.
    rig.sim.AddAdapter();
    rig.Start();
    WindowRig windowRig(rig.state);
    MainWindow& w = *windowRig.window;
    w.SetPollAction([&] {
      // Polling is skipped while the drive table is empty, so the ticks below run the animation
      // and blink steps alone.
      if (rig.state.driveTable.count) rig.monitor.PollDrives();
    });
    std::vector<int> pages{0};
    for (int i = 0; i < 5; ++i) {
      w.Command(kIdNext);
      w.AnimationTimer();
      pages.push_back(w.Page());
    }
    // Page 2 is left out because the parallel port needs no attention, and page 4 because there
    // are no drives to choose from. Page 3 stays in, as the layer has something to report, and
    // from the panel page Next goes straight to 7.
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 3, 5, 7, 8})) << c.page3;
    EXPECT_STREQ(w.PaneOfPage(3).name, c.page3);
    EXPECT_FALSE(w.Button()->isEnabled());
    // Sent as a command, Start/Stop gets past the disabled button, and still no test may begin and
    // no SCSI command may reach the log.
    w.Command(kIdStartStop);
    w.Command(kIdCopy);
    EXPECT_EQ(rig.state.test.testState, 0);
    EXPECT_TRUE(rig.sim.log.empty());
  }
}

// One step of Back or Next from a page, through the buttons, under the skip
// rules: the tab pages come back on the tab last shown, and Next from either
// tab goes on to page 7, since the other tab is reached through the tab bar.
TEST(KrtMainWindow, NextAndBackStepThroughThePageOrder) {
  // A row reads: drives, the two flags, the tab last shown, the starting page, the button and the
  // page expected. {2, false, false, 6, 4, kIdNext, 6} means that with two drives and the Results
  // tab last shown, Next on the drive page returns to Results.
  struct Case {
    int drives;
    bool oldParallelPort, layerAttention;
    int tabPage, from;
    uint32_t button;
    int to;
  } cases[] = {
      {1, false, false, 5, 0, kIdNext, 1}, {1, false, false, 5, 1, kIdNext, 5},
      {1, false, false, 6, 1, kIdNext, 6}, {1, false, false, 5, 5, kIdNext, 7},
      {1, false, false, 6, 6, kIdNext, 7}, {1, false, false, 5, 7, kIdNext, 8},
      {1, false, false, 5, 8, kIdNext, 8}, {1, false, false, 5, 8, kIdBack, 7},
      {1, false, false, 5, 7, kIdBack, 5}, {1, false, false, 6, 7, kIdBack, 6},
      {1, false, false, 5, 5, kIdBack, 1}, {1, false, false, 6, 6, kIdBack, 1},
      {1, false, false, 5, 1, kIdBack, 0}, {1, false, false, 5, 0, kIdBack, 0},
      {0, false, false, 5, 1, kIdNext, 5}, {2, false, false, 5, 1, kIdNext, 4},
      {2, false, false, 6, 4, kIdNext, 6}, {2, false, false, 6, 6, kIdBack, 4},
      {2, false, false, 5, 4, kIdBack, 1}, {1, true, false, 5, 1, kIdNext, 2},
      {1, true, false, 5, 2, kIdNext, 5}, {1, true, false, 5, 5, kIdBack, 2},
      {1, false, true, 5, 1, kIdNext, 3}, {1, false, true, 5, 3, kIdNext, 5},
      {2, true, true, 5, 3, kIdBack, 2},  {2, true, true, 5, 3, kIdNext, 4},
  };
  for (const Case& c : cases) {
    TesterState state;
    state.driveTable.count = c.drives;
    // The program's flags use -1 for true, and the window tests them against zero.
    state.oldParallelPortFlag = c.oldParallelPort ? -1 : 0;
    state.aspiAttentionFlag = c.layerAttention ? -1 : 0;
    WindowRig rig(state);
    MainWindow& w = *rig.window;
    // Set before the page is shown, because GoTo does not touch it and the step reads it to choose
    // between pages 5 and 6.
    w.Pages().tabPage = c.tabPage;
    GoTo(w, c.from);
    // A disabled button ignores click(), which is why Next on page 8 and Back on page 0 expect to
    // stay where they are.
    static_cast<QPushButton*>(w.Control(c.button))->click();
    const std::string step = std::to_string(c.from) + (c.button == kIdNext ? " next" : " back") +
                             " drives " + std::to_string(c.drives);
    ASSERT_EQ(w.Page(), c.to) << step;
    if (WizardPages::IsTabPage(c.to)) {
      // Tab 0 belongs to page 5 and tab 1 to page 6, so the tab bar has to follow a step made with
      // the buttons.
      EXPECT_EQ(w.Tabs()->currentIndex(), c.to - kPanelPage) << step;
      EXPECT_EQ(IsShown(w, w.Panel()), c.to == kPanelPage) << step;
    }
    if (QTextBrowser* pane = w.RichEditOfPage(c.to)) {
      EXPECT_TRUE(IsShown(w, pane)) << step;
    }
  }
}

// Sends the keys to the help pane itself, the widget that would take them if the window's filter
// did not come first. The cases with Ctrl and with F1 expect page 1, meaning that the key was left
// alone.
TEST(KrtMainWindow, AcceleratorsGoFirstEvenInsideAHelpPane) {
  TesterState state;
  // With one drive there is no choice to make, so Next from page 1 leads to page 5 and not to the
  // drive page.
  state.driveTable.count = 1;
  WindowRig rig(state);
  MainWindow& w = *rig.window;
  w.Show();
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    int page;
  } cases[] = {
      {Qt::Key_B, Qt::NoModifier, "b", 0},         {Qt::Key_B, Qt::ShiftModifier, "B", 0},
      {Qt::Key_B, Qt::AltModifier, "", 0},          {Qt::Key_Less, Qt::ShiftModifier, "<", 0},
      {Qt::Key_Comma, Qt::NoModifier, ",", 0},      {Qt::Key_Left, Qt::NoModifier, "", 0},
      {Qt::Key_N, Qt::NoModifier, "n", 5},          {Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier, "", 5},
      {Qt::Key_Greater, Qt::ShiftModifier, ">", 5}, {Qt::Key_Period, Qt::NoModifier, ".", 5},
      {Qt::Key_Right, Qt::NoModifier, "", 5},       {Qt::Key_B, Qt::ControlModifier, "", 1},
      // F1 is no key of the tester's: the help is the wizard's own pages.
      {Qt::Key_F1, Qt::NoModifier, "", 1},
  };
  for (const Case& c : cases) {
    // Back to page 1 for each key, so a Back ends on 0, a Next on 5, and an ignored key changes
    // nothing.
    GoTo(w, 1);
    Key(w.RichEditOfPage(1)->viewport(), c.key, c.mods, c.text);
    EXPECT_EQ(w.Page(), c.page) << c.key << " " << c.text;
  }
  GoTo(w, 1);
  // A plain C copies the whole text, although nothing was selected beforehand.
  Key(w.RichEditOfPage(1), Qt::Key_C, Qt::NoModifier, "c");
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("How the test works"));
  // X closes the window, so it has to be the last key of the test.
  Key(w.Widget(), Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_FALSE(w.Widget()->isVisible());
}

// The same command gives text on a page with a help pane and a picture on one without, so both
// clipboard formats are read back.
TEST(KrtMainWindow, CopyTakesTheHelpTextOrAPictureOfThePage) {
  TesterState state;
  WindowRig rig(state);
  MainWindow& w = *rig.window;
  w.Show();
  GoTo(w, 1);
  w.Command(kIdCopy);
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("How the test works"));
  EXPECT_FALSE(text.contains("perfectresult"));
  GoTo(w, 0);
  w.Command(kIdCopy);
  const QImage picture = QGuiApplication::clipboard()->image();
  EXPECT_EQ(picture.size(), QSize(462, 289));
  // The title frame starts at 16, 18 in the window, so that pixel of the picture must show the
  // palette colour of the animation's first pixel.
  const uint8_t* corner = TitleAnimation::kPalette[rig.animation.Index(0, 0)];
  EXPECT_EQ(picture.pixelColor(16, 18), QColor(corner[0], corner[1], corner[2]));
}

// Tries the two locks separately: first a running test with closing enabled, then an idle state
// with closing disabled. Either alone must keep the window open, for the Exit command as well as
// for a close request.
TEST(KrtMainWindow, ExitAndCloseAreRefusedWhileATestRuns) {
  TesterState state;
  WindowRig rig(state);
  MainWindow& w = *rig.window;
  w.Show();
  state.test.testState = 2;
  w.Command(kIdExit);
  EXPECT_TRUE(w.Widget()->isVisible());
  EXPECT_FALSE(w.Widget()->close());
  // Below 2 the test state no longer refuses, so what follows depends on EnableClose alone.
  state.test.testState = 1;
  w.EnableClose(false);
  EXPECT_FALSE(w.Control(kIdExit)->isEnabled());
  EXPECT_FALSE(w.Widget()->close());
  w.EnableClose(true);
  EXPECT_TRUE(w.Control(kIdExit)->isEnabled());
  w.Command(kIdExit);
  EXPECT_FALSE(w.Widget()->isVisible());
}

TEST(KrtMainWindow, StartStopFollowsTheDriveState) {
  WiredRig rig;
  int runs = 0;
  // The runner replaces the real test with a counter, so the case for state 2 shows that a test
  // was started without running one.
  rig.monitorOfWindow->SetTestRunner([&] { ++runs; });
  struct Case {
    int driveState;
    uint8_t opcode;  // command it sends, 0 for none
    uint8_t byte4;
  } cases[] = {
      {5, kOpStartStop, 1}, {2, 0, 0}, {10, 0, 0}, {7, kOpStartStop, 2},
      {8, kOpStartStop, 2}, {11, kOpStartStop, 2}, {9, 0, 0}, {3, 0, 0},
  };
  for (const Case& c : cases) {
    // State, stop request, log and counter are set anew for each case, so that nothing left by the
    // previous one can satisfy a check.
    rig.state.currentDrive = {0, 1};
    rig.state.driveState = c.driveState;
    rig.state.test.stopRequest = 0;
    rig.sim.log.clear();
    runs = 0;
    rig.W().Command(kIdStartStop);
    const auto sent = rig.sim.Commands(kOpStartStop);
    if (c.opcode) {
      ASSERT_FALSE(sent.empty()) << c.driveState;
      // The last command of the kind is examined, so an earlier one in the same step does not
      // matter.
      EXPECT_EQ(sent.back().cdb[4], c.byte4) << c.driveState;
    } else {
      EXPECT_TRUE(sent.empty()) << c.driveState;
    }
    EXPECT_EQ(runs, c.driveState == 2 ? 1 : 0);
    // In state 10 the press stops nothing by itself: it leaves a request of -1 for the running
    // test to find.
    EXPECT_EQ(rig.state.test.stopRequest, c.driveState == 10 ? -1 : 0);
    // An eject in this case would leave the drive empty, so a fresh cartridge goes in for the next
    // one.
    rig.sim.Drive(0, 1)->Insert(SimCartridge{});
  }
  // Proceed: ready to begin, the results back to "notrunning".
  rig.state.driveState = 9;
  // Window and state each keep their own note of the covering, and both are set here as the
  // program would have them.
  rig.W().SetCovered(true);
  rig.state.covered = true;
  rig.W().Command(kIdStartStop);
  EXPECT_EQ(rig.state.driveState, 2);
  EXPECT_STREQ(rig.W().ResultsPane().name, "notrunning");
  EXPECT_EQ(rig.W().Button()->text(), ButtonCaptionText(ButtonCaption::Begin));
  // Page 5 shows the panel again only if Proceed also took the covering away.
  GoTo(rig.W(), 5);
  EXPECT_TRUE(IsShown(rig.W(), rig.W().Panel()));
}

TEST(KrtMainWindow, WheelScrollsTheHelpPaneByLines) {
  TesterState state;
  WindowRig rig(state);
  MainWindow& w = *rig.window;
  w.Show();
  GoTo(w, 1);
  // Made small so that the text no longer fits; without a scroll range the positions below could
  // not change.
  w.RichEditOfPage(1)->resize(436, 60);
  QScrollBar* bar = w.RichEditOfPage(1)->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  auto wheel = [&](QWidget* target, int delta) {
    QWheelEvent e(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  };
  bar->setValue(0);
  // A full notch and two halves make 240 units down, which is two lines. The halves show that
  // parts of a notch are added up.
  wheel(w.RichEditOfPage(1)->viewport(), -120);
  wheel(w.RichEditOfPage(1)->viewport(), -60);
  wheel(w.RichEditOfPage(1)->viewport(), -60);
  EXPECT_EQ(bar->value(), 2 * bar->singleStep());
  // Sent to the window instead of the pane, and still scrolls the pane of the current page, one
  // line back up.
  wheel(w.Widget(), 120);
  EXPECT_EQ(bar->value(), bar->singleStep());
  // Page 0 has no pane: the wheel changes nothing.
  GoTo(w, 0);
  // Had these two notches been saved up, the position would differ once page 1 is back.
  wheel(w.Widget(), -240);
  GoTo(w, 1);
  EXPECT_EQ(bar->value(), bar->singleStep());
  // Offset 4 is the End command and must reach the maximum; Home then returns to 0.
  w.Command(kIdLineUp + 4);
  EXPECT_EQ(bar->value(), bar->maximum());
  w.Command(kIdHome);
  EXPECT_EQ(bar->value(), 0);
}

TEST(KrtMainWindow, LinksOpenTheirAddressesAsUrls) {
  TesterState state;
  WindowRig rig(state, kTestAddresses);
  MainWindow& w = *rig.window;
  w.Show();
  FakeOpener opener;
  for (uint32_t id : {kIdParallelFull, kIdParallelBasic, kIdLayerUpdate, kIdAudio1, kIdAudio2,
                      kIdMakerSite}) {
    // The page comes from the identifier's own page code, so each button is clicked where it is
    // visible.
    GoTo(w, PageCode(id));
    static_cast<QPushButton*>(w.Control(id))->click();
  }
  const std::vector<std::string> expected = {
      "https://maker.test/fullnt", "https://maker.test/basicnt", "https://maker.test/update",
      "https://maker.test/a1",     "https://maker.test/a2",      "https://maker.test/"};
  EXPECT_EQ(opener.opened, expected);

  // The title link: the hand over it, a click opens the maker's address.
  GoTo(w, 0);
  // Grabbing forces a paint, and it is the paint that measures the link; before it the mouse would
  // find nothing.
  w.Widget()->grab();
  opener.opened.clear();
  bool found = false;
  // The link's left edge depends on the font in use, so the pointer moves along the line in steps
  // of four pixels until the cursor turns into a hand.
  for (int x = 156; x < 460 && !found; x += 4) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 254), QPointF(x, 254), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Widget(), &move);
    found = w.Widget()->cursor().shape() == Qt::PointingHandCursor;
  }
  ASSERT_TRUE(found);
  // The press handler goes by the hand found above and not by the position of the press, so x 300
  // need not lie on the link.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 254), QPointF(300, 254),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.Widget(), &press);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://maker.test/"});
}

// The title line's link is drawn only when there is a maker's address to open.
TEST(KrtMainWindow, TitleLinkOnlyWithAnAddress) {
  const QFontMetrics text(TesterFont(2));
  // Measured the way the window does it: after the title line at x 156, with the top at 248, and
  // as wide as the caption in the link font.
  const QRect caption(156 + text.horizontalAdvance(kTitleLine), 248,
                      QFontMetrics(TesterFont(kLinkFont)).horizontalAdvance(kTitleLinkCaption),
                      text.height());
  for (bool withAddress : {false, true}) {
    TesterState state;
    WindowRig rig(state, withAddress ? kTestAddresses : kShippedAddresses);
    MainWindow& w = *rig.window;
    w.Show();
    GoTo(w, 0);
    const QImage shot = w.Widget()->grab().toImage();
    int blue = 0, drawn = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
      for (int x = caption.left(); x <= caption.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // The limits are loose because smoothed letter edges mix blue with the background. The
        // second count takes in any pixel that differs from the plain face colour.
        blue += c.blue() > 150 && c.red() < 100;
        drawn += c != kButtonFace;
      }
    // Nothing at all where the caption would stand without an address.
    EXPECT_EQ(blue > 20, withAddress);
    EXPECT_EQ(drawn > 0, withAddress);
    // The hand shows only over a link.
    QMouseEvent move(QEvent::MouseMove, caption.center(), caption.center(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Widget(), &move);
    EXPECT_EQ(w.Widget()->cursor().shape() == Qt::PointingHandCursor, withAddress);
  }
}

// Pages 2, 3 and 7 speak of download buttons only where one shows; as shipped
// none does, and the texts say what applies instead.
TEST(KrtMainWindow, HelpPagesSpeakOnlyOfTheButtonsTheyShow) {
  // The empty text for page 3 is contained in any string, so that page is checked for its buttons
  // and for the word "button" alone.
  struct Case {
    int page;
    const char* says;
  } cases[] = {
      {2, "the adapter driver is part of the kernel"},
      {3, ""},
      {7, "on the Results tab, Copy puts their text on the clipboard"},
  };
  // Runs once without addresses and once with them, so each page is seen both without and with its
  // download buttons.
  for (const LinkAddresses* addresses : {&kShippedAddresses, &kTestAddresses}) {
    TesterState state;
    WindowRig rig(state, *addresses);
    MainWindow& w = *rig.window;
    w.Show();
    for (const Case& c : cases) {
      GoTo(w, c.page);
      bool buttonShown = false;
      for (uint32_t id : {kIdParallelFull, kIdParallelBasic, kIdLayerUpdate, kIdAudio1, kIdAudio2})
        buttonShown |= PageCode(id) == c.page && IsShown(w, w.Control(id));
      EXPECT_EQ(buttonShown, addresses == &kTestAddresses) << c.page;
      const QString text = w.RichEditOfPage(c.page)->toPlainText();
      if (addresses == &kShippedAddresses) {
        EXPECT_FALSE(text.contains("button", Qt::CaseInsensitive)) << c.page;
      }
      EXPECT_TRUE(text.contains(c.says)) << c.page;
    }
  }
  // What page 7 promises: Copy on the Results tab takes the results text.
  TesterState state;
  WindowRig rig(state);
  rig.window->Show();
  // The results pane has its own text from the start, before any cartridge has been seen, so Copy
  // has something to take.
  GoTo(*rig.window, kResultsPage);
  rig.window->Command(kIdCopy);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("Insert a cartridge"));
}

// An opener that reports failure must lead to exactly one link message and a return value of 0,
// with the scripted prompt standing in for the message box.
TEST(KrtMainWindow, FailedLinkSaysSo) {
  ScriptedPrompt prompt;
  FakeOpener opener(false);
  EXPECT_EQ(OpenAddress("https://maker.test/"), 0);
  ASSERT_EQ(prompt.Count(PromptKind::LinkFailed), 1);
  EXPECT_EQ(prompt.asked[0].text, kLinkFailedText);
}

TEST(KrtMainWindow, TabsSwitchBetweenPanelAndResults) {
  TesterState state;
  WindowRig rig(state);
  MainWindow& w = *rig.window;
  GoTo(w, 5);
  // Changing the tab bar's index emits the same signal as a click, so this runs the window's own
  // handler: the page moves to 6, and 6 is remembered as the tab to come back to.
  w.Tabs()->setCurrentIndex(1);
  EXPECT_EQ(w.Page(), 6);
  EXPECT_EQ(w.Pages().tabPage, 6);
  EXPECT_TRUE(IsShown(w, w.RichEditOfPage(6)));
  EXPECT_FALSE(IsShown(w, w.Panel()));
  w.Tabs()->setCurrentIndex(0);
  EXPECT_EQ(w.Page(), 5);
  EXPECT_TRUE(IsShown(w, w.Panel()));
}

// The Start/Stop button is 107 pixels wide in bold type: every caption fits.
TEST(KrtMainWindow, StartStopCaptionsFitTheButton) {
  TesterState state;
  WindowRig rig(state);
  QPushButton* button = rig.window->Button();
  for (ButtonCaption c : {ButtonCaption::Idle, ButtonCaption::Begin, ButtonCaption::SpinUp,
                          ButtonCaption::Stop, ButtonCaption::Eject, ButtonCaption::Proceed}) {
    // Goes through the window's own setter, so the text measured is the one that is really shown.
    // Eight pixels are kept free for the button's border.
    rig.window->SetButtonCaption(c);
    const int needed = button->fontMetrics().horizontalAdvance(button->text());
    EXPECT_LE(needed + 8, button->width()) << ButtonCaptionText(c) << " " << needed;
  }
}

TEST(KrtMainWindow, ButtonFollowsTheDriveStateAndBlinks) {
  SimCartridge c;
  // Few enough spares in the second pool for the drive state to become kStateFewSpares on the
  // first poll.
  c.pool2 = 20;
  WiredRig rig(c);
  MainWindow& w = rig.W();
  GoTo(w, 5);
  // One tick does the whole chain: the poll finds the cartridge, sets state, caption and results,
  // and starts the blink, whose first step follows in the same tick.
  w.AnimationTimer();
  EXPECT_EQ(rig.state.driveState, kStateFewSpares);
  EXPECT_EQ(w.Button()->text(), ButtonCaptionText(ButtonCaption::Proceed));
  EXPECT_TRUE(w.Button()->isEnabled());
  EXPECT_STREQ(w.ResultsPane().name, "fewspares");
  EXPECT_TRUE(IsShown(w, w.RichEditOfPage(5)));  // the results cover both tabs
  // The frame blinks for 16 ticks: black on even counts, light grey on odd.
  EXPECT_EQ(rig.state.blinkCount, 15);
  QImage shot = w.Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(339, 9), QColor(Qt::black));
  // The two points lie on different outlines: 339, 9 is a corner of the inner one, and 338, 31 the
  // lower left corner of the outer one, as 8 + 23 is 31.
  EXPECT_EQ(shot.pixelColor(338, 31), QColor(Qt::black));
  w.AnimationTimer();
  shot = w.Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(339, 9), QColor(0xC0, 0xC0, 0xC0));
  // Two ticks have left 14, so twenty more run past the end and show that the count stops at 0
  // instead of going negative.
  for (int i = 0; i < 20; ++i) w.AnimationTimer();
  EXPECT_EQ(rig.state.blinkCount, 0);

  w.Button()->click();
  EXPECT_EQ(rig.state.driveState, kStateReady);
  EXPECT_EQ(w.Button()->text(), ButtonCaptionText(ButtonCaption::Begin));
  EXPECT_STREQ(w.ResultsPane().name, "notrunning");
  // The next poll finds the drive empty, and a button with nothing to do has to go off again.
  rig.sim.Drive(0, 1)->Remove();
  w.AnimationTimer();
  EXPECT_FALSE(w.Button()->isEnabled());
}

TEST(KrtMainWindow, PanelBarsLampsAndLabelsFromGrabs) {
  TesterState state;
  state.driveTable.count = 1;
  WindowRig rig(state);
  MainWindow& w = *rig.window;
  GoTo(w, 5);
  w.Show();
  TestPanel* panel = w.Panel();
  // Counts the columns of a bar that hold pure red in any of 14 rows, beginning at x 13 and 395
  // columns wide, so the result is the length of the filled part.
  auto redColumns = [&](const QImage& shot, int y0) {
    int n = 0;
    for (int x = 13; x < 13 + 395; ++x) {
      bool red = false;
      for (int y = y0; y < y0 + 14; ++y) red |= shot.pixelColor(x, y) == QColor(0xFF, 0, 0);
      n += red;
    }
    return n;
  };
  state.driveState = kStateReady;
  state.cartridge.pool1 = 63;
  state.cartridge.pool2 = 130;  // more than a Zip pool holds
  state.cartridge.sparesKnown = true;
  QImage shot = panel->grab().toImage();
  // 198 filled columns reach from x 13 to x 210, and the next check confirms the last of them. The
  // second bar stays empty because its count of spares is more than the pool can hold.
  EXPECT_EQ(redColumns(shot, 95), 198);
  EXPECT_EQ(shot.pixelColor(13 + 197, 95).red(), 0xFF);
  EXPECT_EQ(redColumns(shot, 111), 0);
  // A stopped cartridge whose pools were never read shows no use, not 100 %.
  state.driveState = kStateNotSpinning;
  state.cartridge.pool1 = state.cartridge.pool2 = 0;
  // With both pools at 0 the bars would read as fully used, so this flag has to keep them empty
  // until the counts have really been read.
  state.cartridge.sparesKnown = false;
  shot = panel->grab().toImage();
  EXPECT_EQ(redColumns(shot, 95), 0);
  EXPECT_EQ(redColumns(shot, 111), 0);
  state.cartridge.pool1 = 63;
  state.cartridge.pool2 = 130;
  state.cartridge.sparesKnown = true;
  state.driveState = kStateReady;

  // Phase lamps turn clockwise: read, write, verify, write-back.
  const QPoint lamps[4] = {{320, 5}, {336, 5}, {336, 21}, {320, 21}};
  // Test states 3 to 6 light lamps 0 to 3, green for 3 and 5 and red for 4 and 6. States 2 and 7
  // lie just outside that range and must light none.
  for (int testState = 2; testState <= 7; ++testState) {
    state.test.testState = testState;
    shot = panel->grab().toImage();
    for (int i = 0; i < 4; ++i) {
      // Five pixels in from the corner lands inside the lamp, away from its edge.
      const QColor c = shot.pixelColor(lamps[i] + QPoint(5, 5));
      const bool lit = testState - 3 == i;
      const bool green = testState == 3 || testState == 5;
      EXPECT_EQ(c.green() > 0xC0 && c.red() < 0x40, lit && green) << testState << " " << i;
      EXPECT_EQ(c.red() > 0xC0 && c.green() < 0x40, lit && !green) << testState << " " << i;
    }
  }

  // Labels: grey while waiting, black once a cartridge is ready.
  auto darkest = [&](const QImage& s) {
    int d = 255;
    for (int y = 155; y < 168; ++y)
      for (int x = 12; x < 60; ++x) d = std::min(d, qGray(s.pixel(x, y)));
    return d;
  };
  state.driveState = 1;
  EXPECT_GE(darkest(panel->grab().toImage()), 0x70);
  state.driveState = kStateReady;
  EXPECT_LT(darkest(panel->grab().toImage()), 0x30);

  // A Jaz drive reporting more spares than its pool: no use shown.
  state.cartridge.jaz = true;
  state.cartridge.pool1 = 3000;
  shot = panel->grab().toImage();
  int red = 0;
  // Each call looks 14 rows down from y, so the loop covers both bars, from row 95 to row 137.
  for (int y = 95; y < 125; ++y) red += redColumns(shot, y) > 0;
  EXPECT_EQ(red, 0);
}

TEST(KrtMainWindow, TitleFrameIsDrawnWithTheRamp) {
  TesterState state;
  WindowRig rig(state);
  MainWindow& w = *rig.window;
  w.Show();
  GoTo(w, 0);
  // Some ticks first, so that the comparison is with a frame the animation has worked on and not
  // just with the starting one.
  for (int i = 0; i < 10; ++i) w.AnimationTimer();
  const QImage shot = w.Widget()->grab().toImage();
  // Samples every eleventh row and seventh column, enough to show a shifted row or a wrong palette
  // without reading each pixel.
  for (int y = 0; y < TitleAnimation::kFrameHeight; y += 11) {
    for (int x = 0; x < TitleAnimation::kFrameWidth; x += 7) {
      const uint8_t* c = TitleAnimation::kPalette[rig.animation.Index(x, y)];
      EXPECT_EQ(shot.pixelColor(16 + x, 18 + y), QColor(c[0], c[1], c[2])) << x << "," << y;
    }
  }
}

TEST(KrtPasswordDialog, HiddenEditOfThirtyOneCharacters) {
  PasswordDialog dialog(nullptr);
  EXPECT_EQ(dialog.Dialog()->windowTitle(), "Please Enter Cartridge's Password");
  EXPECT_EQ(dialog.Edit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.Edit()->maxLength(), 31);
  EXPECT_EQ(dialog.Edit()->objectName(), "3");
  bool focused = false;
  // Run blocks in the dialog's own event loop, so the input is queued beforehand and is carried
  // out as soon as that loop starts.
  QTimer::singleShot(0, [&] {
    focused = dialog.Dialog()->focusWidget() == dialog.Edit();
    dialog.Edit()->setText(QString::fromUtf8("p\xC3\xA4\xE2\x82\xAC"));  // p, a-umlaut, euro
    dialog.Dialog()->findChild<QPushButton*>("1")->click();
  });
  std::string password;
  EXPECT_EQ(dialog.Run(password), 1);
  EXPECT_TRUE(focused);
  // Three characters become three bytes in the single-byte code page: the umlaut is E4 and the
  // euro sign 80, where UTF-8 would have taken two and three bytes.
  EXPECT_EQ(password, "p\xE4\x80");  // Windows-1252

  QTimer::singleShot(0, [&] {
    dialog.Edit()->setText("typed");
    dialog.Dialog()->findChild<QPushButton*>("2")->click();
  });
  // The button named "2" makes Run return 0, and the typed text is handed back all the same, so
  // callers must go by the return value and not by an empty string.
  EXPECT_EQ(dialog.Run(password), 0);
  EXPECT_EQ(password, "typed");
}

}  // namespace main_window_test
}  // namespace
}  // namespace krt
