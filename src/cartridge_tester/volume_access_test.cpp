/*
 * Checks volume matching, locking and ejecting, first on simulated drives and then with
 * LinuxVolumes reading a made-up sysfs, device folder and mount table. The simulated tests go
 * through rig.access, which sees the volumes listed in the SimulatedDrive. One of the file-based
 * tests puts a VolumeAccess on top of LinuxVolumes, so that SCSI reads from the simulated
 * cartridge are compared with reads from plain files.
 */
#include "cartridge_tester/volume_access.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "cartridge_tester/krt_test_rig.h"
#include "cartridge_tester/linux_volumes.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace krt {
namespace {
namespace volume_access_test {

TEST(KrtVolumeAccess, MountedVolumeBlocksEjectAndLock) {
  Rig rig;
  SimulatedDrive& d = rig.sim.AddDrive(0, 1);
  d.Insert(SimCartridge{});
  // sdb4 is mounted and busy, so its unmounting fails; sdb1 is not mounted and must cause no
  // prompt.
  d.volumes = {{"sdb4", 32, 32, true, true}, {"sdb1", 2048, 2048, false, false}};
  rig.Start();
  rig.state.currentDrive = {0, 1};
  // Drops the commands sent during start-up, so the check below sees only those of the eject.
  rig.sim.log.clear();

  EXPECT_FALSE(rig.access.EjectCartridge(0, 1));
  EXPECT_TRUE(rig.sim.Commands(kOpStartStop).empty());
  EXPECT_TRUE(d.cartridge);
  ASSERT_EQ(rig.prompt.Count(PromptKind::UnmountFailed), 1);
  EXPECT_NE(rig.prompt.asked[0].text.find("sdb4"), std::string::npos);
  EXPECT_FALSE(rig.access.LockVolume(0, true));

  // The start-up eject is refused alike.
  rig.access.EjectAllCartridges();
  EXPECT_TRUE(d.cartridge);
  EXPECT_EQ(rig.prompt.Count(PromptKind::UnmountFailed), 2);

  // Once nothing holds it the volume is unmounted first, then ejected.
  d.volumes[0].busy = false;
  EXPECT_TRUE(rig.access.EjectCartridge(0, 1));
  // sdb1 is missing from this list because only mounted volumes are unmounted.
  EXPECT_EQ(rig.volumes.unmounted, std::vector<std::string>{"sdb4"});
  EXPECT_FALSE(d.cartridge);
}

TEST(KrtVolumeAccess, LockHoldsTheDiskUntilUnlock) {
  Rig rig;
  SimulatedDrive& d = rig.sim.AddDrive(0, 1);
  d.Insert(SimCartridge{});
  d.volumes = {{"sdb4", 32, 32, false, false}};
  rig.Start();
  rig.state.currentDrive = {0, 1};
  // The index -1, a search without a match, still locks the disk.
  EXPECT_TRUE(rig.access.LockVolume(-1, true));
  EXPECT_TRUE(d.diskLocked);
  rig.access.LockVolume(-1, false);
  EXPECT_FALSE(d.diskLocked);
}

TEST(KrtVolumeAccess, FindsTheMatchingVolume) {
  Rig rig;
  SimulatedDrive& d = rig.sim.AddDrive(0, 1);
  SimCartridge c;
  c.lastSector = 5000;
  d.Insert(c);
  // A SCSI drive with a unit attention pending answers a command with that condition instead of
  // data, which would spoil the first comparison.
  d.unitAttention = false;
  // sdb4 reports its start right; sdb3 reports 0 but begins 32 in.
  d.volumes = {{"sdb4", 96, 96}, {"sdb3", 0, 32}, {"sdb2", 64, 70}};
  rig.Start();
  rig.state.currentDrive = {0, 1};
  EXPECT_EQ(rig.access.FindDriveLetter(), 0);
  EXPECT_EQ(rig.access.VolumeName(0), "sdb4");
  d.volumes = {{"sdb3", 0, 32}, {"sdb2", 64, 70}};
  // The comparison at sector 0 fails and the second one, at 32, matches.
  EXPECT_EQ(rig.access.FindDriveLetter(), 0);
  EXPECT_EQ(rig.access.VolumeName(0), "sdb3");
  // No partition matches: the whole disk does (it starts at sector 0).
  d.volumes = {{"sdb2", 64, 70}};
  // sdb2 says 64 but its data begin at 70, and a start other than 0 gets no second try. The whole
  // disk is listed after it and so matches as index 1.
  EXPECT_EQ(rig.access.FindDriveLetter(), 1);
  EXPECT_EQ(rig.access.VolumeName(1), "sdb");
  EXPECT_EQ(rig.access.VolumeName(-1), "?");
  d.Remove();
  EXPECT_EQ(rig.access.FindDriveLetter(), -1);
}

// sysfs, /dev and a mount table in a fresh temporary folder; block devices
// are plain files holding the cartridge's sectors.
class VolumeTree {
 public:
  // The tree leads from sg1 to the disk sdb, which is removable, has a nonzero size and has
  // nothing mounted.
  VolumeTree() {
    fs::create_directories(root_ / "sys/class/scsi_generic/sg1/device/block/sdb");
    fs::create_directories(root_ / "sys/block/sdb");
    fs::create_directories(root_ / "dev");
    Write("sys/block/sdb/removable", "1\n");
    Write("sys/block/sdb/size", "602\n");
    Write("sys/block/sdb/dev", "8:16\n");
    Write("mountinfo", "");
  }
  // A second call with the same name overwrites the start and device number, which is how a test
  // changes them later.
  void Partition(const std::string& name, const std::string& start, const std::string& dev) {
    fs::create_directories(root_ / "sys/block/sdb" / name);
    Write("sys/block/sdb/" + name + "/start", start);
    Write("sys/block/sdb/" + name + "/dev", dev);
  }
  // Fills the device file with count sectors of the cartridge. The argument first decides where
  // the volume's data really begin, whatever its start file says.
  void Device(const std::string& name, const SimCartridge& c, uint32_t first, uint32_t count) {
    std::ofstream out(root_ / "dev" / name, std::ios::binary);
    uint8_t sector[kSectorSize];
    for (uint32_t i = 0; i < count; ++i) {
      c.ReadSector(first + i, sector);
      out.write(reinterpret_cast<const char*>(sector), kSectorSize);
    }
  }
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative) << text;
  }
  // The lookup knows only adapter 0, target 1; every other address gets an empty name and
  // therefore has no volumes.
  LinuxVolumes Make(LinuxVolumes::UnmountFunction unmount = nullptr) {
    return LinuxVolumes(
        (root_ / "sys").string(), (root_ / "mountinfo").string(), (root_ / "dev").string() + "/",
        [](int a, int t) { return a == 0 && t == 1 ? "sg1" : ""; }, std::move(unmount));
  }
  std::string Dev(const std::string& name) const { return (root_ / "dev" / name).string(); }

 private:
  // Must stay ahead of root_, which is initialised from it.
  vorlan::test::TempFolder folder_{"krt-vol"};
  const fs::path root_ = folder_.Root();
};

TEST(KrtLinuxVolumes, ListsPartitionsHighestFirstAndFindsTheCartridge) {
  VolumeTree tree;
  Rig rig;
  SimulatedDrive& d = rig.sim.AddDrive(0, 1);
  SimCartridge c;
  // Sectors 0 to 601 make up the 602 given in the tree's size file.
  c.lastSector = 601;
  d.Insert(c);
  d.unitAttention = false;
  rig.Start();
  rig.state.currentDrive = {0, 1};

  tree.Partition("sdb4", "32\n", "8:20\n");
  // The order goes by number: sorted downwards as text, sdb4 would come before sdb10.
  tree.Partition("sdb10", "400\n", "8:26\n");
  tree.Partition("sdb1", "garbage\n", "8:17\n");  // garbled start: skipped
  fs::create_directories(fs::temp_directory_path());
  tree.Device("sdb4", c, 32, 16);
  // The start file says 400 but the contents begin at sector 401, so the first volume in the list
  // fails its comparison.
  tree.Device("sdb10", c, 401, 16);  // wrong data
  tree.Device("sdb1", c, 0, 16);
  tree.Device("sdb", c, 0, 16);
  LinuxVolumes system = tree.Make();
  const auto volumes = system.Volumes(0, 1);
  ASSERT_EQ(volumes.size(), 4u);
  EXPECT_EQ(volumes[0].name, "sdb10");
  EXPECT_EQ(volumes[1].name, "sdb4");
  // The garbled start does not remove sdb1 from the list; it is only passed over in the search.
  EXPECT_EQ(volumes[2].name, "sdb1");
  EXPECT_EQ(volumes[3].name, "sdb");
  EXPECT_TRUE(system.Volumes(0, 2).empty());

  VolumeAccess access(rig.state, rig.scsi, system);
  EXPECT_EQ(access.FindDriveLetter(), 1);
  EXPECT_EQ(access.VolumeName(1), "sdb4");

  // A volume whose start reads 0 but whose data begin 32 sectors in.
  tree.Partition("sdb4", "0\n", "8:20\n");
  EXPECT_EQ(access.FindDriveLetter(), 1);
  const auto reads = rig.sim.Commands(kOpRead10);
  // Byte 5 is the lowest byte of the READ(10) sector address. A match ends the search, so the last
  // two reads are those for sdb4.
  EXPECT_EQ(reads[reads.size() - 2].cdb[5], 0);   // first comparison at 0
  EXPECT_EQ(reads[reads.size() - 1].cdb[5], 32);  // second at 32

  // No medium: nothing matches.
  tree.Write("sys/block/sdb/size", "0\n");
  EXPECT_EQ(access.FindDriveLetter(), -1);
}

TEST(KrtLinuxVolumes, MountTableDecidesLockAndUnmount) {
  VolumeTree tree;
  tree.Partition("sdb4", "32\n", "8:20\n");
  tree.Device("sdb", SimCartridge{}, 0, 1);
  tree.Device("sdb4", SimCartridge{}, 32, 1);
  // 8:20 is the number in sdb4's dev file. Only the fourth line is a complete mount of this disk:
  // 8:1 belongs to another one, and the garbled and cut-off lines must be ignored.
  tree.Write("mountinfo",
             "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
             "garbage line\n"
             "31 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
             "90 31 8:20 / /media/u/ZIP\\040100 rw,nosuid shared:1 - vfat " +
                 tree.Dev("sdb4") +
                 " rw\n"
                 "91 31 8:20\n");
  std::vector<std::string> unmountCalls;
  bool allow = false;
  // Records each request and answers with allow, so the same volume can first refuse and then
  // accept the unmount.
  LinuxVolumes system = tree.Make([&](const std::string& device, const std::string& mountPoint) {
    unmountCalls.push_back(device + " " + mountPoint);
    return allow;
  });
  const auto mounted = system.MountedVolumes(0, 1);
  ASSERT_EQ(mounted.size(), 1u);
  EXPECT_EQ(mounted[0].name, "sdb4");
  EXPECT_FALSE(system.LockDisk(0, 1));
  EXPECT_FALSE(system.Unmount(mounted[0]));
  ASSERT_EQ(unmountCalls.size(), 1u);
  // In the mount table \040 is an octal escape for a space and takes exactly three digits, so
  // \040100 reads as a space followed by 100.
  EXPECT_EQ(unmountCalls[0], tree.Dev("sdb4") + " /media/u/ZIP 100");
  allow = true;
  EXPECT_TRUE(system.Unmount(mounted[0]));

  tree.Write("mountinfo", "31 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
  EXPECT_TRUE(system.MountedVolumes(0, 1).empty());
  EXPECT_TRUE(system.LockDisk(0, 1));
  system.UnlockDisk();
}

}  // namespace volume_access_test
}  // namespace
}  // namespace krt
