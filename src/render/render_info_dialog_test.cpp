/*
 * Opens the real dialog on a list of 17 textures, two more than it has lines, and lets a
 * timer-driven answerer read the lines and press a button. The answerer must be armed before the
 * dialog runs, since the modal call returns only once it is answered.
 */
#include "render/render_info_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/os/thread.h"
#include "render/render_info_answerer.h"
#include "scene/missing_texture_list.h"

namespace vorlan {
namespace {
namespace render_info_dialog_test {

using Answerer = testing::RenderInfoAnswerer;

class RenderInfoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreads();
    // Added at the front: texture 16 comes first.
    for (int i = 0; i < 17; ++i) {
      // i = 0 makes tex16.jpg and i = 16 makes tex00.jpg; each goes before those already held, so
      // the list reads from tex00 to tex16.
      char texture[32], material[32];
      std::snprintf(texture, sizeof(texture), "tex%02d.jpg", 16 - i);
      std::snprintf(material, sizeof(material), "Mat %d", 16 - i);
      ASSERT_EQ(list.Add(texture, material), 1);
    }
    ASSERT_EQ(list.Add("tex00.jpg", "Mat 0"), 1);  // already held
    ASSERT_EQ(list.Count(), 17);
  }

  MissingTextureList list;
  QObject context;
};

TEST_F(RenderInfoDialogTest, ShowsTheFirstFifteenAndAnswersOkOrCancel) {
  Answerer ok;
  ok.ArmOn(&context);
  EXPECT_EQ(RunRenderInfoDialog(nullptr, list.GetFirst()), 1);
  ASSERT_TRUE(ok.answered);
  EXPECT_EQ(ok.lines[0], "tex00.jpg (Mat 0)");
  EXPECT_EQ(ok.lines[14], "tex14.jpg (Mat 14)");

  // From the entry before last: two lines, the rest stay empty.
  MissingTextureEntry* entry = list.GetFirst();
  // Fifteen steps from tex00 lead to tex15, with only tex16 behind it.
  for (int i = 0; i < 15; ++i) entry = entry->next;
  Answerer cancel;
  cancel.button = 2;
  cancel.ArmOn(&context);
  EXPECT_EQ(RunRenderInfoDialog(nullptr, entry), 0);
  EXPECT_EQ(cancel.lines[0], "tex15.jpg (Mat 15)");
  EXPECT_EQ(cancel.lines[1], "tex16.jpg (Mat 16)");
  EXPECT_EQ(cancel.lines[2], "");
}

TEST_F(RenderInfoDialogTest, RunsOnTheGuiThreadWhenAskedFromAJob) {
  Answerer ok;
  ok.ArmOn(&context);
  std::atomic<int32_t> answer{-1};
  // The dialog needs this thread's event loop: joining at once would block both threads, so events
  // are processed until the answer arrives.
  std::thread job([&] { answer = RunRenderInfoDialog(nullptr, list.GetFirst()); });
  while (answer.load() < 0) QCoreApplication::processEvents();
  job.join();
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(ok.lines[14], "tex14.jpg (Mat 14)");
}

}  // namespace render_info_dialog_test
}  // namespace
}  // namespace vorlan
