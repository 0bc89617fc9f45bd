#pragma once
// The lock that serialises calls into one engine between the interface thread
// and render threads. It is recursive on its owner thread, because a plug-in
// function that sets the document time re-enters its own plug-in track, and a
// waiter wakes as soon as the owner's last Unlock runs.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vorlan {

class EngineLock {
 public:
  void Lock();
  void Unlock();
  int32_t Depth() const;  // nesting on the owner thread; 0 when free

 private:
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::thread::id owner_;
  int32_t depth_ = 0;
};

}  // namespace vorlan
