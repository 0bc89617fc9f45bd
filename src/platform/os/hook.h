#pragma once
// A function that a higher library installs at start-up for a lower one to call:
// how an upward call goes without a link to the library above. Tests install
// their own to watch or answer the call. The pointer is atomic because workers
// call hooks while the GUI thread may install them; Set answers the hook before,
// so whoever replaces one can put it back.
#include <atomic>
#include <type_traits>

namespace vorlan {

template <typename Function>
class Hook;

template <typename Result, typename... Args>
class Hook<Result (*)(Args...)> {
 public:
  using Function = Result (*)(Args...);
  // Render workers read hooks on every pixel: a read must never take a lock.
  static_assert(std::atomic<Function>::is_always_lock_free);

  constexpr Hook() = default;
  // A hook with a fallback calls it while none is installed: the library's own
  // function that a test or a higher library may stand in for. Not explicit, so
  // a set of hooks can list its fallbacks in a designated initializer.
  constexpr Hook(Function fallback) : fallback_(fallback) {}
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  // Null removes the hook (the fallback answers again).
  Function Set(Function function) { return function_.exchange(function); }
  // The installed function, null without one (whatever the fallback).
  Function Get() const { return function_.load(); }

  // The installed hook's answer, or `absent` without one.
  template <typename R = Result>
  R CallOr(std::type_identity_t<R> absent, Args... args) const {
    const Function function = Get();
    return function ? function(args...) : absent;
  }
  // The installed hook's answer, else the fallback's; without either a void
  // hook does nothing and another answers a zero value.
  Result Call(Args... args) const {
    Function function = Get();
    if (!function) function = fallback_;
    if (function) return function(args...);
    if constexpr (!std::is_void_v<Result>) return Result{};
  }

 private:
  std::atomic<Function> function_{nullptr};
  Function const fallback_ = nullptr;
};

// The form of a hook whose function takes, last, a pointer its installer gives
// with it (the state of a test's answerer): Function is Result (*)(Args..., void*).
// Function and pointer are set and read together under a lock, so a call never
// gets one installer's function with another's pointer; the call itself runs
// outside the lock, free to show a window or to replace the hook. The lock is
// held for two pointer copies only, so a flag serves (and keeps <mutex> out of
// the many headers that hold hooks).
template <typename Function>
class UserHook {
 public:
  struct Binding {
    Function function = nullptr;
    void* user = nullptr;
  };

  constexpr UserHook() = default;
  // Called with a null pointer while none is installed.
  constexpr explicit UserHook(Function fallback) : fallback_(fallback) {}
  UserHook(const UserHook&) = delete;
  UserHook& operator=(const UserHook&) = delete;

  // A null function removes the hook. Answers the binding before.
  Binding Set(Function function, void* user) {
    Lock();
    const Binding old = installed_;
    installed_ = {function, user};
    hasFunction_.store(function != nullptr);
    Unlock();
    return old;
  }
  Binding Set(const Binding& binding) { return Set(binding.function, binding.user); }
  Binding Get() const {
    Lock();
    const Binding binding = installed_;
    Unlock();
    return binding;
  }
  // Without the lock: for callers that skip work nobody would receive.
  bool IsSet() const { return hasFunction_.load(); }

  // The installed function's answer, else the fallback's; without either a void
  // hook does nothing and another answers a zero value.
  template <typename... Args>
    requires std::is_invocable_v<Function, Args..., void*>
  auto Call(Args&&... args) const {
    Binding binding = Get();
    if (!binding.function) binding = {fallback_, nullptr};
    using Result = std::invoke_result_t<Function, Args..., void*>;
    if (binding.function) return binding.function(static_cast<Args&&>(args)..., binding.user);
    if constexpr (!std::is_void_v<Result>) return Result{};
  }

 private:
  void Lock() const {
    while (locked_.test_and_set(std::memory_order_acquire)) locked_.wait(true, std::memory_order_relaxed);
  }
  void Unlock() const {
    locked_.clear(std::memory_order_release);
    locked_.notify_one();
  }

  mutable std::atomic_flag locked_;
  Binding installed_;
  std::atomic<bool> hasFunction_{false};
  Function const fallback_ = nullptr;
};

}  // namespace vorlan
