// Reads arbitrary text as a simulated drive description: any verdict is
// fine, a crash or a hang is not.
#include <cstdint>
#include <sstream>
#include <string>

#include "cartridge_tester/drive_description.h"
#include "cartridge_tester/simulated_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  krt::SimulatedTransport sim;
  std::string error;
  krt::LoadDriveDescription(in, sim, error);
  return 0;
}
