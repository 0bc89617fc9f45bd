#pragma once
// The Type 1 format's encryption of the eexec part and of charstrings.
#include <cstdint>

namespace vorlan {

inline constexpr uint16_t kEexecKey = 55665;
inline constexpr uint16_t kCharStringKey = 4330;

class Type1Decryptor {
 public:
  explicit Type1Decryptor(uint16_t key) : r_(key) {}
  uint8_t Decrypt(uint8_t cipher) {
    const uint8_t plain = uint8_t(cipher ^ (r_ >> 8));
    Advance(cipher);
    return plain;
  }
  uint8_t Encrypt(uint8_t plain) {
    const uint8_t cipher = uint8_t(plain ^ (r_ >> 8));
    Advance(cipher);
    return cipher;
  }

 private:
  static constexpr uint16_t kC1 = 52845;
  static constexpr uint16_t kC2 = 22719;
  // In unsigned arithmetic: the products pass the range of int.
  void Advance(uint8_t cipher) { r_ = uint16_t((uint32_t(cipher) + r_) * kC1 + kC2); }
  uint16_t r_;
};

}  // namespace vorlan
