/*
 * Checks ScsiLayer against two transports. ScriptedTransport gives one fixed status and sense,
 * which isolates the result encoding, while SimulatedTransport plays adapters and drives and logs
 * the commands it receives. Tests that need a scanned drive table call LoadAspi and ScanZipDrives
 * first, and the error recovery tests then set currentDrive, which the scan does not do. Where
 * commands are counted after a scan, the log is cleared in between.
 */
#include "cartridge_tester/scsi_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cartridge_tester/simulated_drive.h"

namespace krt {
namespace {
namespace scsi_layer_test {

using Bytes = std::vector<uint8_t>;

// Answers every command with one status and fixed sense bytes.
class ScriptedTransport : public ScsiTransport {
 public:
  bool LayerPresent() override { return true; }
  uint32_t SupportInfo() override { return 0x101; }
  int AdapterInquiry(int, AdapterInfo& info) override {
    info.count = 1;
    return kStatusDone;
  }
  int DeviceType(int, int) override { return kStatusDone; }
  int Execute(const ExecuteRequest&, ExecuteReply& reply) override {
    std::memcpy(reply.sense, sense, sizeof sense);
    return status;
  }
  int status = kStatusDone;
  uint8_t sense[kSenseLength] = {};
};

// Starts from the default drive, so a test spells out only the settings it depends on.
template <class Edit>
SimDriveConfig Config(Edit edit) {
  SimDriveConfig c;
  edit(c);
  return c;
}

// scsi is built from references to state and sim, so it must stay declared after both. The log is
// switched on because tests compare the commands in it.
struct Fixture {
  Fixture() { sim.keepLog = true; }
  TesterState state;
  SimulatedTransport sim;
  ScsiLayer scsi{state, sim};
};

TEST(KrtScsiCommand, EncodesStatusAndSenseIntoOneResult) {
  // ASC, ASCQ and key are packed from high to low: 0x11, 0x05 and 0x13 & 0x0F = 3 give 0x110503.
  // An error with all-zero sense must give 4, since 0 would read as success. Other statuses land
  // in the low byte of 0xFFFF00.
  struct Case {
    int status;
    uint8_t key, asc, ascq;
    ScsiResult expected;
  } cases[] = {
      {kStatusDone, 0, 0, 0, 0},
      {kStatusError, 0x13, 0x11, 0x05, 0x110503},  // only the key's low nibble
      {kStatusError, 0, 0, 0, kScsiNoSense},
      {kStatusError, 5, 0x26, 0x00, 0x260005},
      {kStatusPending, 0, 0, 0, 0xFFFF00},
      {kStatusBufferTooBig, 0, 0, 0, 0xFFFFE6},
      {0x82, 0, 0, 0, 0xFFFF82},
  };
  for (const Case& c : cases) {
    TesterState state;
    ScriptedTransport t;
    t.status = c.status;
    // 0x70 marks fixed-format sense, with the key in byte 2, ASC in byte 12 and ASCQ in byte 13.
    t.sense[0] = 0x70;
    t.sense[2] = c.key;
    t.sense[12] = c.asc;
    t.sense[13] = c.ascq;
    ScsiLayer scsi(state, t);
    const uint8_t cdb[6] = {0x1B, 1, 0, 0, 1, 0};
    EXPECT_EQ(scsi.ScsiCommand(0, 0, cdb, nullptr, 0), c.expected) << std::hex << c.expected;
  }
}

TEST(KrtScsiCommand, MediumChangeMarksOnlyAKnownDrive) {
  TesterState state;
  state.driveTable.count = 2;
  state.driveTable.records[0] = {0, 3, 0};
  state.driveTable.records[1] = {1, 4, DRIVE_JAZ};
  ScriptedTransport t;
  t.status = kStatusError;
  // Key 6 with ASC 0x28 composes to 0x280006, the medium-changed result, which ScsiCommand reports
  // as 0.
  t.sense[2] = 6;
  t.sense[12] = 0x28;
  ScsiLayer scsi(state, t);
  const uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
  EXPECT_EQ(scsi.ScsiCommand(1, 4, cdb, nullptr, 0), 0u);
  EXPECT_TRUE(scsi.LastWasMediumChange());
  EXPECT_EQ(state.driveTable.records[1].flags, DRIVE_JAZ | DRIVE_MEDIA_CHANGED);
  EXPECT_EQ(state.driveTable.records[0].flags, 0u);
  // A pair outside the table (attention during the scan) marks nothing.
  EXPECT_EQ(scsi.FindDriveRecord(2, 2), nullptr);
  EXPECT_EQ(scsi.ScsiCommand(2, 2, cdb, nullptr, 0), 0u);
  EXPECT_EQ(state.driveTable.records[0].flags, 0u);
  EXPECT_EQ(state.driveTable.records[1].flags, DRIVE_JAZ | DRIVE_MEDIA_CHANGED);
}

// 0x2F shows that a command can carry a transfer count and still move no data; 0x25 is not in the
// table and gets length 0.
TEST(KrtScsiCommand, CommandTableGivesLengthAndDirection) {
  EXPECT_EQ(ScsiLayer::GetCdbLayout(0x12).length, 6);
  EXPECT_EQ(ScsiLayer::GetCdbLayout(0x12).direction, DataDirection::In);
  EXPECT_EQ(ScsiLayer::GetCdbLayout(0x2A).length, 10);
  EXPECT_EQ(ScsiLayer::GetCdbLayout(0x2A).direction, DataDirection::Out);
  EXPECT_EQ(ScsiLayer::GetCdbLayout(0x2F).direction, DataDirection::None);
  EXPECT_EQ(ScsiLayer::GetCdbLayout(0x0C).direction, DataDirection::Out);
  EXPECT_EQ(ScsiLayer::GetCdbLayout(0x25).length, 0);
}

TEST(KrtScsiCommand, CdbsAreByteExact) {
  Fixture f;
  SimulatedDrive& d = f.sim.AddDrive(0, 1);
  SimCartridge c;
  // The last sector lies beyond the 128 sectors read from 0x01020304 below, so that read is within
  // the cartridge.
  c.lastSector = 0x01100000;
  d.Insert(c);
  d.unitAttention = false;
  f.state.driveTable.count = 1;
  f.state.driveTable.records[0] = {0, 1, 0};
  f.state.currentDrive = {0, 1};

  uint8_t status[72];
  f.scsi.VendorStatus(0, 1, 2, status, sizeof status);
  uint8_t cdb[10];
  ScsiLayer::MakeCdb10(cdb, kOpRead10, 0x01020304, 128);
  // 128 sectors of 512 bytes make 65536 bytes; the CDB counts sectors, 0x0080 in bytes 7 and 8.
  std::vector<uint8_t> data(128 * 512);
  EXPECT_EQ(f.scsi.ScsiCommand(0, 1, cdb, data.data(), static_cast<uint32_t>(data.size())), 0u);
  EXPECT_EQ(f.scsi.LastMoved(), data.size());
  f.scsi.StartUnit(0, 1);
  f.scsi.PreventRemoval();
  f.scsi.AllowRemovalAll();
  f.scsi.EjectMedium(0, 1);

  // The first of the two equal 0x1E commands that allow removal comes from AllowRemovalAll, which
  // has one drive in its table, the second from EjectMedium before it unloads.
  const std::vector<Bytes> expected = {
      {0x06, 0x00, 0x02, 0x00, 0x48, 0x00},
      {0x28, 0x00, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x00},
      {0x1B, 0x01, 0x00, 0x00, 0x01, 0x00},
      {0x1E, 0x00, 0x00, 0x00, 0x01, 0x00},
      {0x1E, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0x1E, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0x1B, 0x01, 0x00, 0x00, 0x02, 0x00},
  };
  ASSERT_EQ(f.sim.log.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(f.sim.log[i].cdb, expected[i]) << i;
  EXPECT_FALSE(d.cartridge.has_value());
}

TEST(KrtLoadAspi, LayerStatusesSetTheFlags) {
  {
    Fixture f;
    f.sim.present = false;
    EXPECT_EQ(f.scsi.LoadAspi(), 0);
    EXPECT_EQ(f.state.aspiAttentionFlag, -1);
    EXPECT_FALSE(f.state.layerLoaded);
  }
  {
    Fixture f;
    f.sim.AddAdapter();
    f.sim.supportStatus = kStatusInitFailed;
    EXPECT_EQ(f.scsi.LoadAspi(), 0);
    EXPECT_EQ(f.state.aspiUnusableFlag, -1);
    EXPECT_EQ(f.state.aspiAttentionFlag, 0);
  }
  {
    Fixture f;
    f.sim.AddAdapter();
    // Neither done nor a failed initialisation, so it must raise the attention flag rather than
    // the unusable one.
    f.sim.supportStatus = 0x80;
    EXPECT_EQ(f.scsi.LoadAspi(), 0);
    EXPECT_EQ(f.state.aspiAttentionFlag, -1);
  }
  {
    Fixture f;
    f.sim.AddAdapter();
    f.sim.AddAdapter();
    EXPECT_EQ(f.scsi.LoadAspi(), 2);
    EXPECT_TRUE(f.state.layerLoaded);
  }
}

// Fifteen drives on adapter 0 and the first on adapter 1 fill the table. Target 7 is left out to
// show that a gap takes no record: record 7 holds target 8.
TEST(KrtScan, KeepsSixteenDrivesInAdapterAndTargetOrder) {
  Fixture f;
  for (int t = 0; t < 16; ++t)
    if (t != 7) f.sim.AddDrive(0, t);  // 15 drives on adapter 0
  f.sim.AddDrive(1, 2);
  f.sim.AddDrive(1, 9);  // the 17th
  EXPECT_EQ(f.scsi.LoadAspi(), 2);
  EXPECT_EQ(f.scsi.ScanZipDrives(), 16);
  const DriveTable& table = f.state.driveTable;
  ASSERT_EQ(table.count, 16);
  EXPECT_EQ(table.records[0].target, 0);
  EXPECT_EQ(table.records[7].target, 8);
  EXPECT_EQ(table.records[14].target, 15);
  EXPECT_EQ(table.records[15].adapter, 1);
  EXPECT_EQ(table.records[15].target, 2);
  // The scan ended at the 16th: the 17th was never asked.
  const auto inquiries = f.sim.Commands(kOpInquiry);
  ASSERT_FALSE(inquiries.empty());
  EXPECT_EQ(inquiries.back().adapter, 1);
  EXPECT_EQ(inquiries.back().target, 2);
  EXPECT_EQ(inquiries.back().cdb, (Bytes{0x12, 0x00, 0x00, 0x00, 0x60, 0x00}));
  EXPECT_EQ(f.state.aspiUnusableFlag, 0);
}

// Of the eight drives, targets 0, 1, 4 and 6 are kept. Target 5 answers with 20 bytes where 32 are
// needed, and target 8 answers the inquiry with an attention, which moves no data.
TEST(KrtScan, SelectsByVendorAndProductAndSetsFlags) {
  Fixture f;
  f.sim.AddAdapter("ppa", 32768);
  f.sim.AddDrive(0, 0);                                                    // Zip
  f.sim.AddDrive(0, 1, Config([&](SimDriveConfig& x) { x.jaz = true; }));  // Jaz
  f.sim.AddDrive(
      0, 2, Config([&](SimDriveConfig& x) { x.product = "CDROM"; }));  // right maker, other product
  f.sim.AddDrive(0, 3, Config([&](SimDriveConfig& x) { x.vendor = "ACME"; }));     // other maker
  f.sim.AddDrive(0, 4, Config([&](SimDriveConfig& x) { x.ansiVersion = 0; }));     // pads passwords
  f.sim.AddDrive(0, 5, Config([&](SimDriveConfig& x) { x.inquiryLength = 20; }));  // short reply
  f.sim.AddDrive(0, 6,
                 Config([&](SimDriveConfig& x) { x.product = "zip 250"; }));  // case is ignored
  SimulatedDrive& attention =
      f.sim.AddDrive(0, 8, Config([&](SimDriveConfig& x) { x.attentionOnInquiry = true; }));
  attention.Insert(SimCartridge{});
  ASSERT_EQ(f.scsi.LoadAspi(), 1);
  ASSERT_EQ(f.scsi.ScanZipDrives(), 4);
  const DriveTable& t = f.state.driveTable;
  EXPECT_EQ(t.records[0].target, 0);
  EXPECT_EQ(t.records[0].flags, 0u);
  EXPECT_EQ(t.records[1].flags, DRIVE_JAZ);
  EXPECT_EQ(t.records[2].target, 4);
  EXPECT_EQ(t.records[2].flags, DRIVE_PAD_PASSWORD);
  EXPECT_EQ(t.records[3].target, 6);
  EXPECT_EQ(f.state.oldParallelPortFlag, -1);
}

TEST(KrtScan, ParallelPortFlagNeedsTheDriverAndASmallLimit) {
  // The limit must be below 65536, so 65536 itself leaves the flag at 0, while 0, an unknown
  // limit, counts as small. The driver name is compared without case, and another driver never
  // raises the flag.
  struct Case {
    const char* identifier;
    uint32_t maxTransfer;
    int32_t flag;
  } cases[] = {{"ppa", 32768, -1}, {"IMM", 0, -1}, {"ppa", 65536, 0}, {"ahci", 1024, 0}};
  for (const Case& c : cases) {
    Fixture f;
    f.sim.AddAdapter(c.identifier, c.maxTransfer);
    f.sim.AddDrive(0, 6);
    f.scsi.LoadAspi();
    f.scsi.ScanZipDrives();
    EXPECT_EQ(f.state.oldParallelPortFlag, c.flag) << c.identifier << " " << c.maxTransfer;
  }
}

TEST(KrtScan, NoDriveMakesTheLayerUnusable) {
  Fixture f;
  f.sim.AddDrive(0, 3, Config([&](SimDriveConfig& x) { x.vendor = "OTHER"; }));
  f.scsi.LoadAspi();
  EXPECT_EQ(f.scsi.ScanZipDrives(), 0);
  EXPECT_EQ(f.state.aspiUnusableFlag, -1);
}

// pageLength is the page's own length byte, which leaves out its two header bytes.
struct RecoveryCase {
  bool jaz;
  uint8_t pageLength;
};

// The MODE SELECT data: header (4), block descriptor (8), page.
TEST(KrtErrorRecovery, WritesRecoveryByteAndRetryCounts) {
  const RecoveryCase cases[] = {{false, 6}, {false, 10}, {true, 6}, {true, 10}};
  for (const RecoveryCase& c : cases) {
    Fixture f;
    SimulatedDrive& d = f.sim.AddDrive(0, 2, Config([&](SimDriveConfig& x) {
                                         x.jaz = c.jaz;
                                         x.recoveryPageLength = c.pageLength;
                                       }));
    // Zeroed so that the values checked at the end can only come from the MODE SELECT.
    d.recoveryByte = 0;
    d.readRetries = d.writeRetries = 0;
    f.scsi.LoadAspi();
    f.scsi.ScanZipDrives();
    f.state.currentDrive = {0, 2};
    f.sim.log.clear();
    EXPECT_EQ(f.scsi.SetErrorRecovery(true, true, false), 0u);
    const auto selects = f.sim.Commands(kOpModeSelect6);
    ASSERT_EQ(selects.size(), 1u);
    // 20 or 24 bytes for page lengths 6 and 10. The page starts at 12, so data[14] is its recovery
    // byte, data[15] the read retry count and data[20] the write retry count.
    const uint8_t total = static_cast<uint8_t>(4 + 8 + 2 + c.pageLength);
    EXPECT_EQ(selects[0].cdb, (Bytes{0x15, 0x10, 0x00, 0x00, total, 0x00}));
    const Bytes& data = selects[0].dataOut;
    ASSERT_EQ(data.size(), total);
    EXPECT_EQ(data[0], 0);      // mode data length cleared
    EXPECT_EQ(data[12], 0x01);  // saveable bit cleared
    EXPECT_EQ(data[14], 0xC8);
    const uint8_t retries = c.jaz ? 100 : 22;
    EXPECT_EQ(data[15], retries);
    if (c.pageLength > 6) {
      EXPECT_EQ(data[20], retries);
    }
    EXPECT_EQ(d.readRetries, retries);
    // A 6-byte page ends before the write retry count, so the drive keeps its 0.
    EXPECT_EQ(d.writeRetries, c.pageLength > 6 ? retries : 0);
  }
}

TEST(KrtErrorRecovery, RecoveryByteFollowsTheSwitches) {
  // Retries choose only the count, 22 or 0 for this non-Jaz drive; the other two switches choose
  // only the recovery byte.
  struct Case {
    bool retries, early, post;
    uint8_t recovery, count;
  } cases[] = {{false, false, false, 0xC1, 0},
               {true, false, false, 0xC1, 22},
               {true, true, false, 0xC8, 22},
               {true, true, true, 0xCC, 22}};
  for (const Case& c : cases) {
    Fixture f;
    SimulatedDrive& d = f.sim.AddDrive(0, 0);
    f.scsi.LoadAspi();
    f.scsi.ScanZipDrives();
    f.state.currentDrive = {0, 0};
    EXPECT_EQ(f.scsi.SetErrorRecovery(c.retries, c.early, c.post), 0u);
    EXPECT_EQ(d.recoveryByte, c.recovery);
    EXPECT_EQ(d.readRetries, c.count);
  }
}

// The second try drops bit 0x08 and keeps the rest, so 0xC8 becomes 0xC0 and, with post set, 0xCC
// becomes 0xC4. Two MODE SENSE commands are expected because the first MODE SELECT altered the
// buffer.
TEST(KrtErrorRecovery, RefusedEarlyRecoveryIsSentAgainWithoutIt) {
  for (bool post : {false, true}) {
    Fixture f;
    SimulatedDrive& d =
        f.sim.AddDrive(0, 0, Config([&](SimDriveConfig& x) { x.refuseEarlyRecovery = true; }));
    f.scsi.LoadAspi();
    f.scsi.ScanZipDrives();
    f.state.currentDrive = {0, 0};
    f.sim.log.clear();
    EXPECT_EQ(f.scsi.SetErrorRecovery(true, true, post), 0u);
    const auto selects = f.sim.Commands(kOpModeSelect6);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].result, kInvalidFieldInList);
    EXPECT_EQ(selects[1].dataOut[14], post ? 0xC4 : 0xC0);
    EXPECT_EQ(f.sim.Commands(kOpModeSense6).size(), 2u);  // the page is read again
    EXPECT_EQ(d.recoveryByte, post ? 0xC4 : 0xC0);
  }
}

TEST(KrtErrorRecovery, LengthsFromTheDriveAreBounded) {
  // Mode data and descriptor lengths that point past the bytes that arrived.
  Bytes claims255(20, 0);
  claims255[0] = 255;
  claims255[3] = 8;
  claims255[12] = 1;
  claims255[13] = 6;
  Bytes descriptor250 = claims255;
  descriptor250[0] = 19;
  descriptor250[3] = 250;
  Bytes pagePastEnd = claims255;
  pagePastEnd[0] = 19;
  pagePastEnd[13] = 200;
  Bytes tiny = {3, 0, 0};
  Bytes fortyBytes(40, 0);  // 40 arrived but the header claims more
  fortyBytes[0] = 60;
  fortyBytes[3] = 8;
  fortyBytes[12] = 1;
  fortyBytes[13] = 10;
  // claims255 and fortyBytes hold a complete page and are stopped only in ModeSelect, where 256
  // exceeds 20 and 61 exceeds 40. The others fail in ReadRecoveryPage: descriptor250 puts the page
  // at 254, pagePastEnd needs 12 + 2 + 200 = 214 bytes, and tiny is shorter than the 4-byte
  // header. In each case no MODE SELECT may go out.
  for (const Bytes& reply : {claims255, descriptor250, pagePastEnd, tiny, fortyBytes}) {
    Fixture f;
    f.sim.AddDrive(0, 0, Config([&](SimDriveConfig& x) { x.modeSenseReply = reply; }));
    f.scsi.LoadAspi();
    f.scsi.ScanZipDrives();
    f.state.currentDrive = {0, 0};
    f.sim.log.clear();
    EXPECT_EQ(f.scsi.SetErrorRecovery(true, true, false), kScsiNoSense);
    EXPECT_TRUE(f.sim.Commands(kOpModeSelect6).empty());
  }
}

// The table still lists the drive after the simulator has lost it, so the second check finds a
// record that no longer answers and must raise the flag again.
TEST(KrtDriverCheck, AttentionStaysUnlessEveryDriveOpens) {
  Fixture f;
  f.sim.AddDrive(0, 0);
  f.scsi.LoadAspi();
  f.scsi.ScanZipDrives();
  f.scsi.CheckAspiDriverDates();
  EXPECT_EQ(f.state.aspiAttentionFlag, 0);
  f.sim.adapters[0].drives.clear();  // the node no longer opens
  f.scsi.CheckAspiDriverDates();
  EXPECT_EQ(f.state.aspiAttentionFlag, -1);
}

}  // namespace scsi_layer_test
}  // namespace
}  // namespace krt
