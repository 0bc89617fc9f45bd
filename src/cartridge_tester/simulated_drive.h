#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cartridge_tester/drive_identity.h"
#include "cartridge_tester/scsi_result.h"
#include "cartridge_tester/scsi_transport.h"

namespace krt {

inline constexpr uint32_t kSectorSize = 512;

// Which medium commands a fault affects.
inline constexpr uint8_t kFaultRead = 1;
inline constexpr uint8_t kFaultWrite = 2;
inline constexpr uint8_t kFaultVerify = 4;

enum class SimFaultKind {
  Soft,         // good only with the drive's retries enabled
  SoftEarly,    // good only with early recovery enabled
  Relocatable,  // good only with retries, then moved to a spare
  Hard,         // fails under every setting
  ChunkOnly,    // fails only inside a multi-sector transfer
  Timeout,      // the request never completes
};

struct SimFault {
  SimFaultKind kind = SimFaultKind::Hard;
  ScsiResult sense = kUnrecoveredRead;  // what a failing transfer reports
  bool reportKey1 = false;              // a recovered soft fault answers with sense key 1
  uint8_t ops = kFaultRead | kFaultVerify;
  int skip = 0;  // matching commands that still succeed before it strikes
};

// A cartridge: sparse medium (a sector holds its default bytes, a function of
// its LBA, unless it holds other data), spare pools, protection and injectable
// faults.
struct SimCartridge {
  uint32_t lastSector = 300;
  int pool1 = 126;
  int pool2 = 126;  // a Jaz has one pool: pool1
  uint8_t protection = 0;
  std::string password;
  bool refuseUnlock = false;
  ScsiResult defectResult = kScsiGood;  // answer of READ DEFECT DATA
  // Only the sectors that differ from their default bytes: a whole test of a
  // 2 GB cartridge writes every sector twice and must not keep them all.
  std::map<uint32_t, std::vector<uint8_t>> sectors;
  std::map<uint32_t, SimFault> faults;

  static uint8_t DefaultByte(uint32_t lba, uint32_t offset);
  static void DefaultSector(uint32_t lba, uint8_t* out);
  void ReadSector(uint32_t lba, uint8_t* out) const;
  void WriteSector(uint32_t lba, const uint8_t* data);
  // FNV-1a over every sector from 0 to the last one.
  uint64_t Hash() const;
  bool Protected() const { return (protection & 7) != 0 && (protection & 8) == 0; }
};

struct SimDriveConfig {
  bool jaz = false;
  std::string vendor = kDriveVendor;
  std::string product;  // empty: "ZIP 100" or "JAZ 2GB"
  uint8_t ansiVersion = 2;
  uint8_t recoveryPageLength = 6;    // 6 or 10
  bool refuseEarlyRecovery = false;  // MODE SELECT with early recovery -> 0x260005
  bool attentionOnInquiry = false;
  uint32_t inquiryLength = 96;  // reply bytes
  uint8_t statusLayout = 2;     // byte 0 of the Zip status reply
  int statusReplyLength = 72;
  int statusFailures = 0;  // vendor status requests that fail; -1: all
  ScsiResult statusFailure = kIncompatibleMedium;
  std::optional<std::vector<uint8_t>> modeSenseReply;  // raw reply override
};

// A volume of the drive's disk as the system would show it.
struct SimVolume {
  std::string name;            // such as "sdb4"
  uint32_t reportedStart = 0;  // partition start the system reports
  uint32_t dataStart = 0;      // where its data really begin on the cartridge
  bool mounted = false;
  bool busy = false;  // files open: unmount and exclusive open fail
};

struct SimCommand {
  int adapter = 0;
  int target = 0;
  std::vector<uint8_t> cdb;
  std::vector<uint8_t> dataOut;
  uint32_t length = 0;
  int status = 0;
  ScsiResult result = 0;  // sense as a result when status is 4
};

class SimulatedDrive {
 public:
  // Milliseconds of a steady clock.
  using Clock = std::function<uint64_t()>;

  explicit SimulatedDrive(SimDriveConfig config);

  void Insert(SimCartridge c, bool spinning = true);
  std::optional<SimCartridge> Remove();
  int Execute(const ExecuteRequest& request, ExecuteReply& reply);

  SimDriveConfig config;
  std::optional<SimCartridge> cartridge;
  bool spinning = false;
  bool prevented = false;
  bool unitAttention = false;
  uint8_t recoveryByte = 0xC8;
  uint8_t readRetries = 22;
  uint8_t writeRetries = 22;
  std::string diskName = "sdb";
  std::vector<SimVolume> volumes;  // partitions; the whole disk is implied
  bool diskLocked = false;
  // After an eject the same cartridge is back for commands arriving this many
  // seconds later (-1: it stays out), spinning unless reinsertStopped.
  int64_t reinsertSeconds = -1;
  bool reinsertStopped = false;
  Clock now;

 private:
  void ReinsertWhenDue();
  std::optional<SimCartridge> ejected_;
  uint64_t ejectedAt_ = 0;

  int Inquiry(const ExecuteRequest& r, ExecuteReply& reply);
  int ModeSense(const ExecuteRequest& r, ExecuteReply& reply);
  int ModeSelect(const ExecuteRequest& r, ExecuteReply& reply);
  int VendorStatus(const ExecuteRequest& r, ExecuteReply& reply);
  int Protection(const ExecuteRequest& r, ExecuteReply& reply);
  int StartStop(const ExecuteRequest& r, ExecuteReply& reply);
  int MediumTransfer(const ExecuteRequest& r, ExecuteReply& reply);
  uint8_t StatusValue() const;
};

struct SimAdapter {
  std::string identifier = "sim";
  uint32_t maxTransfer = 65536;        // 0: unknown; longer transfers are refused
  bool refuseMediumTransfers = false;  // refuse every READ, WRITE, VERIFY size
  uint32_t acceptLimit = 0;            // refuses longer transfers without reporting it (0: none)
  std::map<int, std::unique_ptr<SimulatedDrive>> drives;
};

// Simulated adapters and Zip/Jaz drives behind the transport interface.
class SimulatedTransport : public ScsiTransport {
 public:
  bool LayerPresent() override { return present; }
  uint32_t SupportInfo() override;
  int AdapterInquiry(int adapter, AdapterInfo& info) override;
  int DeviceType(int adapter, int target) override;
  int Execute(const ExecuteRequest& request, ExecuteReply& reply) override;

  SimAdapter& AddAdapter(std::string identifier = "sim", uint32_t maxTransfer = 65536);
  SimulatedDrive& AddDrive(int adapter, int target, SimDriveConfig config = {});
  SimulatedDrive* Drive(int adapter, int target);
  // Commands of one opcode from the log.
  std::vector<SimCommand> Commands(uint8_t opcode) const;

  bool present = true;
  int supportStatus = kStatusDone;
  std::vector<SimAdapter> adapters;
  // Every command with its data, for tests that read it; off for krt, where a
  // whole test would keep each chunk it wrote.
  bool keepLog = false;
  std::vector<SimCommand> log;
  // Runs after every command: a test presses Stop, pulls or inserts a
  // cartridge at an exact point.
  std::function<void(const SimCommand&)> afterCommand;
};

}  // namespace krt
