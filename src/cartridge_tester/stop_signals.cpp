#include "cartridge_tester/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace krt {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Made once and kept for the run: a handler of a signal that arrives while the
// watcher goes away must still have somewhere to write.
int stopPipe[2] = {-1, -1};
// The last stop signal the GUI thread has not answered yet, or 0.
volatile sig_atomic_t unanswered = 0;
volatile sig_atomic_t answerSeconds = 3;
std::atomic<int> holds{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

void OnStopSignal(int sig) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(stopPipe[1], &byte, 1);
  unanswered = sig;
  alarm(answerSeconds);
  errno = saved;
}

// The GUI thread did not answer in time: nothing else can end the program.
void OnAnswerDue(int) {
  const int sig = unanswered;
  if (!sig) return;
  if (holds.load() > 0) {
    alarm(1);
    return;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

StopSignals::StopSignals(unsigned seconds) {
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Arrived(); });
  answerSeconds = seconds > 0 ? seconds : 1;
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnAnswerDue;
  sigaction(SIGALRM, &action, nullptr);
  action.sa_handler = OnStopSignal;
  for (int sig : kStopSignals) sigaction(sig, &action, nullptr);
}

StopSignals::~StopSignals() {
  if (!notifier_) return;
  for (int sig : kStopSignals) signal(sig, SIG_DFL);
  alarm(0);
  signal(SIGALRM, SIG_DFL);
  unanswered = 0;
  char bytes[16];
  while (read(stopPipe[0], bytes, sizeof bytes) > 0) {
  }
}

void StopSignals::OnStop(std::function<void()> stop) {
  stop_ = std::move(stop);
  if (pending_ && stop_) {
    pending_ = false;
    stop_();
  }
}

void StopSignals::Arrived() {
  // The loop turns: the program ends (or its test stops) from here.
  unanswered = 0;
  alarm(0);
  char bytes[16];
  while (read(stopPipe[0], bytes, sizeof bytes) > 0) {
  }
  if (!stop_) {
    pending_ = true;
    return;
  }
  stop_();
}

StopHold::StopHold() {
  ++holds;
}

StopHold::~StopHold() {
  --holds;
}

}  // namespace krt
