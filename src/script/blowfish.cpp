/*
 * Runs the 64-bit Blowfish block function on big-endian halves, after a key schedule that takes
 * the P entries in one of two orders. SetKey comes before any block call: it fills the P and S
 * tables, then seeds the chaining register from the finished P entries. In chaining mode a block
 * call also moves that register on, so blocks must be deciphered in the order they were
 * enciphered, from the same starting state.
 */
#include "script/blowfish.h"

#include <new>
#include <utility>

#include "script/big_endian.h"
#include "script/blowfish_tables.h"

namespace vorlan {

namespace {

// The cipher's own order of P entries in the key schedule: even entries of the
// first half interleaved with the second half taken backwards. Changing it
// changes every compiled script file.
constexpr int kOwnKeyOrder[18] = {0, 17, 2, 15, 4, 13, 6, 11, 8, 9, 10, 7, 12, 5, 14, 3, 16, 1};
constexpr int kStandardOrder[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
constexpr int kReverseOrder[18] = {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

void StoreHalves(uint8_t block[8], uint32_t left, uint32_t right) {
  StoreBigEndian32(block, left);
  StoreBigEndian32(block + 4, right);
}

}  // namespace

uint32_t Blowfish::F(uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

// Sixteen rounds and the output whitening, taking P in the given order;
// decryption is the same with the standard order reversed.
void Blowfish::Rounds(const int order[18], uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; ++i) {
    l ^= p_[order[i]];
    r ^= F(l);
    std::swap(l, r);
  }
  // Undoes the swap of the sixteenth round, so that the two whitening entries meet the right
  // halves.
  std::swap(l, r);
  r ^= p_[order[16]];
  l ^= p_[order[17]];
  left = l;
  right = r;
}

// Block calls do not pass through here. They use the standard order whatever keyOrder_ says, so
// the selected order shows only in the tables that SetKey builds.
void Blowfish::EncipherWords(uint32_t& left, uint32_t& right) const {
  Rounds(keyOrder_ == BlowfishKeyOrder::kOwn ? kOwnKeyOrder : kStandardOrder, left, right);
}

void Blowfish::SetKey(const uint8_t* key, size_t length, int32_t mode, BlowfishKeyOrder order) {
  chainingMode_ = mode;
  keyOrder_ = order;
  for (int i = 0; i < 18; ++i) p_[i] = kBlowfishInitP[i];
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 256; ++i) s_[b][i] = kBlowfishInitS[b][i];

  // A null or empty key leaves the initial P values unmixed. A short key repeats: the 4 bytes 9,
  // 8, 7, 6 give the word 0x09080706 for all 18 entries.
  if (key && length > 0) {
    size_t pos = 0;
    for (int i = 0; i < 18; ++i) {
      uint32_t word = 0;
      for (int k = 0; k < 4; ++k) {
        word = (word << 8) | key[pos];
        pos = (pos + 1) % length;
      }
      p_[i] ^= word;
    }
  }

  // Each result replaces entries that the next call already reads, so the sequence is part of the
  // schedule: 9 calls for P, then 128 for each S box.
  uint32_t left = 0, right = 0;
  for (int i = 0; i < 18; i += 2) {
    EncipherWords(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (int b = 0; b < 4; ++b) {
    for (int i = 0; i < 256; i += 2) {
      EncipherWords(left, right);
      s_[b][i] = left;
      s_[b][i + 1] = right;
    }
  }
  ResetChaining();
}

void Blowfish::ResetChaining() {
  if (chainingMode_ == 0) return;
  chain_.Reset();
  uint8_t bytes[4];
  for (uint32_t word : p_) {
    StoreBigEndian32(bytes, word);
    chain_.Update(bytes, 4);
  }
}

void Blowfish::EncipherBlock(uint8_t block[8]) {
  uint32_t left = LoadBigEndian32(block), right = LoadBigEndian32(block + 4);
  if (chainingMode_ != 0) {
    // Taken before this block's text enters the register, so the mask depends on earlier blocks
    // only and DecipherBlock can form the same one.
    const uint32_t mask = chain_.Value();
    chain_.Update(block, 8);
    left ^= mask;
    right ^= mask;
  }
  Rounds(kStandardOrder, left, right);
  StoreHalves(block, left, right);
}

void Blowfish::DecipherBlock(uint8_t block[8]) {
  uint32_t left = LoadBigEndian32(block), right = LoadBigEndian32(block + 4);
  Rounds(kReverseOrder, left, right);
  if (chainingMode_ != 0) {
    const uint32_t mask = chain_.Value();
    left ^= mask;
    right ^= mask;
    StoreHalves(block, left, right);
    // The block now holds the recovered plain text, the same 8 bytes that EncipherBlock fed to its
    // register.
    chain_.Update(block, 8);
    return;
  }
  StoreHalves(block, left, right);
}

void Blowfish::EncipherArea(uint8_t* bytes, size_t length) {
  // Comparing i + 8 avoids length - 8, which would wrap for areas under 8 bytes.
  for (size_t i = 0; i + 8 <= length; i += 8) EncipherBlock(bytes + i);
}

void Blowfish::DecipherArea(uint8_t* bytes, size_t length) {
  for (size_t i = 0; i + 8 <= length; i += 8) DecipherBlock(bytes + i);
}

Blowfish* NewBlowfish(const uint8_t* key, size_t length, int32_t mode) {
  Blowfish* cipher = new (std::nothrow) Blowfish();
  if (cipher) cipher->SetKey(key, length, mode);
  return cipher;
}

void FreeBlowfish(Blowfish* cipher) { delete cipher; }

int32_t BlowfishEncipher(Blowfish* cipher, uint8_t block[8]) {
  if (!cipher) return 0;
  cipher->EncipherBlock(block);
  return 1;
}

int32_t BlowfishDecipher(Blowfish* cipher, uint8_t block[8]) {
  if (!cipher) return 0;
  cipher->DecipherBlock(block);
  return 1;
}

}  // namespace vorlan
