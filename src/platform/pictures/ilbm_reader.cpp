// Reading interleaved bitmap pictures into DIBs.
#include <cstring>

#include "platform/bitmaps/dib.h"
#include "platform/os/debug_trace.h"
#include "platform/pictures/byte_run1.h"
#include "platform/pictures/iff_module.h"

namespace vorlan {

namespace {

// Bits of the CAMG mode word. Hold-and-modify is tested first and wins when both are set.
constexpr uint32_t kCamgHam = 0x800;
constexpr uint32_t kCamgHalfBrite = 0x80;
// Read slack behind the BODY data, as the unpacker may look one packet ahead.
constexpr int64_t kBodySlack = 100;

// The first byte is widened before the shift, so a value of 128 or more does not run into the sign
// bit of an int.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// The header fields that decoding needs. A masking of 1 means one more row after the planes of
// each picture row; a compression other than 0 is unpacked as ByteRun1.
struct Bmhd {
  int32_t width = 0;
  int32_t height = 0;
  int32_t planes = 0;
  int32_t masking = 0;
  int32_t compression = 0;
};

// Reads one picture from an open file, which stays the caller's to close. The buffers belong to
// the object until Read gives the DIB away, so a step that fails can simply return false.
class IlbmReader {
 public:
  IlbmReader(const PictureServices* s, FileHandle file) : s_(s), file_(file) {}
  ~IlbmReader() {
    s_->free(reinterpret_cast<void**>(&body_));
    s_->free(reinterpret_cast<void**>(&planeRows_));
    s_->free(reinterpret_cast<void**>(&dib_));
  }

  // The picture, or null (traced).
  uint8_t* Read() {
    // The order matters: the chunks supply sizes, palette and body, decoding turns the body into
    // pixels, and the display mode then reinterprets those pixels.
    if (!ReadHeader() || !ReadChunks() || !DecodeBody() || !ApplyDisplayMode()) {
      DebugTrace("Error in IFF");
      return nullptr;
    }
    uint8_t* result = dib_;
    // Cleared so that the destructor does not free the block just handed to the caller.
    dib_ = nullptr;
    return result;
  }

 private:
  bool ReadBytes(void* buffer, int64_t size) {
    // A short read counts as failure, while a size of 0 succeeds without touching the file.
    return size == 0 || (size > 0 && s_->read(file_, buffer, int32_t(size)) == size);
  }
  // Moves size bytes on; false past the end of the file.
  bool Skip(int64_t size) {
    // Added in 64 bits, because a chunk may claim almost 2^32 bytes. A target exactly at the end
    // of the file is accepted.
    const int64_t target = int64_t(s_->tell(file_)) + size;
    return target <= fileSize_ && s_->seek(file_, int32_t(target)) >= 0;
  }

  bool ReadHeader() {
    fileSize_ = s_->fileSize(file_);
    uint8_t head[12];
    if (!ReadBytes(head, 4) || std::memcmp(head, "FORM", 4) != 0) {
      DebugTrace("No FORM");
      return false;
    }
    // The length stored in bytes 4-7 is read but not used; the size of the file is the limit
    // instead.
    if (!ReadBytes(head + 4, 8) || std::memcmp(head + 8, "ILBM", 4) != 0) {
      DebugTrace("No ILBM");
      return false;
    }
    return true;
  }

  // Walks the chunks up to BODY and stops there, so a palette or display mode takes effect only
  // when it comes earlier.
  bool ReadChunks() {
    uint8_t header[8];
    while (ReadBytes(header, 8)) {
      const int64_t size = Be32(header + 4);
      bool ok;
      if (std::memcmp(header, "BMHD", 4) == 0) {
        ok = ReadBmhd(size);
      } else if (std::memcmp(header, "CMAP", 4) == 0) {
        ok = ReadCmap(size);
      } else if (std::memcmp(header, "CAMG", 4) == 0) {
        // Zeroed because the word is decoded even when the size is wrong or the read fails.
        uint8_t mode[4] = {};
        ok = size == 4 && ReadBytes(mode, 4);
        camg_ = Be32(mode);
      } else if (std::memcmp(header, "BODY", 4) == 0) {
        return ReadBody(size);
      } else {
        ok = size != 0 && Skip(size);
      }
      // Chunks of odd length are followed by one padding byte: a palette with one colour has 3
      // bytes and takes up 4.
      if (!ok || ((size & 1) && !Skip(1))) return false;
    }
    // A file without BODY is no picture.
    return false;
  }

  bool ReadBmhd(int64_t size) {
    uint8_t b[20];
    // A second BMHD is refused, since the palette may already have been read for the first. Bytes
    // beyond the 20 used are skipped.
    if (haveBmhd_ || size < 20 || !ReadBytes(b, 20) || !Skip(size - 20)) return false;
    bmhd_.width = int32_t(Be16(b));
    bmhd_.height = int32_t(Be16(b + 2));
    bmhd_.planes = b[8];
    bmhd_.masking = b[9];
    bmhd_.compression = b[10];
    const int32_t planes = bmhd_.planes;
    if (planes < 1 || (planes > 8 && planes != 24)) {
      DebugTrace("Planes not supported");
      return false;
    }
    haveBmhd_ = true;
    // Plane counts are rounded up to a DIB depth: 3 planes become 4 bits with 16 entries, 6 planes
    // become 8 bits with 256, and 24 planes have no palette.
    bits_ = planes <= 4 ? 4 : planes <= 8 ? 8 : 24;
    colors_ = bits_ == 4 ? 16 : bits_ == 8 ? 256 : 0;
    return bmhd_.width > 0 && bmhd_.height > 0;
  }

  bool ReadCmap(int64_t size) {
    if (!haveBmhd_) {
      DebugTrace("CMAP found, but where is BMHD?");
      return false;
    }
    // Entries beyond the DIB's palette are skipped. For 4 planes, a map of 32 colours stores 16
    // and passes over the other 48 bytes; for 24 planes the whole map is skipped.
    const int64_t entries = size / 3 < colors_ ? size / 3 : colors_;
    for (int64_t i = 0; i < entries; ++i) {
      uint8_t rgb[3];
      if (!ReadBytes(rgb, 3)) return false;
      // The file stores red, green, blue; a DIB palette wants blue first.
      palette_[4 * i] = rgb[2];
      palette_[4 * i + 1] = rgb[1];
      palette_[4 * i + 2] = rgb[0];
    }
    return Skip(size - 3 * entries);
  }

  bool ReadBody(int64_t size) {
    if (!haveBmhd_) {
      DebugTrace("BODY found, but where is BMHD?");
      return false;
    }
    // A BODY cut short by the end of the file holds what is there.
    const int64_t left = fileSize_ - s_->tell(file_);
    bodySize_ = size < left ? size : left;
    if (bodySize_ < 0 || bodySize_ + kBodySlack > kMaxDibBytes) return false;
    // Refuse before allocating the picture when the data cannot fill it: a
    // packed row takes at least 2 bytes and gives at most 64 times its size.
    const int64_t planeBytes = (bmhd_.width + 15) / 16 * 2;
    const int64_t rows = int64_t(bmhd_.height) * (bmhd_.planes + (bmhd_.masking == 1 ? 1 : 0));
    const bool packed = bmhd_.compression != 0;
    // For 320 x 200 with 4 planes and no mask there are 800 rows of 40 bytes. Raw data needs 32000
    // bytes; packed data needs at least 800 x 2 = 1600, which here is stricter than 32000 / 64 =
    // 500.
    if (packed ? (rows * 2 > bodySize_ || rows * planeBytes > bodySize_ * 64)
               : rows * planeBytes > bodySize_) {
      return false;
    }
    dib_ = s_->createDib(bmhd_.width, bmhd_.height, bits_, colors_);
    if (!dib_) return false;
    // The palette waits in a member until now because the DIB does not exist before the BODY.
    std::memcpy(dib_ + kDibHeaderBytes, palette_, size_t(4 * colors_));
    body_ = static_cast<uint8_t*>(s_->alloc(int32_t(bodySize_ + kBodySlack)));
    return body_ && ReadBytes(body_, bodySize_);
  }

  // Takes one plane row (raw or packed) from the BODY.
  bool NextPlaneRow(uint8_t* out, int32_t bytes) {
    // The unpacker gets the addresses of the read position and of the remaining count, so that the
    // next call continues behind this row.
    if (bmhd_.compression != 0) return ByteRun1Unpack(out, &next_, bytes, &bytesLeft_) == 1;
    if (bytesLeft_ < bytes) return false;
    std::memcpy(out, next_, size_t(bytes));
    next_ += bytes;
    bytesLeft_ -= bytes;
    return true;
  }

  bool DecodeBody() {
    const int32_t planes = bmhd_.planes;
    const int32_t planeBytes = (bmhd_.width + 15) / 16 * 2;
    // The plane rows of one picture row, then the mask row.
    planeRows_ = static_cast<uint8_t*>(s_->alloc((planes + 1) * planeBytes));
    if (!planeRows_) return false;
    next_ = body_;
    bytesLeft_ = bodySize_;
    const int32_t bits = DibBitCount(dib_);
    const int64_t rowSize = s_->rowSize(dib_);
    for (int32_t y = 0; y < bmhd_.height; ++y) {
      for (int32_t p = 0; p < planes; ++p) {
        if (!NextPlaneRow(planeRows_ + p * planeBytes, planeBytes)) return false;
      }
      // The mask is not used for the pixels, but its row must be consumed or the following planes
      // would be read from the wrong place.
      if (bmhd_.masking == 1 && !NextPlaneRow(planeRows_ + planes * planeBytes, planeBytes)) {
        return false;
      }
      // The file runs from top to bottom and the DIB from bottom to top, so row 0 goes to the last
      // line.
      uint8_t* line = s_->pixelData(dib_) + (bmhd_.height - 1 - y) * rowSize;
      for (int32_t x = 0; x < bmhd_.width; ++x) {
        const uint32_t value = PixelValue(x, planeBytes);
        if (bits == 4) {
          // The even pixel takes the high half of the byte. Combining with OR relies on the new
          // DIB being zeroed.
          line[x / 2] |= uint8_t(x & 1 ? value : value << 4);
        } else if (bits == 8) {
          line[x] = uint8_t(value);
        } else {
          // Planes 0-7 carry red, 8-15 green and 16-23 blue, so the top byte of the value goes
          // first into the blue, green, red order.
          line[3 * x] = uint8_t(value >> 16);
          line[3 * x + 1] = uint8_t(value >> 8);
          line[3 * x + 2] = uint8_t(value);
        }
      }
    }
    return true;
  }

  // Plane i gives bit i of the pixel.
  uint32_t PixelValue(int32_t x, int32_t planeBytes) const {
    // The leftmost pixel is the highest bit: x = 10 lies in byte 1 at shift 5.
    const int32_t byte = x >> 3;
    const int32_t shift = 7 - (x & 7);
    uint32_t value = 0;
    for (int32_t p = 0; p < bmhd_.planes; ++p) {
      value |= uint32_t((planeRows_[p * planeBytes + byte] >> shift) & 1) << p;
    }
    return value;
  }

  bool ApplyDisplayMode() {
    if (camg_ & kCamgHam) return HoldAndModify();
    if (camg_ & kCamgHalfBrite) {
      if (bmhd_.planes != 6) return false;
      // Entries 32-63 are entries 0-31 at half brightness.
      uint8_t* palette = dib_ + kDibHeaderBytes;
      // Six planes gave an 8-bit DIB with 256 entries, so there is room for the second 32. A
      // component of 200 in entry 5 becomes 100 in entry 37.
      for (int32_t i = 0; i < 32 * 4; ++i) palette[32 * 4 + i] = palette[i] >> 1;
    }
    return true;
  }

  // Each pixel either takes a palette colour or changes one component of the
  // colour carried along from the pixel before.
  bool HoldAndModify() {
    if (DibBitCount(dib_) != 8) return false;
    uint8_t* wide = s_->createDib(bmhd_.width, bmhd_.height, 24, 0);
    if (!wide) return false;
    const bool ham8 = bmhd_.planes >= 7;
    // The two bits above these select the action. With 4 value bits, 0x2A splits into action 2 and
    // value 10, which sets red to 10 << 4 = 160.
    const int32_t valueBits = ham8 ? 6 : 4;
    const uint32_t low = (1u << valueBits) - 1;
    const uint8_t* palette = dib_ + kDibHeaderBytes;
    const int64_t inRow = s_->rowSize(dib_);
    const int64_t outRow = s_->rowSize(wide);
    for (int32_t y = 0; y < bmhd_.height; ++y) {
      const uint8_t* in = s_->pixelData(dib_) + y * inRow;
      uint8_t* out = s_->pixelData(wide) + y * outRow;
      // Each row starts again from black; nothing is carried over from the row before.
      uint8_t blue = 0, green = 0, red = 0;
      for (int32_t x = 0; x < bmhd_.width; ++x) {
        const uint32_t value = in[x];
        const uint8_t level = uint8_t((value & low) << (8 - valueBits));
        switch (value >> valueBits) {
          case 0:
            // The action bits are 0 here, so the value is itself the palette index, below 16 or
            // below 64.
            blue = palette[4 * value], green = palette[4 * value + 1], red = palette[4 * value + 2];
            break;
          case 1: blue = level; break;
          case 2: red = level; break;
          default: green = level; break;
        }
        out[3 * x] = blue, out[3 * x + 1] = green, out[3 * x + 2] = red;
      }
    }
    // The indexed DIB is released only after its last row was read. The wide one takes its place,
    // so Read returns it.
    s_->free(reinterpret_cast<void**>(&dib_));
    dib_ = wide;
    return true;
  }

  const PictureServices* s_;
  FileHandle file_;
  int64_t fileSize_ = 0;
  Bmhd bmhd_;
  bool haveBmhd_ = false;
  int32_t bits_ = 0;
  int32_t colors_ = 0;
  // Blue, green, red and a zero byte per entry, as in the DIB; entries the file does not give stay
  // black.
  uint8_t palette_[256 * 4] = {};
  uint32_t camg_ = 0;
  uint8_t* dib_ = nullptr;
  uint8_t* body_ = nullptr;
  int64_t bodySize_ = 0;
  uint8_t* planeRows_ = nullptr;
  const uint8_t* next_ = nullptr;
  int64_t bytesLeft_ = 0;
};

}  // namespace

uint8_t* ReadIlbm(const char* path) {
  const PictureServices* s = IffServices();
  if (!s || !path) return nullptr;
  const FileHandle file = s->open(path, FILE_READ);
  if (!file) {
    DebugTrace("Error in IFF");
    return nullptr;
  }
  // The temporary reader is destroyed at the end of this statement, so its buffers are gone before
  // the file is closed.
  uint8_t* dib = IlbmReader(s, file).Read();
  s->close(file);
  return dib;
}

}  // namespace vorlan
