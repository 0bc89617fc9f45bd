/*
 * Checks what message boxes hand to the prompt function, and how the Qt box behaves when a button
 * is clicked, when a worker thread asks and when the program is told to quit. The first test reads
 * recorded requests; the others install the interactive answerer under a fixture that restores the
 * previous one. A running box blocks its thread in exec(), so timers served by that same loop do
 * the clicking, signalling and rescuing.
 */
#include "platform/gui/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/gui/file_requester.h"
#include "platform/gui/font_chooser.h"
#include "platform/gui/modal_stack.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/vector.h"
#include "platform/os/startup.h"

namespace vorlan {
namespace {
namespace message_box_test {

TEST(MessageBoxTest, BarsBecomeLineBreaksInACopyUnderTheProgramsCaption) {
  PromptRecorder prompts;
  char text[] = "A|B";
  EXPECT_EQ(MessageBoxText(text, PROMPT_OKCANCEL | PROMPT_ICONQUESTION), ANSWER_OK);
  EXPECT_STREQ(text, "A|B");
  MessageBoxText("Literal|text", PROMPT_OK);  // a literal is never written to
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[0].title, "Vorlan QM - Message");
  // The recorder sees '\r', since the change to '\n' comes later, in ShowBox.
  EXPECT_EQ(prompts.shown[0].text, "A\rB");
  EXPECT_EQ(prompts.shown[0].style, PROMPT_OKCANCEL | PROMPT_ICONQUESTION);
  MessageBoxId(3, PROMPT_ICONSTOP);
  EXPECT_EQ(prompts.shown[2].text, "Unable to open window!");
  // The depth is back at 0 after three prompts: each push had its pop.
  EXPECT_EQ(GetModalStack().Depth(), 0);
}

// Clicks the given button of the first message box shown, from the GUI thread.
struct BoxClicker {
  explicit BoxClicker(QMessageBox::StandardButton which) {
    // Polls, because the box appears only after the test has entered the blocking call; the timer
    // then fires inside the box's own loop.
    QObject::connect(&timer, &QTimer::timeout, [this, which] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        // Title and text are copied before the click, as the box is a local of ShowBox and is gone
        // soon after exec() returns.
        title = box->windowTitle().toStdString();
        text = box->text().toStdString();
        // The button must belong to the box's set: button() gives null for one that is not there.
        box->button(which)->click();
        timer.stop();
      }
    });
    timer.start(5);
  }
  QTimer timer;
  std::string title, text;
};

class InteractivePromptTest : public ::testing::Test {
 protected:
  // Takes out the current answerer and keeps it with its user pointer, so that TearDown can put
  // both back for later tests.
  void SetUp() override { old = SetPromptAnswerer(nullptr, nullptr, &oldUser); }
  void TearDown() override { SetPromptAnswerer(old, oldUser); }
  PromptAnswerer old;
  void* oldUser = nullptr;
};

TEST_F(InteractivePromptTest, TheBoxShowsOnTheGuiThreadAndAnswersWithTheButtonId) {
  InstallInteractivePrompt();
  BoxClicker clicker(QMessageBox::No);
  // Blocks until the clicker's timer presses No from within the box's loop.
  EXPECT_EQ(MessageBoxText("First|second", PROMPT_YESNO), ANSWER_NO);
  EXPECT_EQ(clicker.title, "Vorlan QM - Message");
  EXPECT_EQ(clicker.text, "First\nsecond");
}

TEST_F(InteractivePromptTest, AWorkerWaitsWhileTheGuiThreadAsks) {
  InstallInteractivePrompt();
  BoxClicker clicker(QMessageBox::Yes);
  // Zero stands for no answer yet; the awaited id, Yes, is 6.
  std::atomic<int32_t> answer{0};
  std::thread worker([&answer] { answer = MessageBoxText("Go on?", PROMPT_YESNO); });
  // The worker cannot go on before this thread has shown the box.
  while (!answer) {
    // Runs the worker's request on this thread. The box's exec() nests inside this call, and the
    // clicker ends it.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  worker.join();
  EXPECT_EQ(answer.load(), ANSWER_YES);
  EXPECT_EQ(clicker.text, "Go on?");
}

// The end of the session while a box or popup menu of Qt's own runs: it ends
// as cancelled within a fraction of a second, and the program can end.
TEST_F(InteractivePromptTest, TheEndOfTheSessionEndsEveryQtBoxAsCancelled) {
  InstallInteractivePrompt();
  RecordingWindow owner{kDrawnTemplate};
  ASSERT_NE(owner.Open(), nullptr);
  Settle();
  // The path, and the 0.25 in the colour below, are marks that show whether a cancelled requester
  // wrote to its caller's data.
  char path[kSelectPathSize] = "untouched";
  Vector colour(0.5f, 0.25f, 1.0f);
  SystemFontRecord font;
  std::strcpy(font.name, "DejaVu Sans");
  // Each case runs one box and tells whether it ended as cancelled. The sign differs: No for the
  // message box, 0 or false for the requesters, and for the popup menu a return of 1 with no
  // "Command" received.
  const struct Case {
    const char* box;
    std::function<bool()> cancelled;
  } cases[] = {
      {"message box", [] { return MessageBoxText("Replace?", PROMPT_YESNO) == ANSWER_NO; }},
      {"file requester",
       [&] { return SystemFileRequester(path, kOpenFilterBase + 1, nullptr, &owner) == 0 &&
                    std::strcmp(path, "untouched") == 0; }},
      {"colour chooser", [&] { return !owner.ChooseColor(&colour) && colour.y == 0.25f; }},
      {"font chooser", [&] { return ChooseSystemFont(&font, &owner) == 0 && font.font == nullptr; }},
      {"popup menu", [&] { return owner.PopupMenu(10, 10, 0) == 1 && owner.Count("Command") == 0; }},
  };
  // Must come before the first raise(), as the default action of SIGTERM would end the test
  // process.
  ASSERT_TRUE(QuitOnTerminateSignals());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // The previous case left the flag at 1, and with it set the next box would not open at all.
    QuitFlag = 0;
    QTimer signaller;
    QObject::connect(&signaller, &QTimer::timeout, [&signaller] {
      // Waits until a box or menu is up, so that the quit meets a running loop and not one about
      // to start.
      if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) return;
      signaller.stop();
      raise(SIGTERM);
    });
    signaller.start(10);
    // Closes a box the quit left open, so that the fault fails the test
    // instead of hanging the run.
    bool rescued = false;
    QTimer rescue;
    QObject::connect(&rescue, &QTimer::timeout, [&rescued] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) box = QApplication::activePopupWidget();
      if (box) {
        rescued = true;
        box->close();
      }
    });
    // 3000 ms is sixty times kQuitLookMs, so a quit that works ends the box long before the
    // rescue.
    rescue.start(3000);
    const bool cancelled = c.cancelled();
    EXPECT_FALSE(rescued) << "the quit did not end the box";
    EXPECT_TRUE(cancelled);
    // Shows that the signal arrived and the box did not end for some other reason.
    EXPECT_EQ(QuitFlag.load(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // With the program quitting, no further box opens.
    bool opened = false;
    // A box that opened would run an event loop, and that loop would fire this timer and set
    // opened.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&opened] {
      opened = opened || QApplication::activeModalWidget() || QApplication::activePopupWidget();
    });
    look.start(1);
    // The same call again with QuitFlag still 1: it must report cancelled without a signal.
    EXPECT_TRUE(c.cancelled());
    EXPECT_FALSE(opened);
    Settle();
  }
  RestoreTerminateSignals();
  QuitFlag = 0;
  owner.Close();
  Settle();
}

}  // namespace message_box_test
}  // namespace
}  // namespace vorlan
