/*
 * Issues SCSI commands through Linux SG_IO and turns the kernel's answer into the transport's
 * status codes. The constructor scans sysfs once and fills the host list, whose position serves as
 * the adapter number; the inquiry methods read only that list. Commands go from adapter and target
 * to an sg name, then to a cached descriptor, then through the replaceable ioctl. The raw outcome
 * passes through one mapping function, which also fills the reply's sense bytes. Descriptors stay
 * open until the destructor closes them.
 */
#include "cartridge_tester/sg_transport.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "cartridge_tester/scsi_result.h"
#include "cartridge_tester/sysfs_text.h"

namespace fs = std::filesystem;

namespace krt {
namespace {

constexpr uint16_t kHostTimeout = 0x03;    // DID_TIME_OUT
constexpr uint16_t kDriverTimeout = 0x06;  // DRIVER_TIMEOUT
constexpr uint16_t kDriverSense = 0x08;    // DRIVER_SENSE
constexpr uint8_t kCheckCondition = 0x02;
constexpr int kMaxTarget = 15;
constexpr int kSgSenseLength = 252;

// Parses a whole string of decimal digits; false on anything else.
bool ParseNumber(std::string_view text, int& value) {
  // Nine digits at most, so the largest accepted value, 999999999, fits in an int.
  if (text.empty() || text.size() > 9) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// "H:C:T:L" into its four numbers.
bool ParseAddress(const std::string& name, int (&parts)[4]) {
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The last part runs to the end of the name, so a fifth field such as "0:0:5:0:1" fails as the
    // non-number "0:1" instead of being ignored.
    const size_t colon = i < 3 ? name.find(':', start) : name.size();
    if (colon == std::string::npos) return false;
    if (!ParseNumber(std::string_view(name).substr(start, colon - start), parts[i])) return false;
    start = colon + 1;
  }
  return true;
}

}  // namespace

void ToFixedSense(const uint8_t* sense, int length, uint8_t* fixed) {
  std::memset(fixed, 0, kSenseLength);
  if (length <= 0) return;
  // The top bit is not part of the response code, so it is masked off before the format is
  // compared.
  const uint8_t code = sense[0] & 0x7F;
  if (code == 0x72 || code == 0x73) {
    if (length < 4) return;
    // The low bit separates current from deferred errors and is carried over: 0x72 becomes 0x70
    // and 0x73 becomes 0x71.
    fixed[0] = static_cast<uint8_t>(0x70 | (code & 1));
    fixed[2] = sense[1] & 0x0F;
    fixed[7] = 10;
    fixed[12] = sense[2];
    fixed[13] = sense[3];
    return;
  }
  std::memcpy(fixed, sense, static_cast<size_t>(std::min(length, kSenseLength)));
}

// The checks run from the outermost layer inwards, because the SCSI status means little if the
// ioctl, host adapter or driver failed first. A timeout is tested before the general host and
// driver errors, which would otherwise swallow it as kStatusError.
int MapSgOutcome(const SgOutcome& o, ExecuteReply& reply) {
  std::memset(reply.sense, 0, sizeof reply.sense);
  if (o.ioctlResult < 0)
    return (o.error == EINVAL || o.error == ENOMEM) ? kStatusBufferTooBig : kStatusTransportFailed;
  if (o.hostStatus == kHostTimeout || (o.driverStatus & 0x0F) == kDriverTimeout)
    return kStatusPending;
  if (o.hostStatus != 0) return kStatusError;
  const uint16_t driver = o.driverStatus & 0x0F;
  // The driver's sense flag only says that sense data exists, so it does not make a command fail
  // when the SCSI status is good.
  if (driver != 0 && driver != kDriverSense) return kStatusError;
  const uint8_t status = o.status & 0x7E;
  if (status == 0) return kStatusDone;
  // Only a check condition delivers sense. Other bad statuses, such as busy (0x08), return
  // kStatusError with the sense left zeroed.
  if (status == kCheckCondition && o.sense)
    ToFixedSense(o.sense, std::min(o.senseLength, kSgSenseLength), reply.sense);
  return kStatusError;
}

SgTransport::SgTransport(std::string sysfsRoot, std::string devPrefix)
    : sysfsRoot_(std::move(sysfsRoot)), devPrefix_(std::move(devPrefix)) {
  ioctl_ = [](int fd, sg_io_hdr* header) { return ::ioctl(fd, SG_IO, header); };
  Scan();
}

SgTransport::~SgTransport() {
  for (const auto& [name, fd] : fds_)
    if (fd >= 0) ::close(fd);
}

void SgTransport::Scan() {
  std::error_code ec;
  const fs::path generic = fs::path(sysfsRoot_) / "class" / "scsi_generic";
  present_ = fs::is_directory(generic, ec);
  if (!present_) return;

  // Hosts are collected and sorted before the devices are read, because each device is attached to
  // an existing entry. With host0 and host3 usable, host3 becomes adapter 1. A host without a
  // readable proc_name gets no number, and its devices are dropped below.
  for (const fs::directory_entry& e :
       fs::directory_iterator(fs::path(sysfsRoot_) / "class" / "scsi_host", ec)) {
    const std::string name = e.path().filename().string();
    Host host;
    if (name.rfind("host", 0) != 0 || !ParseNumber(std::string_view(name).substr(4), host.number))
      continue;
    if (!ReadFirstLine(e.path() / "proc_name", host.procName)) continue;
    hosts_.push_back(std::move(host));
  }
  std::sort(hosts_.begin(), hosts_.end(),
            [](const Host& a, const Host& b) { return a.number < b.number; });

  for (const fs::directory_entry& e : fs::directory_iterator(generic, ec)) {
    const std::string sgName = e.path().filename().string();
    int sgNumber = 0;
    if (sgName.rfind("sg", 0) != 0 || !ParseNumber(std::string_view(sgName).substr(2), sgNumber))
      continue;
    std::error_code linkError;
    // The device link resolves to a directory named after the SCSI address, so its last component
    // supplies host, channel, target and LUN.
    const fs::path device = fs::canonical(e.path() / "device", linkError);
    int address[4];
    if (linkError || !ParseAddress(device.filename().string(), address)) continue;
    // Devices are keyed by target alone, so only channel 0 and LUN 0 are taken; otherwise two
    // devices could claim one key.
    if (address[1] != 0 || address[3] != 0 || address[2] > kMaxTarget) continue;
    auto host = std::find_if(hosts_.begin(), hosts_.end(),
                             [&](const Host& h) { return h.number == address[0]; });
    if (host == hosts_.end()) continue;
    host->sgByTarget[address[2]] = sgName;
    // The adapter's limit is the smallest of its disks' limits.
    for (const fs::directory_entry& disk :
         fs::directory_iterator(e.path() / "device" / "block", linkError)) {
      std::string line;
      int kb = 0;
      // An unreadable, garbled or zero limit is skipped without dropping the device, which is
      // already in the target map.
      if (!ReadFirstLine(disk.path() / "queue" / "max_hw_sectors_kb", line) ||
          !ParseNumber(line, kb) || kb == 0 || kb > 4 * 1024 * 1024)
        continue;
      const uint32_t bytes = static_cast<uint32_t>(kb) * 1024;
      if (host->maxTransfer == 0 || bytes < host->maxTransfer) host->maxTransfer = bytes;
    }
  }
}

bool SgTransport::LayerPresent() {
  return present_;
}

uint32_t SgTransport::SupportInfo() {
  // The count is capped at 255 so that it stays within the low byte and cannot spill into the
  // status above it.
  return (static_cast<uint32_t>(kStatusDone) << 8) |
         static_cast<uint32_t>(std::min<size_t>(hosts_.size(), 255));
}

int SgTransport::AdapterInquiry(int adapter, AdapterInfo& info) {
  if (adapter < 0 || adapter >= static_cast<int>(hosts_.size())) return 0x81;
  const Host& host = hosts_[adapter];
  info.count = static_cast<int>(std::min<size_t>(hosts_.size(), 255));
  info.identifier = host.procName.substr(0, 16);
  info.maxTransfer = host.maxTransfer;
  return kStatusDone;
}

std::string SgTransport::SgName(int adapter, int target) const {
  if (adapter < 0 || adapter >= static_cast<int>(hosts_.size())) return {};
  const auto it = hosts_[adapter].sgByTarget.find(target);
  return it == hosts_[adapter].sgByTarget.end() ? std::string() : it->second;
}

int SgTransport::OpenDevice(int adapter, int target) {
  const std::string name = SgName(adapter, target);
  if (name.empty()) return -1;
  auto it = fds_.find(name);
  if (it != fds_.end() && it->second >= 0) return it->second;
  const int fd = ::open((devPrefix_ + name).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // A failed open is stored as -1, which the lookup above does not accept as a hit, so the next
  // call tries again.
  fds_[name] = fd;
  return fd;
}

// Presence is decided by opening the node, with no command sent. The descriptor stays cached for a
// later Execute.
int SgTransport::DeviceType(int adapter, int target) {
  return OpenDevice(adapter, target) >= 0 ? kStatusDone : kStatusNoDevice;
}

int SgTransport::Execute(const ExecuteRequest& request, ExecuteReply& reply) {
  const int fd = OpenDevice(request.adapter, request.target);
  if (fd < 0) return kStatusNoDevice;
  // The kernel writes sense here during the ioctl, and MapSgOutcome copies what it needs into the
  // reply before this buffer goes out of scope.
  uint8_t sense[kSgSenseLength] = {};
  sg_io_hdr header{};
  header.interface_id = 'S';
  header.cmd_len = static_cast<unsigned char>(request.cdbLength);
  header.cmdp = const_cast<unsigned char*>(request.cdb);
  header.mx_sb_len = sizeof sense;
  header.sbp = sense;
  header.timeout = kTimeoutMs;
  switch (request.direction) {
    case DataDirection::In:
      header.dxfer_direction = SG_DXFER_FROM_DEV;
      break;
    case DataDirection::Out:
      header.dxfer_direction = SG_DXFER_TO_DEV;
      break;
    case DataDirection::None:
      header.dxfer_direction = SG_DXFER_NONE;
      break;
  }
  // Without a data phase the length and pointer stay zero even if the request carries them, which
  // also skips the residue arithmetic below.
  if (request.direction != DataDirection::None) {
    header.dxfer_len = request.length;
    header.dxferp = request.buffer;
  }
  SgOutcome outcome;
  outcome.ioctlResult = ioctl_(fd, &header);
  // errno is read straight after the ioctl, before another call can overwrite it.
  outcome.error = outcome.ioctlResult < 0 ? errno : 0;
  outcome.status = header.status;
  outcome.hostStatus = header.host_status;
  outcome.driverStatus = header.driver_status;
  outcome.sense = sense;
  outcome.senseLength = header.sb_len_wr;
  const int status = MapSgOutcome(outcome, reply);
  if (outcome.ioctlResult >= 0 && header.dxfer_len > 0) {
    // The residue is the part that was not transferred: 2048 bytes requested with a residue of 512
    // gives 1536 moved. Clamping keeps a negative or oversized residue from producing a count
    // outside the request.
    const int resid = std::clamp(header.resid, 0, static_cast<int>(header.dxfer_len));
    reply.moved = header.dxfer_len - static_cast<unsigned>(resid);
  }
  return status;
}

}  // namespace krt
