/*
 * Exercises the SG_IO transport without hardware, mostly through the ScsiLayer that sits on top of
 * it. A temporary directory tree stands in for sysfs and /dev, and a callable stands in for the
 * ioctl. The tree must be complete before the transport is constructed, since the scan happens in
 * the constructor. The fake is installed afterwards, records each request and plays back the
 * outcome set in its fields. The tests then compare the layer's packed results and the recorded
 * headers.
 */
#include "cartridge_tester/sg_transport.h"

#include <gtest/gtest.h>
#include <scsi/sg.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/tester_state.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace krt {
namespace {
namespace sg_transport_test {

// A sysfs and /dev tree in a fresh temporary folder; device nodes are plain
// files that open read-write.
class SysfsTree {
 public:
  SysfsTree() {
    fs::create_directories(root_ / "sys/class/scsi_generic");
    fs::create_directories(root_ / "sys/class/scsi_host");
    fs::create_directories(root_ / "dev");
  }

  void Host(const std::string& name, const std::string& procName) {
    fs::create_directories(root_ / "sys/class/scsi_host" / name);
    // An empty procName leaves the host directory without a proc_name file, which makes the scan
    // skip that host.
    if (!procName.empty()) Write("sys/class/scsi_host/" + name + "/proc_name", procName + "\n");
  }
  // An sg node whose device link ends in address; disk names a block device.
  void Sg(const std::string& sg, const std::string& address, const std::string& disk = "",
          const std::string& maxKb = "", bool node = true) {
    const fs::path device = root_ / "sys/devices" / address;
    fs::create_directories(device);
    fs::create_directories(root_ / "sys/class/scsi_generic" / sg);
    // The link target is relative to the sg directory: three steps up lead from
    // sys/class/scsi_generic/sgN to sys, then down into devices. Resolving it must end in the
    // address, because the scan parses that last component.
    fs::create_directory_symlink(fs::path("../../../devices") / address,
                                 root_ / "sys/class/scsi_generic" / sg / "device");
    if (!disk.empty()) {
      fs::create_directories(device / "block" / disk / "queue");
      Write("sys/devices/" + address + "/block/" + disk + "/queue/max_hw_sectors_kb", maxKb);
    }
    // Without the node the device still appears in the scan, but opening it fails.
    if (node) Write("dev/" + sg, "");
  }
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative) << text;
  }
  std::string Sys() const { return (root_ / "sys").string(); }
  std::string Dev() const { return (root_ / "dev").string() + "/"; }
  const fs::path& Root() const { return root_; }

 private:
  // The folder must be declared before root_, which is initialised from it.
  vorlan::test::TempFolder folder_{"krt-sg"};
  const fs::path root_ = folder_.Root();
};

// A fake SG_IO that answers INQUIRY as a Zip drive and can be told what to
// report for everything else.
struct FakeIoctl {
  int result = 0;
  int error = 0;
  uint8_t status = 0;
  uint16_t host = 0;
  uint16_t driver = 0;
  std::vector<uint8_t> sense;
  int resid = 0;
  sg_io_hdr last{};
  std::vector<uint8_t> lastCdb;
  int calls = 0;

  int operator()(int, sg_io_hdr* h) {
    ++calls;
    // The header is copied before any reply field is set, so last shows the request as sent. Its
    // pointers refer to the caller's buffers and must not be followed after the call, hence the
    // separate copy of the command bytes.
    last = *h;
    lastCdb.assign(h->cmdp, h->cmdp + h->cmd_len);
    // INQUIRY gets a drive identity only while no failure is configured; with result or status set
    // it takes the same path as other commands. The 15 bytes copied are the vendor padded to 8
    // plus a 7-character product.
    if (h->cmdp[0] == 0x12 && result == 0 && status == 0) {
      auto* data = static_cast<uint8_t*>(h->dxferp);
      std::memset(data, ' ', h->dxfer_len);
      data[2] = 2;
      std::memcpy(data + 8, "IOMEGA  ZIP 100", 15);
      h->resid = 0;
      return 0;
    }
    if (result < 0) {
      // Execute reads errno after a negative return, so the fake has to set it as the real call
      // would.
      errno = error;
      return -1;
    }
    h->status = status;
    h->host_status = host;
    h->driver_status = driver;
    h->resid = resid;
    // Like the kernel, it writes no more sense than the caller's buffer holds and reports the
    // count written.
    const size_t n = std::min<size_t>(sense.size(), h->mx_sb_len);
    if (n) std::memcpy(h->sbp, sense.data(), n);
    h->sb_len_wr = static_cast<unsigned char>(n);
    return 0;
  }
};

// Hosts 0 and 3 are the only usable ones and become adapters 0 and 1. Each remaining entry breaks
// one scan rule and must vanish without disturbing the others.
TEST(KrtSgTransport, HostsBecomeAdaptersAndDevicesTargets) {
  SysfsTree tree;
  tree.Host("host0", "ppa");
  tree.Host("host3", "aic7xxx");
  tree.Host("hostX", "bogus");  // garbled name
  tree.Host("host7", "");       // no proc_name
  tree.Sg("sg0", "0:0:5:0", "sdb", "32\n");
  tree.Sg("sg1", "3:0:2:0", "sdc", "512");
  tree.Sg("sg5", "3:0:4:0", "sdd", "128");
  tree.Sg("sg2", "garbage");
  tree.Sg("sg3", "3:0:20:0");                // target above 15
  tree.Sg("sg4", "3:1:1:0");                 // another channel
  tree.Sg("sgx", "3:0:6:0");                 // not an sg name
  tree.Sg("sg6", "3:0:7:0", "sde", "lots");  // garbled limit is ignored
  tree.Sg("sg8", "9:0:1:0");                 // unknown host
  SgTransport sg(tree.Sys(), tree.Dev());
  FakeIoctl fake;
  // Passing a reference keeps the transport working on this object; a copy would leave the test's
  // own counters and recorded header untouched.
  sg.SetIoctl(std::ref(fake));

  TesterState state;
  ScsiLayer scsi(state, sg);
  ASSERT_EQ(scsi.LoadAspi(), 2);
  ASSERT_EQ(scsi.AspiHostAdapterInquiry(0), 0);
  EXPECT_EQ(scsi.LastAdapterInfo().identifier, "ppa");
  EXPECT_EQ(scsi.LastAdapterInfo().maxTransfer, 32u * 1024);
  ASSERT_EQ(scsi.AspiHostAdapterInquiry(1), 0);
  EXPECT_EQ(scsi.LastAdapterInfo().identifier, "aic7xxx");
  // Adapter 1 has disks limited to 512 and 128 kilobytes plus one unreadable limit, so the smaller
  // valid one counts.
  EXPECT_EQ(scsi.LastAdapterInfo().maxTransfer, 128u * 1024);
  EXPECT_NE(scsi.AspiHostAdapterInquiry(2), 0);
  EXPECT_EQ(sg.SgName(0, 5), "sg0");
  EXPECT_EQ(sg.SgName(1, 2), "sg1");
  EXPECT_EQ(sg.SgName(1, 6), "");
  EXPECT_EQ(sg.SgName(1, 1), "");

  // The four are sg0 on adapter 0 and sg1, sg5 and sg6 on adapter 1; sg6 counts although its limit
  // was garbled.
  ASSERT_EQ(scsi.ScanZipDrives(), 4);
  EXPECT_EQ(state.driveTable.records[0].adapter, 0);
  EXPECT_EQ(state.driveTable.records[0].target, 5);
  EXPECT_EQ(state.driveTable.records[1].adapter, 1);
  EXPECT_EQ(state.driveTable.records[1].target, 2);
  EXPECT_EQ(state.oldParallelPortFlag, -1);
  scsi.CheckAspiDriverDates();
  EXPECT_EQ(state.aspiAttentionFlag, 0);
}

// The directory is removed before the transport is built, so the scan stops before it looks at the
// host. The call count confirms that no command is attempted.
TEST(KrtSgTransport, NoGenericDriverMeansNoLayer) {
  SysfsTree tree;
  fs::remove_all(tree.Root() / "sys/class/scsi_generic");
  tree.Host("host0", "ahci");
  SgTransport sg(tree.Sys(), tree.Dev());
  FakeIoctl fake;
  sg.SetIoctl(std::ref(fake));
  TesterState state;
  ScsiLayer scsi(state, sg);
  EXPECT_EQ(scsi.LoadAspi(), 0);
  EXPECT_EQ(state.aspiAttentionFlag, -1);
  EXPECT_EQ(fake.calls, 0);
}

// The scan finds the device, but its node does not exist, so the open fails. No fake is installed
// because the ioctl is never reached.
TEST(KrtSgTransport, ANodeThatDoesNotOpenIsNoDevice) {
  SysfsTree tree;
  tree.Host("host1", "usb-storage");
  tree.Sg("sg0", "1:0:0:0", "", "", /*node=*/false);
  SgTransport sg(tree.Sys(), tree.Dev());
  EXPECT_NE(sg.DeviceType(0, 0), kStatusDone);
  TesterState state;
  ScsiLayer scsi(state, sg);
  scsi.LoadAspi();
  EXPECT_EQ(scsi.ScanZipDrives(), 0);
  EXPECT_EQ(state.aspiUnusableFlag, -1);
}

// Sense results pack the additional code, its qualifier and the key: 0x11, 0x00 and 3 give
// 0x110003. Transport failures instead carry their status in the low byte under 0xFFFF00.
TEST(KrtSgTransport, OutcomesMapToResults) {
  struct Case {
    const char* what;
    int result, error;
    uint8_t status;
    uint16_t host, driver;
    std::vector<uint8_t> sense;
    ScsiResult expected;
  };
  std::vector<uint8_t> descriptor = {0x72, 0x03, 0x11, 0x00, 0, 0, 0, 0};
  std::vector<uint8_t> fixed(18, 0);
  fixed[0] = 0x70;
  fixed[2] = 0x05;
  fixed[12] = 0x24;
  // Several rows supply valid sense that must be ignored: busy is not a check condition, and host
  // and driver errors are decided before the SCSI status. The two-byte descriptor is too short to
  // hold a code, so it counts as no sense.
  const Case cases[] = {
      {"good", 0, 0, 0, 0, 0, {}, 0},
      {"good with sense flag", 0, 0, 0, 0, 0x08, {}, 0},
      {"host timeout", 0, 0, 0, 0x03, 0, {}, 0xFFFF00},
      {"driver timeout", 0, 0, 0, 0, 0x06, {}, 0xFFFF00},
      {"length refused", -1, EINVAL, 0, 0, 0, {}, 0xFFFFE6},
      {"no memory", -1, ENOMEM, 0, 0, 0, {}, 0xFFFFE6},
      {"other ioctl failure", -1, EIO, 0, 0, 0, {}, 0xFFFF00 | kStatusTransportFailed},
      {"descriptor sense", 0, 0, 0x02, 0, 0x08, descriptor, 0x110003},
      {"fixed sense", 0, 0, 0x02, 0, 0x08, fixed, 0x240005},
      {"check without sense", 0, 0, 0x02, 0, 0, {}, kScsiNoSense},
      {"short descriptor", 0, 0, 0x02, 0, 0, {0x72, 0x03}, kScsiNoSense},
      {"busy", 0, 0, 0x08, 0, 0, fixed, kScsiNoSense},
      {"host error", 0, 0, 0, 0x01, 0, fixed, kScsiNoSense},
      {"driver error", 0, 0, 0x02, 0, 0x04, fixed, kScsiNoSense},
  };
  // A new tree, transport and layer for each row keep cached descriptors and tester state from
  // carrying over. The command is a read, so the fake's INQUIRY shortcut does not apply.
  for (const Case& c : cases) {
    SysfsTree tree;
    tree.Host("host0", "ahci");
    tree.Sg("sg0", "0:0:1:0");
    SgTransport sg(tree.Sys(), tree.Dev());
    FakeIoctl fake;
    fake.result = c.result;
    fake.error = c.error;
    fake.status = c.status;
    fake.host = c.host;
    fake.driver = c.driver;
    fake.sense = c.sense;
    sg.SetIoctl(std::ref(fake));
    TesterState state;
    ScsiLayer scsi(state, sg);
    uint8_t buffer[512];
    uint8_t cdb[10];
    ScsiLayer::MakeCdb10(cdb, kOpRead10, 7, 1);
    EXPECT_EQ(scsi.ScsiCommand(0, 1, cdb, buffer, sizeof buffer), c.expected) << c.what;
  }
}

TEST(KrtSgTransport, RequestCarriesTimeoutDirectionAndLength) {
  SysfsTree tree;
  tree.Host("host0", "ahci");
  tree.Sg("sg0", "0:0:1:0");
  SgTransport sg(tree.Sys(), tree.Dev());
  FakeIoctl fake;
  fake.resid = 512;
  sg.SetIoctl(std::ref(fake));
  TesterState state;
  ScsiLayer scsi(state, sg);
  std::vector<uint8_t> buffer(4 * 512);
  uint8_t cdb[10];
  ScsiLayer::MakeCdb10(cdb, kOpRead10, 0x01020304, 4);
  EXPECT_EQ(scsi.ScsiCommand(0, 1, cdb, buffer.data(), 2048), 0u);
  EXPECT_EQ(fake.last.timeout, 120000u);
  EXPECT_EQ(fake.last.dxfer_direction, SG_DXFER_FROM_DEV);
  EXPECT_EQ(fake.last.dxfer_len, 2048u);
  EXPECT_EQ(fake.last.cmd_len, 10);
  // The sector number is stored most significant byte first in bytes 2 to 5, and the count of 4 in
  // bytes 7 and 8.
  EXPECT_EQ(fake.lastCdb, (std::vector<uint8_t>{0x28, 0, 1, 2, 3, 4, 0, 0, 4, 0}));
  EXPECT_EQ(scsi.LastMoved(), 1536u);  // the residue did not arrive

  // VERIFY comes with the chunk's length but has no data phase.
  fake.resid = 0;
  ScsiLayer::MakeCdb10(cdb, kOpVerify10, 0, 4);
  EXPECT_EQ(scsi.ScsiCommand(0, 1, cdb, buffer.data(), 2048), 0u);
  EXPECT_EQ(fake.last.dxfer_direction, SG_DXFER_NONE);
  EXPECT_EQ(fake.last.dxfer_len, 0u);
  EXPECT_EQ(fake.last.dxferp, nullptr);

  ScsiLayer::MakeCdb10(cdb, kOpWrite10, 0, 4);
  // The result is not checked, since only the direction of the recorded request matters here.
  scsi.ScsiCommand(0, 1, cdb, buffer.data(), 2048);
  EXPECT_EQ(fake.last.dxfer_direction, SG_DXFER_TO_DEV);
}

// Uses the deferred form 0x73, which the outcome table does not cover, together with a nonzero
// qualifier, so that swapped code and qualifier bytes would show.
TEST(KrtSgTransport, DescriptorSenseBecomesFixed) {
  const uint8_t descriptor[] = {0x73, 0x04, 0x15, 0x02, 0, 0, 0, 0};
  uint8_t fixed[kSenseLength];
  ToFixedSense(descriptor, sizeof descriptor, fixed);
  EXPECT_EQ(fixed[0], 0x71);
  EXPECT_EQ(fixed[2], 0x04);
  EXPECT_EQ(fixed[12], 0x15);
  EXPECT_EQ(fixed[13], 0x02);
  EXPECT_EQ(ComposeSenseResult(fixed, kSenseLength), 0x150204u);
}

}  // namespace sg_transport_test
}  // namespace
}  // namespace krt
