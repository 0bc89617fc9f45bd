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
//
// A signal the GUI thread has not answered after answerSeconds (its loop is
// stuck) ends the program by the signal's own action, unless a StopHold lives:
// then the end waits for the hold's end.
class StopSignals {
 public:
  explicit StopSignals(unsigned answerSeconds = 3);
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

// Held while a test holds a cartridge's data: a stop signal never ends the
// program behind the test's back.
class StopHold {
 public:
  StopHold();
  ~StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;
};

}  // namespace krt
