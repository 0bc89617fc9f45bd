/*
 * Validates compressor records and converts them to and from 28 bytes. Storing and reading share
 * one field order, so a change in one needs the same change in the other. Neither checks validity;
 * that is left to IsValidCompressorSettings.
 */
#include "platform/bitmaps/compressor_settings.h"

namespace vorlan {

namespace {

void PutLong(uint8_t* p, int32_t value) {
  // The shifts run 24, 16, 8, 0, so 1000 (0x3E8) becomes 00 00 03 E8 on any host.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(value) >> (24 - 8 * i));
}

int32_t GetLong(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

}  // namespace

bool IsValidCompressorSettings(const CompressorSettings* settings) {
  return settings && settings->version >= kCompressorVersion && settings->magic == kCompressorMagic;
}

void StoreCompressorSettings(const CompressorSettings& s, uint8_t* out) {
  const int32_t fields[] = {s.version,          s.magic,    s.streamType, s.compressor,
                            s.keyFrameInterval, s.dataRate, s.quality};
  for (int32_t i = 0; i < 7; ++i) PutLong(out + 4 * i, fields[i]);
}

CompressorSettings ReadCompressorSettings(const uint8_t* in) {
  CompressorSettings s;
  s.version = GetLong(in);
  s.magic = GetLong(in + 4);
  s.streamType = GetLong(in + 8);
  s.compressor = GetLong(in + 12);
  s.keyFrameInterval = GetLong(in + 16);
  s.dataRate = GetLong(in + 20);
  s.quality = GetLong(in + 24);
  return s;
}

}  // namespace vorlan
