/*
 * Opens windows and dialogs, feeds them keys, clicks, commands, timers and redraw requests, and
 * checks which hooks they call and what state they are left in. Most tests follow one path: input
 * goes to a widget, the window turns it into a hook call, RecordingWindow logs the call, and the
 * test counts log entries. The quit flag, message ring and modal stack are shared by the whole
 * program, so the fixture puts the first two back and checks that the third is empty. Posted work
 * runs only when the event loop does, so Settle or StepOnce must come before its effects are
 * checked.
 */
#include "platform/gui/dialog_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/gui/modal_stack.h"
#include "platform/gui/window_messages.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "platform/os/main_loop.h"
#include "platform/os/message_ring.h"
#include "platform/os/programs.h"
#include "platform/os/startup.h"
#include "platform/os/type_registry.h"
#include "resources/command_ids.h"
#include "temp_folder.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace dialog_window_test {

class DialogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests set the quit flag, and no window opens while it is set.
    QuitFlag = 0;
    ResetMessageRing();
  }
  void TearDown() override {
    // Pending work runs first, so that nothing it queues survives the reset of the ring below.
    Settle();
    QuitFlag = 0;
    ResetMessageRing();
    // Each modal run has to take its own entry off the stack, also when it was refused or cut
    // short.
    EXPECT_EQ(GetModalStack().Depth(), 0);
  }

  // Wakes a waiting main-loop step once.
  static void StepOnce() {
    // The step waits for an event. A timer of zero gives it one, so the step returns even if
    // nothing else is pending.
    QTimer::singleShot(0, [] {});
    MainLoopStep();
  }

  // Collects the prompts the windows show, so that tests can read their text and style from it.
  PromptRecorder prompts;
};

TEST_F(DialogWindowTest, OpenRegistersUnderAWindowIdAndCloseRemovesIt) {
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  EXPECT_TRUE(window.IsOpen());
  const int16_t id = window.GetWindowId();
  ASSERT_GT(id, 0);
  TypeEntry* entry = nullptr;
  ASSERT_TRUE(TypeRegistry::Find(id, &entry, TYPE_WINDOW));
  // The registry holds the window as its event target base, so the comparison is made with that
  // type.
  EXPECT_EQ(WindowOfEntry(entry), static_cast<WindowEventTarget*>(&window));

  // Broadcast events reach it through the registry.
  InitEventList();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  DeliverEvents();
  EXPECT_EQ(window.Count("EventHook 604"), 1);

  // A second Open only brings it to the front.
  EXPECT_EQ(window.Open(), window.GetHwnd());
  EXPECT_EQ(window.GetWindowId(), id);

  window.Close();
  EXPECT_FALSE(window.IsOpen());
  // The object outlives its widget: after the close the handle is null and the id 0, and the old
  // id can no longer be found.
  EXPECT_EQ(window.GetHwnd(), nullptr);
  EXPECT_EQ(window.GetWindowId(), 0);
  EXPECT_FALSE(TypeRegistry::Find(id, &entry, 0));

  // It opens again after it closed.
  EXPECT_NE(window.Open(), nullptr);
  EXPECT_GT(window.GetWindowId(), 0);
}

TEST_F(DialogWindowTest, ATemplateWithControlsMakesADialogAndFillsItsComboBoxes) {
  RecordingWindow dialog(kEveryControlTemplate);
  ASSERT_NE(dialog.Open(), nullptr);
  EXPECT_EQ(dialog.IsDialog(), 1);  // opened modeless, still a dialog

  auto* filled = qobject_cast<QComboBox*>(dialog.GetControl(1002));
  // The cast gives null for a control of another class, so this checks the kind of the control as
  // well as its presence.
  ASSERT_NE(filled, nullptr);
  ASSERT_EQ(filled->count(), 3);
  EXPECT_EQ(filled->itemText(0), "A");
  EXPECT_EQ(filled->itemText(1), "B");
  EXPECT_EQ(filled->itemText(2), "C");
  auto* empty = qobject_cast<QComboBox*>(dialog.GetControl(1003));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->count(), 0);

  // The hidden list text is a control but never shown.
  ASSERT_NE(dialog.GetControl(5002), nullptr);
  EXPECT_FALSE(dialog.GetControl(5002)->isVisible());
  EXPECT_EQ(dialog.GetControl(4711), nullptr);

  // The owner-drawn item asks the window to draw it when it paints.
  dialog.GetControl(1009)->grab();
  EXPECT_GE(dialog.Count("DrawItem 1009"), 1);

  RecordingWindow drawn(kDrawnTemplate);
  // Set before Open, as the limit is expected on the widget as soon as it exists.
  drawn.largestWidth = 300;
  ASSERT_NE(drawn.Open(), nullptr);
  EXPECT_EQ(drawn.IsDialog(), 0);
  EXPECT_EQ(drawn.GetHwnd()->maximumWidth(), 300);
}

TEST_F(DialogWindowTest, AWindowWithoutControlsPaintsThroughItsHooksAndNeverErases) {
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  int paints = 0;
  window.onRedraw = [&] {
    // Only the first paint draws; later ones leave the picture as it is.
    if (paints++ == 0) QPainter(window.GetBackingImage()).fillRect(5, 5, 20, 10, Qt::red);
  };
  ClientArea* client = ClientOf(window);
  ASSERT_NE(client, nullptr);
  // The grab runs the paint and with it the Redraw hook, which puts the red box into the backing
  // image.
  QImage first = client->grab().toImage();
  // Each paint calls both hooks, so the two counts have to agree however many paints the desktop
  // adds.
  EXPECT_EQ(window.Count("DrawStatus 0"), window.Count("Redraw"));
  EXPECT_GE(window.Count("Redraw"), 1);
  EXPECT_EQ(first.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(first.pixelColor(40, 40), QColor(192, 192, 192));

  QImage second = client->grab().toImage();
  EXPECT_GE(paints, 2);
  // The second paint drew nothing, so the red can only come from the backing image kept since the
  // first one.
  EXPECT_EQ(second.pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(DialogWindowTest, KeysReachKeyDownAsVirtualKeys) {
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* expected;  // null: no hook at all
  };
  const Case cases[] = {
      {Qt::Key_7, Qt::KeypadModifier, "KeyDown 55"},  // keypad 7 is "7"
      {Qt::Key_0, Qt::KeypadModifier, "KeyDown 48"},
      {Qt::Key_Plus, Qt::KeypadModifier, "KeyDown 187"},
      {Qt::Key_Minus, Qt::KeypadModifier, "KeyDown 189"},
      {Qt::Key_Left, Qt::NoModifier, "KeyDown 37"},
      {Qt::Key_Down, Qt::NoModifier, "KeyDown 40"},
      {Qt::Key_Escape, Qt::NoModifier, "KeyDown 27"},
      {Qt::Key_Q, Qt::NoModifier, "KeyDown 81"},
      {Qt::Key_Shift, Qt::ShiftModifier, nullptr},
      {Qt::Key_Control, Qt::ControlModifier, nullptr},
      {Qt::Key_Alt, Qt::AltModifier, nullptr},
  };
  for (const Case& c : cases) {
    // Cleared for each key because the whole log is compared below, not just a count.
    window.log.clear();
    SendKey(window.GetHwnd(), c.key, c.mods);
    if (c.expected) {
      // The complete log is expected: BeginEvent comes first, then one KeyDown, and nothing else.
      EXPECT_EQ(window.log, (std::vector<std::string>{"BeginEvent", c.expected})) << c.expected;
    } else {
      EXPECT_TRUE(window.log.empty()) << "key " << c.key;
    }
  }
  // Every message but the timer hides a shown bubble help.
  static int hides = 0;
  // The old hook is kept and put back at the end, since the new one would stay installed for later
  // tests.
  const HideBubbleHook oldHide = SetHideBubbleHook([] { ++hides; });
  hides = 0;
  window.Translate(MSG_TIMER, 0, 0);
  EXPECT_EQ(hides, 0);
  // Shift alone reaches no hook, as the table above shows, yet its message still hides the help.
  SendKey(window.GetHwnd(), Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(hides, 1);
  SetHideBubbleHook(oldHide);

  // With Alt held the key comes as a system key: keypad digits stay keypad keys.
  window.log.clear();
  // 103 is the virtual key of keypad 7. Without Alt the same key arrived as 55, the digit.
  window.Translate(MSG_SYSKEYDOWN, 103, kKeyAltBit);
  EXPECT_EQ(window.Count("KeyDown 103"), 1);
}

TEST_F(DialogWindowTest, TheAcceleratorTableTurnsKeysIntoCommands) {
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  // An answer of 0 would close the window at the first command and the later keys would find it
  // gone.
  window.onCommand = [](int32_t) { return 1; };
  SendKey(window.GetHwnd(), Qt::Key_S, Qt::ControlModifier);
  SendKey(window.GetHwnd(), Qt::Key_F4, Qt::AltModifier);
  SendKey(window.GetHwnd(), Qt::Key_1, Qt::AltModifier);
  EXPECT_EQ(window.Count("Command " + std::to_string(command_ids::kSave)), 1);
  EXPECT_EQ(window.Count("Command " + std::to_string(command_ids::kQuit)), 1);
  EXPECT_EQ(window.Count("Command " + std::to_string(command_ids::kMaterialManager)), 1);
  // A key found in the table is used up by its command and does not arrive a second time as a key.
  EXPECT_EQ(window.Count("KeyDown"), 0);
  // Keys outside the table go to KeyDown.
  SendKey(window.GetHwnd(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  // 83 is S. The added Shift makes it a different combination from Ctrl+S, so the modifiers must
  // match exactly.
  EXPECT_EQ(window.Count("KeyDown 83"), 1);
}

TEST_F(DialogWindowTest, ACommandAnswerOfZeroClosesTheWindow) {
  struct Case {
    int32_t id;
    bool overridden;  // the window answers 0 itself
    bool closes;
  };
  // When the window itself answers 0, any of these ids closes it. With the base answer, 2 closes
  // and 1 and kNew leave the window open.
  const Case cases[] = {
      {command_ids::kNew, true, true}, {1, true, true}, {2, false, true}, {1, false, false}, {command_ids::kNew, false, false},
  };
  for (const Case& c : cases) {
    RecordingWindow window(kEveryControlTemplate);
    if (c.overridden) window.onCommand = [](int32_t) { return 0; };
    ASSERT_NE(window.Open(), nullptr);
    window.SendCommand(c.id);
    EXPECT_EQ(window.IsOpen(), !c.closes) << c.id;
    // The log belongs to the object and not to the widget, so it can still be read after the
    // close.
    EXPECT_EQ(window.Count("Command " + std::to_string(c.id)), 1);
  }
  // The Cancel button closes through the base answer.
  RecordingWindow dialog(kEveryControlTemplate);
  ASSERT_NE(dialog.Open(), nullptr);
  static_cast<QAbstractButton*>(dialog.GetControl(2))->click();
  EXPECT_FALSE(dialog.IsOpen());
}

// Lives outside the test because the opener lambda captures nothing and could not reach a local
// variable.
std::vector<std::string> shellOpened;

TEST_F(DialogWindowTest, TheHelpButtonOpensTheManualOrSaysItIsMissing) {
  const test::TempFolder dir("manual");
  ASSERT_TRUE(dir.Made());
  // The program directory is taken from this path, so the manual is looked for below the temporary
  // folder and not in a real installation.
  InitProgramDirFrom(dir.Path("vorlan").c_str());
  const ShellOpener old = SetShellOpener([](const char* path) { shellOpened.push_back(path); });
  shellOpened.clear();

  RecordingWindow dialog(kEveryControlTemplate);
  ASSERT_NE(dialog.Open(), nullptr);
  static_cast<QAbstractButton*>(dialog.GetControl(103))->click();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Unable to find \"Manual.pdf\"");
  // The mask keeps the icon bits of the style and ignores the buttons.
  EXPECT_EQ(prompts.shown[0].style & 0xF0, PROMPT_ICONEXCLAMATION);
  EXPECT_TRUE(shellOpened.empty());
  // The help button is handled before the Command hook, so the window does not see it as a
  // command.
  EXPECT_EQ(dialog.Count("Command 103"), 0);
  EXPECT_TRUE(dialog.IsOpen());

  const std::string pdf = dir.Path("pdf");
  const std::string manual = pdf + "/Manual.pdf";
  ASSERT_EQ(mkdir(pdf.c_str(), 0700), 0);
  FILE* f = fopen(manual.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // An empty file is enough, as the file is only handed to the opener and its contents are not
  // read here.
  fclose(f);
  static_cast<QAbstractButton*>(dialog.GetControl(103))->click();
  // Still the one prompt from the first click: the second click found the file.
  EXPECT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(shellOpened, std::vector<std::string>{manual});

  SetShellOpener(old);
}

TEST_F(DialogWindowTest, ControlsReportToTheirHooks) {
  RecordingWindow dialog(kEveryControlTemplate);
  // With an answer of 0 the first command would close the dialog and take away the controls used
  // below.
  dialog.onCommand = [](int32_t) { return 1; };
  ASSERT_NE(dialog.Open(), nullptr);

  // Changing the widget itself is reported as an edit, whereas the window's own SetText is not.
  static_cast<QLineEdit*>(dialog.GetControl(1001))->setText("abc");
  EXPECT_EQ(dialog.Count("EditChanged 1001"), 1);
  EXPECT_EQ(dialog.nestedTranslate, 0);
  EXPECT_EQ(dialog.Count("Command " + std::to_string(command_ids::kNew)), 0);

  auto* slider = static_cast<QSlider*>(dialog.GetControl(1007));
  // Plays a drag: position 5 is reported as a track while the slider is held, and letting go sends
  // the command.
  slider->setSliderDown(true);
  slider->setSliderPosition(5);
  slider->setSliderDown(false);  // released
  EXPECT_EQ(dialog.Count("SliderTrack 1007,5"), 1);
  EXPECT_EQ(dialog.Count("Command 1007"), 1);
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  Settle();
  // A page step moves the slider without a drag, and its command has to be counted after Settle.
  // It is the second one, after the release above.
  EXPECT_EQ(dialog.Count("Command 1007"), 2);

  static_cast<QAbstractButton*>(dialog.GetControl(1004))->click();
  static_cast<QAbstractButton*>(dialog.GetControl(1006))->click();
  EXPECT_EQ(dialog.Count("Command 1004"), 1);
  EXPECT_EQ(dialog.Count("Command 1006"), 1);
  auto* combo = static_cast<QComboBox*>(dialog.GetControl(1002));
  // Qt sends this signal when the user picks an entry, not when a program sets the index, so the
  // test emits it itself.
  emit combo->activated(1);
  EXPECT_EQ(dialog.Count("Command 1002"), 1);
}

TEST_F(DialogWindowTest, ADialogsEscapeAndEnterAreItsCancelAndDefaultButton) {
  for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
    RecordingWindow dialog(kEveryControlTemplate);
    // The answer 0 makes Enter close the dialog too. The base answer to command 1 would leave it
    // open.
    dialog.onCommand = [](int32_t) { return 0; };
    ASSERT_NE(dialog.Open(), nullptr);
    // The navigation window follows activation, so the dialog has to be active before the key is
    // sent.
    dialog.GetHwnd()->activateWindow();
    Settle();
    ASSERT_EQ(GetNavigationWindowHandle(), dialog.GetHwnd());
    // The key goes to the edit field, not to the dialog, so it also has to pass the control that
    // has the focus.
    SendKey(dialog.GetControl(1001), key);
    EXPECT_EQ(dialog.Count(key == Qt::Key_Escape ? "Command 2" : "Command 1"), 1);
    EXPECT_FALSE(dialog.IsOpen());
    // A closed dialog must not stay behind as the navigation window, where later keys would still
    // be looked up.
    EXPECT_EQ(GetNavigationWindowHandle(), nullptr);
  }
}

TEST_F(DialogWindowTest, TheTimerCallsItsHookWithThePeriod) {
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  window.SetTimer(1);
  QElapsedTimer waited;
  // The wait is limited to two seconds, so a timer that does not run fails the test instead of
  // hanging it.
  waited.start();
  while (window.Count("Timer") == 0 && waited.elapsed() < 2000) StepOnce();
  EXPECT_GE(window.Count("Timer 1"), 1);
  window.SetTimer(0);
  // Ticks that were already queued are delivered before the count is taken. Otherwise they would
  // look like ticks of a timer that still runs.
  Settle();
  const int ticks = window.Count("Timer");
  QThread::msleep(30);
  Settle();
  EXPECT_EQ(window.Count("Timer"), ticks);
}

TEST_F(DialogWindowTest, CanCloseKeepsTheWindowUnlessTheProgramQuits) {
  RecordingWindow window(kDrawnTemplate);
  window.canClose = 0;
  ASSERT_NE(window.Open(), nullptr);
  const int16_t id = window.GetWindowId();
  // Both ways of closing ask CanClose, which gives the two calls counted below. A refusal leaves
  // the window open and registered under its id.
  window.Close();
  window.GetHwnd()->close();  // the desktop's close button
  EXPECT_EQ(window.Count("CanClose"), 2);
  EXPECT_TRUE(window.IsOpen());
  TypeEntry* entry = nullptr;
  EXPECT_TRUE(TypeRegistry::Find(id, &entry, TYPE_WINDOW));

  QuitFlag = 1;
  window.Close();
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(window.Count("CanClose"), 2);  // not asked while quitting
  EXPECT_FALSE(TypeRegistry::Find(id, &entry, 0));
  // Nothing opens while the program quits.
  EXPECT_EQ(window.Open(), nullptr);
  // 0 means that no modal run took place.
  EXPECT_EQ(window.OpenModal(nullptr), 0);
}

// Closes itself from its resize's reaction, as a quit handled while the
// reaction waits does.
class ClosedByResize : public RecordingWindow {
 public:
  ClosedByResize() : RecordingWindow(kDrawnTemplate) {}
  bool closeOnResize = false;
  int32_t Resized() override {
    // Closes first, so the base reaction below already runs for a closed window.
    if (closeOnResize) Close();
    return RecordingWindow::Resized();
  }
};

TEST_F(DialogWindowTest, AWindowClosedByItsOwnResizeIsNotMovedAfterwards) {
  ClosedByResize window;
  ASSERT_NE(window.Open(), nullptr);
  // Showing the window may resize it too. This is done with before the flag is set, so that only
  // the Move below triggers the close.
  window.Show(true);
  Settle();
  window.closeOnResize = true;
  // Move resizes the widget, which calls Resized and closes the window while Move is still
  // running. Move must then leave the widget alone.
  window.Move(40, 30, 300, 200);
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(window.GetHwnd(), nullptr);
  // A closed window keeps no place: moving it does nothing.
  window.Move(50, 30, 320, 220);
  int32_t x = -1, width = -1;
  // Values that are not wanted may be null.
  window.GetRect(&x, nullptr, &width, nullptr);
  EXPECT_EQ(x, 0);
  // A closed window reports a width of 1, not 0, the same as Width() does.
  EXPECT_EQ(width, 1);
}

class PageWindow : public RecordingWindow {
 public:
  // Set in the constructor, because opening and closing already depend on it.
  PageWindow() : RecordingWindow(kDropTargetTemplate) { pageFlag_ = 1; }
};

TEST_F(DialogWindowTest, APropertyPageIsNeitherRegisteredNorEndedByItsClose) {
  RecordingWindow sheet(kDrawnTemplate);
  ASSERT_NE(sheet.Open(), nullptr);
  PageWindow page;
  // Becomes null when the widget is deleted, so the test can ask about the widget without touching
  // a stale pointer.
  QPointer<QWidget> widget = page.OpenWithParent(&sheet);
  ASSERT_FALSE(widget.isNull());
  EXPECT_EQ(page.GetWindowId(), 0);
  page.Close();
  EXPECT_FALSE(page.IsOpen());
  // Gives a deferred deletion the chance to run before the widget is checked. If the page's Close
  // had asked for one, it would show here.
  Settle();
  EXPECT_FALSE(widget.isNull());  // its sheet ends it
  sheet.Close();
  Settle();
  EXPECT_TRUE(widget.isNull());
}

TEST_F(DialogWindowTest, InitValuesRefusingClosesTheWindowAtOnce) {
  RecordingWindow window(kEveryControlTemplate);
  // The window is built completely before this refusal is seen, so everything that was set up has
  // to be taken down again.
  window.initValues = 0;
  EXPECT_EQ(window.Open(), nullptr);
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(window.GetWindowId(), 0);
  EXPECT_EQ(window.OpenModal(nullptr), 1);  // the dialog ran, if briefly
  EXPECT_FALSE(window.IsOpen());
  // A window that refused its own start is closed without being asked.
  EXPECT_EQ(window.Count("CanClose"), 0);
}

TEST_F(DialogWindowTest, ABusyWindowQueuesAClickAndABusyDialogDropsIt) {
  for (int32_t templateId : {kDrawnTemplate, kEveryControlTemplate}) {
    RecordingWindow window(templateId);
    ASSERT_NE(window.Open(), nullptr);
    ClientArea* client = ClientOf(window);
    // A spot of the dialog without controls.
    const QPoint spot(client->width() - 3, client->height() - 3);
    window.onMouseDown = [&](int32_t, int32_t, int32_t) {
      // A second click arrives while the first is handled.
      if (window.mouseDowns == 1) SendMouse(client, QEvent::MouseButtonPress, spot);
    };
    SendMouse(client, QEvent::MouseButtonPress, spot);
    // The hook must not be entered again while it runs, whatever becomes of the second click.
    EXPECT_EQ(window.mouseDowns, 1);
    const bool queues = templateId == kDrawnTemplate;
    EXPECT_EQ(GetMessageRing().Pending(), queues ? 1 : 0) << templateId;
    // One step of the main loop delivers the queued click: the drawn window reaches 2, the dialog
    // stays at 1 because its click was dropped.
    StepOnce();
    EXPECT_EQ(window.mouseDowns, queues ? 2 : 1) << templateId;
    EXPECT_EQ(GetMessageRing().Pending(), 0);
  }
}

TEST_F(DialogWindowTest, ClicksReachMouseDownInsideTheClientArea) {
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  ClientArea* client = ClientOf(window);
  SendMouse(client, QEvent::MouseButtonPress, QPoint(12, 7));
  SendMouse(client, QEvent::MouseButtonPress, QPoint(30, 8), Qt::RightButton);
  EXPECT_EQ(window.Count("MouseDown 12,7,1"), 1);
  // The last number is the button: 1 is the left one and 2 the right one.
  EXPECT_EQ(window.Count("MouseDown 30,8,2"), 1);
  // The client area lies below the menu bar: its top left is (0, 0).
  int32_t x, y, w, h;
  window.GetClientRect(&x, &y, &w, &h);
  // The position is in screen coordinates, while the clicks above are relative to the client area.
  EXPECT_EQ(QPoint(x, y), client->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(w, client->width());
  EXPECT_EQ(h, client->height());
}

TEST_F(DialogWindowTest, MenuItemsSendTheirCommands) {
  RecordingWindow window(kDrawnTemplate);
  window.onCommand = [](int32_t) { return 1; };
  ASSERT_NE(window.Open(), nullptr);
  QMenuBar* bar = DialogWidget::Of(window.GetHwnd())->MenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  QMenu* file = bar->actions()[0]->menu();
  ASSERT_NE(file, nullptr);
  QStringList texts;
  for (QAction* a : file->actions()) texts << a->text();
  // The empty text is the separator, which is an action too. That makes the submenu number 2
  // below.
  EXPECT_EQ(texts, (QStringList{"&New\tCtrl+N", "", "&Recent", "&Quit\tAlt+F4"}));
  // Triggering an action sends its command without opening the menu, which would wait for the
  // user.
  file->actions()[0]->trigger();
  file->actions()[2]->menu()->actions()[0]->trigger();
  EXPECT_EQ(window.Count("Command " + std::to_string(command_ids::kNew)), 1);
  EXPECT_EQ(window.Count("Command " + std::to_string(command_ids::kTestFirst)), 1);
}

TEST_F(DialogWindowTest, AModalRunEatsClicksOnOtherWindowsAndAnswersOne) {
  RecordingWindow other(kDrawnTemplate);
  ASSERT_NE(other.Open(), nullptr);
  RecordingWindow dialog(kEveryControlTemplate);
  int depthInside = -1;
  bool modalWasDialog = false;
  QWidget* activeAfter = nullptr;
  QWidget* dialogWidget = nullptr;
  // OpenModal does not return until the dialog closes, so the checks made during the run are
  // started by a timer that fires inside it.
  QTimer::singleShot(0, [&] {
    depthInside = GetModalStack().Depth();
    modalWasDialog = GetModalStack().Top()->modal == dialog.GetHwnd();
    // Saved now, as the handle is null once the dialog has closed.
    dialogWidget = dialog.GetHwnd();
    SendMouse(ClientOf(other), QEvent::MouseButtonPress, QPoint(10, 10));
    // Activating the other window hands activation back to the dialog.
    other.GetHwnd()->activateWindow();
    Settle();
    activeAfter = QApplication::activeWindow();
    SendMouse(ClientOf(dialog), QEvent::MouseButtonPress,
              QPoint(ClientOf(dialog)->width() - 3, ClientOf(dialog)->height() - 3));
    // The base answer to command 2 closes the dialog and so ends the run. Without it OpenModal
    // would not return.
    dialog.SendCommand(2);
  });
  EXPECT_EQ(dialog.OpenModal(&other), 1);
  // The starting value -1 would still be here if the timer had not fired.
  EXPECT_EQ(depthInside, 1);
  EXPECT_TRUE(modalWasDialog);
  EXPECT_EQ(activeAfter, dialogWidget);
  EXPECT_EQ(other.mouseDowns, 0);
  EXPECT_EQ(dialog.mouseDowns, 1);
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(GetModalStack().Depth(), 0);
  // Afterwards the other window takes clicks again.
  SendMouse(ClientOf(other), QEvent::MouseButtonPress, QPoint(10, 10));
  EXPECT_EQ(other.mouseDowns, 1);
}

TEST_F(DialogWindowTest, AnUnknownTemplateSaysSoAndLeavesTheObjectClosed) {
  for (int modal = 0; modal < 2; ++modal) {
    prompts.shown.clear();
    // No template has this number, so the window cannot be built either way: modal gives 0,
    // modeless gives null.
    RecordingWindow window(4711);
    if (modal) {
      EXPECT_EQ(window.OpenModal(nullptr), 0);
    } else {
      EXPECT_EQ(window.Open(), nullptr);
    }
    EXPECT_FALSE(window.IsOpen());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Unable to open window!");
    EXPECT_EQ(prompts.shown[0].style & 0xF0, PROMPT_ICONSTOP);
  }
  // A window that does not name its template is reported to the developer.
  TraceCapture trace;
  RecordingWindow unnamed(0);
  EXPECT_EQ(unnamed.Open(), nullptr);
  EXPECT_TRUE(trace.Saw("Warning: GetTemplate not overridden"));
}

// Each level opens the next modal dialog from inside its own run.
class NestedDialog : public RecordingWindow {
 public:
  // All levels share the two vectors, which belong to the test. Each level knows only its own
  // index in them.
  NestedDialog(std::vector<std::unique_ptr<NestedDialog>>* all, std::vector<int32_t>* results,
               size_t level)
      : RecordingWindow(kEveryControlTemplate), all_(all), results_(results), level_(level) {}
  int32_t InitValues() override {
    // InitValues runs while the dialog is still opening. The timer puts the next level off until
    // this dialog's own modal loop runs.
    QTimer::singleShot(0, [this] {
      // OpenModal returns after the deeper level has closed, so the results are filled from the
      // innermost level outwards.
      if (level_ + 1 < all_->size()) (*results_)[level_ + 1] = (*all_)[level_ + 1]->OpenModal(this);
      // Reached in every level, also in the one whose successor was refused, and so the whole
      // chain unwinds.
      Close();
    });
    return 1;
  }

 private:
  std::vector<std::unique_ptr<NestedDialog>>* all_;
  std::vector<int32_t>* results_;
  size_t level_;
};

TEST_F(DialogWindowTest, AnEleventhNestedModalRunIsRefused) {
  std::vector<std::unique_ptr<NestedDialog>> all;
  // -1 marks a level that was not tried, which differs from the 0 of a refused run.
  std::vector<int32_t> results(11, -1);
  // The vector is still growing while its address is handed out. That is fine because its size is
  // first read in a timer, when all eleven dialogs exist.
  for (size_t i = 0; i < 11; ++i) all.push_back(std::make_unique<NestedDialog>(&all, &results, i));
  results[0] = all[0]->OpenModal(nullptr);
  // Indices 0 to 9 are the ten runs that fit. Index 10 is the eleventh, which is refused with a
  // single prompt.
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(results[i], 1) << i;
  EXPECT_EQ(results[10], 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Unable to open window!");
  for (auto& d : all) EXPECT_FALSE(d->IsOpen());
}

TEST_F(DialogWindowTest, SendRedrawFromAWorkerReturnsAtOnceAndRepaintsOnTheGuiThread) {
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  Settle();
  // Paints caused by opening the window are dropped, so that only the worker's requests are
  // counted.
  window.log.clear();
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) SendRedraw(&window);
    SendRedrawPart(&window, 3);
  });
  worker.join();  // returns although the GUI thread has not run anything yet
  EXPECT_EQ(window.Count("Redraw"), 0);
  // Up to twenty steps, as other events may be handled before the redraw.
  for (int i = 0; i < 20 && window.Count("Redraw") == 0; ++i) StepOnce();
  EXPECT_GE(window.Count("Redraw"), 1);
  EXPECT_LE(window.Count("Redraw"), 2);  // a hundred requests coalesce
  // The hook noted the thread it ran on, and it has to be this one and not the worker's.
  EXPECT_EQ(window.redrawThread, QThread::currentThreadId());
  // A null window is accepted and ignored.
  SendRedraw(nullptr);
}

// The checked build names the widget entry point a worker reaches; the queued
// redraw above is the worker's way and reports nothing.
TEST_F(DialogWindowTest, AWidgetCallOffTheGuiThreadIsReportedByName) {
#ifndef VORLAN_GUI_THREAD_CHECK
  GTEST_SKIP() << "built without VORLAN_GUI_THREAD_CHECK";
#else
  RecordingWindow window(kEveryControlTemplate);
  ASSERT_NE(window.Open(), nullptr);
  OffGuiThreadRecorder recorder;
  int32_t x, y, width, height;
  // The same calls are made on the GUI thread first and must not be reported, so the reports below
  // can only come from the worker.
  window.GetCheck(1);
  window.GetRect(&x, &y, &width, &height);
  EXPECT_TRUE(recorder.Reported().empty());
  std::thread worker([&] {
    SendRedraw(&window);
    window.GetCheck(1);
    window.GetRect(&x, &y, &width, &height);
  });
  worker.join();
  const std::vector<std::string> reported = recorder.Reported();
  // The worker made three calls but only two are reported: SendRedraw is allowed from there. The
  // reports come in the order of the calls.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_NE(reported[0].find("DialogWindow::GetCheck"), std::string::npos) << reported[0];
  EXPECT_NE(reported[1].find("DialogWindow::GetRect"), std::string::npos) << reported[1];
  Settle();
#endif
}

TEST_F(DialogWindowTest, BadInputNeitherCrashesNorLeaks) {
  // Messages for a closed window, and a queued message whose window went away.
  RecordingWindow window(kDrawnTemplate);
  // The window has not been opened yet, so the command and the key find no widget.
  window.SendCommand(2);
  window.SendKey(65);
  EXPECT_EQ(window.Width(), 1);
  ASSERT_NE(window.Open(), nullptr);
  const int16_t id = window.GetWindowId();
  // The message names the window by its id and not by a pointer. After the close the id is no
  // longer registered, so the delivery below reaches nobody.
  QueueMessage(id, MSG_LBUTTONDOWN, 0, PackWords(5, 5));
  window.Close();
  DeliverQueuedMessages();
  EXPECT_EQ(window.mouseDowns, 0);
  SendRedraw(&window);
  SendRedrawPart(&window, 2);
  Settle();

  // A hook that closes its own window, and objects destroyed while open.
  auto closing = std::make_unique<RecordingWindow>(kDrawnTemplate);
  ASSERT_NE(closing->Open(), nullptr);
  // The window loses its widget while the press is still being handled, so the code after the hook
  // must not use the widget any more.
  closing->onMouseDown = [&](int32_t, int32_t, int32_t) { closing->Close(); };
  SendMouse(ClientOf(*closing), QEvent::MouseButtonPress, QPoint(4, 4));
  EXPECT_FALSE(closing->IsOpen());
  closing.reset();

  auto parent = std::make_unique<RecordingWindow>(kDrawnTemplate);
  auto child = std::make_unique<RecordingWindow>(kDropTargetTemplate);
  ASSERT_NE(parent->Open(), nullptr);
  ASSERT_NE(child->OpenWithParent(parent.get()), nullptr);
  // The request is still pending when the parent is destroyed on the next line. Settle then has to
  // get past it without touching the dead object.
  SendRedraw(parent.get());
  parent.reset();  // its widget goes, and takes the child's with it
  Settle();
  // The child object lives on without its widget. It has to notice the loss, report itself closed
  // and give up its id.
  EXPECT_FALSE(child->IsOpen());
  EXPECT_EQ(child->GetWindowId(), 0);
  // The widget went with the parent, so the destructor must not end it a second time.
  child.reset();
  Settle();
}

}  // namespace dialog_window_test
}  // namespace
}  // namespace vorlan
