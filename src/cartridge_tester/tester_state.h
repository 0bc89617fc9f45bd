#pragma once
#include <array>
#include <cstdint>

namespace krt {

// Drive record flags (bits of the record's 32-bit value).
inline constexpr uint32_t DRIVE_JAZ = 0x10000;
inline constexpr uint32_t DRIVE_MEDIA_CHANGED = 0x20000;
inline constexpr uint32_t DRIVE_EJECTED = 0x40000;
inline constexpr uint32_t DRIVE_PAD_PASSWORD = 0x80000;

inline constexpr int kMaxDrives = 16;

struct DriveRecord {
  uint8_t adapter = 0;
  uint8_t target = 0;
  uint32_t flags = 0;
};

struct DriveTable {
  int count = 0;
  std::array<DriveRecord, kMaxDrives> records{};
};

struct DriveAddress {
  int adapter = -1;
  int target = -1;
  bool IsNone() const { return adapter < 0 || target < 0; }
  bool Is(int a, int t) const { return adapter == a && target == t; }
};

// Program-wide state of the tester, passed by reference. Flags keep the
// program's convention: -1 true, 0 false.
struct TesterState {
  DriveTable driveTable;
  DriveAddress currentDrive;
  int32_t aspiAttentionFlag = 0;
  int32_t aspiUnusableFlag = 0;
  int32_t oldParallelPortFlag = 0;
  bool layerLoaded = false;
};

}  // namespace krt
