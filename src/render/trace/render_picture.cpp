#include "render/trace/render_picture.h"

#include <algorithm>
#include <chrono>

#include "render/accel/grid_node.h"
#include "render/effects/post_effects.h"
#include "render/render_frame.h"
#include "render/render_log_record.h"
#include "render/prepare/preparation_tasks.h"
#include "render/render_stages.h"
#include "render/trace/render_worker.h"
#include "scene/debug_flags.h"

namespace vorlan {
namespace {

// The forced single worker of SetZaruvo's flag word.
constexpr int32_t kDebugSingleWorker = 2;
// Regions of fewer lines render in the calling thread.
constexpr int32_t kThreadedLines = 16;
// Bands and split lines start an even number of lines after the region's
// first line, which keeps the field parity; finer than that a part among the
// dearest rows would be left to one worker at the end.
constexpr int32_t kBandGrain = 2;

int32_t RoundUpToGrain(int32_t value) {
  const int32_t rest = value % kBandGrain;
  return rest > 0 ? value + kBandGrain - rest : value;
}

RenderWorker* MakeRenderWorker() { return new RenderWorker; }

// Every worker ended: the contexts give back what they hold, the workers go.
int32_t ReleaseWorkers(RenderWorker** workers, int32_t count, int32_t result) {
  for (int32_t i = 0; i < count; ++i) {
    RenderContext& context = workers[i]->context;
    const int32_t released = i == 0 ? context.Release() : context.ReleaseCopy();
    if (!released) result = RENDER_NO_MEMORY;
    delete workers[i];
  }
  return result;
}

class PictureRender : private LineHandOut {
 public:
  PictureRender(const PictureWorkers& workers, const char* directory, RenderParams* params, DialogWindow* window,
                Bitmap* port, RenderProgress* progress, const RenderSceneData* scene, Thread* breakThread)
      : make_(workers.make ? workers.make : &MakeRenderWorker),
        processors_(std::clamp(workers.processors, 1, ThreadGroup::kMaxThreads)),
        directory_(directory),
        params_(params),
        window_(window),
        port_(port),
        progress_(progress),
        scene_(scene),
        breakThread_(breakThread),
        park_(workers.park ? workers.park : &SharedPictureThreads()),
        marks_(workers.marks) {}

  int32_t Run() {
    int32_t n = processors_;
    if ((DebugFlags.load() & kDebugSingleWorker) || params_->singleThread == 1) n = 1;
    int32_t result = n < 2 || params_->y2 - params_->y1 < kThreadedLines ? RunSingle() : RunSeveral(n);
    if (result == RENDER_FINISHED) result = Finish();
    group_.EndAll();
    return ReleaseWorkers(workers_, count_, result);
  }

 private:
  // A new worker with its context set up: built for the first. With several
  // workers each makes its line buffers in its first run, the first one
  // beside the grids built ahead in its context, and the others share the
  // first context there too (RenderWorker::SettleShare).
  int32_t AddWorker(int32_t index, int32_t n) {
    RenderWorker* worker = make_();
    if (!worker) return RENDER_NO_MEMORY;
    workers_[count_++] = worker;
    if (n > 1 && !group_.Add(worker)) return RENDER_MULTIPROCESSING_FAILED;
    RenderContext& context = worker->context;
    context.Init(index, n, directory_, params_, window_, port_, progress_, scene_, &finishedLines_);
    context.SetOwner(breakThread_);
    // The build's helpers, the bands and every hand-out run on the same few
    // system threads: each start after the first is a wake-up.
    if (n > 1) {
      worker->SetPark(park_);
      context.threadPark = park_;
    }
    context.lineBuffersLater = n > 1;
    int32_t result = 0;
    if (index == 0) {
      result = context.Build();
    } else {
      worker->ShareLater(&workers_[0]->context);
    }
    worker->buffersPending = n > 1;
    if (breakThread_ && breakThread_->TestBreak()) result = RENDER_STOPPED;
    return result;
  }

  void Mark(int64_t PicturePhaseMarks::*phase) {
    if (marks_) {
      marks_->*phase = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
  }

  int32_t RunSingle() {
    if (const int32_t result = AddWorker(0, 1)) return result;
    Mark(&PicturePhaseMarks::built);
    workers_[0]->context.SetLineRange(params_->y1, params_->y2);
    workers_[0]->Start(false, 0);
    return RENDER_FINISHED;
  }

  int32_t RunSeveral(int32_t n) {
    if (!group_.Init(breakThread_)) return RENDER_MULTIPROCESSING_FAILED;
    // Measured here, before any worker runs, rather than by the first worker
    // that asks while the others load the processors.
    ThreadWakeNanos(park_);
    for (int32_t i = 0; i < n; ++i) {
      if (const int32_t result = AddWorker(i, n)) return result;
    }
    // From here each context stops when its own thread is asked to; the first
    // one once this thread no longer works in it.
    for (int32_t i = 1; i < n; ++i) workers_[i]->context.SetOwner(workers_[i]);
    int32_t first[ThreadGroup::kMaxThreads], last[ThreadGroup::kMaxThreads];
    SplitIntoBands(params_->y1, params_->y2, n, first, last);
    Thread* all[ThreadGroup::kMaxThreads];
    for (int32_t i = 0; i < n; ++i) {
      workers_[i]->context.SetLineRange(first[i], last[i]);
      all[i] = workers_[i];
    }
    Mark(&PicturePhaseMarks::built);
    // This thread begins on the grids built ahead at once, in the first
    // worker's context, instead of waiting for the workers' wake-ups, which a
    // loaded machine delays by milliseconds: the others join as they wake,
    // and the first worker begins its band once this thread hands its
    // context back, when no node is left to hand out.
    RenderWorker& firstWorker = *workers_[0];
    firstWorker.contextLent.store(true, std::memory_order_relaxed);
    const int32_t started = Thread::StartAll(all, n, 0);
    if (started) BuildGridsAhead(&firstWorker.context);
    Mark(&PicturePhaseMarks::ahead);
    // Workers not woken yet are shared from here, before the first one
    // renders and so changes its context.
    for (int32_t i = 1; i < n; ++i) workers_[i]->SettleShare();
    firstWorker.context.SetOwner(&firstWorker);
    firstWorker.HandBackContext();
    if (!started) return RENDER_MULTIPROCESSING_FAILED;
    return HandOut();
  }

  // Under the global lock: the band that would finish last, judged by its
  // lines left and the time its worker took for its last row (rows over the
  // scene's objects cost many times the others), and the line its end is
  // split at for the idle worker; null when no split would end a band sooner.
  RenderWorker* ChooseDonor(const RenderWorker* idle, int32_t* split, int32_t* donorLast) {
    int64_t known = 0, timed = 0;
    for (int32_t i = 0; i < count_; ++i) {
      if (workers_[i]->context.rowNanos > 0) {
        known += workers_[i]->context.rowNanos;
        ++timed;
      }
    }
    // A worker that has not finished a row yet counts as the average.
    const int64_t average = timed > 0 ? known / timed : 1;
    RenderWorker* donor = nullptr;
    int64_t longest = 0;
    for (int32_t i = 0; i < count_; ++i) {
      if (workers_[i] == idle || !workers_[i]->IsRunning()) continue;
      RenderContext& context = workers_[i]->context;
      int32_t current = 0, last = 0;
      context.GetLineRange(&current, &last);
      const int32_t line = SplitLine(params_->y1, current, last, lookBack_);
      if (line < 0) continue;
      const int64_t left = int64_t(last - current + 1) * (context.rowNanos > 0 ? context.rowNanos : average);
      if (left > longest) {
        longest = left;
        donor = workers_[i];
        *split = line;
        *donorLast = last;
      }
    }
    return donor;
  }

  bool TakeOver(RenderWorker* idle) override {
    GlobalLockGuard lock;
    int32_t split = 0, last = 0;
    RenderWorker* donor = ChooseDonor(idle, &split, &last);
    if (!donor) return false;
    donor->context.SetLineLimit(split - 1);
    idle->context.SetLineRange(split, last);
    return true;
  }

  // Each worker that finishes takes over the end of the band that would
  // finish last, until no split would end any band sooner. Workers that
  // finish once this runs take their parts themselves (TakeOver); those that
  // ended before are started here.
  int32_t HandOut() {
    // A split line is at least a grain below the region's first line, so never line 0 or 1.
    lookBack_ = LookBackRows(params_->antialiasing, kBandGrain);
    {
      GlobalLockGuard lock;
      for (int32_t i = 0; i < count_; ++i) workers_[i]->handOut = this;
    }
    for (;;) {
      auto* idle = static_cast<RenderWorker*>(group_.WaitAny());
      if (!idle) return RENDER_STOPPED;
      // Its buffers could not be made, or it ran out of memory while rendering:
      // the picture ends, the others stopped, rather than handing it parts it
      // would leave unrendered.
      if (idle->buffersFailed.load(std::memory_order_acquire) || idle->context.failed) return WorkerFailed();
      if (!TakeOver(idle)) return RENDER_FINISHED;
      if (!idle->Start(true, 0)) return RENDER_MULTIPROCESSING_FAILED;
    }
  }

  int32_t WorkerFailed() const {
    return breakThread_ && breakThread_->TestBreak() ? RENDER_STOPPED : RENDER_NO_MEMORY;
  }

  int32_t Finish() {
    group_.WaitAll();
    for (int32_t i = 0; i < count_; ++i) {
      if (!workers_[i]->context.IsComplete()) return RENDER_STOPPED;
    }
    for (int32_t i = 0; i < count_; ++i) {
      if (workers_[i]->buffersFailed.load(std::memory_order_acquire)) return WorkerFailed();
    }
    int32_t result = RunPostEffects(&workers_[0]->context, breakThread_);
    if (breakThread_ && breakThread_->TestBreak()) result = RENDER_STOPPED;
    return result;
  }

  RenderWorker* (*make_)();
  int32_t processors_;
  const char* directory_;
  RenderParams* params_;
  DialogWindow* window_;
  Bitmap* port_;
  RenderProgress* progress_;
  const RenderSceneData* scene_;
  Thread* breakThread_;
  ThreadPark* park_;
  PicturePhaseMarks* marks_;
  ThreadGroup group_;
  RenderWorker* workers_[ThreadGroup::kMaxThreads] = {};
  int32_t count_ = 0;
  // The look-back rows of a split part, for the hand-out.
  int32_t lookBack_ = 0;
  // Finished lines of all workers, for the progress display.
  int32_t finishedLines_ = 0;
};

}  // namespace

ThreadPark& SharedPictureThreads() {
  // Never destroyed, so that no picture still running at exit loses its threads.
  static ThreadPark* park = new ThreadPark;
  return *park;
}

void SplitIntoBands(int32_t y1, int32_t y2, int32_t n, int32_t* first, int32_t* last) {
  n = std::max(n, 1);
  const int64_t lines = int64_t(y2) - y1 + 1;
  // Each band starts at its share of the lines, rounded down to the grain;
  // bands whose start equals the next one's stay empty.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t offset = int32_t(lines * i / n);
    first[i] = y1 + offset - offset % kBandGrain;
  }
  for (int32_t i = 0; i < n; ++i) last[i] = i + 1 < n ? first[i + 1] - 1 : y2;
}

int32_t SplitLine(int32_t y1, int32_t current, int32_t last, int32_t lookBack) {
  const int32_t alone = last - current + 1;
  int32_t best = -1, bestRows = alone;
  for (int32_t line = y1 + RoundUpToGrain(current + 1 - y1); line <= last; line += kBandGrain) {
    const int32_t rows = std::max(line - current, last - line + 1 + lookBack);
    if (rows <= bestRows && (rows < bestRows || best >= 0)) {
      best = line;
      bestRows = rows;
    }
  }
  return best;
}

int32_t RenderPictureOn(const PictureWorkers& workers, const char* directory, RenderParams* params,
                        DialogWindow* window, Bitmap* port, RenderProgress* progress, const RenderSceneData* scene,
                        Thread* breakThread) {
  PictureRender render(workers, directory, params, window, port, progress, scene, breakThread);
  return render.Run();
}

int32_t RenderPicture(const char* directory, RenderParams* params, DialogWindow* window, Bitmap* port,
                      RenderProgress* progress, RenderFrame* frame, Thread* breakThread) {
  PictureWorkers workers;
  workers.processors = GetProcessorCount();
  workers.park = frame ? frame->threadPark : nullptr;
  return RenderPictureOn(workers, directory, params, window, port, progress, frame, breakThread);
}

void RegisterPictureStage() { GetRenderStages().renderPicture.Set(&RenderPicture); }

}  // namespace vorlan
