#pragma once
// The compressor choice a movie render keeps between renders (part of the
// render settings). Movies are written with one of two frame codes: 'MJPG'
// (24-bit frames as JPEG) or 'DIB ' (uncompressed).
#include <cstdint>

namespace vorlan {

// A four-character code as its bytes stand in a file, read as a little-endian long.
constexpr int32_t FourCC(char a, char b, char c, char d) {
  return int32_t(uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
                 uint32_t(uint8_t(d)) << 24);
}

inline constexpr int32_t kCompressorVersion = 1000;
inline constexpr int32_t kCompressorMagic = FourCC('I', 'V', 'A', 'D');
inline constexpr int32_t kStreamVideo = FourCC('v', 'i', 'd', 's');
inline constexpr int32_t kCodeMotionJpeg = FourCC('M', 'J', 'P', 'G');
inline constexpr int32_t kCodeUncompressed = FourCC('D', 'I', 'B', ' ');
// Quality runs 0..10000; 0 stands for the best.
inline constexpr int32_t kBestQuality = 10000;
// Bytes the record takes in the render settings' option block.
inline constexpr int32_t kCompressorSettingsBytes = 28;

struct CompressorSettings {
  int32_t version = 0;  // kCompressorVersion when valid
  int32_t magic = 0;
  int32_t streamType = 0;
  int32_t compressor = 0;  // the code actually written
  int32_t keyFrameInterval = 0;
  int32_t dataRate = 0;
  int32_t quality = 0;
};

// Version 1000 or more and the magic.
bool IsValidCompressorSettings(const CompressorSettings* settings);
// The seven longs, big-endian, into 28 bytes and back.
void StoreCompressorSettings(const CompressorSettings& settings, uint8_t* out);
CompressorSettings ReadCompressorSettings(const uint8_t* in);

}  // namespace vorlan
