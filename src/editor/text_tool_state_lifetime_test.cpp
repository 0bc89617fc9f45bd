// The Text command's state lives exactly as long as the application main.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "editor/app_main.h"
#include "geometry/fonts/text_tool_state.h"
#include "platform/os/hand_over_fixture.h"
#include "platform/os/main_loop.h"
#include "platform/os/thread.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace text_tool_state_lifetime_test {

// Runs the real application main, so the global quit flag is cleared around each test; a flag left
// set would carry over into the next one.
class TextToolStateLifetime : public HandOverFixture {
 protected:
  void SetUp() override {
    HandOverFixture::SetUp();
    QuitFlag = 0;
  }
  void TearDown() override {
    HandOverFixture::TearDown();
    QuitFlag = 0;
    QCoreApplication::processEvents();  // the quit event posted once more
    // Cleared a second time because handling the pending quit event can set the flag again.
    QuitFlag = 0;
  }
};

TEST_F(TextToolStateLifetime, MadeAtStartWithTheSystemFontKindAndGoneAtTheEnd) {
  EXPECT_EQ(GetTextToolState(), nullptr);
  // Proves that the callback ran: without it, a main that returned early would skip the checks
  // inside unnoticed.
  bool seen = false;
  // Queued before AppMain, since it can only fire once an event loop is running.
  QTimer::singleShot(0, [&] {
    const TextToolState* state = GetTextToolState();
    seen = state != nullptr;
    if (state) {
      EXPECT_EQ(state->fontKind, 0);
      EXPECT_EQ(state->text[0], 0);
      EXPECT_STREQ(state->systemFont.name, "VLX Standard Font");
      EXPECT_STREQ(state->psOutline.name, "*.*");
    }
    // Sent even when the state is null, so that a failing test still ends the main loop.
    AppCommand(command_ids::kQuit);
  });
  AppMain("/tmp/none.vlx");
  EXPECT_TRUE(seen);
  EXPECT_EQ(GetTextToolState(), nullptr);
}

}  // namespace text_tool_state_lifetime_test
}  // namespace
}  // namespace vorlan
