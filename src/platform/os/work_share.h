#pragma once
// One phase's work cut into pieces that the calling thread and helpers on a
// thread park take from a shared counter. The caller begins at once instead of
// after the helpers' wake-ups, which a loaded machine delays by milliseconds;
// a helper that wakes once the pieces are gone returns at once, and nothing
// waits for it.
#include <cstdint>
#include <functional>
#include <memory>

namespace vorlan {

class PostedWork;
class ThreadPark;

class WorkShare {
 public:
  // run(piece, hand): hand 0 is the calling thread, 1, 2, ... the helpers.
  // false halts the taking (a failed piece).
  using Piece = std::function<bool(int32_t piece, int32_t hand)>;

  WorkShare(int32_t pieces, Piece run);
  // Finishes.
  ~WorkShare();
  WorkShare(const WorkShare&) = delete;
  WorkShare& operator=(const WorkShare&) = delete;

  // Wakes helpers on the park, each taking pieces until none is left; one that
  // cannot be started leaves its share to the others. Without a park the share
  // makes one of its own, whose threads the share's end waits for.
  void Wake(ThreadPark* park, int32_t helpers, int32_t stackBytes);
  // What helper hand runs (Wake posts these): tests hold one back to run it
  // late, even after the share has gone.
  PostedWork* Helper(int32_t hand);
  // One more piece on the calling thread: false when none is left or the
  // taking has halted.
  bool TakeOne();
  // No piece starts any more.
  void Halt();
  bool Halted() const;
  // No helper starts a piece any more; waits for the pieces under way.
  void Finish();
  // Pieces run by helpers so far.
  int32_t PiecesByHelpers() const;

  // Shared with the helpers, which may outlive the share.
  struct State;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<ThreadPark> ownPark_;
};

}  // namespace vorlan
