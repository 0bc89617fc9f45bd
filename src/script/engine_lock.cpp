#include "script/engine_lock.h"

namespace vorlan {

void EngineLock::Lock() {
  std::unique_lock<std::mutex> guard(mutex_);
  const std::thread::id me = std::this_thread::get_id();
  if (depth_ > 0 && owner_ == me) {
    ++depth_;
    return;
  }
  freed_.wait(guard, [this] { return depth_ == 0; });
  owner_ = me;
  depth_ = 1;
}

void EngineLock::Unlock() {
  std::unique_lock<std::mutex> guard(mutex_);
  // An unlock by a thread that does not hold the lock is a caller's fault; it
  // must not release another thread's hold.
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    guard.unlock();
    freed_.notify_one();
  }
}

int32_t EngineLock::Depth() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return depth_;
}

}  // namespace vorlan
