/*
 * Simulates removable-cartridge drives in memory, down to sense data, media faults and timed
 * reinsertion. A request enters SimulatedTransport::Execute, which applies the adapter's limits
 * and passes it to the addressed drive. The drive settles reinsertion and pending attention first,
 * then dispatches on the opcode to a handler that reads or changes the cartridge. Failures are
 * written as sense bytes, which the transport packs into a result for its log and callback. Drive
 * settings, retry values and faults persist between commands, so command order affects the
 * outcome.
 */
#include "cartridge_tester/simulated_drive.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "cartridge_tester/byte_order.h"
#include "cartridge_tester/drive_identity.h"

namespace krt {
namespace {

// These values pack the additional sense code, its qualifier and the sense key, one byte each from
// high to low. Check unpacks them: 0x040202 puts 2 in sense byte 2, 0x04 in byte 12 and 0x02 in
// byte 13.
constexpr ScsiResult kInvalidOpcode = 0x200005;
constexpr ScsiResult kInvalidFieldInCdb = 0x240005;
constexpr ScsiResult kLbaOutOfRange = 0x210005;
constexpr ScsiResult kNotSpinning = 0x040202;
constexpr ScsiResult kRemovalPrevented = 0x530205;
constexpr ScsiResult kRecoveredWithRetries = 0x170101;

// Check condition with fixed-format sense.
int Check(ExecuteReply& reply, ScsiResult r) {
  std::memset(reply.sense, 0, sizeof reply.sense);
  reply.sense[0] = 0x70;
  reply.sense[2] = static_cast<uint8_t>(r & 0x0F);
  reply.sense[7] = 10;
  reply.sense[12] = static_cast<uint8_t>(r >> 16);
  reply.sense[13] = static_cast<uint8_t>(r >> 8);
  return kStatusError;
}

// Copies a reply into the request's buffer, no more than it holds.
int Reply(const ExecuteRequest& r, ExecuteReply& reply, const uint8_t* data, uint32_t size) {
  // A short buffer truncates the reply without an error, and moved tells the caller how much
  // arrived.
  const uint32_t n = std::min(size, r.length);
  if (n && r.buffer) std::memcpy(r.buffer, data, n);
  reply.moved = n;
  return kStatusDone;
}

}  // namespace

// Gives unwritten sectors repeatable contents without storing them. The unsigned arithmetic wraps
// on purpose and the top byte is the result: sector 0 yields 0 at offset 0 and 0x34 at offset 1.
// Changing a constant changes the contents of every unwritten sector and so the hashes.
uint8_t SimCartridge::DefaultByte(uint32_t lba, uint32_t offset) {
  uint32_t x = lba * 2654435761u + offset * 40503u;
  x ^= x >> 13;
  return static_cast<uint8_t>(x * 2246822519u >> 24);
}

void SimCartridge::DefaultSector(uint32_t lba, uint8_t* out) {
  for (uint32_t i = 0; i < kSectorSize; ++i) out[i] = DefaultByte(lba, i);
}

void SimCartridge::ReadSector(uint32_t lba, uint8_t* out) const {
  const auto it = sectors.find(lba);
  if (it != sectors.end())
    std::memcpy(out, it->second.data(), kSectorSize);
  else
    DefaultSector(lba, out);
}

void SimCartridge::WriteSector(uint32_t lba, const uint8_t* data) {
  uint8_t defaults[kSectorSize];
  DefaultSector(lba, defaults);
  // Writing the default pattern drops the stored copy, so the map holds only sectors that differ
  // from it. Reads give the same bytes either way.
  if (std::memcmp(data, defaults, kSectorSize) == 0)
    sectors.erase(lba);
  else
    sectors[lba].assign(data, data + kSectorSize);
}

uint64_t SimCartridge::Hash() const {
  uint64_t h = 1469598103934665603ull;
  uint8_t sector[kSectorSize];
  // The counter is 64 bits wide so that the loop also ends when lastSector is the largest 32-bit
  // value. Hashing goes through ReadSector, so stored and default sectors count alike, while
  // faults, spare pools and protection have no influence.
  for (uint64_t lba = 0; lba <= lastSector; ++lba) {
    ReadSector(static_cast<uint32_t>(lba), sector);
    for (uint8_t b : sector) h = (h ^ b) * 1099511628211ull;
  }
  return h;
}

SimulatedDrive::SimulatedDrive(SimDriveConfig config)
    : config(std::move(config)), now([] {
        // The steady clock does not jump when the system time is changed, so the reinsertion delay
        // stays right.
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
      }) {}

// There is no timer: Execute calls this before each command, so a due cartridge returns only when
// the next command arrives. With reinsertSeconds at 3 that is the first command at least 3000 ms
// after the eject. An occupied drive is left alone.
void SimulatedDrive::ReinsertWhenDue() {
  if (!ejected_ || cartridge) return;
  if (now() - ejectedAt_ < static_cast<uint64_t>(reinsertSeconds) * 1000) return;
  Insert(std::move(*ejected_), !reinsertStopped);
  // Moving the cartridge out leaves the optional engaged, so it must be reset or a later call
  // would insert the emptied object.
  ejected_.reset();
}

void SimulatedDrive::Insert(SimCartridge c, bool spin) {
  cartridge = std::move(c);
  spinning = spin;
  // The next command that is subject to attention learns of the change, even if the new cartridge
  // equals the old one.
  unitAttention = true;
}

std::optional<SimCartridge> SimulatedDrive::Remove() {
  std::optional<SimCartridge> out = std::move(cartridge);
  cartridge.reset();
  spinning = false;
  // Taking the cartridge out also lifts the removal lock, so the lock does not carry over to the
  // next cartridge.
  prevented = false;
  return out;
}

uint8_t SimulatedDrive::StatusValue() const {
  if (!cartridge) return 4;
  return spinning ? 2 : 5;
}

int SimulatedDrive::Execute(const ExecuteRequest& r, ExecuteReply& reply) {
  // The count is cleared first because several handlers return without setting it.
  reply.moved = 0;
  ReinsertWhenDue();
  const uint8_t op = r.cdbLength > 0 ? r.cdb[0] : 0xFF;
  // Attention replaces the command, which is not carried out, and is cleared by being reported, so
  // a repeat goes through. INQUIRY normally passes and leaves it pending. A command that triggers
  // reinsertion meets it at once.
  if (unitAttention && (op != 0x12 || config.attentionOnInquiry)) {
    unitAttention = false;
    return Check(reply, kMediumChanged);
  }
  switch (op) {
    case 0x12:
      return Inquiry(r, reply);
    case 0x1A:
      return ModeSense(r, reply);
    case 0x15:
      return ModeSelect(r, reply);
    case 0x06:
      return VendorStatus(r, reply);
    case 0x0C:
      return Protection(r, reply);
    case 0x1B:
      return StartStop(r, reply);
    case 0x1E:
      // The lock is taken from bit 0 and needs no cartridge. It is checked only when an eject is
      // requested.
      prevented = (r.cdb[4] & 1) != 0;
      return kStatusDone;
    case 0x37: {
      if (!cartridge) return Check(reply, kNoMedium);
      if (cartridge->defectResult != kScsiGood) return Check(reply, cartridge->defectResult);
      // The last two bytes give the length of the defect list that follows, here zero.
      const uint8_t header[4] = {0, 0x1E, 0, 0};
      return Reply(r, reply, header, sizeof header);
    }
    case 0x28:
    case 0x2A:
    case 0x2F:
      return MediumTransfer(r, reply);
    default:
      return Check(reply, kInvalidOpcode);
  }
}

int SimulatedDrive::Inquiry(const ExecuteRequest& r, ExecuteReply& reply) {
  uint8_t data[96] = {};
  data[1] = 0x80;  // removable
  data[2] = config.ansiVersion;
  data[3] = 2;
  // Byte 4 counts the bytes that come after it: 96 - 5 = 91. It stays at 91 even if inquiryLength
  // cuts the reply short.
  data[4] = sizeof data - 5;
  std::string product = config.product;
  if (product.empty())
    product = std::string(config.jaz ? kJazProductPrefix : kZipProductPrefix) +
              (config.jaz ? " 2GB" : " 100");
  // Vendor, product and revision take 8 + 16 + 4 bytes. Filling them with spaces first pads names
  // shorter than their field.
  std::memset(data + 8, ' ', 28);
  std::memcpy(data + 8, config.vendor.data(), std::min<size_t>(config.vendor.size(), 8));
  std::memcpy(data + 16, product.data(), std::min<size_t>(product.size(), 16));
  std::memcpy(data + 32, "E.08", 4);
  return Reply(r, reply, data, std::min<uint32_t>(config.inquiryLength, sizeof data));
}

int SimulatedDrive::ModeSense(const ExecuteRequest& r, ExecuteReply& reply) {
  // A configured reply is returned as it is, before the page code is checked, so it answers
  // requests for any page.
  if (config.modeSenseReply)
    return Reply(r, reply, config.modeSenseReply->data(),
                 static_cast<uint32_t>(config.modeSenseReply->size()));
  if ((r.cdb[2] & 0x3F) != 1) return Check(reply, kInvalidFieldInCdb);
  const uint8_t pageLength = config.recoveryPageLength;
  // Sized for the header, one block descriptor and a page body of up to 10 bytes. A body of 6
  // gives a total of 20 and a first byte of 19, because the length byte does not count itself.
  uint8_t data[4 + 8 + 2 + 10] = {};
  const uint32_t total = 4 + 8 + 2 + pageLength;
  data[0] = static_cast<uint8_t>(total - 1);
  data[2] = cartridge && cartridge->Protected() ? 0x80 : 0;
  data[3] = 8;
  WriteBig(data + 4 + 1, cartridge ? cartridge->lastSector + 1 : 0, 3);
  WriteBig(data + 4 + 5, kSectorSize, 3);
  uint8_t* page = data + 12;
  page[0] = 0x81;  // saveable page 1
  page[1] = pageLength;
  page[2] = recoveryByte;
  page[3] = readRetries;
  // A page with a 6-byte body ends at byte 7, so it has no room for the write retry count in byte
  // 8.
  if (pageLength > 6) page[8] = writeRetries;
  return Reply(r, reply, data, total);
}

int SimulatedDrive::ModeSelect(const ExecuteRequest& r, ExecuteReply& reply) {
  const uint32_t n = std::min<uint32_t>(r.cdb[4], r.length);
  if (n < 4 || !r.buffer) return Check(reply, kInvalidFieldInList);
  const uint8_t* data = r.buffer;
  // The page starts after the 4-byte header and the block descriptors, whose length is in byte 3.
  // With one 8-byte descriptor it starts at 12, and a 10-byte body then needs 24 bytes in all.
  const uint32_t offset = 4u + data[3];
  if (offset + 4 > n || (data[offset] & 0x3F) != 1) return Check(reply, kInvalidFieldInList);
  const uint8_t pageLength = data[offset + 1];
  // The page must have the length that ModeSense reports for this drive, and must lie wholly
  // within the data sent.
  if (pageLength != config.recoveryPageLength || offset + 2 + pageLength > n)
    return Check(reply, kInvalidFieldInList);
  const uint8_t recovery = data[offset + 2];
  // The refusal comes before anything is stored, so a rejected page leaves the recovery byte and
  // both retry counts as they were.
  if (config.refuseEarlyRecovery && (recovery & 0x08)) return Check(reply, kInvalidFieldInList);
  recoveryByte = recovery;
  readRetries = data[offset + 3];
  if (pageLength > 6) writeRetries = data[offset + 8];
  reply.moved = n;
  return kStatusDone;
}

int SimulatedDrive::VendorStatus(const ExecuteRequest& r, ExecuteReply& reply) {
  if (config.statusFailures != 0) {
    // A positive count is used up one failure at a time; a negative one is never changed, so the
    // command keeps failing.
    if (config.statusFailures > 0) --config.statusFailures;
    return Check(reply, config.statusFailure);
  }
  uint8_t data[72] = {};
  const uint8_t status = StatusValue();
  const uint32_t last = cartridge ? cartridge->lastSector : 0;
  const uint32_t pool1 = cartridge ? static_cast<uint32_t>(std::max(cartridge->pool1, 0)) : 0;
  const uint32_t pool2 = cartridge ? static_cast<uint32_t>(std::max(cartridge->pool2, 0)) : 0;
  const uint8_t protection = cartridge ? cartridge->protection : 0;
  // The layouts carry much the same values at different offsets. Layout 2 puts each field two
  // bytes later than the last branch and reports the last sector 32 higher, so 1000 is sent as
  // 1032. The Jaz form keeps its only pool count at byte 68, which a reply shorter than 70 bytes
  // cuts off.
  if (config.jaz) {
    data[0] = 2;
    data[3] = status;
    WriteBig(data + 5, last, 4);
    WriteBig(data + 68, pool1, 2);
    data[21] = protection;
  } else if (config.statusLayout == 2) {
    data[0] = 2;
    data[3] = status;
    WriteBig(data + 5, last + 32, 4);
    WriteBig(data + 13, pool1, 2);
    WriteBig(data + 17, pool2, 2);
    data[21] = protection;
  } else {
    data[0] = config.statusLayout;
    data[1] = status;
    WriteBig(data + 3, last, 4);
    WriteBig(data + 11, pool1, 2);
    WriteBig(data + 15, pool2, 2);
    data[19] = protection;
  }
  // The upper bound is the size of the local buffer, so a larger configured length cannot read
  // past it.
  const int length = std::clamp(config.statusReplyLength, 0, 72);
  return Reply(r, reply, data, static_cast<uint32_t>(length));
}

int SimulatedDrive::Protection(const ExecuteRequest& r, ExecuteReply& reply) {
  if (!cartridge) return Check(reply, kNoMedium);
  const uint8_t mode = r.cdb[1];
  const uint32_t n = std::min<uint32_t>(r.cdb[4], r.length);
  std::string typed;
  if (r.buffer) typed.assign(reinterpret_cast<const char*>(r.buffer), n);
  if (mode == 0x18) {
    // In mode 0x18 the password must arrive with a terminating zero byte, which is removed before
    // comparing. Mode 0x08 compares the bytes exactly as sent.
    if (typed.empty() || typed.back() != '\0') return Check(reply, kInvalidFieldInList);
    typed.pop_back();
  } else if (mode != 0x08) {
    return Check(reply, kInvalidFieldInCdb);
  }
  // Set before the comparison, so a refused password still counts as transferred.
  reply.moved = n;
  if (cartridge->refuseUnlock || typed != cartridge->password)
    return Check(reply, kInvalidFieldInList);
  // Only one bit is added and the others are kept: a protection value of 3 becomes 11.
  cartridge->protection |= 8;
  return kStatusDone;
}

int SimulatedDrive::StartStop(const ExecuteRequest& r, ExecuteReply& reply) {
  const bool start = (r.cdb[4] & 1) != 0;
  const bool loadEject = (r.cdb[4] & 2) != 0;
  // Only load/eject without start removes the cartridge, so a byte value of 2 ejects and 3 merely
  // starts. Ejecting an empty drive succeeds unless removal is prevented.
  if (loadEject && !start) {
    if (prevented) return Check(reply, kRemovalPrevented);
    std::optional<SimCartridge> out = Remove();
    // With a negative delay the cartridge is discarded here. Otherwise it is kept with the time of
    // the eject, for ReinsertWhenDue to pick up.
    if (reinsertSeconds >= 0 && out) {
      ejected_ = std::move(out);
      ejectedAt_ = now();
    }
    return kStatusDone;
  }
  if (!cartridge) return Check(reply, kNoMedium);
  spinning = start;
  return kStatusDone;
}

int SimulatedDrive::MediumTransfer(const ExecuteRequest& r, ExecuteReply& reply) {
  if (!cartridge) return Check(reply, kNoMedium);
  if (!spinning) return Check(reply, kNotSpinning);
  if (r.cdbLength < 10) return Check(reply, kInvalidFieldInCdb);
  const uint8_t op = r.cdb[0];
  const uint32_t lba = ReadBig(r.cdb + 2, 4);
  const uint32_t count = ReadBig(r.cdb + 7, 2);
  // The sum is done in 64 bits so that a high address cannot wrap around. With lastSector 99, a
  // start of 98 allows two sectors (100 <= 100) but not three.
  if (static_cast<uint64_t>(lba) + count > static_cast<uint64_t>(cartridge->lastSector) + 1)
    return Check(reply, kLbaOutOfRange);
  // Verify (0x2F) touches the same sectors and faults but moves no data, so it needs no buffer.
  const bool hasData = op != 0x2F;
  if (hasData && (!r.buffer || r.length < count * kSectorSize))
    return Check(reply, kInvalidFieldInCdb);
  if (op == 0x2A && cartridge->Protected()) return Check(reply, kWriteProtected);

  const uint8_t opBit = op == 0x28 ? kFaultRead : (op == 0x2A ? kFaultWrite : kFaultVerify);
  const bool retries = readRetries > 0;
  const bool early = (recoveryByte & 0x08) != 0;
  ScsiResult recovered = kScsiGood;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t sector = lba + i;
    auto it = cartridge->faults.find(sector);
    if (it != cartridge->faults.end() && (it->second.ops & opBit)) {
      SimFault& f = it->second;
      // Lets that many matching accesses pass before the fault takes effect: with skip at 2, the
      // third one is hit. Operations outside the fault's mask do not use up the count.
      if (f.skip > 0) {
        --f.skip;
      } else {
        bool fails = false;
        switch (f.kind) {
          case SimFaultKind::Timeout:
            // A timeout leaves at once without sense. Sectors handled earlier in the command stay
            // transferred.
            return kStatusPending;
          case SimFaultKind::Hard:
            fails = true;
            break;
          case SimFaultKind::ChunkOnly:
            // Fails only as part of a longer transfer, so reading the same sector alone succeeds.
            fails = count > 1;
            break;
          case SimFaultKind::Soft:
            fails = !retries;
            break;
          case SimFaultKind::SoftEarly:
            fails = !early;
            break;
          case SimFaultKind::Relocatable:
            fails = !retries;
            if (!fails) {
              // With retries on, the sector is treated as moved to a spare, which costs one from
              // the first pool, for reads and verifies as well as writes. An empty pool turns this
              // into an error and leaves the fault in place.
              int& pool = cartridge->pool1;
              if (pool <= 0) return Check(reply, kNoSpareLocation);
              --pool;
            }
            break;
        }
        // The command stops at the bad sector, and moved covers only those before it: a fault in
        // the third of four leaves two sectors counted.
        if (fails) return Check(reply, f.sense);
        // A relocated sector is good from now on, so its fault is removed. That ends the life of
        // both it and f, so neither may be used afterwards in this pass.
        if (f.kind == SimFaultKind::Relocatable)
          cartridge->faults.erase(it);
        else if (f.reportKey1)
          recovered = f.kind == SimFaultKind::SoftEarly ? 0x180101 : kRecoveredWithRetries;
      }
    }
    if (op == 0x28) cartridge->ReadSector(sector, r.buffer + i * kSectorSize);
    if (op == 0x2A) cartridge->WriteSector(sector, r.buffer + i * kSectorSize);
    if (hasData) reply.moved += kSectorSize;
  }
  // Recovered errors are reported only after all sectors are done, so the caller gets a check
  // condition along with complete data. If several sectors recovered, the last one decides the
  // code.
  if (recovered != kScsiGood) return Check(reply, recovered);
  return kStatusDone;
}

uint32_t SimulatedTransport::SupportInfo() {
  return (static_cast<uint32_t>(supportStatus) << 8) |
         static_cast<uint32_t>(std::min<size_t>(adapters.size(), 255));
}

int SimulatedTransport::AdapterInquiry(int adapter, AdapterInfo& info) {
  if (adapter < 0 || adapter >= static_cast<int>(adapters.size())) return 0x81;
  info.count = static_cast<int>(adapters.size());
  info.identifier = adapters[adapter].identifier.substr(0, 16);
  info.maxTransfer = adapters[adapter].maxTransfer;
  return kStatusDone;
}

int SimulatedTransport::DeviceType(int adapter, int target) {
  return Drive(adapter, target) ? kStatusDone : kStatusNoDevice;
}

int SimulatedTransport::Execute(const ExecuteRequest& request, ExecuteReply& reply) {
  SimCommand entry;
  entry.adapter = request.adapter;
  entry.target = request.target;
  // A negative length is treated as zero, which gives an empty command in the log.
  entry.cdb.assign(request.cdb, request.cdb + std::max(request.cdbLength, 0));
  entry.length = request.length;
  // Outgoing data is copied only if the log or the callback will see it, and also for commands
  // that are refused below.
  if ((keepLog || afterCommand) && request.direction == DataDirection::Out && request.buffer)
    entry.dataOut.assign(request.buffer, request.buffer + request.length);

  SimulatedDrive* drive = Drive(request.adapter, request.target);
  const SimAdapter* adapter = drive ? &adapters[static_cast<size_t>(request.adapter)] : nullptr;
  const bool medium = request.cdbLength > 0 &&
                      (request.cdb[0] == 0x28 || request.cdb[0] == 0x2A || request.cdb[0] == 0x2F);
  const bool moves = request.direction != DataDirection::None;
  // Refusals happen before the drive sees the command, so they neither clear its attention nor use
  // up a fault's skip count. A limit of zero means none. maxTransfer is what AdapterInquiry
  // announces, while acceptLimit is enforced without being announced there. Commands without a
  // data phase are exempt.
  if (!drive)
    entry.status = kStatusNoDevice;
  else if (moves && ((adapter->maxTransfer && request.length > adapter->maxTransfer) ||
                     (adapter->acceptLimit && request.length > adapter->acceptLimit) ||
                     (medium && adapter->refuseMediumTransfers)))
    entry.status = kStatusBufferTooBig;
  else
    entry.status = drive->Execute(request, reply);
  // Sense is packed only for kStatusError, the status with which the drive's handlers return
  // sense.
  if (entry.status == kStatusError) entry.result = ComposeSenseResult(reply.sense, kSenseLength);
  if (keepLog) log.push_back(entry);
  // Runs after logging and before the caller gets the status, so a callback can change drives
  // between two commands.
  if (afterCommand) afterCommand(entry);
  return entry.status;
}

SimAdapter& SimulatedTransport::AddAdapter(std::string identifier, uint32_t maxTransfer) {
  SimAdapter& a = adapters.emplace_back();
  a.identifier = std::move(identifier);
  a.maxTransfer = maxTransfer;
  return a;
}

// Adapters up to the requested index are created as needed, so adapter 2 on an empty transport
// adds three. A drive already at that target is destroyed and replaced.
SimulatedDrive& SimulatedTransport::AddDrive(int adapter, int target, SimDriveConfig config) {
  while (static_cast<int>(adapters.size()) <= adapter) AddAdapter();
  auto& slot = adapters[static_cast<size_t>(adapter)].drives[target];
  slot = std::make_unique<SimulatedDrive>(std::move(config));
  int drives = 0;
  for (const SimAdapter& a : adapters) drives += static_cast<int>(a.drives.size());
  // The new drive is already in the count, so the first one is named sdb. The cap at 25 keeps the
  // letter from going past z.
  slot->diskName = "sd" + std::string(1, static_cast<char>('a' + std::min(drives, 25)));
  return *slot;
}

SimulatedDrive* SimulatedTransport::Drive(int adapter, int target) {
  if (adapter < 0 || adapter >= static_cast<int>(adapters.size())) return nullptr;
  auto& drives = adapters[static_cast<size_t>(adapter)].drives;
  const auto it = drives.find(target);
  return it == drives.end() ? nullptr : it->second.get();
}

// Returns copies in the order the commands were logged, including refused ones. Commands run while
// keepLog was off do not appear.
std::vector<SimCommand> SimulatedTransport::Commands(uint8_t opcode) const {
  std::vector<SimCommand> out;
  for (const SimCommand& c : log)
    if (!c.cdb.empty() && c.cdb[0] == opcode) out.push_back(c);
  return out;
}

}  // namespace krt
