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

  constexpr Hook() = default;
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  // Null removes the hook.
  Function Set(Function function) { return function_.exchange(function); }
  Function Get() const { return function_.load(); }

  // The installed hook's answer, or `absent` without one.
  template <typename R = Result>
  R CallOr(std::type_identity_t<R> absent, Args... args) const {
    const Function function = Get();
    return function ? function(args...) : absent;
  }
  // Does nothing without an installed hook.
  void Call(Args... args) const
    requires std::is_void_v<Result>
  {
    if (const Function function = Get()) function(args...);
  }

 private:
  std::atomic<Function> function_{nullptr};
};

}  // namespace vorlan
