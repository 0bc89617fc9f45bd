// Writing DIBs as interleaved bitmap pictures: 8 planes with a colour map or
// 24 planes, the BODY packed with ByteRun1 on request.
#include <cstring>

#include "platform/bitmaps/dib.h"
#include "platform/os/debug_trace.h"
#include "platform/pictures/byte_run1.h"
#include "platform/pictures/iff_module.h"

namespace vorlan {

namespace {

constexpr int32_t kMaxIlbmSide = 0xFFFF;  // BMHD sizes are 16-bit
// Goes into both aspect bytes, so the ratio is 1:1.
constexpr uint8_t kAspect = 44;

// IFF numbers are big-endian: 0x01020304 is stored as 1, 2, 3, 4.
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
void PutBe16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }

// Serves a single save: Write takes the sizes from the DIB, allocates the row buffers, and then
// runs headers, body and size patching in that order.
class IlbmWriter {
 public:
  IlbmWriter(const PictureServices* s, const uint8_t* dib, bool compress)
      : s_(s), dib_(dib), compress_(compress) {}
  // Releases the row buffers on each way out of Write, so its early returns need no cleanup of
  // their own.
  ~IlbmWriter() {
    s_->free(reinterpret_cast<void**>(&planes_));
    s_->free(reinterpret_cast<void**>(&packed_));
  }

  int32_t Write(const char* path) {
    width_ = DibWidth(dib_);
    height_ = DibHeight(dib_);
    bits_ = DibBitCount(dib_);
    if ((bits_ != 8 && bits_ != 24) || width_ < 1 || height_ < 1 || width_ > kMaxIlbmSide ||
        height_ > kMaxIlbmSide) {
      return 0;
    }
    // Everything is allocated before the file is made: after that only a
    // failed write can stop the save, and the file table then drops the
    // temporary file, keeping the old target.
    planeBytes_ = (width_ + 15) / 16 * 2;
    // Room for the eight planes of one component of one row; a 24-bit row fills it three times. A
    // width of 37 takes 6 bytes per plane, 48 in all.
    planes_ = static_cast<uint8_t*>(s_->alloc(8 * planeBytes_));
    packed_ = static_cast<uint8_t*>(s_->alloc(int32_t(ByteRun1PackRoom(planeBytes_))));
    if (!planes_ || !packed_) return 0;
    file_ = s_->open(path, FILE_WRITE);
    if (!file_) return 0;
    const bool ok = WriteHeaders() && WriteBody() && PatchSizes();
    if (!ok) return 0;  // a failed write has already closed the file
    return s_->close(file_) ? 1 : 0;
  }

 private:
  // Counts what it writes, so written_ is also the file position until PatchSizes seeks back. The
  // patches bypass it because they replace bytes already counted.
  bool Put(const void* data, int32_t size) {
    if (s_->write(file_, data, size) != size) return false;
    written_ += size;
    return true;
  }

  // The FORM and BODY sizes stay 0 here, as they are unknown until the rows are packed; PatchSizes
  // fills them in.
  bool WriteHeaders() {
    uint8_t form[12] = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M'};
    uint8_t bmhd[28] = {'B', 'M', 'H', 'D', 0, 0, 0, 20};
    uint8_t* b = bmhd + 8;
    PutBe16(b, uint32_t(width_));
    PutBe16(b + 2, uint32_t(height_));
    b[8] = uint8_t(bits_);
    b[10] = compress_ ? 1 : 0;
    b[14] = kAspect;
    b[15] = kAspect;
    PutBe16(b + 16, uint32_t(width_));
    PutBe16(b + 18, uint32_t(height_));
    if (!Put(form, 12) || !Put(bmhd, 28)) return false;
    if (bits_ <= 8 && !WriteCmap()) return false;
    uint8_t body[8] = {'B', 'O', 'D', 'Y', 0, 0, 0, 0};
    // The size field follows the four id bytes. Without a CMAP the BODY header starts at 12 + 28 =
    // 40, so the field is at 44.
    bodySizeAt_ = written_ + 4;
    return Put(body, 8);
  }

  // 2^bits triples; entries the DIB does not carry are black.
  bool WriteCmap() {
    const int32_t entries = 1 << bits_;
    const int32_t carried = s_->paletteSize(dib_) < entries ? s_->paletteSize(dib_) : entries;
    uint8_t cmap[8 + 3 * 256] = {'C', 'M', 'A', 'P'};
    PutBe32(cmap + 4, uint32_t(3 * entries));
    // The palette follows the DIB header, whose length is in its own size field.
    const uint8_t* palette = dib_ + DibGetLong(dib_, kDibSizeField);
    for (int32_t i = 0; i < carried; ++i) {
      // DIB entries run blue, green, red, unused; the CMAP wants red first.
      cmap[8 + 3 * i] = palette[4 * i + 2];
      cmap[8 + 3 * i + 1] = palette[4 * i + 1];
      cmap[8 + 3 * i + 2] = palette[4 * i];
    }
    const uint8_t pad = 0;
    return Put(cmap, 8 + 3 * entries) && ((3 * entries) % 2 == 0 || Put(&pad, 1));
  }

  bool WriteBody() {
    const int64_t rowSize = s_->rowSize(dib_);
    const uint8_t* pixels = s_->pixelData(const_cast<uint8_t*>(dib_));
    const int32_t bytesPerPixel = bits_ / 8;
    const int64_t start = written_;
    for (int32_t y = 0; y < height_; ++y) {
      // DIB rows are stored bottom up and the file starts with the top row, so y = 0 reads the
      // last row in memory.
      const uint8_t* line = pixels + (height_ - 1 - y) * rowSize;
      // 24-bit rows: red, green, blue, each as 8 planes.
      for (int32_t component = bytesPerPixel - 1; component >= 0; --component) {
        // Pixels are stored blue, green, red, so counting component down from 2 yields red first.
        // An 8-bit row has component 0 alone.
        SplitPlanes(line, bytesPerPixel, component);
        for (int32_t p = 0; p < 8; ++p) {
          const uint8_t* plane = planes_ + p * planeBytes_;
          if (!compress_) {
            if (!Put(plane, planeBytes_)) return false;
            continue;
          }
          // Each plane row is packed by itself, so no packet runs on into the next row.
          if (!Put(packed_, ByteRun1Pack(plane, packed_, planeBytes_))) return false;
        }
      }
    }
    // Taken before the pad byte, which the chunk size leaves out but the FORM size includes
    // through written_.
    bodySize_ = written_ - start;
    const uint8_t pad = 0;
    return bodySize_ % 2 == 0 || Put(&pad, 1);
  }

  // Bit i of each pixel byte into plane i, the leftmost pixel in the highest bit.
  void SplitPlanes(const uint8_t* line, int32_t stride, int32_t component) {
    // The loop below merely sets bits, so those of the previous component must be cleared first;
    // this also zeroes the padding.
    std::memset(planes_, 0, size_t(8 * planeBytes_));
    for (int32_t x = 0; x < width_; ++x) {
      const uint32_t value = line[x * stride + component];
      const uint8_t mask = uint8_t(0x80 >> (x & 7));
      for (int32_t p = 0; p < 8; ++p) {
        // For x = 9 and value 5 this sets 0x40 in byte 1 of planes 0 and 2.
        if (value & (1u << p)) planes_[p * planeBytes_ + (x >> 3)] |= mask;
      }
    }
  }

  bool PatchSizes() {
    uint8_t size[4];
    // The FORM size leaves out the eight bytes of its own id and size.
    PutBe32(size, uint32_t(written_ - 8));
    if (s_->seek(file_, 4) < 0 || s_->write(file_, size, 4) != 4) return false;
    PutBe32(size, uint32_t(bodySize_));
    return s_->seek(file_, int32_t(bodySizeAt_)) >= 0 && s_->write(file_, size, 4) == 4;
  }

  const PictureServices* s_;
  const uint8_t* dib_;
  bool compress_;
  FileHandle file_ = 0;
  int32_t width_ = 0, height_ = 0, bits_ = 0, planeBytes_ = 0;
  uint8_t* planes_ = nullptr;
  uint8_t* packed_ = nullptr;
  int64_t written_ = 0;
  int64_t bodySizeAt_ = 0;
  int64_t bodySize_ = 0;
};

}  // namespace

// Returns 1 when the file was written and closed, else 0, also for a null path or DIB.
int32_t WriteIlbm(const char* path, const uint8_t* dib, int32_t compress) {
  const PictureServices* s = IffServices();
  if (!s || !path || !dib) return 0;
  return IlbmWriter(s, dib, compress != 0).Write(path);
}

}  // namespace vorlan
