/*
 * Runs RenderFrame::Render with recording stages in place of the real ones, so that only its order
 * of steps, result codes and pool handling are tested. The stages read their answers from one
 * global record and write back what they were given. RenderOnce makes a fresh frame for every
 * call, while the record lives on between tests, so each test sets the fields its stages will use
 * before it renders.
 */
#include "render/render_frame.h"

#include <gtest/gtest.h>

#include "platform/os/memory.h"
#include "render/render_log_record.h"
#include "render/render_test_support.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"

namespace vorlan {
namespace {
namespace render_frame_test {

using testing::StagesScope;
using testing::StopSwitch;

// Shared by the stage functions, which capture nothing. The stop pointer refers to a local of the
// running test and has to be set again in the next one.
struct FrameRecord {
  int32_t convertOk = 1;
  int32_t stopInConversion = 0;
  int32_t pictureCalls = 0;
  int32_t pictureResult = 0;
  bool poolUsable = false;
  RenderParams params;
  StopSwitch* stop = nullptr;
} record;

RenderStageFunctions RecordingStages() {
  RenderStageFunctions s;
  s.prepareSceneForFrame = [](Document*, SceneObject*, float) { return 1; };
  s.convertLights = [](RenderFrame*) { return 1; };
  s.convertScene = [](RenderFrame* frame, RenderSettings*, const ViewProjection*, int32_t) {
    // Raises the stop in the middle of the conversion, after Render has passed its earlier steps
    // and before it asks TestBreak.
    if (record.stopInConversion) record.stop->stop = 2;
    // Render data lives in the frame's pool.
    record.poolUsable = frame->pool && PoolAlloc(frame->pool, 4000, true) != nullptr;
    return record.convertOk;
  };
  s.renderPicture = [](const char*, RenderParams* params, DialogWindow*, Bitmap*, RenderProgress*,
                       RenderFrame*, Thread*) {
    ++record.pictureCalls;
    record.params = *params;
    return record.pictureResult;
  };
  return s;
}

// With the default paneLeft of -1 the corners 10, 20, 30, 40 are ignored and the whole 200 x 100
// picture is rendered.
int32_t RenderOnce(Document* document, StopSwitch* stop, int32_t paneLeft = -1) {
  RenderFrame frame;
  RenderSettings settings;
  settings.width = 200;
  settings.height = 100;
  return frame.Render(document, nullptr, settings, nullptr, nullptr, 0, 0, nullptr, nullptr, stop,
                      1, 0, paneLeft, 0, 10, 20, 30, 40, 0.0f, 0.0f);
}

TEST(RenderFrameTest, ConversionFailuresAndStopsGiveTheirResults) {
  StagesScope scope(RecordingStages());
  Document document;
  StopSwitch stop;
  record.stop = &stop;
  struct Case {
    int32_t convertOk, stopInConversion, pictureResult, result, pictureCalls;
  };
  // The fourth case has both a failed conversion and a stop: the stop wins. In the last three the
  // picture stage must not be called at all.
  const Case cases[] = {
      {1, 0, RENDER_FINISHED, RENDER_FINISHED, 1},
      {1, 0, RENDER_MULTIPROCESSING_FAILED, RENDER_MULTIPROCESSING_FAILED, 1},
      {0, 0, RENDER_FINISHED, RENDER_NO_MEMORY, 0},
      {0, 1, RENDER_FINISHED, RENDER_STOPPED, 0},
      {1, 1, RENDER_FINISHED, RENDER_STOPPED, 0},
  };
  for (const Case& c : cases) {
    record.convertOk = c.convertOk;
    record.stopInConversion = c.stopInConversion;
    record.pictureResult = c.pictureResult;
    record.pictureCalls = 0;
    stop.stop = 0;
    EXPECT_EQ(RenderOnce(&document, &stop), c.result) << c.convertOk << c.stopInConversion;
    EXPECT_EQ(record.pictureCalls, c.pictureCalls);
    EXPECT_TRUE(record.poolUsable);
  }
}

TEST(RenderFrameTest, ParametersReachThePictureAndEveryCallFreesItsPool) {
  StagesScope scope(RecordingStages());
  Document document;
  StopSwitch stop;
  record = FrameRecord();
  record.stop = &stop;
  EXPECT_EQ(RenderOnce(&document, &stop), RENDER_FINISHED);
  EXPECT_EQ(record.params.x2, 199);
  EXPECT_EQ(record.params.y2, 99);
  EXPECT_EQ(RenderOnce(&document, &stop, 5), RENDER_FINISHED);
  // A paneLeft of 5 turns the region on, so y2 is the 40 passed in and no longer 99.
  EXPECT_EQ(record.params.x1, 5);
  EXPECT_EQ(record.params.y2, 40);

  // Measured after two renders, so that memory taken once and kept does not count as a leak.
  const MemUsage before = MemGetTotalUsage();
  const int32_t systemBefore = MemSystemBlockCount();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(RenderOnce(&document, &stop), RENDER_FINISHED);
  const MemUsage after = MemGetTotalUsage();
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_EQ(MemSystemBlockCount(), systemBefore);
}

TEST(RenderFrameTest, MissingStagesAndPoolFailureNeverReportAPicture) {
  Document document;
  StopSwitch stop;
  {
    StagesScope scope(RenderStageFunctions{});
    EXPECT_EQ(RenderOnce(&document, &stop), RENDER_MULTIPROCESSING_FAILED);
  }
  RenderStageFunctions partial = RecordingStages();
  partial.renderPicture = nullptr;
  StagesScope scope(partial);
  record = FrameRecord();
  record.stop = &stop;
  EXPECT_EQ(RenderOnce(&document, &stop), RENDER_MULTIPROCESSING_FAILED);

  // The picture stage is still missing here, so a render that got past the pool would answer
  // RENDER_MULTIPROCESSING_FAILED; RENDER_NO_MEMORY shows that it returned at the pool.
  SetAllocFailureCountdown(1, -1);
  const int32_t result = RenderOnce(&document, &stop);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(result, RENDER_NO_MEMORY);
}

}  // namespace render_frame_test
}  // namespace
}  // namespace vorlan
