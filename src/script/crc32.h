#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlan {

// CRC-32 of the reflected polynomial 0xEDB88320 (the zlib and PKZIP checksum).
class Crc32 {
 public:
  Crc32() { Reset(); }
  virtual ~Crc32() = default;

  virtual void Reset();
  virtual void Update(const uint8_t* bytes, size_t length);
  virtual void UpdateByte(uint8_t byte);
  // The checksum of the bytes since the last Reset.
  virtual uint32_t Value() const;

 private:
  uint32_t register_ = 0xFFFFFFFFu;
};

Crc32* NewCrc32();
void FreeCrc32(Crc32* crc);
void Crc32AddByte(Crc32* crc, uint8_t byte);
uint32_t Crc32GetValue(const Crc32* crc);

}  // namespace vorlan
