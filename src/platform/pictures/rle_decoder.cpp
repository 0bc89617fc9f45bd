/*
 * Unpacks RLE8 and RLE4 picture data into a new uncompressed DIB. The entry function checks the
 * header, creates the DIB through the services table, copies the palette and walks the two-byte
 * packets, while a small cursor class holds the current column and row and does the writing. The
 * cursor drops whatever falls outside the picture, so the packet loop has to guard only its input.
 * Once the header is accepted and the DIB created, cut data still gives a picture.
 */
#include "platform/pictures/rle_decoder.h"

#include <cstring>

#include "platform/bitmaps/dib.h"

namespace vorlan {

namespace {

// Escapes after a zero count.
constexpr int32_t kEndOfLine = 0;
constexpr int32_t kEndOfPicture = 1;
constexpr int32_t kDelta = 2;

class RleUnpacker {
 public:
  RleUnpacker(uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height, int32_t bits)
      : pixels_(pixels), rowBytes_(rowBytes), width_(width), height_(height), bits_(bits) {}

  bool Done() const { return y_ >= height_ || y_ < 0; }

  // One pixel at the current place; pixels past the row's end are dropped.
  void Put(int32_t value) {
    // The column moves on even when a pixel is dropped and does not wrap: in a picture 8 wide, a
    // run of 5 from column 6 fills 6 and 7 and leaves x_ at 11.
    if (!Done() && x_ >= 0 && x_ < width_) {
      uint8_t* row = pixels_ + int64_t(y_) * rowBytes_;
      if (bits_ == 8) {
        row[x_] = uint8_t(value);
      } else {
        uint8_t& byte = row[x_ / 2];
        byte = (x_ & 1) ? uint8_t((byte & 0xF0) | (value & 0x0F))
                        : uint8_t((byte & 0x0F) | (value & 0x0F) << 4);
      }
    }
    ++x_;
  }

  void NextLine() {
    x_ = 0;
    ++y_;
  }

  void Move(int32_t right, int32_t up) {
    x_ += right;
    y_ += up;
  }

  // Pixel k of a run or literal: RLE4 alternates the nibbles of its byte, high first.
  int32_t Sample(int32_t byte, int32_t k) const {
    if (bits_ == 8) return byte;
    // With RLE4 the byte 0x5A and a count of 3 give 5, 10, 5.
    return (k & 1) ? (byte & 0x0F) : (byte >> 4);
  }

 private:
  uint8_t* pixels_;
  int32_t rowBytes_, width_, height_, bits_;
  int32_t x_ = 0, y_ = 0;
};

}  // namespace

uint8_t* RleDecodeWith(const PictureServices* services, const uint8_t* source, int32_t size) {
  if (!services || !source || size < kDibHeaderBytes) return nullptr;
  if (DibGetLong(source, kDibSizeField) != kDibHeaderBytes) return nullptr;
  const int32_t width = DibWidth(source);
  const int32_t height = DibHeight(source);
  const int32_t bits = DibBitCount(source);
  if (width <= 0 || height <= 0 || (bits != 4 && bits != 8)) return nullptr;
  const int32_t entries = 1 << bits;

  uint8_t* dib = services->createDib(width, height, bits, entries);
  if (!dib) return nullptr;

  // The source palette, as far as it is there and fits.
  int32_t sourceEntries = DibGetLong(source, kDibColorsUsedField);
  if (sourceEntries <= 0 || sourceEntries > entries) sourceEntries = entries;
  const int64_t paletteEnd = kDibHeaderBytes + 4 * int64_t(sourceEntries);
  // When the palette is cut, only whole entries are copied: 10 bytes after the header give 2.
  const int32_t copied = paletteEnd <= size ? sourceEntries : (size - kDibHeaderBytes) / 4;
  std::memcpy(dib + kDibHeaderBytes, source + kDibHeaderBytes, size_t(4) * copied);
  if (paletteEnd > size) return dib;

  const uint8_t* in = source + paletteEnd;
  const uint8_t* end = source + size;
  RleUnpacker out(services->pixelData(dib), services->rowSize(dib), width, height, bits);
  while (!out.Done() && end - in >= 2) {
    const int32_t count = in[0];
    const int32_t value = in[1];
    in += 2;
    if (count > 0) {
      for (int32_t k = 0; k < count; ++k) out.Put(out.Sample(value, k));
      continue;
    }
    if (value == kEndOfLine) {
      out.NextLine();
    } else if (value == kEndOfPicture) {
      break;
    } else if (value == kDelta) {
      if (end - in < 2) break;
      out.Move(in[0], in[1]);
      in += 2;
    } else {
      // A literal run, padded to a 16-bit boundary.
      const int32_t bytes = bits == 8 ? value : (value + 1) / 2;
      // An RLE4 literal of 5 pixels takes 3 bytes and is stored in 4.
      const int32_t padded = bytes + (bytes & 1);
      for (int32_t k = 0; k < value; ++k) {
        const int32_t at = bits == 8 ? k : k / 2;
        // A cut literal still yields the pixels that are there; the check after the loop then ends
        // the decoding.
        if (at >= end - in) break;
        out.Put(out.Sample(in[at], k));
      }
      if (padded > end - in) break;
      in += padded;
    }
  }
  return dib;
}

}  // namespace vorlan
