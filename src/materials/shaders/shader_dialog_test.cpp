// The shared shader dialog and its preview thread, with a test module of one
// real, one percent and one colour field.
#include "materials/shaders/shader_dialog.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gui/color_chooser.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace shader_dialog_test {

using enum RangeCheck;

// The two tables below share this template number and the three fields; they differ only in the
// last word, 0 for the still dialog and 1 for the one whose time advances.
constexpr int32_t kTemplate = 9910;

// Scale 0.5..10, amount as a percent, a colour with its swatch.
const ShaderField kFields[] = {
    {1001, 0, SHADER_FIELD_REAL, 0.5f, 10.0f, 1, kWithin, 0.5, 10.0, 0, 0},
    {1002, 1, SHADER_FIELD_PERCENT, 0.0f, 1.0f, 1, kWithin, 0.0, 100.0, 0, 0},
    {1385, 2, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1298, 0},
};
const ShaderDialogTable kTable = {kTemplate, kFields, 3, 0};
const ShaderDialogTable kAnimatedTable = {kTemplate, kFields, 3, 1};

// As the user types: the field's change notice reaches the dialog.
void Type(ShaderDialog& dialog, int32_t item, const std::string& text) {
  static_cast<QLineEdit*>(dialog.GetControl(item))->setText(QString::fromStdString(text));
}

// Truncates instead of rounding, and the factor just below 256 keeps 1.0 at 255: 0.5 gives
// 127.995, so 127, and 0.25 gives 63.
int32_t Byte(float v) {
  return int32_t(v * 255.99f);
}

// Samples (u, v, 0), or the scale / 10 and the amount everywhere; slow pixels
// keep a picture running long enough to be interrupted.
struct TestThread : ShaderPreviewThread {
  // The loop calls PreviewSampler and touches these members, so it has to end before this part of
  // the object is destroyed.
  ~TestThread() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    // Counted before the pause, so a pixel shows up as soon as it is begun.
    ++pixels;
    if (const int32_t pause = slow.load()) std::this_thread::sleep_for(std::chrono::microseconds(pause));
    // Without uv every pixel gets the same colour, so one pair of bytes is enough to check a whole
    // picture. Dividing the scale by 10 brings its largest value, 10, to 1.0.
    if (uv) {
      *out = Vector(u, v, 0.0f);
    } else {
      *out = Vector(data->values[0] / 10.0f, data->values[1], extra);
    }
    return out;
  }
  bool uv = false;
  std::atomic<int32_t> slow{0};  // the test changes it while a picture runs
  // Atomic because the test reads the count while the preview thread raises it.
  std::atomic<int32_t> pixels{0};
};

// Checks every shown picture against the values the block holds now.
struct CheckedDialog : ShaderDialog {
  using ShaderDialog::ShaderDialog;
  // The base runs first and answers whether the picture was shown; one it dropped is not examined.
  // A picture sampled before an edit but shown after it would differ: an amount of 0.5 paints
  // green 127, while 0.01 needs 2. Blue carries the time and is not compared.
  int32_t PreviewFinished(int32_t run) override {
    const int32_t shown = ShaderDialog::PreviewFinished(run);
    if (shown) {
      const float* v = GetShaderData()->values;
      Bitmap* picture = GetShownBitmap();
      int32_t wrong = 0;
      for (int32_t y = 0; y < picture->height; ++y) {
        for (int32_t x = 0; x < picture->width; ++x) {
          int16_t r, g, b;
          picture->GetRgb(x, y, &r, &g, &b);
          if (r != Byte(v[0] / 10.0f) || g != Byte(v[1])) ++wrong;
        }
      }
      // Counts pictures, not pixels, so one stale picture adds 1 however many of its pixels are
      // wrong.
      badPictures += wrong ? 1 : 0;
    }
    return shown;
  }
  int32_t badPictures = 0;
};

// Supplies a parameter block, its values and a preview thread. Dialogs are locals of the test
// bodies, so they are gone before TearDown settles and before these members are destroyed.
class ShaderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.values = values;
    // The scale, the amount and three colour components, which the colour field addresses from
    // index 2 on.
    data.count = 5;
    data.key = 8808;
  }
  void TearDown() override { Settle(); }
  bool Open(ShaderDialog& dialog) {
    // The block has to be accepted first; if it is refused, the dialog is not opened at all.
    return dialog.SetShaderData(&data, nullptr) && dialog.Open() != nullptr;
  }
  // Runs events until the dialog has shown a picture more than before.
  static bool WaitForPicture(ShaderDialog& dialog, int32_t before) {
    // Gives up after 2000 rounds of at least a millisecond each, so a picture that never comes
    // fails the test instead of hanging it. Each round runs events, which lets the dialog react on
    // this thread.
    for (int32_t i = 0; i < 2000 && dialog.GetShownPictures() <= before; ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return dialog.GetShownPictures() > before;
  }

  float values[5] = {2.0f, 0.5f, 0.25f, 0.5f, 1.0f};
  ShaderData data;
  // Declared last and therefore destroyed first: its destructor ends the loop while the values and
  // the block it reads still exist.
  TestThread thread;
};

// Runs the loop on a bare 8 x 4 bitmap without any dialog. Row 0 has v = 1 and row 3 has v = 0.25,
// so v = 0 is not reached; row 1 has v = 0.75 and green 191.
TEST_F(ShaderDialogTest, PreviewLoopMapsPixelsToTheTextureSquareWithVUpwards) {
  Bitmap picture;
  ASSERT_EQ(picture.Init(8, 4, 24), 1);
  thread.uv = true;
  thread.SetParams(nullptr, &data, &picture, 0.0f);
  ASSERT_EQ(thread.Start(true, 1), 1);
  // The thread writes into the bitmap, so its pixels may be read only once it has finished.
  thread.Wait();
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      int16_t r, g, b;
      picture.GetRgb(x, y, &r, &g, &b);
      EXPECT_EQ(r, Byte(float(x) / 8.0f)) << x << "," << y;
      EXPECT_EQ(g, Byte(1.0f - float(y) / 4.0f)) << x << "," << y;
      EXPECT_EQ(b, 0);
    }
  }
  EXPECT_EQ(thread.Result(), 1);
}

// The cases build on each other, so their order matters: "x?" expects the 0.5 that "0.1" was
// clamped to, and "abc" the 0.0 left by "-3". Percent entries are stored as fractions, 25 as 0.25.
TEST_F(ShaderDialogTest, FieldsStoreClampedValuesAndIgnoreUnparsableEntries) {
  ShaderDialog dialog(kTable, &thread);
  ASSERT_TRUE(Open(dialog));
  const struct {
    int32_t item;
    const char* text;
    int32_t index;
    float stored;
  } kCases[] = {
      {1001, "4.5", 0, 4.5f}, {1001, "40", 0, 10.0f}, {1001, "0.1", 0, 0.5f}, {1001, "x?", 0, 0.5f},
      {1002, "25", 1, 0.25f}, {1002, "150", 1, 1.0f}, {1002, "-3", 1, 0.0f},  {1002, "abc", 1, 0.0f},
  };
  for (const auto& c : kCases) {
    Type(dialog, c.item, c.text);
    EXPECT_FLOAT_EQ(values[c.index], c.stored) << c.item << " " << c.text;
  }
}

TEST_F(ShaderDialogTest, ColourButtonStoresThePickAndPaintsTheSwatch) {
  ShaderDialog dialog(kTable, &thread);
  ASSERT_TRUE(Open(dialog));
  Bitmap* swatch = dialog.GetSwatchBitmap(1298);
  // Reading pixel (0, 0) needs a swatch that has a size. The first colours come from opening the
  // dialog, before any pick.
  ASSERT_GT(swatch->width, 0);
  int16_t r, g, b;
  swatch->GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ(r, Byte(0.25f));
  EXPECT_EQ(g, Byte(0.5f));
  EXPECT_EQ(b, 255);

  // Static because the answerer is a lambda without captures, which can still read a static. The
  // chooser runs twice, answering 0 and then 1; the expectations look at the state after both.
  static int32_t answer;
  for (answer = 0; answer < 2; ++answer) {
    ColorDialogAnswerer old = SetColorDialogAnswerer(
        [](QColorDialog* chooser, void*) {
          // 51 / 255 is 0.2, and Byte(0.2) is 51 again, so the pick, the stored value and the
          // swatch can be compared exactly.
          chooser->setCurrentColor(QColor(255, 0, 51));
          return answer;
        },
        nullptr);
    dialog.SendCommand(1385);
    // Puts the previous answerer back in each round, so no later test meets this one.
    SetColorDialogAnswerer(old, nullptr);
  }
  EXPECT_FLOAT_EQ(values[2], 1.0f);
  EXPECT_FLOAT_EQ(values[3], 0.0f);
  EXPECT_FLOAT_EQ(values[4], 0.2f);
  swatch->GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, Byte(0.2f));
}

// The block gets the clamped 1.0 while the field keeps the text "150". OK must therefore judge the
// text, not the stored value, or it would accept the entry.
TEST_F(ShaderDialogTest, OkWithAValueOutOfRangeShowsTheRangeAndStaysOpen) {
  PromptRecorder prompts;
  ShaderDialog dialog(kTable, &thread);
  ASSERT_TRUE(Open(dialog));
  Type(dialog, 1002, "150");
  EXPECT_FLOAT_EQ(values[1], 1.0f) << "clamped when stored";
  dialog.SendCommand(1);
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_EQ(dialog.GetResult(), kCheckFailed);
  ASSERT_EQ(prompts.shown.size(), 1u);
  // Asks the dialog window for its focus child, which works even when the window is not the active
  // one.
  QWidget* focused = dialog.GetHwnd()->focusWidget();
  EXPECT_EQ(focused, dialog.GetControl(1002));
  Type(dialog, 1002, "50");
  dialog.SendCommand(1);
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(dialog.IsOk(), 1);
  EXPECT_FLOAT_EQ(values[1], 0.5f);
  // Still one prompt: the second OK was accepted without a message.
  EXPECT_EQ(prompts.shown.size(), 1u);
}

// Even rounds edit the amount and odd ones the scale, with values 1 to 9. Events run only in every
// tenth round, so a finished picture can be waiting to be shown while the values have already
// moved on.
TEST_F(ShaderDialogTest, EditsWhilePicturesRunNeverShowAPictureOfOldValues) {
  CheckedDialog dialog(kTable, &thread);
  thread.slow = 20;
  ASSERT_TRUE(Open(dialog));
  for (int32_t i = 0; i < 200; ++i) {
    Type(dialog, i % 2 ? 1001 : 1002, std::to_string(1 + i % 9));
    if (i % 10 == 0) QCoreApplication::processEvents();
  }
  // Taken before the last edit, so the wait is satisfied only by a picture shown after it.
  const int32_t before = dialog.GetShownPictures();
  thread.slow = 0;
  Type(dialog, 1001, "7");
  ASSERT_TRUE(WaitForPicture(dialog, before));
  EXPECT_EQ(dialog.badPictures, 0);
  EXPECT_FLOAT_EQ(values[0], 7.0f);
}

TEST_F(ShaderDialogTest, StoppingWaitsForOneRowAtMost) {
  ShaderDialog dialog(kTable, &thread);
  thread.slow = 200;
  ASSERT_TRUE(Open(dialog));
  while (thread.pixels.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Read before the stop request, so pixels begun between the two steps count towards the one row
  // allowed.
  const int32_t atRequest = thread.pixels.load();
  dialog.StopPreview();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_LE(thread.pixels.load() - atRequest, dialog.GetPreviewBitmap()->width);
  // Fewer pixels than the picture holds proves that the run was cut short and did not simply
  // finish.
  EXPECT_LT(thread.pixels.load(), dialog.GetPreviewBitmap()->width * dialog.GetPreviewBitmap()->height);
}

// Timer moves the time by 0.1 only when no picture is running; otherwise slow shaders would skip
// steps. After three finished pictures the time is 0.3.
TEST_F(ShaderDialogTest, AnimatedTimeAdvancesOnlyAfterAFinishedPicture) {
  ShaderDialog dialog(kAnimatedTable, &thread);
  thread.slow = 100;
  ASSERT_TRUE(Open(dialog));
  EXPECT_EQ(dialog.GetTime(), 0.0f);
  dialog.Timer(20);
  EXPECT_EQ(dialog.GetTime(), 0.0f) << "a picture is still running";
  thread.slow = 0;
  for (int32_t step = 1; step <= 3; ++step) {
    thread.Wait();
    dialog.Timer(20);
    EXPECT_FLOAT_EQ(dialog.GetTime(), 0.1f * float(step));
    // The new time must also have reached the thread, which hands it to the sampler.
    EXPECT_FLOAT_EQ(thread.extra, dialog.GetTime());
  }
}

// All rounds share one thread, so each way of closing must leave it stopped before the next dialog
// starts it again. Command 0 stands for calling Close directly.
TEST_F(ShaderDialogTest, ClosingEndsThePreviewThread) {
  const struct {
    const char* how;
    int32_t command;
  } kCases[] = {{"OK", 1}, {"Cancel", 2}, {"close", 0}};
  for (const auto& c : kCases) {
    ShaderDialog dialog(kTable, &thread);
    // Half a millisecond per pixel keeps the first picture running until the dialog is closed.
    thread.slow = 500;
    ASSERT_TRUE(Open(dialog));
    ASSERT_TRUE(thread.IsRunning()) << c.how;
    if (c.command) {
      dialog.SendCommand(c.command);
    } else {
      dialog.Close();
    }
    EXPECT_FALSE(dialog.IsOpen()) << c.how;
    EXPECT_FALSE(thread.IsRunning()) << c.how;
  }
}

TEST_F(ShaderDialogTest, EditRunsTheDialogModallyAndFailsWithoutItsBitmaps) {
  ShaderCallRecord call;
  call.fps = 25;
  {
    ShaderDialog dialog(kTable, &thread);
    // RunShaderDialog blocks until the dialog closes, so the steps are queued beforehand and run
    // inside its modal loop.
    QTimer::singleShot(0, [&] {
      Type(dialog, 1001, "3");
      dialog.SendCommand(1);
    });
    EXPECT_EQ(RunShaderDialog(&dialog, &data, &call), 1);
    EXPECT_FLOAT_EQ(values[0], 3.0f);
  }
  {
    ShaderDialog dialog(kTable, &thread);
    QTimer::singleShot(0, [&] { dialog.SendCommand(2); });
    EXPECT_EQ(RunShaderDialog(&dialog, &data, &call), 0);
  }
  // No memory for the bitmaps.
  ShaderDialog broken(kTable, &thread);
  bool opened = false;
  // The check dies with the test when the dialog never opened.
  QObject scope;
  // Should the dialog open after all, this records it and closes it, so the test fails instead of
  // hanging in the modal loop.
  QTimer::singleShot(50, &scope, [&] {
    opened = broken.IsOpen();
    if (opened) broken.SendCommand(1);
  });
  SetAllocFailureCountdown(1, -1);
  const int32_t result = RunShaderDialog(&broken, &data, &call);
  // Disarmed straight after the call, so that the checks and the settling allocate normally.
  SetAllocFailureCountdown(0);
  EXPECT_EQ(result, 0);
  Settle();
  EXPECT_FALSE(opened);
  EXPECT_FALSE(thread.IsRunning());
}

}  // namespace shader_dialog_test
}  // namespace
}  // namespace vorlan
