#include "editor/view/pick_view_pane.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QTimer>
#include <functional>
#include <memory>

#include "editor/app_main.h"
#include "editor/program_types.h"
#include "editor/view/view_pane_set.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/thread.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"

namespace vorlan {
namespace {
namespace pick_view_pane_test {

// A window whose command asks for a pane, as the view commands do: the window
// is busy meanwhile, so the click itself reaches no other handler.
class AskingWindow : public DialogWindow {
 public:
  AskingWindow() : DialogWindow(kMainWindowTemplate) {}
  int32_t Command(int32_t) override {
    answer = PickViewPane(this, document);
    return 1;
  }
  Document* document = nullptr;
  int32_t answer = -2;
};

class PickViewPaneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterProgramTypes();
    ViewPaneSet::InstallHooks();
    InstallKeyState();
  }
  void SetUp() override {
    QuitFlag = 0;
    EditorViewState* state = document.GetViewState();
    state->paneLayout = ViewPaneSet::kFourPanes;
    ViewPaneSet* panes = ViewPaneSet::Of(state);
    panes->GetPane(0).SetViewRect(0, 0, 99, 99);
    panes->GetPane(1).SetViewRect(102, 0, 199, 99);
    panes->GetPane(2).SetViewRect(0, 102, 99, 199);
    panes->GetPane(3).SetViewRect(102, 102, 199, 199);
    window.document = &document;
    ASSERT_NE(window.Open(), nullptr);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void TearDown() override {
    QuitFlag = 0;
    window.Close();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ClearKeyState();
  }
  // Runs the command while the steps happen one after another on timers. Each
  // step starts the next one's timer, so a loaded machine cannot run two steps
  // (a press and its release) in one turn of the command's loop.
  int32_t Ask(const std::vector<std::function<void()>>& steps) {
    auto chain = std::make_shared<std::function<void(size_t)>>();
    *chain = [steps, chain](size_t i) {
      if (i >= steps.size()) return;
      steps[i]();
      QTimer::singleShot(20, [chain, i] { (*chain)(i + 1); });
    };
    QTimer::singleShot(20, [chain] { (*chain)(0); });
    window.answer = -2;
    window.SendCommand(1);
    // The chain ends with the command: nothing of it waits for a later test.
    *chain = [](size_t) {};
    return window.answer;
  }
  std::function<void()> MoveTo(QPoint p) {
    return [this, p] { QCursor::setPos(ClientOf(window)->mapToGlobal(p)); };
  }
  std::function<void()> Button(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    return [this, type, p, button] { SendMouse(ClientOf(window), type, p, button); };
  }

  Document document;
  AskingWindow window;
};

TEST_F(PickViewPaneTest, AClickAnswersThePaneUnderThePointerWhenTheButtonsAreUp) {
  struct Case {
    QPoint at;
    Qt::MouseButton button;
    int32_t pane;
  } cases[] = {{{50, 50}, Qt::LeftButton, 0},    {{150, 50}, Qt::LeftButton, 1},
               {{50, 150}, Qt::RightButton, 2},  {{199, 199}, Qt::LeftButton, 3},
               {{100, 50}, Qt::LeftButton, -1},  {{300, 20}, Qt::RightButton, -1}};
  for (const Case& c : cases) {
    // The pointer may move between press and release: the release point counts.
    const QPoint press(c.at.x() < 60 ? c.at.x() + 5 : 5, c.at.y());
    EXPECT_EQ(Ask({MoveTo(press), Button(QEvent::MouseButtonPress, press, c.button), MoveTo(c.at),
                   Button(QEvent::MouseButtonRelease, c.at, c.button)}),
              c.pane)
        << c.at.x() << "," << c.at.y();
  }
}

TEST_F(PickViewPaneTest, TheWaitEndsWithMinusOneWhenTheProgramQuitsOrTheWindowCloses) {
  EXPECT_EQ(Ask({[] { QuitFlag = 1; }}), -1);
  QuitFlag = 0;
  // Quitting while the button is held ends the wait as well.
  EXPECT_EQ(Ask({MoveTo({50, 50}), Button(QEvent::MouseButtonPress, {50, 50}), [] { QuitFlag = 1; }}), -1);
  QuitFlag = 0;
  ClearKeyState();
  EXPECT_EQ(Ask({[this] { window.Close(); }}), -1);
  EXPECT_FALSE(window.IsOpen());
}

}  // namespace pick_view_pane_test
}  // namespace
}  // namespace vorlan
