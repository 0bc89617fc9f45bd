#pragma once
// Bounds for waits on threads that might hang: a hang fails the test instead
// of holding the binary. On a hang the quit is raised to free what waits
// (every script stops at the quit), then put back; what the quit does not
// free within the bound again ends the binary with a message.
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/console.h"
#include "platform/os/thread.h"

namespace vorlan::test {

// Raises the quit once the bound passes before Dismiss (or the end of its scope).
class HangGuard {
 public:
  explicit HangGuard(std::chrono::milliseconds bound = std::chrono::seconds(10))
      : watcher_([this, bound] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (wake_.wait_for(lock, bound, [this] { return dismissed_; })) return;
          fired_ = true;
          QuitFlag.store(1);
          if (wake_.wait_for(lock, bound, [this] { return dismissed_; })) return;
          std::fprintf(stderr, "hang: not ended even by the quit\n");
          std::abort();
        }) {}
  ~HangGuard() { Dismiss(); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

  // True when the bound passed first; the quit is put back.
  bool Dismiss() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dismissed_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    if (fired_) QuitFlag.store(0);
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool dismissed_ = false;
  bool fired_ = false;
  std::thread watcher_;
};

// Runs an ending (a Thread's End, a join) on a helper thread; true when it
// returned within the bound.
inline bool EndsWithin(const std::function<void()>& end, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  HangGuard guard(bound);
  std::thread ender(end);
  ender.join();
  return !guard.Dismiss();
}

// The console while it lives, written from any thread: tells when a text
// holding the word arrived, and keeps what came after it.
class ConsoleWatch : public Console {
 public:
  explicit ConsoleWatch(std::string word) : word_(std::move(word)) { old_ = SetConsole(this); }
  ~ConsoleWatch() override { SetConsole(old_); }
  ConsoleWatch(const ConsoleWatch&) = delete;
  ConsoleWatch& operator=(const ConsoleWatch&) = delete;
  void Append(const char* text) override {
    if (std::strstr(text, word_.c_str())) {
      seen_.store(true);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    after_ += text;
  }
  std::string After() {
    std::lock_guard<std::mutex> lock(mutex_);
    return after_;
  }
  // False when no such text came within the bound.
  // The GUI thread handles its events meanwhile, which the writer may need.
  bool Wait(std::chrono::milliseconds bound = std::chrono::seconds(10)) const {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!seen_.load() && std::chrono::steady_clock::now() < until) {
      if (IsGuiThread() && QCoreApplication::instance()) QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return seen_.load();
  }
  void Reset() {
    seen_.store(false);
    std::lock_guard<std::mutex> lock(mutex_);
    after_.clear();
  }

 private:
  std::string word_;
  std::mutex mutex_;
  std::string after_;
  std::atomic<bool> seen_{false};
  Console* old_ = nullptr;
};

}  // namespace vorlan::test
