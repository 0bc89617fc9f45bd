#pragma once
// One render worker: a thread with its own render context that renders bands of
// picture lines, the first one it is given and then halves it takes over from
// slower workers.
#include <atomic>
#include <cstdint>

#include "platform/os/thread.h"
#include "render/context/render_context.h"

namespace vorlan {

inline constexpr int32_t kRenderWorkerTag = 757;

class RenderWorker;

// A picture's hand-out, asked by a worker whose lines are done.
class LineHandOut {
 public:
  // Under the global lock: the end of another worker's band as the idle
  // worker's new line range; false when no split would end a band sooner.
  virtual bool TakeOver(RenderWorker* idle) = 0;

 protected:
  ~LineHandOut() = default;
};

class RenderWorker : public Thread {
 public:
  RenderWorker();
  ~RenderWorker() override;

  // Tracked memory under kRenderWorkerTag; null when short. Records of ended
  // workers are kept for the next ones.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block, size_t size) noexcept;

  // RenderLines on the context; 1.
  int32_t Main() override;
  // Renders the band from the context's first to its last line, which the
  // hand-out may lower meanwhile, then the parts of other bands the hand-out
  // gives it.
  void RenderLines();

  // The sample lines of one pixel row into the context's buffers: caches,
  // visibility and the line loop. pass 1 marks a row rendered only as context.
  virtual void TraceRow(int32_t row, int32_t pass);
  // The finished row into pixels (DownsampleRow).
  virtual void FinishRow(int32_t row);

  RenderContext context;
  // While set, the starting thread works in the context (the grids ahead):
  // Main waits until it is handed back, so that the worker can be woken
  // together with the others instead of after that work.
  std::atomic<bool> contextLent{false};
  void HandBackContext();
  // Set for each worker of several: its first run makes the context's own
  // buffers, on its own thread. 1 once that or its share failed; the worker
  // then renders nothing, in that run or a later one.
  bool buffersPending = false;
  std::atomic<int32_t> buffersFailed{0};
  // A further worker's context to share from the first (ShareFrom), set
  // before the workers start. Whichever thread comes first shares it: the
  // worker in its first run, or the starting thread before it hands the first
  // context back, after which the first worker changes what is shared.
  void ShareLater(RenderContext* first);
  // Shares the context unless that is done or under way on another thread,
  // whose share it then waits for.
  void SettleShare();
  // Under the global lock, set once the picture hands out parts: a worker
  // whose lines are done takes the next part itself, sparing the wake-ups of
  // the calling thread and of its own thread.
  LineHandOut* handOut = nullptr;

 private:
  enum : int32_t { kShared, kSharePending, kShareUnderWay };
  RenderContext* shareSource_ = nullptr;
  std::atomic<int32_t> share_{kShared};
};

// Rows rendered above a band starting at firstLine: they give the
// antialiasing kernel and the colour test their context and never become
// pixels here. Every band looks back, a region's first one too, so that a
// row's pixels never depend on where its band starts; the Edge & Colour kinds
// look back three rows, so that a band's first rows decide their edges as
// the rows above them would.
int32_t LookBackRows(int32_t antialiasing, int32_t firstLine);

}  // namespace vorlan
