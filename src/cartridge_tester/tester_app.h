#pragma once
#include <memory>
#include <string>

#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/scsi_transport.h"
#include "cartridge_tester/tester_state.h"

namespace krt {

// Environment variable naming a simulated drive description file.
inline constexpr char kSimulatedDrivesVariable[] = "KRT_SIMULATED_DRIVES";

// The simulated drives when path is set, the SG_IO pass-through otherwise;
// null with a message when the description cannot be read.
std::unique_ptr<ScsiTransport> MakeTransport(const char* simulatedPath, std::string& error);

// Start-up and shut-down of the tester's drive side.
class TesterApp {
 public:
  explicit TesterApp(std::unique_ptr<ScsiTransport> transport);

  // Loads the SCSI layer and, when it reports adapters, scans for drives.
  void StartScsi();
  // Checks the pass-through's usability (after the pages are set up).
  void CheckDriver();
  // At exit: allow medium removal on every drive when the layer was loaded.
  void Shutdown();

  TesterState& State() { return state_; }
  ScsiLayer& Scsi() { return scsi_; }

 private:
  TesterState state_;
  std::unique_ptr<ScsiTransport> transport_;
  ScsiLayer scsi_;
};

}  // namespace krt
