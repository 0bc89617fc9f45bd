/*
 * Drifts six copies of a one-bit mask over a small frame of palette indices, which grow brighter
 * where copies overlap. LoadMask comes first, since the mask is all zero until then and frames
 * stay blank; InitSprites then places the sprites and draws the first frame, and each
 * AnimateSprites call moves them and redraws from zero. Start positions and directions come from
 * the caller's generator, so every respawn advances that shared state. Index and FrameBmp only
 * read the composed frame.
 */
#include "cartridge_tester/title_animation.h"

#include <algorithm>

#include "cartridge_tester/byte_order.h"
#include "cartridge_tester/test_engine.h"

namespace krt {
namespace {

constexpr int32_t kOne = 65536;
// At 65536 to the pixel, these run from about 2.3 to 3.8 pixels a tick.
constexpr int32_t kSpeeds[TitleAnimation::kSpriteCount] = {151000, 171000, 191000,
                                                           211000, 231000, 251000};
constexpr uint32_t kBmpHeader = 14 + 40;

// floor(g * n / 2^32): a generator value scaled to 0 .. n - 1.
int32_t Scale(uint32_t g, uint32_t n) {
  return static_cast<int32_t>((static_cast<uint64_t>(g) * n) >> 32);
}

void PutLittle(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

const uint8_t TitleAnimation::kPalette[kColours][3] = {
    {0xA1, 0x03, 0x03}, {0xAD, 0x1F, 0x20}, {0xB3, 0x2E, 0x30}, {0xB9, 0x3E, 0x40},
    {0xBC, 0x46, 0x49}, {0xC3, 0x55, 0x59}, {0xC6, 0x5E, 0x62}, {0xCB, 0x6A, 0x6E},
    {0xD2, 0x7A, 0x80}, {0xDA, 0x8D, 0x93}, {0xDF, 0x99, 0xA0}, {0xE0, 0x9D, 0xA4},
    {0xE6, 0xAB, 0xB3}, {0xED, 0xBC, 0xC5}, {0xFC, 0xE1, 0xEA}, {0xFE, 0xEA, 0xF1},
};

// Only a reference to the generator is kept, so the caller's variable must outlive this object.
TitleAnimation::TitleAnimation(uint32_t& generator)
    : generator_(generator),
      mask_(kMaskWords * kMaskHeight, 0),
      frame_(kFrameStride * kFrameHeight, 0) {}

bool TitleAnimation::LoadMask(const uint8_t* bmp, size_t size) {
  // The size test comes first, so the fixed-offset header reads below stay inside the buffer.
  if (size < kBmpHeader || bmp[0] != 'B' || bmp[1] != 'M') return false;
  const uint32_t offset = ReadLittle32(bmp + 10);
  const int32_t width = static_cast<int32_t>(ReadLittle32(bmp + 18));
  const int32_t height = static_cast<int32_t>(ReadLittle32(bmp + 22));
  const uint32_t bits = bmp[28] | (bmp[29] << 8);
  const uint32_t compression = ReadLittle32(bmp + 30);
  // 5 words x 4 bytes x 251 rows = 5,020 bytes. The 64-bit type keeps offset + pixels from
  // wrapping round when the file gives a huge offset.
  const uint64_t pixels = uint64_t{kMaskWords} * 4 * kMaskHeight;
  // A top-down BMP has a negative height and is refused here. A refusal leaves the earlier mask
  // untouched.
  if (width != kMaskWidth || height != kMaskHeight || bits != 1 || compression != 0 ||
      offset < kBmpHeader || offset + pixels > size)
    return false;
  // Each word byte-reversed, so a row is tested from the most significant bit.
  for (size_t w = 0; w < mask_.size(); ++w) mask_[w] = ReadBig(bmp + offset + 4 * w, 4);
  return true;
}

void TitleAnimation::InitSprites() {
  for (int i = 0; i < kSpriteCount; ++i) RespawnSprite(i);
  Compose();
}

// Bit 0 of the first draw chooses between the top or bottom edge and a side edge, bit 1 the
// direction of travel. Two more draws give the place along that edge and the sideways drift.
void TitleAnimation::RespawnSprite(int i) {
  Sprite& s = sprites_[i];
  s.speed = kSpeeds[i];
  const uint32_t r = TestEngine::NextPatternValue(generator_);
  const bool alongTop = r & 1;
  const bool forward = r & 2;
  const int32_t across =
      alongTop ? Scale(TestEngine::NextPatternValue(generator_), 270) - 150
               : Scale(TestEngine::NextPatternValue(generator_), 508) - 250;
  // Each start leaves one row or column in view: at y -250 the 251-row mask covers only row 0, and
  // at x 119 only the last column shows.
  const int32_t edge = alongTop ? (forward ? -250 : 257) : (forward ? -150 : 119);
  const int32_t along = forward ? s.speed : -s.speed;
  const int32_t pick = Scale(TestEngine::NextPatternValue(generator_), 3);
  // One time in three the sprite moves straight; otherwise it drifts sideways at the same speed,
  // which makes a diagonal.
  const int32_t side = pick == 0 ? 0 : (pick == 1 ? -along : along);
  if (alongTop) {
    s.x = across * kOne;
    s.y = edge * kOne;
    s.dy = along;
    s.dx = side;
  } else {
    s.y = across * kOne;
    s.x = edge * kOne;
    s.dx = along;
    s.dy = side;
  }
}

void TitleAnimation::AnimateSprites() {
  for (int i = 0; i < kSpriteCount; ++i) {
    Sprite& s = sprites_[i];
    s.x += s.dx;
    // The shift rounds down, not towards zero: -0.5 becomes -1.
    const int32_t x = s.x >> 16;
    if (x >= kFrameWidth || x <= -kMaskWidth) {
      // Skipping the vertical step leaves the respawned sprite at its start position for this
      // tick.
      RespawnSprite(i);
      continue;
    }
    s.y += s.dy;
    const int32_t y = s.y >> 16;
    if (y >= kFrameHeight || y <= -kMaskHeight) RespawnSprite(i);
  }
  Compose();
}

bool TitleAnimation::MaskBit(int mx, int myTop) const {
  // Rows are stored bottom-up, so top row 0 reads stored row 250. Column 40 is in word 1, at bit
  // 31 - 8 = 23.
  const uint32_t word = mask_[(kMaskHeight - 1 - myTop) * kMaskWords + mx / 32];
  return (word >> (31 - mx % 32)) & 1;
}

void TitleAnimation::Brighten(int x, int y) {
  uint8_t& byte = frame_[(kFrameHeight - 1 - y) * kFrameStride + x / 2];
  const int shift = x % 2 ? 0 : 4;
  // Each covering sprite adds 4, capped at the last colour: 4, 8, 12, then 15. The cap also keeps
  // the index within its nibble.
  const int index = std::min((byte >> shift & 0x0F) + 4, kColours - 1);
  byte = static_cast<uint8_t>((byte & ~(0x0F << shift)) | (index << shift));
}

void TitleAnimation::Compose() {
  std::fill(frame_.begin(), frame_.end(), 0);
  for (const Sprite& s : sprites_) {
    const int sx = s.x >> 16, sy = s.y >> 16;
    // Clipping to the frame keeps Brighten's unchecked index valid: at sx -150 only x 0 is
    // visited.
    const int x0 = std::max(sx, 0), x1 = std::min(sx + kMaskWidth, kFrameWidth);
    const int y0 = std::max(sy, 0), y1 = std::min(sy + kMaskHeight, kFrameHeight);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (MaskBit(x - sx, y - sy)) Brighten(x, y);
  }
}

int TitleAnimation::Index(int x, int y) const {
  const uint8_t byte = frame_[(kFrameHeight - 1 - y) * kFrameStride + x / 2];
  return x % 2 ? byte & 0x0F : byte >> 4;
}

std::vector<uint8_t> TitleAnimation::FrameBmp() const {
  // 54 header bytes and 64 of palette put the pixels at 118; with 60 x 258 = 15,480 bytes of rows
  // the file has 15,598.
  const uint32_t offset = kBmpHeader + kColours * 4;
  std::vector<uint8_t> out;
  out.reserve(offset + frame_.size());
  out.push_back('B');
  out.push_back('M');
  PutLittle(out, offset + static_cast<uint32_t>(frame_.size()), 4);
  PutLittle(out, 0, 4);
  PutLittle(out, offset, 4);
  PutLittle(out, 40, 4);
  PutLittle(out, kFrameWidth, 4);
  PutLittle(out, kFrameHeight, 4);
  PutLittle(out, 1, 2);
  PutLittle(out, 4, 2);
  PutLittle(out, 0, 4);
  PutLittle(out, static_cast<uint32_t>(frame_.size()), 4);
  PutLittle(out, 3780, 4);  // 96 dots per inch
  PutLittle(out, 3780, 4);
  PutLittle(out, kColours, 4);
  PutLittle(out, kColours, 4);
  for (const uint8_t* c : kPalette) {
    // BMP colour entries are stored blue, green, red and a zero byte, the reverse of kPalette's
    // order.
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  // Rows can be copied as they are: they are already bottom-up, and 60 bytes meet BMP's four-byte
  // row alignment without padding.
  out.insert(out.end(), frame_.begin(), frame_.end());
  return out;
}

}  // namespace krt
