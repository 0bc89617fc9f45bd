#pragma once
#include <type_traits>
// Windows belong to the GUI thread: a call made on another thread runs there
// while the caller waits. The GUI thread waiting for a worker keeps processing
// events, so the two cannot lock each other out.
namespace vorlan {

// Runs fn(data) on the GUI thread; at once when called there or without an application.
void CallOnGuiThread(void (*fn)(void* data), void* data);

// Runs f() on the GUI thread and waits for it.
template <class F>
void WaitOnGuiThread(F&& f) {
  using Call = std::remove_reference_t<F>;
  CallOnGuiThread([](void* p) { (*static_cast<Call*>(p))(); }, &f);
}

}  // namespace vorlan
