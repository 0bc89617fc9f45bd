#pragma once
#include <type_traits>
// Windows belong to the GUI thread: a call made on another thread runs there
// while the caller waits. The GUI thread waiting for a worker keeps processing
// events, so the two cannot lock each other out.
namespace vorlan {

class Thread;

// Runs fn(data) on the GUI thread; at once when called there or without an application.
void CallOnGuiThread(void (*fn)(void* data), void* data);

// The same for a worker that may be told to stop while it waits: its break
// test is asked meanwhile, and a stop that comes before the call began takes
// the call back (false; it never runs). A call that began is waited for.
bool CallOnGuiThreadUnlessStopped(Thread* worker, void (*fn)(void* data), void* data);

// Runs f() on the GUI thread and waits for it.
template <class F>
void WaitOnGuiThread(F&& f) {
  using Call = std::remove_reference_t<F>;
  CallOnGuiThread([](void* p) { (*static_cast<Call*>(p))(); }, &f);
}

template <class F>
bool WaitOnGuiThreadUnlessStopped(Thread* worker, F&& f) {
  using Call = std::remove_reference_t<F>;
  return CallOnGuiThreadUnlessStopped(worker, [](void* p) { (*static_cast<Call*>(p))(); }, &f);
}

}  // namespace vorlan
