#pragma once
#include <functional>
#include <memory>

class QSocketNotifier;

namespace krt {

// SIGTERM, SIGINT and SIGHUP (the end of the desktop session, Ctrl+C) become a
// request the program answers in the GUI thread rather than its sudden end:
// the handler only writes to a pipe, and the callback runs when events are next
// processed, which a running test does between its transfers. One at a time;
// its end gives the signals their default action back.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // False when the pipe could not be made (the signals then keep their action).
  bool Installed() const { return notifier_ != nullptr; }
  // stop runs for every signal from now on, and at once for one that came
  // before it was set.
  void OnStop(std::function<void()> stop);

 private:
  void Arrived();

  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> stop_;
  bool pending_ = false;
};

}  // namespace krt
