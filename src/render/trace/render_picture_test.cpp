#include "render/trace/render_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "objects/light_object.h"
#include "render/convert/convert_test_support.h"
#include "render/convert/render_light.h"
#include "render/materials/material_test_support.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "render/render_log_record.h"
#include "render/render_test_support.h"
#include "render/trace/render_worker.h"
#include "scene/debug_flags.h"
#include "scene/light_data.h"

namespace vorlan {
namespace {
namespace render_picture_test {

// What the pattern workers of one render did.
struct WorkerLog {
  std::mutex mutex;
  std::vector<int32_t> finished;  // rows turned into pixels
  std::vector<int32_t> traced;
  std::atomic<int32_t> made{0};
  // Parts of lines begun (first bands and parts taken over), counted at their
  // first row: a worker may take a part without a new start.
  std::atomic<int32_t> bands{0};
  // The stop is set when this part begins; rows begun after it then take
  // this many milliseconds (work left that the stop has to cut short).
  int32_t stopAtBand = -1;
  int32_t rowMillisAfterStop = 0;
  std::atomic<int32_t> otherThreadRows{0};
  std::set<int32_t> bandThreads;  // the system threads that ran bands
  std::thread::id caller;
  // This worker is slowed down (SlowDown), so that the others take over its rows.
  int32_t slowWorker = -1;
  int32_t stopAtRow = -1;
  int32_t failAtRow = -1;
  testing::StopSwitch* stop = nullptr;
  const uint8_t* motionBlur = nullptr;  // the first worker's buffer
  // Milliseconds every worker but the first sleeps before its first band: a
  // loaded machine's late wake-ups.
  int32_t lateWake = 0;
  // This further worker's first run finds memory short, or the stop set,
  // before it makes its own buffers; the rows it traced.
  int32_t shortWorker = -1;
  bool stopInstead = false;
  // Memory runs out for good as soon as the short worker wakes, the shares
  // still under way, instead of just for its buffers.
  bool shortForGood = false;
  std::atomic<int32_t> shortWorkerRows{0};
  std::atomic<uint32_t> tracingWorkers{0};  // a bit per worker that traced a row
};
WorkerLog* log = nullptr;

// Counts a worker's part of lines at its first row.
void CountPart(const RenderContext& context, int32_t* seenFirst) {
  if (context.firstLine == *seenFirst) return;
  *seenFirst = context.firstLine;
  if (++log->bands == log->stopAtBand) log->stop->stop = 1;
}

// The slow worker waits until some band has been taken over (more parts
// begun than workers), then takes a millisecond per row.
void SlowDown(const RenderContext& context) {
  if (context.workerIndex != log->slowWorker) return;
  for (int32_t wait = 0; log->bands.load() <= log->made.load() && wait < 2000; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint8_t Pattern(int32_t column, int32_t line, int32_t channel) {
  return uint8_t((column * (7 + channel) + line * (13 - channel) + column * line) & 255);
}

// Fills the sample rows (or, without antialiasing, the pixels) with a pattern
// of the sample position, so that pictures show any row rendered wrongly.
class PatternWorker : public RenderWorker {
 public:
  int32_t Main() override {
    {
      std::lock_guard<std::mutex> lock(log->mutex);
      log->bandThreads.insert(CurrentThreadId());
    }
    return RenderWorker::Main();
  }
  void TraceRow(int32_t row, int32_t) override {
    RenderContext& c = context;
    CountPart(c, &seenFirst_);
    if (log->rowMillisAfterStop > 0 && log->stop->stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(log->rowMillisAfterStop));
    }
    if (std::this_thread::get_id() != log->caller) ++log->otherThreadRows;
    {
      std::lock_guard<std::mutex> lock(log->mutex);
      log->traced.push_back(row);
    }
    if (row == log->stopAtRow) log->stop->stop = 1;
    if (row == log->failAtRow) c.failed = 1;
    SlowDown(c);
    const RenderParams& p = c.params;
    if (p.antialiasing == 0) {
      for (int32_t x = p.x1; x <= p.x2; ++x) {
        c.output->SetPixel(x + p.paneLeft, row + p.paneTop, Pattern(x, row, 0), Pattern(x, row, 1), Pattern(x, row, 2));
      }
      return;
    }
    for (int32_t sub = 0; sub < p.oversampling; ++sub) {
      const int32_t line = row * p.oversampling + sub;
      uint8_t* samples = c.sampleRows[line % c.ringSize];
      for (int32_t column = 0; column < c.width; ++column) {
        for (int32_t b = 0; b < 3; ++b) samples[column * c.bytesPerSample + b] = Pattern(column, line, b);
      }
    }
  }
  void FinishRow(int32_t row) override {
    {
      std::lock_guard<std::mutex> lock(log->mutex);
      log->finished.push_back(row);
    }
    RenderWorker::FinishRow(row);
  }

 private:
  int32_t seenFirst_ = -1000;
};

RenderWorker* MakePatternWorker() {
  ++log->made;
  return new PatternWorker;
}

class ShortOfMemoryWorker : public PatternWorker {
 public:
  int32_t Main() override {
    if (context.workerIndex == log->shortWorker && !started_) {
      started_ = true;
      if (log->stopInstead) {
        log->stop->stop = 1;
      } else if (log->shortForGood) {
        SetAllocFailureCountdown(1, -1);
      } else {
        // The others make their buffers too: the failure must be this one's.
        const uint32_t others = ((1u << context.workerCount) - 1) & ~(1u << context.workerIndex);
        for (int32_t wait = 0; (log->tracingWorkers.load() & others) != others && wait < 2000; ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SetAllocFailureCountdown(1);
      }
    }
    return PatternWorker::Main();
  }
  void TraceRow(int32_t row, int32_t pass) override {
    if (context.workerIndex == log->shortWorker) ++log->shortWorkerRows;
    log->tracingWorkers.fetch_or(1u << context.workerIndex);
    PatternWorker::TraceRow(row, pass);
  }

 private:
  bool started_ = false;
};

RenderWorker* MakeShortOfMemoryWorker() {
  ++log->made;
  return new ShortOfMemoryWorker;
}

class RenderPictureTest : public testing::ConvertFixture {
 protected:
  void SetUp() override {
    ConvertFixture::SetUp();
    settings.width = 24;
    settings.height = 100;
    ASSERT_EQ(output.Init(24, 100, 24), 1);
    AddSphere(50.0f);
    ASSERT_EQ(Convert(), 1);
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.params.glow = 0;
    frame.firstMaterial = document.GetFirstMaterial();
    log = &workerLog;
    workerLog.caller = std::this_thread::get_id();
    workerLog.stop = &stop;
  }
  void TearDown() override {
    log = nullptr;
    ConvertFixture::TearDown();
  }
  void Antialiasing(int32_t kind, int32_t oversampling, int32_t narrow) {
    frame.params.antialiasing = kind;
    frame.params.oversampling = oversampling;
    frame.params.narrowFilter = narrow;
  }
  int32_t Render(int32_t processors, ThreadPark* park = nullptr, RenderWorker* (*make)() = &MakePatternWorker) {
    workerLog.finished.clear();
    workerLog.traced.clear();
    workerLog.made = 0;
    workerLog.bands = 0;
    workerLog.otherThreadRows = 0;
    workerLog.bandThreads.clear();
    output.Clear(0, 0, 0);
    PictureWorkers workers;
    workers.processors = processors;
    workers.make = make;
    workers.park = park;
    RenderParams params = frame.params;
    return RenderPictureOn(workers, "", &params, nullptr, &output, nullptr, &frame, &stop);
  }
  std::vector<uint8_t> PictureBytes() const {
    return std::vector<uint8_t>(output.pixels, output.pixels + size_t(output.rowBytes) * output.height);
  }
  std::vector<int32_t> SortedFinished() {
    std::vector<int32_t> rows = workerLog.finished;
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::vector<int32_t> Rows(int32_t first, int32_t last) {
    std::vector<int32_t> rows(size_t(last - first + 1));
    std::iota(rows.begin(), rows.end(), first);
    return rows;
  }

  Bitmap output;
  testing::StopSwitch stop;
  WorkerLog workerLog;
};

TEST(RenderBandsTest, BandsStartOnEvenOffsetsAndTheLastRunsToTheEnd) {
  struct Case {
    int32_t y1, y2, n;
    std::vector<int32_t> first, last;
  } cases[] = {
      {0, 99, 4, {0, 24, 50, 74}, {23, 49, 73, 99}},
      {0, 99, 2, {0, 50}, {49, 99}},
      {10, 29, 3, {10, 16, 22}, {15, 21, 29}},
      {1, 30, 4, {1, 7, 15, 23}, {6, 14, 22, 30}},  // odd first line: odd starts
      // 39 lines by 8: bands of 4 rounded up would leave 32-38 to nobody.
      {0, 38, 8, {0, 4, 8, 14, 18, 24, 28, 34}, {3, 7, 13, 17, 23, 27, 33, 38}},
      // Under 2 lines a worker: equal starts leave bands empty.
      {0, 20, 16, {0, 0, 2, 2}, {-1, 1, 1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> first(size_t(c.n)), last(size_t(c.n));
    SplitIntoBands(c.y1, c.y2, c.n, first.data(), last.data());
    first.resize(c.first.size());
    last.resize(c.last.size());
    EXPECT_EQ(first, c.first) << c.y1 << "-" << c.y2 << " by " << c.n;
    EXPECT_EQ(last, c.last) << c.y1 << "-" << c.y2 << " by " << c.n;
  }
}

TEST(RenderBandsTest, StealsSplitAtAnEvenOffsetThatEvensTheRowsLeft) {
  struct Case {
    int32_t y1, current, last, lookBack, line;
  } cases[] = {
      {0, 10, 60, 2, 36},  // the donor keeps 10-35 (26 rows), the taker 34-60 (27)
      {1, 10, 60, 2, 37},  // lines an even number below an odd first line
      {0, 0, 9, 0, 6},     // 4 and 6 leave 6 rows each: the later one
      {0, 60, 67, 2, 66},  // 6 rows against 2 + 2
      {0, 61, 64, 2, 64},  // 3 rows against 2 + 1
      {0, 54, 59, 2, 58},  // 4 dear rows against 2 + 2, not 6 alone
      {0, 60, 63, 2, -1},  // 2 + 2 rows are no sooner than 4 alone
      {0, 62, 64, 2, -1},
      {0, 60, 64, 8, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLine(c.y1, c.current, c.last, c.lookBack), c.line)
        << c.y1 << ": " << c.current << "-" << c.last << " " << c.lookBack;
  }
}

TEST(RenderBandsTest, APendingLimitIsTheLastLineAlready) {
  RenderContext context;
  context.SetLineRange(10, 60);
  int32_t current = 0, last = 0;
  context.GetLineRange(&current, &last);
  EXPECT_EQ(current, 10);
  EXPECT_EQ(last, 60);
  context.SetLineLimit(35);
  context.GetLineRange(&current, &last);
  EXPECT_EQ(last, 35);
  // Even field first starts the band one line lower.
  context.params.fields = 1;
  context.SetLineRange(36, 60);
  context.GetLineRange(&current, &last);
  EXPECT_EQ(current, 37);
  EXPECT_EQ(last, 60);
}

TEST_F(RenderPictureTest, PicturesAreTheSameForEveryWorkerCount) {
  struct Case {
    int32_t kind, oversampling, narrow;
  } cases[] = {{0, 1, 0}, {1, 2, 0}, {1, 3, 1}, {4, 4, 0}};
  for (const Case& c : cases) {
    Antialiasing(c.kind, c.oversampling, c.narrow);
    ASSERT_EQ(Render(1), RENDER_FINISHED);
    const std::vector<uint8_t> single = PictureBytes();
    for (int32_t processors : {2, 4, 16}) {
      for (int32_t slow : {-1, 0}) {
        // (Bands of 8 rows, as with 16 workers, have too few to give.)
        if (slow == 0 && processors > 4) continue;
        workerLog.slowWorker = slow;
        ASSERT_EQ(Render(processors), RENDER_FINISHED);
        EXPECT_EQ(workerLog.made, processors);
        EXPECT_EQ(PictureBytes(), single) << c.kind << " " << processors << " slow " << slow;
        // Every row becomes pixels exactly once, look-back rows never.
        EXPECT_EQ(SortedFinished(), Rows(0, 99)) << c.kind << " " << processors << " slow " << slow;
        // A slow first worker gives its rows away; the hand-outs wake the
        // picture's threads rather than making more.
        if (slow == 0) {
          EXPECT_GT(workerLog.bands, processors) << c.kind << " " << processors;
        }
        EXPECT_LE(int32_t(workerLog.bandThreads.size()), processors) << c.kind << " " << processors;
      }
      workerLog.slowWorker = -1;
    }
  }
}

// A render job's pictures run on the threads its park keeps: the second
// picture makes none.
TEST_F(RenderPictureTest, PicturesOfOneParkShareItsThreads) {
  ThreadPark park;
  workerLog.slowWorker = 0;
  ASSERT_EQ(Render(4, &park), RENDER_FINISHED);
  const std::set<int32_t> first = workerLog.bandThreads;
  const int32_t made = park.ThreadCount();
  EXPECT_EQ(int32_t(first.size()), 4);
  EXPECT_EQ(made, 4);
  const std::vector<uint8_t> picture = PictureBytes();
  ASSERT_EQ(Render(4, &park), RENDER_FINISHED);
  // Which of the kept threads take bands depends on the wake order.
  EXPECT_TRUE(std::includes(first.begin(), first.end(), workerLog.bandThreads.begin(), workerLog.bandThreads.end()));
  EXPECT_EQ(park.ThreadCount(), made);
  EXPECT_EQ(PictureBytes(), picture);
  workerLog.slowWorker = -1;
}

// Pictures without a park (previews) share the threads kept for the process.
TEST_F(RenderPictureTest, PicturesWithoutAParkShareTheProcessThreads) {
  ASSERT_EQ(Render(4), RENDER_FINISHED);
  const std::vector<uint8_t> picture = PictureBytes();
  const int32_t made = SharedPictureThreads().ThreadCount();
  EXPECT_GE(made, 4);
  for (int32_t k = 0; k < 3; ++k) {
    ASSERT_EQ(Render(4), RENDER_FINISHED);
    EXPECT_EQ(workerLog.bandThreads.size(), 4u);
    EXPECT_EQ(PictureBytes(), picture);
  }
  EXPECT_EQ(SharedPictureThreads().ThreadCount(), made);
}

TEST_F(RenderPictureTest, SmallRegionsAndOneProcessorRenderInTheCallingThread) {
  struct Case {
    int32_t processors, y2, debugFlags, singleThread;
    bool threads;
  } cases[] = {
      {2, 15, 0, 0, false},  // y2 - y1 = 15
      {2, 16, 0, 0, true},
      {1, 99, 0, 0, false},
      {4, 99, 2, 0, false},  // SetZaruvo(2)
      {4, 99, 0, 1, false},
  };
  const int32_t flags = DebugFlags.load();
  for (const Case& c : cases) {
    frame.params.y2 = c.y2;
    frame.params.singleThread = c.singleThread;
    DebugFlags = c.debugFlags;
    ASSERT_EQ(Render(c.processors), RENDER_FINISHED);
    EXPECT_EQ(workerLog.made, c.threads ? c.processors : 1) << c.processors << " " << c.y2;
    EXPECT_EQ(workerLog.otherThreadRows > 0, c.threads) << c.processors << " " << c.y2;
    EXPECT_EQ(SortedFinished(), Rows(0, c.y2));
  }
  DebugFlags = flags;
}

TEST_F(RenderPictureTest, AStopEndsWithoutPostEffects) {
  // Edges would change every pixel of the pattern.
  Antialiasing(0, 1, 0);
  frame.params.filter = 2;
  frame.params.filterStrength = 1.0f;
  for (int32_t processors : {1, 4}) {
    stop.stop = 0;
    workerLog.stopAtRow = 50;
    workerLog.slowWorker = processors > 1 ? 1 : -1;
    EXPECT_EQ(Render(processors), RENDER_STOPPED) << processors;
    // Every row rendered keeps the pattern: the filter did not run.
    for (int32_t row : workerLog.traced) {
      for (int32_t x = 0; x < 24; ++x) {
        int16_t r = 0, g = 0, b = 0;
        output.GetRgb(x, row, &r, &g, &b);
        ASSERT_EQ(r, Pattern(x, row, 0)) << processors << " " << x << "," << row;
      }
    }
  }
  stop.stop = 0;
}

TEST_F(RenderPictureTest, AFailureWhileRenderingGivesNoMemory) {
  for (int32_t processors : {1, 4}) {
    workerLog.failAtRow = 30;
    EXPECT_EQ(Render(processors), RENDER_NO_MEMORY) << processors;
  }
}

// With several workers each makes its own buffers (and a further one its share
// of the first context) on its own thread, while the others render: one that
// finds memory short renders nothing and the picture ends without memory; a
// stop meanwhile still ends it. Nothing hangs.
TEST_F(RenderPictureTest, AWorkerShortOfMemoryForItsBuffersEndsThePicture) {
  struct Case {
    int32_t processors, shortWorker;
    bool stop, forGood;
    int32_t result;
  } cases[] = {
      {2, 1, false, false, RENDER_NO_MEMORY},
      {4, 3, false, false, RENDER_NO_MEMORY},
      {4, 1, false, false, RENDER_NO_MEMORY},
      {4, 0, false, false, RENDER_NO_MEMORY},
      {4, 2, false, true, RENDER_NO_MEMORY},
      {4, 2, true, false, RENDER_STOPPED},
  };
  for (const Case& c : cases) {
    stop.stop = 0;
    workerLog.shortWorker = c.shortWorker;
    workerLog.stopInstead = c.stop;
    workerLog.shortForGood = c.forGood;
    workerLog.shortWorkerRows = 0;
    workerLog.tracingWorkers = 0;
    EXPECT_EQ(Render(c.processors, nullptr, &MakeShortOfMemoryWorker), c.result) << c.processors << " " << c.shortWorker;
    SetAllocFailureCountdown(0);
    if (!c.stop) {
      EXPECT_EQ(workerLog.shortWorkerRows, 0) << c.processors << " " << c.shortWorker;
    }
  }
  stop.stop = 0;
  workerLog.shortWorker = -1;
  workerLog.shortForGood = false;
  // The same workers render whole pictures again.
  EXPECT_EQ(Render(4, nullptr, &MakeShortOfMemoryWorker), RENDER_FINISHED);
  EXPECT_EQ(SortedFinished(), Rows(0, 99));
}

// A further worker's share of the first context is made once, by whichever
// thread settles it first (the worker as it wakes, or the starting thread
// before the first worker renders); one short of memory marks the worker
// failed and is not made again.
TEST_F(RenderPictureTest, AWorkersShareIsMadeOnceByWhicheverThreadSettlesIt) {
  int32_t shared = 0;
  RenderParams params = frame.params;
  std::unique_ptr<RenderWorker> workers[3];
  for (int32_t i = 0; i < 3; ++i) {
    workers[i].reset(new RenderWorker);
    ASSERT_NE(workers[i], nullptr);
    workers[i]->context.Init(i, 3, "", &params, nullptr, &output, nullptr, &frame, &shared);
  }
  RenderContext& first = workers[0]->context;
  ASSERT_EQ(first.Build(), 0);
  for (int32_t i = 1; i < 3; ++i) workers[i]->ShareLater(&first);

  RenderWorker& racing = *workers[1];
  std::thread other([&racing] { racing.SettleShare(); });
  racing.SettleShare();
  other.join();
  EXPECT_EQ(racing.buffersFailed.load(), 0);
  ASSERT_NE(racing.context.projection, nullptr);
  EXPECT_NE(racing.context.projection, first.projection);
  EXPECT_EQ(racing.context.gridNodes, first.gridNodes);
  EXPECT_EQ(racing.context.ringSize, first.ringSize);

  RenderWorker& starved = *workers[2];
  SetAllocFailureCountdown(1);
  starved.SettleShare();
  EXPECT_EQ(starved.buffersFailed.load(), 1);
  EXPECT_EQ(starved.context.projection, nullptr);
  // Settled: neither thread tries again, so the next failure is still armed.
  SetAllocFailureCountdown(1);
  starved.SettleShare();
  racing.SettleShare();
  void* probe = MemAlloc(16, 0);
  EXPECT_EQ(probe, nullptr);
  MemFree(probe);
  SetAllocFailureCountdown(0);

  for (int32_t i = 1; i < 3; ++i) EXPECT_EQ(workers[i]->context.ReleaseCopy(), 1);
  EXPECT_EQ(first.Release(), 1);
}

// Workers that trace for real, one of them slowed down.
class TracingWorker : public RenderWorker {
 public:
  int32_t Main() override {
    if (context.workerIndex > 0 && log->lateWake > 0 && !wokenOnce_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(log->lateWake));
    }
    wokenOnce_ = true;
    if (context.workerIndex == 0) log->motionBlur = context.motionBlurBuffer;
    return RenderWorker::Main();
  }

 private:
  bool wokenOnce_ = false;
  int32_t seenFirst_ = -1000;
  void TraceRow(int32_t row, int32_t pass) override {
    CountPart(context, &seenFirst_);
    SlowDown(context);
    RenderWorker::TraceRow(row, pass);
  }
};

RenderWorker* MakeTracingWorker() {
  ++log->made;
  return new TracingWorker;
}

// Spheres above a floor in front of the camera at the origin, which looks along z.
class TracedPictureTest : public RenderPictureTest {
 protected:
  void SetUp() override {
    testing::ConvertFixture::SetUp();
    settings.width = 40;
    settings.height = 64;
    ASSERT_EQ(output.Init(40, 64, 24), 1);
    for (int32_t i = 0; i < 4; ++i) AddSphere(25.0f)->SetPosition(-90.0f + 60.0f * i, 10.0f * i, 300.0f + 40.0f * i);
    AddType(OBJECT_FLOOR)->SetPosition(0.0f, -40.0f, 0.0f);
    FinishScene();
  }
  // Converts the scene and sets the picture up, seen from the origin along z.
  void FinishScene() {
    ASSERT_EQ(Convert(), 1);
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.params.glow = 0;
    frame.camera = Matrix();
    frame.firstMaterial = document.GetFirstMaterial();
    log = &workerLog;
    workerLog.caller = std::this_thread::get_id();
    workerLog.stop = &stop;
  }
  // make null: the renderer's own workers.
  int32_t Trace(int32_t processors, RenderWorker* (*make)() = &MakeTracingWorker) {
    workerLog.made = 0;
    workerLog.bands = 0;
    output.Clear(0, 0, 0);
    PictureWorkers workers;
    workers.processors = processors;
    workers.make = make;
    RenderParams params = frame.params;
    return RenderPictureOn(workers, "", &params, nullptr, &output, nullptr, &frame, &stop);
  }
  std::vector<uint64_t> MotionBlurBuffer() const {
    const auto* words = reinterpret_cast<const uint64_t*>(workerLog.motionBlur);
    return words ? std::vector<uint64_t>(words, words + size_t(frame.params.width) * frame.params.height)
                 : std::vector<uint64_t>();
  }
};

TEST_F(TracedPictureTest, PicturesAreByteIdenticalForEveryWorkerCount) {
  // None, then the Edge and Edge & Colour paths, whose first band rows need
  // the look-back rows above them.
  struct Case {
    int32_t kind, oversampling, narrow;
  } cases[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 1}};
  for (const Case& c : cases) {
    Antialiasing(c.kind, c.oversampling, c.narrow);
    workerLog.slowWorker = -1;
    ASSERT_EQ(Trace(1), RENDER_FINISHED);
    const std::vector<uint8_t> single = PictureBytes();
    ASSERT_NE(std::count(single.begin(), single.end(), 0), std::ptrdiff_t(single.size()));
    for (int32_t processors : {2, 4, 16}) {
      for (int32_t slow : {-1, 0}) {
        if (slow == 0 && processors > 4) continue;  // bands of 4 rows give nothing
        workerLog.slowWorker = slow;
        ASSERT_EQ(Trace(processors), RENDER_FINISHED);
        EXPECT_EQ(PictureBytes(), single) << c.kind << " " << processors << " slow " << slow;
        if (slow == 0) {
          EXPECT_GT(workerLog.bands, processors);
        }
      }
    }
  }
  workerLog.slowWorker = -1;
}

// The renderer's own workers keep their records for the next picture: a
// record that came back with anything of its last picture in it (a stop, a
// band, a buffer) would show in the next one.
TEST_F(TracedPictureTest, KeptWorkerRecordsRenderLikeNewOnes) {
  Antialiasing(1, 2, 0);
  ASSERT_EQ(Trace(1), RENDER_FINISHED);
  const std::vector<uint8_t> single = PictureBytes();
  ASSERT_EQ(Trace(4, nullptr), RENDER_FINISHED);
  EXPECT_EQ(PictureBytes(), single);
  EXPECT_GE(MemGetTagUsage(kRenderWorkerTag).blocks, 4);
  stop.stop = 1;
  EXPECT_EQ(Trace(4, nullptr), RENDER_STOPPED);
  stop.stop = 0;
  for (int32_t processors : {4, 2, 16, 4}) {
    ASSERT_EQ(Trace(processors, nullptr), RENDER_FINISHED) << processors;
    EXPECT_EQ(PictureBytes(), single) << processors;
  }
  // No more records than a picture can have workers stay behind.
  EXPECT_LE(MemGetTagUsage(kRenderWorkerTag).blocks, kMaxRenderWorkers);
}

// Workers that wake late (the first one starts once the calling thread has
// left the grids ahead, which has shared the others' contexts by then) give
// the same picture, whoever rendered which lines.
TEST_F(TracedPictureTest, LateWakingWorkersChangeNothing) {
  Antialiasing(1, 2, 0);
  ASSERT_EQ(Trace(1), RENDER_FINISHED);
  const std::vector<uint8_t> single = PictureBytes();
  workerLog.lateWake = 40;
  for (int32_t processors : {2, 4}) {
    ASSERT_EQ(Trace(processors), RENDER_FINISHED);
    EXPECT_EQ(PictureBytes(), single) << processors;
  }
  workerLog.lateWake = 0;
}

TEST_F(TracedPictureTest, MotionBlurBufferIsTheSameForOneAndFourWorkers) {
  Antialiasing(1, 2, 0);
  frame.params.objectMotionBlur = 1;
  frame.params.objectBlurStrength = 1.0f;
  for (int32_t k = 0; k < frame.objectCount; ++k) {
    if (frame.objects[k].kind != RENDER_SPHERE) continue;
    frame.objects[k].motionBlur = 1.0f;
    MatrixTranslation(frame.objects[k].motionMatrix, Vector(6.0f, 3.0f, 0.0f));
  }
  ASSERT_EQ(Trace(1), RENDER_FINISHED);
  const std::vector<uint64_t> single = MotionBlurBuffer();
  ASSERT_FALSE(single.empty());
  ASSERT_NE(std::count(single.begin(), single.end(), 0u), std::ptrdiff_t(single.size()));
  for (const uint64_t word : single) ASSERT_LT(word >> 48, 60000u);
  for (int32_t slow : {-1, 0}) {
    workerLog.slowWorker = slow;
    ASSERT_EQ(Trace(4), RENDER_FINISHED);
    EXPECT_EQ(MotionBlurBuffer(), single) << "slow " << slow;
  }
  workerLog.slowWorker = -1;
}


// A flaring light between the camera and the spheres.
class LensPictureTest : public TracedPictureTest {
 protected:
  void SetUp() override {
    TracedPictureTest::SetUp();
    SceneObject* light = AddType(OBJECT_LIGHT);
    ASSERT_NE(light, nullptr);
    light->SetPosition(-20.0f, 10.0f, 200.0f);
    auto* data = static_cast<LightData*>(light->GetData());
    data->SetLensPresets(2, 2);
    data->glow_preset = 2;
    data->reflex_preset = 2;
    data->fade_approaching_objects = 1;
    ASSERT_EQ(frame.ConvertLights(), 1);
    ASSERT_EQ(frame.lensLightCount, 1);
  }
};

TEST_F(LensPictureTest, FlaresShowInWholePicturesAlikeForEveryWorkerCount) {
  Antialiasing(1, 2, 0);
  frame.params.lensEffects = 0;
  ASSERT_EQ(Trace(1), RENDER_FINISHED);
  const std::vector<uint8_t> plain = PictureBytes();
  frame.params.lensEffects = 1;
  ASSERT_EQ(Trace(1), RENDER_FINISHED);
  const std::vector<uint8_t> flared = PictureBytes();
  EXPECT_NE(flared, plain);
  // Flares only add light.
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_GE(flared[i], plain[i]) << i;
  for (int32_t processors : {2, 4}) {
    ASSERT_EQ(Trace(processors), RENDER_FINISHED);
    EXPECT_EQ(PictureBytes(), flared) << processors;
  }
}

// A scene without objects has no mailbox; its first worker makes its buffers
// while the others still copy its context.
TEST_F(RenderPictureTest, AnEmptySceneRendersAlikeForEveryWorkerCount) {
  frame.objectCount = 0;
  ASSERT_EQ(Render(1, nullptr, nullptr), RENDER_FINISHED);
  const std::vector<uint8_t> single = PictureBytes();
  // Several rounds: whether the shares and the first worker's buffers meet
  // depends on the wake-ups.
  for (int32_t round = 0; round < 5; ++round) {
    for (int32_t processors : {2, 4, 8, 16}) {
      ASSERT_EQ(Render(processors, nullptr, nullptr), RENDER_FINISHED) << processors;
      EXPECT_EQ(PictureBytes(), single) << processors;
    }
  }
}

// The end of the bands: bands and taken-over parts start on any even offset
// from the region's first line, and the picture never shows where.

TEST(PictureTailTest, BandsHoldEveryLineOnceStartingOnEvenOffsets) {
  for (int32_t y1 : {0, 1, 6}) {
    for (int32_t lines = 17; lines <= 130; ++lines) {
      for (int32_t n = 1; n <= 16; ++n) {
        int32_t first[16], last[16];
        SplitIntoBands(y1, y1 + lines - 1, n, first, last);
        int32_t next = y1;
        for (int32_t i = 0; i < n; ++i) {
          if (first[i] > last[i]) continue;
          ASSERT_EQ(first[i], next) << y1 << "+" << lines << " by " << n << " band " << i;
          ASSERT_EQ((first[i] - y1) % 2, 0) << y1 << "+" << lines << " by " << n << " band " << i;
          ASSERT_LE(std::abs((last[i] - first[i] + 1) * n - lines), 2 * n) << y1 << "+" << lines << " by " << n;
          next = last[i] + 1;
        }
        ASSERT_EQ(next, y1 + lines) << y1 << "+" << lines << " by " << n;
      }
    }
  }
}

class PictureTailPatternTest : public RenderPictureTest {
 protected:
  std::vector<int32_t> FinishedRows(int32_t processors) {
    EXPECT_EQ(Render(processors), RENDER_FINISHED) << processors;
    return SortedFinished();
  }
};

TEST_F(PictureTailPatternTest, EveryRowBecomesPixelsOnceWhateverTheSplits) {
  // Odd first lines keep each part's field; 39 lines by 8 once left 32-38
  // out; a region below line 1 once gave its first band look-back rows above
  // the region with several workers.
  struct Case {
    int32_t y1, y2;
  } regions[] = {{0, 99}, {1, 38}, {0, 38}, {3, 60}};
  for (const Case& r : regions) {
    for (int32_t fields : {0, 1, 2}) {
      for (int32_t kind : {0, 1}) {
        Antialiasing(kind, kind ? 2 : 1, 0);
        frame.params.y1 = r.y1;
        frame.params.y2 = r.y2;
        frame.params.fields = fields;
        workerLog.slowWorker = -1;
        const std::vector<int32_t> single = FinishedRows(1);
        const std::vector<uint8_t> picture = PictureBytes();
        ASSERT_FALSE(single.empty());
        for (int32_t processors : {2, 3, 8}) {
          for (int32_t slow : {-1, 0, 1}) {
            workerLog.slowWorker = slow;
            EXPECT_EQ(FinishedRows(processors), single)
                << r.y1 << "-" << r.y2 << " fields " << fields << " aa " << kind << " by " << processors << " slow " << slow;
            EXPECT_EQ(PictureBytes(), picture)
                << r.y1 << "-" << r.y2 << " fields " << fields << " aa " << kind << " by " << processors << " slow " << slow;
          }
        }
      }
    }
  }
  workerLog.slowWorker = -1;
  frame.params.fields = 0;
}

TEST_F(PictureTailPatternTest, AStopWhileTakingOverEndsPromptly) {
  workerLog.rowMillisAfterStop = 20;
  for (int32_t processors : {2, 4}) {
    workerLog.slowWorker = 0;
    // The first part taken over, and the one after.
    for (int32_t part : {processors + 1, processors + 2}) {
      stop.stop = 0;
      workerLog.stopAtBand = part;
      EXPECT_EQ(Render(processors), RENDER_STOPPED) << processors << " part " << part;
      // The parts begun do not run to their ends once the stop is seen.
      EXPECT_LT(workerLog.finished.size(), size_t(100)) << processors << " part " << part;
    }
  }
  workerLog.rowMillisAfterStop = 0;
  workerLog.stopAtBand = -1;
  workerLog.slowWorker = -1;
  stop.stop = 0;
}

// Cells of two colours in space: edges inside every element.
class CheckedMaterial : public testing::ScriptedMaterial {
 public:
  using ScriptedMaterial::ScriptedMaterial;
  void Shade(ShadingRecord* r) override {
    ScriptedMaterial::Shade(r);
    const auto cell = [](float v) { return int32_t(std::floor(v / 9.0f)); };
    r->color = (cell(r->point.x) + cell(r->point.y) + cell(r->point.z)) & 1 ? Vector(0.9f, 0.8f, 0.6f)
                                                                           : Vector(0.1f, 0.25f, 0.3f);
  }
};

// Checked spheres over a checked floor under a light with hard shadows:
// colour edges inside elements, which the colour test finds and the elements
// alone do not give.
class ColourEdgePictureTest : public TracedPictureTest {
 protected:
  void SetUp() override {
    ShadowedPicture(48, 40);
    for (int32_t i = 0; i < 12; ++i) {
      AddSphere(5.0f + 3.0f * float(i % 3))
          ->SetPosition(-90.0f + 16.0f * float(i), -28.0f + 5.0f * float(i % 4), 160.0f + 30.0f * float(i % 5));
    }
    AddType(OBJECT_FLOOR)->SetPosition(0.0f, -40.0f, 0.0f);
    auto* light = static_cast<LightObject*>(AddType(OBJECT_LIGHT, nullptr, "Light"));
    light->data.shadowmap = SHD_HARD;
    light->SetPosition(-150.0f, 120.0f, 120.0f);
    auto* checked = new (testing::kScriptedMaterialTag) CheckedMaterial(VOL_SURFACE);
    document.InsertMaterial(checked, nullptr, 0);
    for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) {
      if (o == light) continue;
      Tag* tag = o->MakeTag(TAG_TEXTURE, 0, nullptr);
      ASSERT_NE(tag, nullptr);
      static_cast<TextureTagData*>(tag->GetData())->material = checked;
    }
    FinishScene();
  }
  // The scene's set-up: a picture of that size with shadows.
  void ShadowedPicture(int32_t width, int32_t height) {
    testing::ConvertFixture::SetUp();
    settings.width = width;
    settings.height = height;
    settings.shadow = 1;
    ASSERT_EQ(output.Init(width, height, 24), 1);
  }
  // The picture's pixels in the rectangle, row by row.
  std::vector<uint8_t> Pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    std::vector<uint8_t> out;
    for (int32_t y = y1; y <= y2; ++y) {
      // Rows are stored bottom row first.
      const uint8_t* row = output.pixels + size_t(output.rowBytes) * size_t(output.height - 1 - y);
      out.insert(out.end(), row + x1 * 3, row + (x2 + 1) * 3);
    }
    return out;
  }
  struct Region {
    int32_t x1, y1, x2, y2;
  };
  // Each region, rendered by one worker and by three, shows the pixels the
  // whole picture shows there.
  void ExpectRegionsShowTheWhole(const std::vector<Region>& regions, const std::string& what) {
    RenderParams& p = frame.params;
    p.x1 = p.y1 = 0;
    p.x2 = output.width - 1;
    p.y2 = output.height - 1;
    ASSERT_EQ(Trace(1), RENDER_FINISHED);
    std::vector<std::vector<uint8_t>> whole;
    for (const Region& r : regions) whole.push_back(Pixels(r.x1, r.y1, r.x2, r.y2));
    for (size_t n = 0; n < regions.size(); ++n) {
      const Region& r = regions[n];
      p.x1 = r.x1;
      p.y1 = r.y1;
      p.x2 = r.x2;
      p.y2 = r.y2;
      for (int32_t processors : {1, 3}) {
        ASSERT_EQ(Trace(processors), RENDER_FINISHED);
        EXPECT_EQ(Pixels(r.x1, r.y1, r.x2, r.y2), whole[n]) << what << " region " << r.x1 << "," << r.y1 << "-"
                                                            << r.x2 << "," << r.y2 << " by " << processors;
      }
    }
    p.x1 = p.y1 = 0;
    p.x2 = output.width - 1;
    p.y2 = output.height - 1;
  }
};

// "Edge & Colour" compares each pixel row with the averages of the row above:
// the picture is the same whatever rows a worker starts on, run after run,
// with and without fields.
TEST_F(ColourEdgePictureTest, EdgeAndColourIsTheSameForAnyBandsAndRuns) {
  for (const int32_t kind : {2, 3}) {
    for (const int32_t fields : {0, 1, 2}) {
      Antialiasing(kind, 3, fields == 2 ? 1 : 0);
      frame.params.fields = fields;
      workerLog.slowWorker = -1;
      ASSERT_EQ(Trace(1), RENDER_FINISHED);
      const std::vector<uint8_t> single = PictureBytes();
      for (int32_t processors : {2, 3, 8}) {
        for (int32_t run = 0; run < 3; ++run) {
          workerLog.slowWorker = run == 2 ? 0 : -1;
          ASSERT_EQ(Trace(processors), RENDER_FINISHED);
          EXPECT_EQ(PictureBytes(), single) << kind << " fields " << fields << " by " << processors << " run " << run;
        }
      }
    }
  }
  workerLog.slowWorker = -1;
  frame.params.fields = 0;
}

// A region traces the columns beside it and the rows above it: in every
// antialiasing kind its pixels, to the outermost ones, are those the whole
// picture shows there.
TEST_F(ColourEdgePictureTest, RegionShowsTheWholePicturesPixelsInEveryKind) {
  // The surface modes (B/W, Colour) also find edges between elements.
  const struct {
    int32_t kind, oversampling, narrow, surface;
  } kinds[] = {{0, 1, 0, 0}, {1, 2, 0, 0}, {1, 4, 1, 0}, {2, 3, 0, 0}, {2, 3, 1, 0},
               {3, 2, 0, 0}, {4, 3, 0, 0}, {4, 2, 1, 0}, {4, 4, 0, 1}, {2, 4, 0, 2}};
  const std::vector<Region> regions = {{5, 7, 40, 30}, {0, 1, 47, 12}, {10, 19, 30, 39}, {1, 2, 46, 38}, {23, 5, 24, 6}};
  for (const auto& k : kinds) {
    Antialiasing(k.kind, k.oversampling, k.narrow);
    frame.params.surfaceMode = k.surface;
    ExpectRegionsShowTheWhole(regions, "kind " + std::to_string(k.kind) + " x" + std::to_string(k.oversampling) +
                                           " narrow " + std::to_string(k.narrow) + " surface " +
                                           std::to_string(k.surface));
  }
  frame.params.surfaceMode = 0;
}

// The checked scene with a glowing sphere and a light seen as a lit volume,
// both well inside every region of the field test, so that the glow's spread
// and the volume's rows are the whole picture's there.
class FieldRegionPictureTest : public ColourEdgePictureTest {
 protected:
  void SetUp() override {
    ShadowedPicture(64, 48);
    auto* checked = new (testing::kScriptedMaterialTag) CheckedMaterial(VOL_SURFACE);
    document.InsertMaterial(checked, nullptr, 0);
    auto* glowing = new (testing::kScriptedMaterialTag) testing::ScriptedMaterial(VOL_SURFACE | VOL_GLOW);
    glowing->color = Vector(0.9f, 0.3f, 0.1f);
    glowing->glow.inner = 1.0f;
    glowing->glow.outer = 3.0f;
    glowing->glow.radius = 3.0f;
    document.InsertMaterial(glowing, checked, 0);
    for (int32_t i = 0; i < 10; ++i) {
      AddSphere(4.0f + 2.0f * float(i % 3))
          ->SetPosition(-45.0f + 10.0f * float(i), -25.0f + 12.0f * float(i % 5), 170.0f + 20.0f * float(i % 4));
    }
    SceneObject* glowingSphere = AddSphere(6.0f);
    glowingSphere->SetPosition(0.0f, -6.0f, 150.0f);
    AddType(OBJECT_FLOOR)->SetPosition(0.0f, -40.0f, 0.0f);
    auto* light = static_cast<LightObject*>(AddType(OBJECT_LIGHT, nullptr, "Light"));
    light->data.shadowmap = SHD_HARD;
    light->SetPosition(-150.0f, 120.0f, 120.0f);
    // A lit volume beside the glowing sphere.
    auto* shown = static_cast<LightObject*>(AddType(OBJECT_LIGHT, nullptr, "Shown"));
    shown->data.decay = VISIBLE_LIGHT_XYZ_DECREASING;
    shown->data.rad = Vector(14.0f, 10.0f, 14.0f);
    shown->data.dust = 0.3f;
    shown->SetPosition(-14.0f, -6.0f, 160.0f);
    for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) {
      if (o == light || o == shown) continue;
      Tag* tag = o->MakeTag(TAG_TEXTURE, 0, nullptr);
      ASSERT_NE(tag, nullptr);
      static_cast<TextureTagData*>(tag->GetData())->material = o == glowingSphere ? glowing : checked;
    }
    FinishScene();
    ASSERT_EQ(frame.ConvertLights(), 1);
    frame.params.glow = 1;
  }
};

// A field is counted from the picture's line 0: a region of a field render
// that starts on an odd or an even line shows the whole picture's rows there,
// glow and lit volume included, on one worker or three.
TEST_F(FieldRegionPictureTest, FieldRegionsShowTheWholePicturesRowsWhereverTheyStart) {
  const struct {
    int32_t kind, oversampling, narrow;
  } kinds[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 1}, {3, 2, 0}, {4, 2, 0}};
  // Odd first lines, even ones, and the first line 1 and 0.
  const std::vector<Region> regions = {{4, 11, 60, 40}, {0, 1, 63, 38}, {8, 13, 50, 47},
                                       {6, 10, 58, 41}, {0, 0, 63, 40}, {2, 17, 61, 44}};
  // The glow and the volume are in the picture.
  int32_t volumes = 0;
  for (int32_t i = 0; i < frame.lightCount; ++i) volumes += frame.lights[i].visibleMode != VISIBLE_LIGHT_NONE;
  ASSERT_EQ(volumes, 1);
  ASSERT_EQ(Trace(1), RENDER_FINISHED);
  const std::vector<uint8_t> glowing = PictureBytes();
  frame.params.glow = 0;
  ASSERT_EQ(Trace(1), RENDER_FINISHED);
  ASSERT_NE(PictureBytes(), glowing);
  frame.params.glow = 1;
  for (const int32_t fields : {1, 2}) {
    for (const auto& k : kinds) {
      Antialiasing(k.kind, k.oversampling, k.narrow);
      frame.params.fields = fields;
      ExpectRegionsShowTheWhole(regions, "field " + std::to_string(fields) + " kind " + std::to_string(k.kind) +
                                             " x" + std::to_string(k.oversampling));
    }
  }
  frame.params.fields = 0;
}

class PictureTailTracedTest : public TracedPictureTest {};

TEST_F(PictureTailTracedTest, PartsOnAnyEvenOffsetGiveByteIdenticalPictures) {
  // 3 workers start bands at 20 and 42, which no multiple of 4 reaches.
  struct Case {
    int32_t kind, oversampling, narrow;
  } cases[] = {{1, 2, 0}, {2, 3, 1}};
  for (const Case& c : cases) {
    for (int32_t fields : {0, 1, 2}) {
      Antialiasing(c.kind, c.oversampling, c.narrow);
      frame.params.fields = fields;
      workerLog.slowWorker = -1;
      ASSERT_EQ(Trace(1), RENDER_FINISHED);
      const std::vector<uint8_t> single = PictureBytes();
      for (int32_t processors : {2, 3, 8}) {
        for (int32_t slow : {-1, 0, 1}) {
          workerLog.slowWorker = slow;
          ASSERT_EQ(Trace(processors), RENDER_FINISHED);
          EXPECT_EQ(PictureBytes(), single)
              << c.kind << " fields " << fields << " by " << processors << " slow " << slow;
        }
      }
    }
  }
  workerLog.slowWorker = -1;
  frame.params.fields = 0;
}

}  // namespace render_picture_test
}  // namespace
}  // namespace vorlan
