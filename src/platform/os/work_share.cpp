#include "platform/os/work_share.h"

#include <atomic>
#include <vector>

#include "platform/os/thread.h"

namespace vorlan {

struct WorkShare::State {
  Piece run;
  int32_t pieces = 0;
  std::atomic<int32_t> next{0};
  std::atomic<bool> halted{false};
  // Set by Finish: a helper that comes later takes nothing.
  std::atomic<bool> closed{false};
  // Helpers between their check of closed and their leaving; Finish waits
  // for none. A helper counts itself in before it reads closed, so either it
  // sees closed or Finish sees it.
  std::atomic<int32_t> inside{0};
  std::atomic<int32_t> byHelpers{0};

  bool Take(int32_t hand) {
    if (halted.load()) return false;
    const int32_t piece = next.fetch_add(1);
    if (piece >= pieces) return false;
    if (!run(piece, hand)) halted.store(true);
    if (hand != 0) byHelpers.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
};

namespace {

// Holds the state, not the share: it may run after the share has gone.
class ShareHelper : public PostedWork {
 public:
  ShareHelper(std::shared_ptr<WorkShare::State> state, int32_t hand) : state_(std::move(state)), hand_(hand) {}
  void Run() override {
    WorkShare::State& state = *state_;
    state.inside.fetch_add(1);
    while (!state.closed.load() && state.Take(hand_)) {
    }
    if (state.inside.fetch_sub(1) == 1) state.inside.notify_all();
  }

 private:
  std::shared_ptr<WorkShare::State> state_;
  int32_t hand_;
};

}  // namespace

WorkShare::WorkShare(int32_t pieces, Piece run) : state_(std::make_shared<State>()) {
  state_->run = std::move(run);
  state_->pieces = pieces > 0 ? pieces : 0;
}

WorkShare::~WorkShare() { Finish(); }

void WorkShare::Wake(ThreadPark* park, int32_t helpers, int32_t stackBytes) {
  if (!park && helpers > 0) {
    if (!ownPark_) ownPark_ = std::make_unique<ThreadPark>();
    park = ownPark_.get();
  }
  if (helpers <= 0) return;
  std::vector<PostedWork*> works;
  for (int32_t hand = 1; hand <= helpers; ++hand) works.push_back(Helper(hand));
  park->PostAll(works.data(), helpers, stackBytes);
}

PostedWork* WorkShare::Helper(int32_t hand) { return new ShareHelper(state_, hand); }

bool WorkShare::TakeOne() { return !state_->closed.load() && state_->Take(0); }

void WorkShare::Halt() { state_->halted.store(true); }

bool WorkShare::Halted() const { return state_->halted.load(); }

void WorkShare::Finish() {
  state_->closed.store(true);
  for (int32_t n = state_->inside.load(); n != 0; n = state_->inside.load()) state_->inside.wait(n);
  // Its threads end only after the helpers still on their way have looked in.
  ownPark_.reset();
}

int32_t WorkShare::PiecesByHelpers() const { return state_->byHelpers.load(std::memory_order_relaxed); }

}  // namespace vorlan
