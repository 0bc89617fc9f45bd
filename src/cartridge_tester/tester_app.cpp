#include "cartridge_tester/tester_app.h"

#include <fstream>

#include "cartridge_tester/drive_description.h"
#include "cartridge_tester/sg_transport.h"
#include "cartridge_tester/simulated_drive.h"

namespace krt {

std::unique_ptr<ScsiTransport> MakeTransport(const char* simulatedPath, std::string& error) {
  if (!simulatedPath || !*simulatedPath) return std::make_unique<SgTransport>("/sys", "/dev/");
  std::ifstream in(simulatedPath);
  if (!in) {
    error = std::string("cannot open ") + simulatedPath;
    return nullptr;
  }
  auto sim = std::make_unique<SimulatedTransport>();
  if (!LoadDriveDescription(in, *sim, error)) {
    error = std::string(simulatedPath) + ": " + error;
    return nullptr;
  }
  return sim;
}

TesterApp::TesterApp(std::unique_ptr<ScsiTransport> transport)
    : transport_(std::move(transport)), scsi_(state_, *transport_) {}

void TesterApp::StartScsi() {
  if (scsi_.LoadAspi() > 0) scsi_.ScanZipDrives();
}

void TesterApp::CheckDriver() {
  scsi_.CheckAspiDriverDates();
}

void TesterApp::Shutdown() {
  if (state_.layerLoaded) scsi_.AllowRemovalAll();
}

}  // namespace krt
