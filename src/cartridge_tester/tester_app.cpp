/*
 * Chooses real or simulated backends and ties the drive layers together around one TesterState.
 * StartScsi has to find drives and AttachView has to create the monitor and engine before Tick
 * does anything; the button needs only the view. The monitor starts tests through a callback,
 * which refuses once quitting was requested.
 */
#include "cartridge_tester/tester_app.h"

#include <fstream>
#include <new>

#include "cartridge_tester/drive_description.h"
#include "cartridge_tester/linux_volumes.h"
#include "cartridge_tester/sg_transport.h"
#include "cartridge_tester/simulated_drive.h"
#include "cartridge_tester/simulated_volumes.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {

Backends MakeBackends(const char* simulatedPath, std::string& error) {
  Backends b;
  if (!simulatedPath || !*simulatedPath) {
    auto sg = std::make_unique<SgTransport>("/sys", "/dev/");
    // Moving the unique_ptr later leaves the object at the same address, so the pointer captured
    // by the lambda stays valid as long as the transport lives.
    SgTransport* raw = sg.get();
    b.volumes = std::make_unique<LinuxVolumes>(
        "/sys", "/proc/self/mountinfo", "/dev/",
        [raw](int adapter, int target) { return raw->SgName(adapter, target); }, SystemUnmount);
    b.transport = std::move(sg);
    return b;
  }
  std::ifstream in(simulatedPath);
  if (!in) {
    error = std::string("cannot open ") + simulatedPath;
    return b;
  }
  auto sim = std::make_unique<SimulatedTransport>();
  if (!LoadDriveDescription(in, *sim, error)) {
    error = std::string(simulatedPath) + ": " + error;
    return b;
  }
  // Needs *sim, so it must precede the move that leaves sim null.
  b.volumes = std::make_unique<SimulatedVolumes>(*sim);
  b.transport = std::move(sim);
  return b;
}

TesterApp::TesterApp(Backends backends)
    : transport_(std::move(backends.transport)),
      volumes_(std::move(backends.volumes)),
      scsi_(state_, *transport_),
      access_(state_, scsi_, *volumes_) {}

void TesterApp::StartScsi() {
  if (scsi_.LoadAspi() > 0) scsi_.ScanZipDrives();
}

void TesterApp::CheckDriver() {
  scsi_.CheckAspiDriverDates();
}

void TesterApp::AttachView(TesterView& view) {
  monitor_ = std::make_unique<DriveMonitor>(state_, scsi_, access_, view);
  engine_ = std::make_unique<TestEngine>(state_, scsi_, access_, *monitor_, view);
  monitor_->SetTestRunner([this] {
    if (!quitRequested_) engine_->Start();
  });
}

template <class Work>
void TesterApp::Reporting(Work work) {
  // The notice can let the timer run Tick again before it closes; a further shortage then returns
  // silently instead of stacking a second notice.
  try {
    work();
  } catch (const std::bad_alloc&) {
    // The timer goes on under the notice: one notice at a time.
    if (reportingMemory_) return;
    reportingMemory_ = true;
    TesterPrompt(PromptKind::OutOfMemory, OutOfMemoryText(false));
    reportingMemory_ = false;
  }
}

void TesterApp::Tick() {
  if (monitor_ && DrivesFound()) Reporting([this] { monitor_->PollDrives(); });
}

void TesterApp::StartStop() {
  if (monitor_) Reporting([this] { monitor_->StartStop(); });
}

void TesterApp::Shutdown() {
  if (state_.layerLoaded) scsi_.AllowRemovalAll();
}

void TesterApp::RequestQuit() {
  quitRequested_ = true;
  // Set only during a run; otherwise quitRequested_ alone makes QuitDue true.
  if (engine_ && engine_->Running()) state_.test.stopRequest = -1;
}

}  // namespace krt
