/*
 * Answers volume questions for simulated disks from the fields of the simulated drives. Volumes
 * and MountedVolumes go from an adapter and target to disk and volume names; the calls that take a
 * Volume go back from those names through Find. Sectors are read straight from the cartridge, so
 * no command reaches the log or afterCommand.
 */
#include "cartridge_tester/simulated_volumes.h"

#include "cartridge_tester/simulated_drive.h"

namespace krt {

// Both pointers lead into the transport's own containers, so a Found is good only within one call.
struct SimulatedVolumes::Found {
  SimulatedDrive* drive = nullptr;
  SimVolume* volume = nullptr;  // null for the whole disk
};

// The first drive with the disk name decides, so names should differ between drives. On false,
// found.drive may already be set: check the result first.
bool SimulatedVolumes::Find(const Volume& v, Found& found) {
  for (SimAdapter& a : sim_.adapters)
    for (auto& [target, drive] : a.drives) {
      if (drive->diskName != v.disk) continue;
      found.drive = drive.get();
      if (v.name == v.disk) return true;
      for (SimVolume& sv : drive->volumes)
        if (sv.name == v.name) {
          found.volume = &sv;
          return true;
        }
      return false;
    }
  return false;
}

std::vector<Volume> SimulatedVolumes::Volumes(int adapter, int target) {
  SimulatedDrive* drive = sim_.Drive(adapter, target);
  if (!drive) return {};
  std::vector<Volume> out;
  for (const SimVolume& v : drive->volumes) out.push_back({drive->diskName, v.name});
  // The whole disk comes last and carries the disk name twice, such as sdb and sdb, which Find
  // recognises.
  out.push_back({drive->diskName, drive->diskName});
  return out;
}

bool SimulatedVolumes::GetPartitionStart(const Volume& volume, uint32_t& start) {
  Found f;
  if (!Find(volume, f) || !f.drive->cartridge) return false;
  // This is the start the system reports; reads use dataStart, so a test can make them disagree.
  start = f.volume ? f.volume->reportedStart : 0;
  return true;
}

bool SimulatedVolumes::ReadVolumeSectors(const Volume& volume, uint32_t first, uint32_t count,
                                         uint8_t* buffer) {
  Found f;
  if (!Find(volume, f) || !f.drive->cartridge) return false;
  // Added in 64 bits so that a large first cannot wrap. lastSector is inclusive: with 300, two
  // sectors from 299 fit, two from 300 do not.
  const uint64_t begin = static_cast<uint64_t>(f.volume ? f.volume->dataStart : 0) + first;
  if (begin + count > static_cast<uint64_t>(f.drive->cartridge->lastSector) + 1) return false;
  for (uint32_t i = 0; i < count; ++i)
    f.drive->cartridge->ReadSector(static_cast<uint32_t>(begin + i), buffer + i * kSectorSize);
  return true;
}

std::vector<Volume> SimulatedVolumes::MountedVolumes(int adapter, int target) {
  SimulatedDrive* drive = sim_.Drive(adapter, target);
  std::vector<Volume> out;
  if (drive)
    for (const SimVolume& v : drive->volumes)
      if (v.mounted) out.push_back({drive->diskName, v.name});
  return out;
}

bool SimulatedVolumes::Unmount(const Volume& volume) {
  Found f;
  if (!Find(volume, f)) return false;
  // The whole disk has no mount of its own, so this succeeds without an entry in unmounted.
  if (!f.volume) return true;
  if (f.volume->busy) return false;
  f.volume->mounted = false;
  unmounted.push_back(volume.name);
  return true;
}

bool SimulatedVolumes::LockDisk(int adapter, int target) {
  SimulatedDrive* drive = sim_.Drive(adapter, target);
  if (!drive) return false;
  // One mounted or busy partition refuses the lock and leaves diskLocked as it was.
  for (const SimVolume& v : drive->volumes)
    if (v.mounted || v.busy) return false;
  drive->diskLocked = true;
  return true;
}

void SimulatedVolumes::UnlockDisk() {
  for (SimAdapter& a : sim_.adapters)
    for (auto& [target, drive] : a.drives) drive->diskLocked = false;
}

}  // namespace krt
