/*
 * Builds command blocks for the drives, sends them through the ScsiTransport and folds status and
 * sense into one ScsiResult. Each command block goes out through ScsiCommand, which overwrites the
 * moved-byte count and the medium-change flag, so callers must read those before the next command.
 * ScanZipDrives fills the drive table in the shared TesterState, and the medium-change mark,
 * AllowRemovalAll and the driver check work from that table. SetErrorRecovery and PreventRemoval
 * act on the state's current drive, which must be set beforehand.
 */
#include "cartridge_tester/scsi_layer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "cartridge_tester/byte_order.h"
#include "cartridge_tester/drive_identity.h"

namespace krt {
namespace {

struct CommandEntry {
  uint8_t opcode;
  DataDirection direction;
};

// Every command the layer may send; the CDB length follows from the opcode.
constexpr CommandEntry kCommandTable[] = {
    {0x03, DataDirection::In},   {0x04, DataDirection::None}, {0x06, DataDirection::In},
    {0x08, DataDirection::In},   {0x0A, DataDirection::Out},  {0x0C, DataDirection::Out},
    {0x12, DataDirection::In},   {0x15, DataDirection::Out},  {0x1A, DataDirection::In},
    {0x1B, DataDirection::None}, {0x1D, DataDirection::None}, {0x1E, DataDirection::None},
    {0x22, DataDirection::In},   {0x24, DataDirection::None}, {0x28, DataDirection::In},
    {0x2A, DataDirection::Out},  {0x2F, DataDirection::None}, {0x37, DataDirection::In},
    {0x3E, DataDirection::In},   {0x3F, DataDirection::Out},
};

constexpr int kInquiryLength = 96;
// Vendor and product identification end at byte 31.
constexpr uint32_t kInquiryMinimum = 32;
constexpr uint8_t kRecoveryPage = 1;
constexpr uint8_t kModeSenseLength = 40;

// The field is not terminated, so n bytes go into a zeroed copy; n must stay below 16 to keep a
// terminator. The strlen test refuses a text shorter than n, which could otherwise match a field
// with a zero byte at the same place.
bool PrefixEqualsIgnoreCase(const uint8_t* field, const char* text, size_t n) {
  char copy[16] = {};
  std::memcpy(copy, field, n);
  return strncasecmp(copy, text, n) == 0 && std::strlen(text) >= n;
}

}  // namespace

ScsiLayer::ScsiLayer(TesterState& state, ScsiTransport& transport)
    : state_(state), transport_(transport) {}

int ScsiLayer::LoadAspi() {
  if (!transport_.LayerPresent()) {
    state_.aspiAttentionFlag = -1;
    return 0;
  }
  state_.layerLoaded = true;
  const uint32_t info = transport_.SupportInfo();
  // For example, 0x0102 is status 1 with two adapters, while 0xE400 is a failed initialisation and
  // raises the unusable flag instead of the attention flag.
  const int status = (info >> 8) & 0xFF;
  if (status == kStatusDone) return static_cast<int>(info & 0xFF);
  if (status == kStatusInitFailed)
    state_.aspiUnusableFlag = -1;
  else
    state_.aspiAttentionFlag = -1;
  return 0;
}

int ScsiLayer::AspiHostAdapterInquiry(int adapter) {
  adapterInfo_ = AdapterInfo{};
  return transport_.AdapterInquiry(adapter, adapterInfo_) - 1;
}

int ScsiLayer::AspiGetDeviceType(int adapter, int target) {
  return transport_.DeviceType(adapter, target);
}

CdbLayout ScsiLayer::GetCdbLayout(uint8_t opcode) {
  for (const CommandEntry& e : kCommandTable)
    if (e.opcode == opcode) return {opcode <= 0x20 ? 6 : 10, e.direction};
  return {};
}

ScsiResult ScsiLayer::ScsiCommand(int adapter, int target, const uint8_t* cdb, uint8_t* buffer,
                                  uint32_t length) {
  lastMoved_ = 0;
  lastMediumChange_ = false;
  const CdbLayout layout = GetCdbLayout(cdb[0]);
  ExecuteRequest request;
  request.adapter = adapter;
  request.target = target;
  request.cdb = cdb;
  request.cdbLength = layout.length;
  request.direction = layout.direction;
  request.buffer = buffer;
  request.length = length;
  ExecuteReply reply;
  // The transport returns only once the command completed or was aborted, so
  // the buffer is never written after this point.
  const int status = transport_.Execute(request, reply);
  // Capped at the request length so that callers can use the count as a bound within their buffer.
  lastMoved_ = std::min(reply.moved, length);
  if (status == kStatusDone) return kScsiGood;
  if (status != kStatusError) return kScsiPending | (static_cast<uint32_t>(status) & 0xFF);
  const ScsiResult r = ComposeSenseResult(reply.sense, kSenseLength);
  // The command did not run, so the count is zeroed: the scan and ReadRecoveryPage check it and do
  // not take the untouched buffer for data. The record can be missing because the scan sends its
  // inquiry before it adds the drive.
  if (r == kMediumChanged) {
    lastMediumChange_ = true;
    lastMoved_ = 0;
    if (DriveRecord* record = FindDriveRecord(adapter, target))
      record->flags |= DRIVE_MEDIA_CHANGED;
    return kScsiGood;
  }
  return r;
}

DriveRecord* ScsiLayer::FindDriveRecord(int adapter, int target) {
  DriveTable& table = state_.driveTable;
  for (int i = 0; i < table.count; ++i)
    if (table.records[i].adapter == adapter && table.records[i].target == target)
      return &table.records[i];
  return nullptr;
}

int ScsiLayer::ScanZipDrives() {
  DriveTable& table = state_.driveTable;
  table.count = 0;
  AdapterInfo first;
  const bool answered = transport_.AdapterInquiry(0, first) == kStatusDone;
  // Adapter numbers are stored in a uint8_t, so the count is limited: 255 adapters give numbers 0
  // to 254.
  const int adapters = answered ? std::clamp(first.count, 0, 255) : 0;
  for (int adapter = 0; adapter < adapters && table.count < kMaxDrives; ++adapter) {
    if (AspiHostAdapterInquiry(adapter) != 0) continue;
    for (const char* driver : kParallelPortDrivers)
      if (strcasecmp(adapterInfo_.identifier.c_str(), driver) == 0 &&
          adapterInfo_.maxTransfer < 65536)
        state_.oldParallelPortFlag = -1;
    for (int target = 0; target <= 15; ++target) {
      if (AspiGetDeviceType(adapter, target) != kStatusDone) continue;
      uint8_t inquiry[kInquiryLength] = {};
      const uint8_t cdb[6] = {kOpInquiry, 0, 0, 0, kInquiryLength, 0};
      // An inquiry answered with a medium-changed attention passes here as 0 and fails the length
      // test below, so that drive is left out of this scan.
      if (ScsiCommand(adapter, target, cdb, inquiry, sizeof inquiry) != kScsiGood) continue;
      // A short or absent reply cannot identify a drive.
      if (lastMoved_ < kInquiryMinimum) continue;
      if (!PrefixEqualsIgnoreCase(inquiry + 8, kDriveVendor, 6)) continue;
      uint32_t flags;
      if (PrefixEqualsIgnoreCase(inquiry + 16, kZipProductPrefix, 3))
        flags = 0;
      else if (PrefixEqualsIgnoreCase(inquiry + 16, kJazProductPrefix, 3))
        flags = DRIVE_JAZ;
      else
        continue;
      if ((inquiry[2] & 0x07) == 0) flags |= DRIVE_PAD_PASSWORD;
      table.records[table.count++] =
          DriveRecord{static_cast<uint8_t>(adapter), static_cast<uint8_t>(target), flags};
      if (table.count == kMaxDrives) break;
    }
  }
  if (table.count == 0) state_.aspiUnusableFlag = -1;
  return table.count;
}

ScsiResult ScsiLayer::ModeSense(int adapter, int target, uint8_t page, uint8_t* buffer,
                                uint8_t length) {
  const uint8_t cdb[6] = {kOpModeSense6, 0, page, 0, length, 0};
  return ScsiCommand(adapter, target, cdb, buffer, length);
}

ScsiResult ScsiLayer::ModeSelect(int adapter, int target, uint8_t* buffer, uint32_t valid) {
  // The mode data length comes from the drive: never send more than it
  // really returned, nor more than a 6-byte CDB can count.
  const uint32_t sendLength = static_cast<uint32_t>(buffer[0]) + 1;
  // The length byte does not count itself, hence the one added above: 23 means 24 bytes.
  if (valid == 0 || sendLength > valid || sendLength > 255) return kScsiNoSense;
  // Byte 0 is reserved in MODE SELECT data, so the length must not go back. The buffer stays
  // changed even if the command fails, so it has to be sensed anew before another try.
  buffer[0] = 0;
  if (sendLength > 2) buffer[2] = 0;
  const uint8_t cdb[6] = {kOpModeSelect6, 0x10, 0, 0, static_cast<uint8_t>(sendLength), 0};
  return ScsiCommand(adapter, target, cdb, buffer, sendLength);
}

bool ScsiLayer::ReadRecoveryPage(uint8_t* buffer, uint32_t& valid, uint32_t& pageOffset,
                                 ScsiResult& r) {
  std::memset(buffer, 0, kModeSenseLength);
  const DriveAddress d = state_.currentDrive;
  r = ModeSense(d.adapter, d.target, kRecoveryPage, buffer, kModeSenseLength);
  if (r != kScsiGood) return false;
  valid = lastMoved_;
  // The page follows the header and the block descriptors; all of it, up
  // to the write retry count we may set, must lie in what arrived.
  r = kScsiNoSense;
  if (valid < 4) return false;
  // With an 8-byte block descriptor the page starts at 12, and a page length of 6 then needs 12 +
  // 2 + 6 = 20 valid bytes. The two page header bytes are checked before the length in them is
  // read.
  pageOffset = 4u + buffer[3];
  if (pageOffset + 2 > valid) return false;
  const uint32_t pageLength = buffer[pageOffset + 1];
  if (pageLength < 2 || pageOffset + 2 + pageLength > valid) return false;
  r = kScsiGood;
  return true;
}

// Reads the page, changes it and writes it back, at most twice. A drive missing from the table
// gets the non-Jaz retry count, and without earlyRecovery the postError switch has no effect.
ScsiResult ScsiLayer::SetErrorRecovery(bool retries, bool earlyRecovery, bool postError) {
  const DriveAddress d = state_.currentDrive;
  const DriveRecord* record = FindDriveRecord(d.adapter, d.target);
  const bool jaz = record && (record->flags & DRIVE_JAZ);
  const uint8_t retryCount = retries ? (jaz ? 100 : 22) : 0;
  uint8_t recovery = !earlyRecovery ? 0xC1 : (!postError ? 0xC8 : 0xCC);

  ScsiResult result = kScsiNoSense;
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint8_t buffer[kModeSenseLength];
    uint32_t valid = 0, offset = 0;
    if (!ReadRecoveryPage(buffer, valid, offset, result)) return result;
    uint8_t* page = buffer + offset;
    // The top bit only reports that the page can be saved; it must be zero in MODE SELECT data.
    page[0] &= 0x7F;
    page[2] = recovery;
    page[3] = retryCount;
    // The page length leaves out the two header bytes, so byte 8 exists only from length 7
    // upwards.
    if (page[1] > 6) page[8] = retryCount;
    result = ModeSelect(d.adapter, d.target, buffer, valid);
    // Only a refused field leads to a second round, where 0xC8 becomes 0xC0 and 0xCC becomes 0xC4.
    // That round senses the page again because ModeSelect has cleared bytes in the buffer.
    if (result != kInvalidFieldInList) break;
    // The drive refuses early recovery: the same setting without it.
    recovery &= static_cast<uint8_t>(~0x08);
  }
  return result;
}

ScsiResult ScsiLayer::VendorStatus(int adapter, int target, uint8_t page, uint8_t* buffer,
                                   uint8_t length) {
  const uint8_t cdb[6] = {kOpVendorStatus, 0, page, 0, length, 0};
  return ScsiCommand(adapter, target, cdb, buffer, length);
}

ScsiResult ScsiLayer::StartUnit(int adapter, int target) {
  // Byte 1 sets the immediate bit, so a good result does not yet mean that the medium is ready.
  const uint8_t cdb[6] = {kOpStartStop, 0x01, 0, 0, 0x01, 0};
  return ScsiCommand(adapter, target, cdb, nullptr, 0);
}

ScsiResult ScsiLayer::PreventRemoval() {
  const uint8_t cdb[6] = {kOpPreventAllow, 0, 0, 0, 0x01, 0};
  return ScsiCommand(state_.currentDrive.adapter, state_.currentDrive.target, cdb, nullptr, 0);
}

void ScsiLayer::AllowRemovalAll() {
  const uint8_t cdb[6] = {kOpPreventAllow, 0, 0, 0, 0, 0};
  for (int i = 0; i < state_.driveTable.count; ++i) {
    const DriveRecord& r = state_.driveTable.records[i];
    // The result is dropped so that one failing drive does not keep the rest from being unlocked.
    ScsiCommand(r.adapter, r.target, cdb, nullptr, 0);
  }
}

ScsiResult ScsiLayer::EjectMedium(int adapter, int target) {
  const uint8_t allow[6] = {kOpPreventAllow, 0, 0, 0, 0, 0};
  // A failure here does not stop the eject, whose result alone is returned.
  ScsiCommand(adapter, target, allow, nullptr, 0);
  const uint8_t eject[6] = {kOpStartStop, 0x01, 0, 0, 0x02, 0};
  return ScsiCommand(adapter, target, eject, nullptr, 0);
}

// Compares no dates; it asks whether each drive in the table still answers. The flag is raised
// first, so both early returns leave it raised, and an empty table clears it when the layer is
// present.
void ScsiLayer::CheckAspiDriverDates() {
  state_.aspiAttentionFlag = -1;
  if (!transport_.LayerPresent()) return;
  for (int i = 0; i < state_.driveTable.count; ++i) {
    const DriveRecord& r = state_.driveTable.records[i];
    if (transport_.DeviceType(r.adapter, r.target) != kStatusDone) return;
  }
  state_.aspiAttentionFlag = 0;
}

void ScsiLayer::MakeCdb10(uint8_t* cdb, uint8_t opcode, uint32_t lba, uint16_t count) {
  std::memset(cdb, 0, 10);
  cdb[0] = opcode;
  WriteBig(cdb + 2, lba, 4);
  WriteBig(cdb + 7, count, 2);
}

}  // namespace krt
