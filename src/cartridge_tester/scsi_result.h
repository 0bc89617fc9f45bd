#pragma once
#include <cstdint>

namespace krt {

// One 32-bit value encodes the outcome of every SCSI command:
// 0 good, 4 failed without sense, 0xFFFF00 | s a transport status s,
// otherwise (ASC << 16) | (ASCQ << 8) | sense key.
using ScsiResult = uint32_t;

inline constexpr ScsiResult kScsiGood = 0;
inline constexpr ScsiResult kScsiNoSense = 4;
inline constexpr ScsiResult kScsiPending = 0xFFFF00;
inline constexpr ScsiResult kScsiBufferTooBig = 0xFFFFE6;
inline constexpr ScsiResult kMediumChanged = 0x280006;
inline constexpr ScsiResult kNoMedium = 0x3A0002;
inline constexpr ScsiResult kIncompatibleMedium = 0x300002;
inline constexpr ScsiResult kDefectListNotFound = 0x1C0003;
inline constexpr ScsiResult kInvalidFieldInList = 0x260005;
inline constexpr ScsiResult kNoSpareLocation = 0x320003;
inline constexpr ScsiResult kNoSpareLocation2 = 0x328F03;
inline constexpr ScsiResult kWriteProtected = 0x270007;
inline constexpr ScsiResult kUnrecoveredRead = 0x110003;
inline constexpr ScsiResult kPositioningError = 0x150004;

// Transport statuses (the request's status byte).
inline constexpr int kStatusPending = 0;
inline constexpr int kStatusDone = 1;
inline constexpr int kStatusError = 4;
inline constexpr int kStatusNoDevice = 0x82;
inline constexpr int kStatusInitFailed = 0xE4;
inline constexpr int kStatusBufferTooBig = 0xE6;
// Any other failure of the pass-through request itself.
inline constexpr int kStatusTransportFailed = 0xE5;

inline constexpr int SenseKey(ScsiResult r) {
  return static_cast<int>(r & 0x0F);
}

// Fixed-format sense bytes to a result; descriptor-format sense must be
// converted first. Returns 4 when key, ASC and ASCQ are all zero.
ScsiResult ComposeSenseResult(const uint8_t* sense, int length);

}  // namespace krt
