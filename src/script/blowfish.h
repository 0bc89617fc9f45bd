#pragma once

#include <cstddef>
#include <cstdint>

#include "script/crc32.h"

namespace vorlan {

// The order in which the key schedule takes the P entries. The compiled script
// file format depends on the cipher's own order; the standard order gives
// textbook Blowfish, which lets the block function be checked against others.
enum class BlowfishKeyOrder { kOwn, kStandard };

// Blowfish 64-bit block cipher with an optional chaining mode in which a running
// CRC-32 of the plain text masks every block.
class Blowfish {
 public:
  Blowfish() = default;
  virtual ~Blowfish() = default;

  // Key schedule step: sixteen rounds and the output whitening, with the P
  // entries taken in the selected key order.
  virtual void EncipherWords(uint32_t& left, uint32_t& right) const;
  // mode 0: plain blocks; any other value: CRC chaining.
  virtual void SetKey(const uint8_t* key, size_t length, int32_t mode,
                      BlowfishKeyOrder order = BlowfishKeyOrder::kOwn);
  virtual void ResetChaining();
  virtual void EncipherBlock(uint8_t block[8]);
  virtual void DecipherBlock(uint8_t block[8]);

  // Whole 8-byte blocks from the start of the area; a shorter tail stays plain
  // and does not enter the chaining.
  void EncipherArea(uint8_t* bytes, size_t length);
  void DecipherArea(uint8_t* bytes, size_t length);

 private:
  uint32_t F(uint32_t x) const;
  void Rounds(const int order[18], uint32_t& left, uint32_t& right) const;

  uint32_t p_[18] = {};
  uint32_t s_[4][256] = {};
  int32_t chainingMode_ = 0;
  Crc32 chain_;
  BlowfishKeyOrder keyOrder_ = BlowfishKeyOrder::kOwn;
};

Blowfish* NewBlowfish(const uint8_t* key, size_t length, int32_t mode);
void FreeBlowfish(Blowfish* cipher);
// Both give 0 and do nothing for a null object, else 1.
int32_t BlowfishEncipher(Blowfish* cipher, uint8_t block[8]);
int32_t BlowfishDecipher(Blowfish* cipher, uint8_t block[8]);

}  // namespace vorlan
