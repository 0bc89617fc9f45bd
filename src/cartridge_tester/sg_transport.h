#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cartridge_tester/scsi_transport.h"

struct sg_io_hdr;

namespace krt {

// What one SG_IO request reported, as far as the status mapping needs it.
struct SgOutcome {
  int ioctlResult = 0;
  int error = 0;  // errno when ioctlResult < 0
  uint8_t status = 0;
  uint16_t hostStatus = 0;
  uint16_t driverStatus = 0;
  const uint8_t* sense = nullptr;
  int senseLength = 0;  // bytes the kernel wrote
};

// Maps an SG_IO outcome to a transport status; fixes sense in the reply's
// fixed-format layout (zeroed when the status carries none).
int MapSgOutcome(const SgOutcome& outcome, ExecuteReply& reply);

// Turns descriptor-format sense (0x72, 0x73) into the fixed layout; fixed
// sense is copied. Writes kSenseLength bytes.
void ToFixedSense(const uint8_t* sense, int length, uint8_t* fixed);

// Linux SCSI generic pass-through. Adapters are the SCSI hosts in ascending
// number, renumbered from 0; devices are sg nodes at H:0:T:0.
class SgTransport : public ScsiTransport {
 public:
  using IoctlFunction = std::function<int(int fd, sg_io_hdr* header)>;

  // sysfsRoot is normally "/sys", devPrefix "/dev/".
  SgTransport(std::string sysfsRoot, std::string devPrefix);
  ~SgTransport() override;
  // Tests replace the ioctl to reach every outcome without a drive.
  void SetIoctl(IoctlFunction ioctl) { ioctl_ = std::move(ioctl); }

  bool LayerPresent() override;
  uint32_t SupportInfo() override;
  int AdapterInquiry(int adapter, AdapterInfo& info) override;
  int DeviceType(int adapter, int target) override;
  int Execute(const ExecuteRequest& request, ExecuteReply& reply) override;

  // The sg node name (such as "sg2") of a device, empty when none.
  std::string SgName(int adapter, int target) const;

  static constexpr unsigned kTimeoutMs = 120000;

 private:
  struct Host {
    int number = 0;
    std::string procName;
    uint32_t maxTransfer = 0;
    std::map<int, std::string> sgByTarget;
  };
  void Scan();
  int OpenDevice(int adapter, int target);

  std::string sysfsRoot_;
  std::string devPrefix_;
  bool present_ = false;
  std::vector<Host> hosts_;
  std::map<std::string, int> fds_;
  IoctlFunction ioctl_;
};

}  // namespace krt
