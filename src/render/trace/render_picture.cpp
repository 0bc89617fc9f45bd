#include "render/trace/render_picture.h"

#include <algorithm>
#include <vector>

#include "render/effects/post_effects.h"
#include "render/render_frame.h"
#include "render/render_log_record.h"
#include "render/render_stages.h"
#include "render/trace/render_worker.h"
#include "scene/debug_flags.h"

namespace vorlan {
namespace {

// The forced single worker of SetZaruvo's flag word.
constexpr int32_t kDebugSingleWorker = 2;
// Regions of fewer lines render in the calling thread.
constexpr int32_t kThreadedLines = 16;
// Bands and split lines start on multiples of this, which keeps field parity
// and the look-back rows aligned.
constexpr int32_t kBandAlign = 4;

int32_t RoundUpToBand(int32_t value) {
  const int32_t rest = value % kBandAlign;
  return rest > 0 ? value + kBandAlign - rest : value;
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

class PictureRender {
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
        breakThread_(breakThread) {}

  int32_t Run() {
    int32_t n = processors_;
    if ((DebugFlags.load() & kDebugSingleWorker) || params_->singleThread == 1) n = 1;
    int32_t result = n < 2 || params_->y2 - params_->y1 < kThreadedLines ? RunSingle() : RunSeveral(n);
    if (result == RENDER_FINISHED) result = Finish();
    group_.EndAll();
    return ReleaseWorkers(workers_, count_, result);
  }

 private:
  // A new worker with its context set up: built for the first, copied for the others.
  int32_t AddWorker(int32_t index, int32_t n) {
    RenderWorker* worker = make_();
    if (!worker) return RENDER_NO_MEMORY;
    workers_[count_++] = worker;
    if (n > 1 && !group_.Add(worker)) return RENDER_MULTIPROCESSING_FAILED;
    RenderContext& context = worker->context;
    context.Init(index, n, directory_, params_, window_, port_, progress_, scene_, &finishedLines_);
    context.SetOwner(breakThread_);
    int32_t result = index == 0 ? context.Build() : context.CopyFrom(&workers_[0]->context);
    if (breakThread_ && breakThread_->TestBreak()) result = RENDER_STOPPED;
    return result;
  }

  int32_t RunSingle() {
    if (const int32_t result = AddWorker(0, 1)) return result;
    workers_[0]->context.SetLineRange(params_->y1, params_->y2);
    workers_[0]->Start(false, 0);
    return RENDER_FINISHED;
  }

  int32_t RunSeveral(int32_t n) {
    if (!group_.Init(breakThread_)) return RENDER_MULTIPROCESSING_FAILED;
    for (int32_t i = 0; i < n; ++i) {
      if (const int32_t result = AddWorker(i, n)) return result;
    }
    // From here each context stops when its own thread is asked to.
    for (int32_t i = 0; i < n; ++i) workers_[i]->context.SetOwner(workers_[i]);
    int32_t first[ThreadGroup::kMaxThreads], last[ThreadGroup::kMaxThreads];
    // Rows over the objects cost many times the others, so bands and steals
    // are weighed by each row's estimated cost rather than counted in rows.
    const int32_t rows = params_->y2 - params_->y1 + 1;
    std::vector<double> cost(static_cast<size_t>(rows));
    EstimateRowCosts(workers_[0]->context, params_->y1, params_->y2, cost.data());
    SplitIntoCostBands(params_->y1, params_->y2, n, cost.data(), first, last);
    costSum_.assign(size_t(rows) + 1, 0.0);
    for (int32_t i = 0; i < rows; ++i) costSum_[size_t(i) + 1] = costSum_[size_t(i)] + cost[size_t(i)];
    for (int32_t i = 0; i < n; ++i) {
      workers_[i]->context.SetLineRange(first[i], last[i]);
      if (!workers_[i]->Start(true, 0)) return RENDER_MULTIPROCESSING_FAILED;
    }
    return HandOut();
  }

  // Each worker that finishes takes over the end of the band with the most
  // estimated cost left, split where the two parts (the taker's look-back
  // rows counted) cost the most evenly, until no split would end any band
  // sooner.
  int32_t HandOut() {
    // A split line is a multiple of 4 after a band's first, so never line 0.
    const int32_t lookBack = LookBackRows(params_->antialiasing, params_->fields, kBandAlign, count_);
    for (;;) {
      auto* idle = static_cast<RenderWorker*>(group_.WaitAny());
      if (!idle) return RENDER_STOPPED;
      EnterGlobalLock();
      RenderWorker* donor = nullptr;
      int32_t split = 0, donorLast = 0;
      double longest = 0.0;
      for (int32_t i = 0; i < count_; ++i) {
        if (!workers_[i]->IsRunning()) continue;
        RenderContext& context = workers_[i]->context;
        int32_t current = 0, last = 0;
        context.GetLineRange(&current, &last);
        const int32_t line = SplitLineByCost(current, last, lookBack, costSum_.data(), params_->y1);
        if (line < 0) continue;
        const double left = RowsCost(current, last);
        if (left > longest) {
          longest = left;
          donor = workers_[i];
          split = line;
          donorLast = last;
        }
      }
      if (!donor) {
        LeaveGlobalLock();
        return RENDER_FINISHED;
      }
      donor->context.SetLineLimit(split - 1);
      LeaveGlobalLock();
      idle->context.SetLineRange(split, donorLast);
      if (!idle->Start(true, 0)) return RENDER_MULTIPROCESSING_FAILED;
    }
  }

  // The estimated cost of rows a .. b of the picture.
  double RowsCost(int32_t a, int32_t b) const {
    return costSum_[size_t(b + 1 - params_->y1)] - costSum_[size_t(a - params_->y1)];
  }

  int32_t Finish() {
    group_.WaitAll();
    for (int32_t i = 0; i < count_; ++i) {
      if (!workers_[i]->context.IsComplete()) return RENDER_STOPPED;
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
  ThreadGroup group_;
  RenderWorker* workers_[ThreadGroup::kMaxThreads] = {};
  int32_t count_ = 0;
  // Estimated cost of the rows before each row, and of all rows at the end.
  std::vector<double> costSum_;
  // Finished lines of all workers, for the progress display.
  int32_t finishedLines_ = 0;
};

}  // namespace

void SplitIntoCostBands(int32_t y1, int32_t y2, int32_t n, const double* cost, int32_t* first, int32_t* last) {
  const int32_t rows = y2 - y1 + 1;
  double total = 0.0;
  for (int32_t i = 0; i < rows; ++i) total += cost[i];
  int32_t start = y1, row = y1;
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    first[i] = start;
    if (start > y2) {
      last[i] = y2;
      continue;
    }
    int32_t next = y2 + 1;
    if (i + 1 < n) {
      const double share = total * double(i + 1) / double(n);
      next = start + kBandAlign;
      while (row < std::min(next, y2 + 1)) sum += cost[row++ - y1];
      while (sum < share && next <= y2) {
        next += kBandAlign;
        while (row < std::min(next, y2 + 1)) sum += cost[row++ - y1];
      }
      // Fewer than 4 rows after it go to this band.
      if (next > y2 - 3) next = y2 + 1;
    }
    last[i] = next - 1;
    start = next;
  }
}

void EstimateRowCosts(const RenderContext& context, int32_t y1, int32_t y2, double* cost) {
  const int32_t rows = y2 - y1 + 1;
  const int32_t g = std::max(context.params.oversampling, 1);
  // Covered samples per row, as differences from the row before.
  std::vector<double> change(size_t(rows) + 1, 0.0);
  const RenderSceneData& scene = context.scene;
  for (int32_t k = 0; k < scene.objectCount; ++k) {
    const RenderObject& o = scene.objects[k];
    if ((o.kind != RENDER_SPHERE && o.kind != RENDER_MESH) || !o.inView || !o.screen || o.screen[0] == -1) continue;
    const int32_t firstLine = o.screen[0], lastLine = o.screen[1];
    const int32_t a = std::max(firstLine / g, y1), b = std::min(lastLine / g, y2);
    if (a > b) continue;
    const int64_t across = o.kind == RENDER_SPHERE ? int64_t(o.screen[3]) - o.screen[2] + 1
                                                   : int64_t(lastLine) - firstLine + 1;
    const double samples = double(std::clamp<int64_t>(across, 0, context.width)) * g;
    change[size_t(a - y1)] += samples;
    change[size_t(b - y1) + 1] -= samples;
  }
  const double row = double(std::max(context.width, 1)) * g;
  double covered = 0.0;
  for (int32_t i = 0; i < rows; ++i) {
    covered += change[size_t(i)];
    cost[i] = row + kCoveredSampleCost * std::max(covered, 0.0);
  }
}

int32_t SplitLine(int32_t current, int32_t last, int32_t lookBack) {
  return SplitLineByCost(current, last, lookBack, nullptr, 0);
}

int32_t SplitLineByCost(int32_t current, int32_t last, int32_t lookBack, const double* costSum, int32_t y1) {
  // Rows a .. b, the look-back rows above a band's first line included.
  const auto rowsCost = [&](int32_t a, int32_t b) {
    if (!costSum) return double(b - a + 1);
    a = std::max(a, y1);
    return a > b ? 0.0 : costSum[b + 1 - y1] - costSum[a - y1];
  };
  int32_t best = -1;
  double bestCost = rowsCost(current, last);
  for (int32_t line = RoundUpToBand(current + 1); line <= last; line += kBandAlign) {
    const double cost = std::max(rowsCost(current, line - 1), rowsCost(line - lookBack, last));
    if (cost <= bestCost && (cost < bestCost || best >= 0)) {
      best = line;
      bestCost = cost;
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
  return RenderPictureOn(workers, directory, params, window, port, progress, frame, breakThread);
}

void InstallPictureStage(RenderStages* stages) { stages->renderPicture = &RenderPicture; }

void RegisterPictureStage() { InstallPictureStage(&GetRenderStages()); }

}  // namespace vorlan
