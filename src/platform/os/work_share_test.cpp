#include "platform/os/work_share.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/os/thread.h"

namespace vorlan {
namespace {

using namespace std::chrono_literals;

// Each piece counted where it ran.
struct Tally {
  explicit Tally(int32_t pieces) : runs(size_t(pieces)) {}
  std::vector<std::atomic<int32_t>> runs;
  std::atomic<int32_t> byCaller{0};
  WorkShare::Piece Counter() {
    return [this](int32_t piece, int32_t hand) {
      runs[size_t(piece)].fetch_add(1);
      if (hand == 0) byCaller.fetch_add(1);
      return true;
    };
  }
  bool EachOnce() const {
    for (const auto& r : runs) {
      if (r.load() != 1) return false;
    }
    return true;
  }
};

void TakeAll(WorkShare& share) {
  while (share.TakeOne()) {
  }
}

// Helpers that never wake leave the whole phase to the calling thread, which
// finishes without waiting for them; when they do run, after the share has
// gone, they take nothing and touch nothing of the caller's.
TEST(WorkShareTest, HelpersThatNeverWakeLeaveEveryPieceToTheCaller) {
  std::vector<std::unique_ptr<PostedWork>> late;
  auto tally = std::make_unique<Tally>(50);
  {
    WorkShare share(50, tally->Counter());
    for (int32_t hand = 1; hand <= 3; ++hand) late.emplace_back(share.Helper(hand));
    TakeAll(share);
    share.Finish();
    EXPECT_EQ(share.PiecesByHelpers(), 0);
  }
  EXPECT_TRUE(tally->EachOnce());
  EXPECT_EQ(tally->byCaller.load(), 50);
  tally.reset();
  for (auto& helper : late) helper->Run();
}

// With kept threads every piece runs once whichever thread takes it, the
// caller taking from the start; the pieces split between caller and helpers.
TEST(WorkShareTest, CallerAndHelpersShareThePiecesEachOnce) {
  ThreadPark park;
  for (const int32_t helpers : {0, 1, 3, 7}) {
    Tally tally(400);
    WorkShare share(400, [&tally](int32_t piece, int32_t hand) {
      std::this_thread::sleep_for(50us);
      return tally.Counter()(piece, hand);
    });
    share.Wake(&park, helpers, Thread::kStackBytes);
    TakeAll(share);
    share.Finish();
    EXPECT_TRUE(tally.EachOnce()) << helpers;
    EXPECT_EQ(tally.byCaller.load() + share.PiecesByHelpers(), 400) << helpers;
    EXPECT_GT(tally.byCaller.load(), 0) << helpers;
  }
  // Without a park the share's own threads end with it.
  Tally tally(20);
  {
    WorkShare share(20, tally.Counter());
    share.Wake(nullptr, 2, Thread::kStackBytes);
    TakeAll(share);
  }
  EXPECT_TRUE(tally.EachOnce());
}

// Finish returns only once a helper's piece under way has ended, and a piece
// that fails stops every later start.
TEST(WorkShareTest, FinishWaitsForPiecesUnderWayAndAFailureHaltsTheTaking) {
  ThreadPark park;
  std::atomic<bool> helperIn{false}, helperDone{false};
  std::atomic<int32_t> started{0};
  WorkShare share(1000, [&](int32_t piece, int32_t hand) {
    started.fetch_add(1);
    if (hand != 0 && !helperIn.exchange(true)) {
      std::this_thread::sleep_for(30ms);
      helperDone.store(true);
      return true;
    }
    return piece < 3 || hand != 0;
  });
  share.Wake(&park, 1, Thread::kStackBytes);
  // The caller waits for the helper's first piece, then fails one of its own.
  while (!helperIn.load()) std::this_thread::sleep_for(1ms);
  TakeAll(share);
  EXPECT_TRUE(share.Halted());
  share.Finish();
  EXPECT_TRUE(helperDone.load());
  const int32_t after = started.load();
  EXPECT_LT(after, 1000);
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(started.load(), after);
  EXPECT_FALSE(share.TakeOne());
}

}  // namespace
}  // namespace vorlan
