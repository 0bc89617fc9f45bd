#include "render/trace/render_worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/os/memory.h"
#include "render/accel/grid_node.h"
#include "render/render_job.h"
#include "render/render_progress.h"
#include "render/trace/downsample.h"
#include "render/trace/sample_line.h"
#include "render/trace/visibility_buffer.h"

namespace vorlan {

// Recursion reaches the ray depth through material and script shaders.
RenderWorker::RenderWorker() { SetStackBytes(kRenderStackBytes); }

// Main reads the context: the thread ends before the member goes.
RenderWorker::~RenderWorker() { End(); }

namespace {

// The records of ended workers, kept for the next picture's: made anew from
// the general pool, the further workers' records cost a small picture more
// than its context build, and many times that after a large document was freed.
class RecordStore {
 public:
  void* Take() {
    std::lock_guard<std::mutex> hold(lock_);
    return count_ > 0 ? blocks_[--count_] : nullptr;
  }
  bool Keep(void* block) {
    std::lock_guard<std::mutex> hold(lock_);
    if (count_ == kMaxRenderWorkers) return false;
    blocks_[count_++] = block;
    return true;
  }

 private:
  std::mutex lock_;
  void* blocks_[kMaxRenderWorkers] = {};
  int32_t count_ = 0;
};

RecordStore& Records() {
  // Never destroyed: a picture ending during the program's exit still keeps its records.
  static RecordStore* store = new RecordStore;
  return *store;
}

}  // namespace

// Only records of this class's own size are kept; those of derived workers go.
void* RenderWorker::operator new(size_t size) noexcept {
  if (size == sizeof(RenderWorker)) {
    // Zeroed as a new block is: the context's members rely on it.
    if (void* block = Records().Take()) return std::memset(block, 0, size);
  }
  return MemAlloc(int32_t(size), kRenderWorkerTag);
}

void RenderWorker::operator delete(void* block, size_t size) noexcept {
  if (block && size == sizeof(RenderWorker) && Records().Keep(block)) return;
  MemFree(block);
}

void RenderWorker::HandBackContext() {
  contextLent.store(false, std::memory_order_release);
  contextLent.notify_one();
}

void RenderWorker::ShareLater(RenderContext* first) {
  shareSource_ = first;
  share_.store(kSharePending, std::memory_order_relaxed);
}

void RenderWorker::SettleShare() {
  int32_t state = kSharePending;
  if (share_.compare_exchange_strong(state, kShareUnderWay, std::memory_order_acquire)) {
    if (context.ShareFrom(shareSource_) != 0) buffersFailed.store(1, std::memory_order_release);
    share_.store(kShared, std::memory_order_release);
    share_.notify_all();
    return;
  }
  while (state == kShareUnderWay) {
    share_.wait(kShareUnderWay, std::memory_order_acquire);
    state = share_.load(std::memory_order_acquire);
  }
}

int32_t RenderWorker::Main() {
  // Made here rather than by the calling thread before the workers start:
  // the further workers' shares and every worker's buffers, each a few pool
  // blocks and page faults, are made side by side, the first worker's while
  // the calling thread builds grids in its context. They then also lie in
  // memory this worker's processor wrote last.
  if (buffersPending) {
    buffersPending = false;
    SettleShare();
    if (!buffersFailed.load(std::memory_order_acquire) && context.MakeOwnBuffers() != 0) {
      buffersFailed.store(1, std::memory_order_release);
    }
  }
  if (buffersFailed.load(std::memory_order_relaxed)) return 0;
  while (contextLent.load(std::memory_order_acquire)) contextLent.wait(true, std::memory_order_acquire);
  // The grids are built by all workers together before the first lines; a
  // band handed out later finds them done.
  if (context.workerCount > 1) BuildGridsAhead(&context);
  RenderLines();
  return 1;
}

void RenderWorker::TraceRow(int32_t row, int32_t pass) {
  RenderContext& c = context;
  const int32_t g = c.params.oversampling > 0 ? c.params.oversampling : 1;
  // Look-back rows leave the lens lights' counters to the row's owner.
  const int32_t lensOcclusion = pass == 0 && row >= c.firstLine ? 1 : 0;
  ClearSampleCaches(&c);
  for (int32_t sub = g - 1; sub >= 0; --sub) {
    if (c.TestBreak()) return;
    const int32_t line = row * g + sub;
    c.sampleY = line;
    RasterizeSampleLine(&c, line);
    RenderSampleLine(&c, lensOcclusion);
  }
}

void RenderWorker::FinishRow(int32_t row) { DownsampleRow(&context, row); }

int32_t LookBackRows(int32_t antialiasing, int32_t firstLine) {
  if (antialiasing == 0) return 0;
  // The kernel reads two rows above a row; the colour test's averages of the
  // row above them make a third.
  return std::clamp(firstLine, 0, ComparesWithRowAbove(antialiasing) ? 3 : 2);
}

void RenderWorker::RenderLines() {
  RenderContext& c = context;
  if (c.firstLine > c.lastLine) return;
  const int32_t f = c.params.fields;
  const int32_t a = c.params.antialiasing;
  // Without antialiasing a field render skips the other field's rows.
  const int32_t step = f != 0 && a == 0 ? 2 : 1;
  const int32_t rows = c.params.y2 - c.params.y1 + 1;
  const double total = rows > 0 ? double(rows) : 1.0;
  for (bool part = true; part;) {
    // Every band looks back, the region's first one and a field render's as
    // well: its first rows then show what the whole picture shows there.
    c.lookBack = LookBackRows(a, c.firstLine);
    {
      GlobalLockGuard lock;
      c.currentLine = c.firstLine - c.lookBack;
    }
    // A field's own rows are those of the band's first line.
    int32_t pass = f != 0 ? c.lookBack % 2 : 0;
    if (c.currentLine > c.lastLine) return;
    for (;;) {
      const int32_t current = c.currentLine;
      // A last line of the other field is not needed for the field's own.
      if (f == 2 && current >= c.lastLine && FirstLineOfField(f, current) != current) break;
      if (c.TestBreak() || c.failed) return;
      if (c.progress && c.sharedWord) c.progress->SetPercent(std::atomic_ref<int32_t>(*c.sharedWord).load() / total);
      const auto start = std::chrono::steady_clock::now();
      TraceRow(current, pass);
      if (current >= c.firstLine && (f == 0 || pass == 0)) FinishRow(current);
      if (current >= c.firstLine && c.sharedWord) std::atomic_ref<int32_t>(*c.sharedWord).fetch_add(step);
      const int64_t nanos =
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
      GlobalLockGuard lock;
      c.rowNanos = std::max<int64_t>(nanos, 1);
      c.currentLine = current + step;
      if (f != 0 && a != 0) pass ^= 1;
      if (c.pendingLimit != -1) {
        c.lastLine = c.pendingLimit;
        c.pendingLimit = -1;
      }
      if (c.currentLine > c.lastLine) break;
    }
    if (c.TestBreak() || c.failed) return;
    GlobalLockGuard lock;
    part = handOut && handOut->TakeOver(this);
  }
}

}  // namespace vorlan
