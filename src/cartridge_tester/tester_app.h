#pragma once
#include <memory>
#include <string>

#include "cartridge_tester/drive_monitor.h"
#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/scsi_transport.h"
#include "cartridge_tester/test_engine.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/volume_access.h"
#include "cartridge_tester/volume_layer.h"

namespace krt {

class TesterView;

// Environment variable naming a simulated drive description file.
inline constexpr char kSimulatedDrivesVariable[] = "KRT_SIMULATED_DRIVES";

struct Backends {
  std::unique_ptr<ScsiTransport> transport;
  std::unique_ptr<VolumeLayer> volumes;
};

// The simulated drives and their volumes when path is set, the SG_IO
// pass-through and the system's volumes otherwise; empty with a message when
// the description cannot be read.
Backends MakeBackends(const char* simulatedPath, std::string& error);

// The tester's drive side: start-up, the timer's poll and shut-down.
class TesterApp {
 public:
  explicit TesterApp(Backends backends);

  // Loads the SCSI layer and, when it reports adapters, scans for drives.
  void StartScsi();
  // Checks the pass-through's usability (after the pages are set up).
  void CheckDriver();
  // The drive poll and the test report to this view from now on.
  void AttachView(TesterView& view);
  // The 50 ms timer: polls when drives were found.
  void Tick();
  // The Start/Stop button.
  void StartStop();
  // At exit: allow medium removal on every drive when the layer was loaded.
  void Shutdown();
  // The program is asked to end (the end of the session, Ctrl+C): a running
  // test stops after the chunk it is on, whose data goes back first, and no
  // test starts any more.
  void RequestQuit();
  // The program was asked to end and no test runs: it may end now.
  bool QuitDue() const { return quitRequested_ && !(engine_ && engine_->Running()); }

  bool DrivesFound() const { return state_.layerLoaded && state_.driveTable.count > 0; }
  TesterState& State() { return state_; }
  VolumeAccess& Volumes() { return access_; }
  DriveMonitor* Monitor() { return monitor_.get(); }

 private:
  TesterState state_;
  std::unique_ptr<ScsiTransport> transport_;
  std::unique_ptr<VolumeLayer> volumes_;
  ScsiLayer scsi_;
  VolumeAccess access_;
  std::unique_ptr<DriveMonitor> monitor_;
  std::unique_ptr<TestEngine> engine_;
  bool quitRequested_ = false;
  bool reportingMemory_ = false;

  // Runs work of the poll or the button; short of memory it says so instead
  // of ending the program (a test restores its own chunk first).
  template <class Work>
  void Reporting(Work work);
};

}  // namespace krt
