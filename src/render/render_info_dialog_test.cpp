#include "render/render_info_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/os/thread.h"
#include "scene/missing_texture_list.h"

namespace vorlan {
namespace {

// Lines seen in the open dialog; then presses the button.
struct Answerer {
  int32_t button = 1;
  std::string lines[kRenderInfoLines];
  bool answered = false;

  void ArmOn(QObject* context) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
      RenderInfoDialog* dialog = RenderInfoDialog::GetOpen();
      if (!dialog) return;
      for (int32_t i = 0; i < kRenderInfoLines; ++i) {
        char text[300] = {};
        dialog->GetText(kRenderInfoFirstLine + i, text, sizeof(text));
        lines[i] = text;
      }
      answered = true;
      timer->stop();
      dialog->SendCommand(button);
    });
    timer->start(1);
  }
};

class RenderInfoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreads();
    // Added at the front: texture 16 comes first.
    for (int i = 0; i < 17; ++i) {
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
  std::thread job([&] { answer = RunRenderInfoDialog(nullptr, list.GetFirst()); });
  while (answer.load() < 0) QCoreApplication::processEvents();
  job.join();
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(ok.lines[14], "tex14.jpg (Mat 14)");
}

}  // namespace
}  // namespace vorlan
