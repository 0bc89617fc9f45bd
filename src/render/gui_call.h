#pragma once
// Windows belong to the GUI thread: a call made on another thread runs there
// while the caller waits. The GUI thread waiting for a worker keeps processing
// events, so the two cannot lock each other out.
namespace vorlan {

// Runs fn(data) on the GUI thread; at once when called there or without an application.
void CallOnGuiThread(void (*fn)(void* data), void* data);

template <class F>
void OnGuiThread(F&& f) {
  CallOnGuiThread([](void* p) { (*static_cast<F*>(p))(); }, &f);
}

}  // namespace vorlan
