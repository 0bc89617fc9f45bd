#pragma once
#include <cstdint>

#include "cartridge_tester/scsi_result.h"
#include "cartridge_tester/scsi_transport.h"
#include "cartridge_tester/tester_state.h"

namespace krt {

// SCSI opcodes the tester sends.
inline constexpr uint8_t kOpInquiry = 0x12;
inline constexpr uint8_t kOpModeSelect6 = 0x15;
inline constexpr uint8_t kOpModeSense6 = 0x1A;
inline constexpr uint8_t kOpStartStop = 0x1B;
inline constexpr uint8_t kOpPreventAllow = 0x1E;
inline constexpr uint8_t kOpVendorStatus = 0x06;
inline constexpr uint8_t kOpProtection = 0x0C;
inline constexpr uint8_t kOpRead10 = 0x28;
inline constexpr uint8_t kOpWrite10 = 0x2A;
inline constexpr uint8_t kOpVerify10 = 0x2F;
inline constexpr uint8_t kOpReadDefectData = 0x37;

struct CdbLayout {
  int length = 0;  // 6, 10, or 0 for an opcode not in the table
  DataDirection direction = DataDirection::None;
};

// Everything that crosses the pass-through: command encoding and results,
// the drive scan, mode pages and the small drive commands.
class ScsiLayer {
 public:
  ScsiLayer(TesterState& state, ScsiTransport& transport);

  // Number of host adapters, 0 when the layer is missing or unusable.
  int LoadAspi();
  // 0 when the inquiry completed; the answer is in LastAdapterInfo().
  int AspiHostAdapterInquiry(int adapter);
  const AdapterInfo& LastAdapterInfo() const { return adapterInfo_; }
  int AspiGetDeviceType(int adapter, int target);
  static CdbLayout GetCdbLayout(uint8_t opcode);

  ScsiResult ScsiCommand(int adapter, int target, const uint8_t* cdb, uint8_t* buffer,
                         uint32_t length);
  // Bytes the last command really moved, and whether it came back with the
  // medium-changed attention (reported as 0 although it did not run).
  uint32_t LastMoved() const { return lastMoved_; }
  bool LastWasMediumChange() const { return lastMediumChange_; }

  // Null for a pair that is not in the table.
  DriveRecord* FindDriveRecord(int adapter, int target);
  int ScanZipDrives();

  ScsiResult ModeSense(int adapter, int target, uint8_t page, uint8_t* buffer, uint8_t length);
  // Sends the page that ModeSense left in buffer; valid is how many of its
  // bytes really came from the drive (and fit the buffer).
  ScsiResult ModeSelect(int adapter, int target, uint8_t* buffer, uint32_t valid);
  ScsiResult SetErrorRecovery(bool retries, bool earlyRecovery, bool postError);
  ScsiResult VendorStatus(int adapter, int target, uint8_t page, uint8_t* buffer, uint8_t length);
  ScsiResult StartUnit(int adapter, int target);
  ScsiResult PreventRemoval();
  void AllowRemovalAll();
  // Raw eject: allow removal, then unload.
  ScsiResult EjectMedium(int adapter, int target);
  void CheckAspiDriverDates();

  // op 00 LBA(4, big-endian) 00 count(2, big-endian) 00
  static void MakeCdb10(uint8_t* cdb, uint8_t opcode, uint32_t lba, uint16_t count);

 private:
  // Reads mode page 1 of the current drive; returns the page's offset in
  // buffer and the number of valid bytes, or a result through r.
  bool ReadRecoveryPage(uint8_t* buffer, uint32_t& valid, uint32_t& pageOffset, ScsiResult& r);

  TesterState& state_;
  ScsiTransport& transport_;
  AdapterInfo adapterInfo_;
  uint32_t lastMoved_ = 0;
  bool lastMediumChange_ = false;
};

}  // namespace krt
