/*
 * Checks the simulated drive by sending it commands through ScsiLayer, then comparing the result
 * with the state of the cartridge inside. Most tests share Rig, which connects the layer to one
 * drive at adapter 0, target 0. Faults, spare pools and protection are set on a SimCartridge that
 * is handed over by value, so later checks look at rig.drive->cartridge and not at the local copy.
 * The reinsertion test builds its drive from a text description instead and moves time with a
 * clock of its own.
 */
#include "cartridge_tester/simulated_drive.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "cartridge_tester/drive_description.h"
#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/tester_state.h"

namespace krt {
namespace {
namespace simulated_drive_test {

// The member order matters: scsi is built from state and sim, so both must be declared before it.
struct Rig {
  TesterState state;
  SimulatedTransport sim;
  ScsiLayer scsi{state, sim};
  SimulatedDrive* drive = nullptr;

  explicit Rig(SimCartridge c = {}) {
    drive = &sim.AddDrive(0, 0);
    drive->Insert(std::move(c));
    // Insert leaves a medium change to be reported; cleared here so that a test's first command
    // gets its own answer.
    drive->unitAttention = false;
    scsi.LoadAspi();
    scsi.ScanZipDrives();
    state.currentDrive = {0, 0};
  }
  // The byte length follows from count, so data must hold count * 512 bytes: two sectors need
  // 1024.
  ScsiResult Transfer(uint8_t op, uint32_t lba, uint16_t count, uint8_t* data) {
    uint8_t cdb[10];
    ScsiLayer::MakeCdb10(cdb, op, lba, count);
    return scsi.ScsiCommand(0, 0, cdb, data, count * kSectorSize);
  }
};

TEST(KrtSimulatedDrive, MediumReadsBackWhatWasWritten) {
  Rig rig;
  const uint64_t before = rig.drive->cartridge->Hash();
  std::vector<uint8_t> original(2 * kSectorSize), pattern(2 * kSectorSize, 0x5A),
      back(2 * kSectorSize);
  EXPECT_EQ(rig.Transfer(kOpRead10, 10, 2, original.data()), 0u);
  EXPECT_EQ(original[0], SimCartridge::DefaultByte(10, 0));
  EXPECT_EQ(rig.Transfer(kOpWrite10, 10, 2, pattern.data()), 0u);
  EXPECT_NE(rig.drive->cartridge->Hash(), before);
  EXPECT_EQ(rig.drive->cartridge->sectors.size(), 2u);
  EXPECT_EQ(rig.Transfer(kOpRead10, 10, 2, back.data()), 0u);
  EXPECT_EQ(back, pattern);
  // A sector given its default bytes back is held no more, one byte off is.
  original[kSectorSize + 511] ^= 1;
  // The flipped byte is number 1023 of the buffer, the last one of sector 11. Sector 10 gets
  // exactly its default bytes and is dropped, while 11 stays.
  EXPECT_EQ(rig.Transfer(kOpWrite10, 10, 2, original.data()), 0u);
  EXPECT_EQ(rig.drive->cartridge->sectors.size(), 1u);
  EXPECT_EQ(rig.drive->cartridge->sectors.count(11), 1u);
  original[kSectorSize + 511] ^= 1;
  // The second flip restores the byte, and only sector 11 is written, from the second half of the
  // buffer.
  EXPECT_EQ(rig.Transfer(kOpWrite10, 11, 1, original.data() + kSectorSize), 0u);
  EXPECT_TRUE(rig.drive->cartridge->sectors.empty());
  EXPECT_EQ(rig.drive->cartridge->Hash(), before);
  // Nothing of the commands is kept unless a test asks for the log.
  EXPECT_TRUE(rig.sim.log.empty());
  // Past the last sector.
  EXPECT_EQ(rig.Transfer(kOpRead10, 300, 2, back.data()), 0x210005u);
}

TEST(KrtSimulatedDrive, FaultsAnswerByRecoverySetting) {
  SimCartridge c;
  // A fault given only its kind reports kUnrecoveredRead, strikes reads and verifies, and does so
  // from the first matching command.
  c.faults[5] = {SimFaultKind::Soft};
  c.faults[6] = {SimFaultKind::SoftEarly};
  c.faults[7] = {SimFaultKind::Hard, 0x150404};
  c.faults[8] = {SimFaultKind::ChunkOnly, 0x110003};
  c.faults[9] = {SimFaultKind::Relocatable};
  c.faults[11] = {SimFaultKind::Timeout};
  Rig rig(c);
  uint8_t sector[2 * kSectorSize];
  rig.scsi.SetErrorRecovery(false, false, false);
  EXPECT_EQ(rig.Transfer(kOpRead10, 5, 1, sector), kUnrecoveredRead);
  EXPECT_EQ(rig.Transfer(kOpRead10, 6, 1, sector), kUnrecoveredRead);
  EXPECT_EQ(rig.Transfer(kOpRead10, 7, 1, sector), 0x150404u);
  // A ChunkOnly fault needs a transfer of several sectors, so reading the sector alone works.
  EXPECT_EQ(rig.Transfer(kOpRead10, 8, 1, sector), 0u);
  EXPECT_EQ(rig.Transfer(kOpRead10, 8, 2, sector), kUnrecoveredRead);
  EXPECT_EQ(rig.Transfer(kOpRead10, 9, 1, sector), kUnrecoveredRead);
  EXPECT_EQ(rig.Transfer(kOpRead10, 11, 1, sector), kScsiPending);
  // Retries are now on but early recovery is still off: the Soft sector reads, the SoftEarly one
  // still fails and the Hard one never changes.
  rig.scsi.SetErrorRecovery(true, false, false);
  EXPECT_EQ(rig.Transfer(kOpRead10, 5, 1, sector), 0u);
  EXPECT_EQ(rig.Transfer(kOpRead10, 6, 1, sector), kUnrecoveredRead);
  EXPECT_EQ(rig.Transfer(kOpRead10, 7, 1, sector), 0x150404u);
  // This read succeeds and also moves the sector, taking pool1 from 126 to 125.
  EXPECT_EQ(rig.Transfer(kOpRead10, 9, 1, sector), 0u);
  EXPECT_EQ(rig.drive->cartridge->pool1, 125);  // moved to a spare
  // Sector 9 failed under this same setting before, so success now shows that the move removed its
  // fault.
  rig.scsi.SetErrorRecovery(false, false, false);
  EXPECT_EQ(rig.Transfer(kOpRead10, 9, 1, sector), 0u);  // for good
  rig.scsi.SetErrorRecovery(true, true, true);
  EXPECT_EQ(rig.Transfer(kOpRead10, 6, 1, sector), 0u);
}

TEST(KrtSimulatedDrive, RelocationFailsWithEmptyPool) {
  SimCartridge c;
  // Retries alone cannot save a Relocatable sector without a spare. pool2 still has its 126, so
  // the error also shows that relocation does not draw on it.
  c.pool1 = 0;
  c.faults[3] = {SimFaultKind::Relocatable};
  Rig rig(c);
  uint8_t sector[kSectorSize];
  rig.scsi.SetErrorRecovery(true, true, false);
  EXPECT_EQ(rig.Transfer(kOpRead10, 3, 1, sector), kNoSpareLocation);
}

TEST(KrtSimulatedDrive, WriteProtectionAndPassword) {
  SimCartridge c;
  // Protected() tests the low three bits and then bit 8: 3 is protected, while 11 (3 + 8) would
  // not be.
  c.protection = 3;
  c.password = "abc";
  Rig rig(c);
  uint8_t sector[kSectorSize] = {};
  EXPECT_EQ(rig.Transfer(kOpWrite10, 0, 1, sector), kWriteProtected);
  uint8_t wrong[] = {'x', 'y', 'z'};
  // Byte 4 holds the password length and must agree with the data length passed to ScsiCommand.
  const uint8_t unlock[6] = {kOpProtection, 0x08, 0, 0, 3, 0};
  EXPECT_NE(rig.scsi.ScsiCommand(0, 0, unlock, wrong, 3), 0u);
  // The password is three characters; a zero pads it to four bytes and must not count as part of
  // it.
  uint8_t right[] = {'a', 'b', 'c', 0};
  const uint8_t padded[6] = {kOpProtection, 0x18, 0, 0, 4, 0};
  EXPECT_EQ(rig.scsi.ScsiCommand(0, 0, padded, right, 4), 0u);
  EXPECT_EQ(rig.Transfer(kOpWrite10, 0, 1, sector), 0u);
}

TEST(KrtSimulatedDrive, EjectHonoursPreventAndAttentionFollowsInsert) {
  Rig rig;
  rig.scsi.PreventRemoval();
  const uint8_t eject[6] = {kOpStartStop, 1, 0, 0, 2, 0};
  // The raw command runs into the prevention and is refused. EjectMedium below succeeds although
  // the test never lifts the prevention itself.
  EXPECT_EQ(rig.scsi.ScsiCommand(0, 0, eject, nullptr, 0), 0x530205u);
  EXPECT_TRUE(rig.drive->cartridge);
  EXPECT_EQ(rig.scsi.EjectMedium(0, 0), 0u);
  EXPECT_FALSE(rig.drive->cartridge);
  uint8_t sector[kSectorSize];
  EXPECT_EQ(rig.Transfer(kOpRead10, 0, 1, sector), kNoMedium);
  uint8_t status[72];
  EXPECT_EQ(rig.scsi.VendorStatus(0, 0, 2, status, 72), 0u);
  EXPECT_EQ(status[3], 4);  // no cartridge

  rig.drive->Insert(SimCartridge{});
  EXPECT_EQ(rig.scsi.VendorStatus(0, 0, 2, status, 72), 0u);
  // The status call returns 0 even though it met the medium change, so the change is visible only
  // in the layer and in the drive record's flags.
  EXPECT_TRUE(rig.scsi.LastWasMediumChange());
  EXPECT_TRUE(rig.state.driveTable.records[0].flags & DRIVE_MEDIA_CHANGED);
  EXPECT_EQ(rig.scsi.VendorStatus(0, 0, 2, status, 72), 0u);
  EXPECT_EQ(status[3], 2);
}

TEST(KrtSimulatedDrive, ReinsertBringsTheSameCartridgeBackAfterItsDelay) {
  for (const char* line : {"cartridge last=1000 reinsert=2", "cartridge last=1000 reinsert=2 stopped",
                           "cartridge last=1000"}) {
    std::istringstream in(std::string("adapter sim0 65536\ndrive zip target=0\n") + line + "\n");
    TesterState state;
    SimulatedTransport sim;
    // The read lambda takes the last log entry, so the log must be on.
    sim.keepLog = true;
    std::string error;
    ASSERT_TRUE(LoadDriveDescription(in, sim, error)) << error;
    SimulatedDrive* drive = sim.Drive(0, 0);
    uint64_t now = 5000;
    // The clock reads the local variable by reference, so adding to now passes time without
    // sleeping.
    drive->now = [&now] { return now; };
    drive->unitAttention = false;
    std::vector<uint8_t> pattern(kSectorSize, 0xA5), back(kSectorSize);
    // Data unlike the default bytes proves later that the same cartridge came back, not a fresh
    // one.
    drive->cartridge->WriteSector(7, pattern.data());
    ScsiLayer scsi(state, sim);
    auto read = [&] {
      uint8_t cdb[10];
      ScsiLayer::MakeCdb10(cdb, kOpRead10, 7, 1);
      scsi.ScsiCommand(0, 0, cdb, back.data(), kSectorSize);
      return sim.log.back().result;
    };
    const uint8_t eject[6] = {kOpStartStop, 1, 0, 0, 2, 0};
    EXPECT_EQ(scsi.ScsiCommand(0, 0, eject, nullptr, 0), 0u);
    const bool reinserts = std::string(line).find("reinsert") != std::string::npos;
    // Ejected at 5000 with a delay of 2 seconds, the cartridge is due at 7000: at 6999 it is still
    // out, and one millisecond later it is back.
    now += 1999;
    EXPECT_EQ(read(), kNoMedium) << line;
    now += 1;
    if (!reinserts) {
      now += 100000;
      EXPECT_EQ(read(), kNoMedium) << line;
      continue;
    }
    // The first command after the return reports the change; only the next one shows whether the
    // medium spins.
    EXPECT_EQ(read(), kMediumChanged) << line;
    const bool stopped = std::string(line).find("stopped") != std::string::npos;
    EXPECT_EQ(read(), stopped ? 0x040202u : 0u) << line;
    if (!stopped) {
      EXPECT_EQ(back, pattern) << line;
    }
    // Every eject starts the delay again.
    EXPECT_EQ(scsi.ScsiCommand(0, 0, eject, nullptr, 0), 0u);
    // The clock still stands at 7000, so a delay counted from the first eject would already have
    // brought the cartridge back.
    EXPECT_EQ(read(), kNoMedium) << line;
  }
}

TEST(KrtSimulatedDrive, HookSeesEveryCommand) {
  Rig rig;
  int seen = 0;
  // Set after Rig's scan, so only the two reads are counted. The hook runs once a command is done:
  // the first read still succeeds and the second finds no cartridge.
  rig.sim.afterCommand = [&](const SimCommand& c) {
    ++seen;
    if (c.cdb[0] == kOpRead10) rig.drive->Remove();
  };
  uint8_t sector[kSectorSize];
  EXPECT_EQ(rig.Transfer(kOpRead10, 0, 1, sector), 0u);
  EXPECT_EQ(rig.Transfer(kOpRead10, 0, 1, sector), kNoMedium);
  EXPECT_EQ(seen, 2);
}

}  // namespace simulated_drive_test
}  // namespace
}  // namespace krt
