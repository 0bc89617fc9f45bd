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

// Counters and phase of the surface test; zeroed together.
struct TestRecord {
  int32_t testState = 0;  // 0 ended, 1 ready, 2 starting, 3 read, 4 pattern, 5 verify, 6 write-back
  uint32_t progress = 0;  // position / last sector as a 32-bit fraction
  uint32_t position = 0;
  uint32_t chunkEnd = 0;
  uint32_t elapsed = 0;
  uint32_t softErrors = 0;
  int32_t firmErrors = 0;
  uint32_t hardErrors = 0;
  uint32_t estimateTime = 0;
  uint32_t estimateTotal = 0;
  int32_t stopRequest = 0;
  uint32_t lastError = 0;
  uint32_t retrySector = 0;
  int32_t showCodes = 0;
  // -1 once a test ran on this cartridge: its figures stay shown until the next.
  int32_t ended = 0;
};

// What the drive status page told about the current drive's cartridge.
struct CartridgeData {
  bool jaz = false;
  uint32_t lastSector = 0;
  int32_t pool1 = 0;
  int32_t pool2 = 0;
  int32_t pool1AtReset = 0;
  int32_t pool2AtReset = 0;
  // The pools were read from this cartridge: a stopped one has not told yet.
  bool sparesKnown = false;
};

inline constexpr int kPasswordBufferLength = 32;

// Program-wide state of the tester, passed by reference. Flags keep the
// program's convention: -1 true, 0 false.
struct TesterState {
  DriveTable driveTable;
  DriveAddress currentDrive;
  int32_t aspiAttentionFlag = 0;
  int32_t aspiUnusableFlag = 0;
  int32_t oldParallelPortFlag = 0;
  bool layerLoaded = false;

  int32_t driveState = 0;
  CartridgeData cartridge;
  TestRecord test;
  char password[kPasswordBufferLength] = {};
  int blinkCount = 0;
  bool covered = false;  // results text over both tabs
  const char* resultsSection = "notrunning";
  std::array<char, 32> testedVolume{};  // volume name of the drive under test, "?" without
  uint32_t patternState = 100;          // shared with the title animation, never reset
};

}  // namespace krt
