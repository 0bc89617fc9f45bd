#include "cartridge_tester/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace krt {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Made once and kept for the run: a handler of a signal that arrives while the
// watcher goes away must still have somewhere to write.
int stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(stopPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Arrived(); });
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kStopSignals) sigaction(sig, &action, nullptr);
}

StopSignals::~StopSignals() {
  if (!notifier_) return;
  for (int sig : kStopSignals) signal(sig, SIG_DFL);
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
  char bytes[16];
  while (read(stopPipe[0], bytes, sizeof bytes) > 0) {
  }
  if (!stop_) {
    pending_ = true;
    return;
  }
  stop_();
}

}  // namespace krt
