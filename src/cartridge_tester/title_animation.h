#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace krt {

// Drifting question marks of the title page, on 4-bit palette indices.
class TitleAnimation {
 public:
  static constexpr int kFrameWidth = 120;
  static constexpr int kFrameHeight = 258;
  static constexpr int kFrameStride = kFrameWidth / 2;  // bytes of a 4-bit row
  static constexpr int kMaskWidth = 151;
  static constexpr int kMaskHeight = 251;
  static constexpr int kMaskWords = (kMaskWidth + 31) / 32;  // 32-bit words of a mask row
  static constexpr int kSpriteCount = 6;
  static constexpr int kColours = 16;

  // Position and velocity in 16.16 fixed point; speed in 1/65536 pixel a tick.
  struct Sprite {
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    int32_t speed = 0;
  };

  // The ramp from dark red to near white (red, green, blue).
  static const uint8_t kPalette[kColours][3];

  // generator: the pattern generator's state, shared with the test engine.
  explicit TitleAnimation(uint32_t& generator);

  // Takes the one-bit question mark from its bitmap file; false when it is
  // not a bottom-up 151 x 251 one-bit picture that the file holds whole.
  bool LoadMask(const uint8_t* bmp, size_t size);
  void InitSprites();
  void RespawnSprite(int i);
  // One tick: moves every sprite (respawning those that left), then composes.
  void AnimateSprites();
  void Compose();

  // Index of a frame pixel, y counted from the top.
  int Index(int x, int y) const;
  // Rows bottom-up, two pixels a byte, the left one in the high nibble.
  const std::vector<uint8_t>& Frame() const { return frame_; }
  // The frame as a 4-bit bottom-up BMP file with the ramp as its colours.
  std::vector<uint8_t> FrameBmp() const;
  Sprite& At(int i) { return sprites_[i]; }

 private:
  bool MaskBit(int mx, int myTop) const;
  void Brighten(int x, int y);

  uint32_t& generator_;
  std::array<Sprite, kSpriteCount> sprites_{};
  std::vector<uint32_t> mask_;  // rows bottom-up, words read from the top bit
  std::vector<uint8_t> frame_;
};

}  // namespace krt
