// Reading the first image of a baseline TIFF file into a DIB. The whole file
// is read into memory; every offset and length taken from it is checked
// against its size before use.
#include <cstring>
#include <new>

#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/os/debug_trace.h"
#include "platform/pictures/byte_run1.h"
#include "platform/pictures/tiff_module.h"

namespace vorlan {

namespace {

constexpr int32_t kCompressionNone = 1;
constexpr int32_t kCompressionCcitt = 2;
constexpr int32_t kCompressionPackBits = 32773;
// PackBits gives at most 128 bytes from 2.
constexpr int64_t kPackBitsGrowth = 64;
// Inches in one metre: a value per inch times this gives the value per metre, so 72 becomes
// 2834.6.
constexpr double kMetresPerInch = 39.37007874015747;
constexpr const char* kDecodeFailure = "Error decoding the TIFF file!";

// Where a tag's values lie in the file buffer.
struct TiffEntry {
  bool present = false;
  int32_t type = 0;
  int64_t count = 0;
  int64_t at = 0;
};

// FillTags sets the plain numbers, while Take stores the three entries at the end directly,
// because their values are read one by one later.
struct TiffTags {
  int64_t width = 0, height = 0;
  int64_t bitsPerSample = 1;
  int64_t compression = kCompressionNone;
  int64_t photometric = 0;
  int64_t fillOrder = 1;
  int64_t samples = 1;
  int64_t rowsPerStrip = 0;  // 0: all rows
  double xResolution = 0, yResolution = 0;
  int64_t planar = 1;
  int64_t unit = 2;
  int64_t predictor = 1;
  int64_t extraSamples = 0;
  bool tiled = false;
  TiffEntry stripOffsets, stripByteCounts, colorMap;
};

// Bytes per value for a TIFF field type. An unknown type gives 0, so its entry has length 0 and
// Value reads it as 0.
int32_t TypeSize(int32_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// Reads one file per object: LoadFile allocates data_ without releasing an earlier buffer. The
// steps run in a fixed order, since each relies on what the one before set: the buffer, then byte
// order and directory offset, then the tag entries, then the checked tags and the DIB.
class TiffReader {
 public:
  explicit TiffReader(const PictureServices* s) : s_(s) {}
  // Frees whatever is still held, on success and failure alike. Read clears dib_ once the caller
  // has the DIB, so only an unfinished DIB is freed here.
  ~TiffReader() {
    s_->free(reinterpret_cast<void**>(&data_));
    s_->free(reinterpret_cast<void**>(&strip_));
    s_->free(reinterpret_cast<void**>(&row_));
    s_->free(reinterpret_cast<void**>(&dib_));
  }

  // The first picture's compression tag; 0 when the file is no readable TIFF.
  int64_t Compression(const char* path) {
    // Stops after the directory and leaves out Acceptable, which would refuse the very
    // compressions that the caller asks about.
    if (LoadFile(path) != 1 || !ReadHeader() || !ReadDirectory()) return 0;
    return ScalarValue(259, kCompressionNone);
  }

  // 1 with *out, -1 or -4.
  int32_t Read(const char* path, uint8_t** out) {
    const int32_t loaded = LoadFile(path);
    if (loaded != 1) return loaded;
    // The chain stops at the first failure, and the failing step has already traced its reason. A
    // DIB that could not be allocated also ends as -1; -4 comes from LoadFile alone.
    if (!ReadHeader() || !ReadDirectory() || !Acceptable() || !MakeDib()) return -1;
    if (!Decode()) {
      DebugTrace("%s", kDecodeFailure);
      return -1;
    }
    *out = dib_;
    // Ownership passes to the caller here; without this line the destructor would free the DIB
    // just returned.
    dib_ = nullptr;
    return 1;
  }

 private:
  int32_t LoadFile(const char* path) {
    const FileHandle file = s_->open(path, FILE_READ);
    if (!file) {
      DebugTrace("The TIFF file cannot be read!");
      return -1;
    }
    size_ = s_->fileSize(file);
    // The size is tested before it is narrowed to 32 bits. Both an empty and an oversized file
    // leave data_ null, and the branch below tells them apart: -1 for empty, -4 for too large.
    if (size_ > 0 && size_ <= kMaxDibBytes) data_ = static_cast<uint8_t*>(s_->alloc(int32_t(size_)));
    if (!data_) {
      s_->close(file);
      if (size_ <= 0) {
        DebugTrace("Error reading the TIFF file!");
        return -1;
      }
      DebugTrace("Not enough memory for the TIFF file!");
      return -4;
    }
    const bool read = s_->seek(file, 0) >= 0 && s_->read(file, data_, int32_t(size_)) == size_;
    s_->close(file);
    if (!read) {
      DebugTrace("Error reading the TIFF file!");
      return -1;
    }
    return 1;
  }

  bool Inside(int64_t at, int64_t length) const {
    // Subtracting from size_ rather than adding at and length keeps the sum from overflowing. With
    // size_ 100 and at 96, a length of 4 passes and 5 fails.
    return at >= 0 && length >= 0 && at <= size_ && length <= size_ - at;
  }
  // U16 and U32 check no bounds, so the caller must have tested the position. They also depend on
  // little_: the bytes 1, 0 read as 1 in a little-endian file and as 256 in a big-endian one.
  uint32_t U16(int64_t at) const {
    const uint8_t* p = data_ + at;
    return little_ ? GetLE16(p) : uint32_t(p[0] << 8 | p[1]);
  }
  uint32_t U32(int64_t at) const {
    const uint8_t* p = data_ + at;
    return little_ ? GetLE32(p)
                   : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
  }
  // Value i of an entry whose values were found inside the file.
  int64_t Value(const TiffEntry& e, int64_t i) const {
    // An absent entry or an index past its count reads as 0, so callers may ask without checking
    // the count first.
    if (!e.present || i < 0 || i >= e.count) return 0;
    switch (e.type) {
      case 1: case 7: return data_[e.at + i];
      case 3: return U16(e.at + 2 * i);
      case 4: return U32(e.at + 4 * i);
      default: return 0;
    }
  }
  double Rational(const TiffEntry& e) const {
    // A rational is two 32-bit numbers, numerator first. A zero denominator gives 0, and an entry
    // of another type is read as a plain integer.
    if (e.type != 5 || e.count < 1) return double(Value(e, 0));
    const uint32_t denominator = U32(e.at + 4);
    return denominator ? double(U32(e.at)) / denominator : 0.0;
  }

  bool ReadHeader() {
    if (size_ < 8 || !((data_[0] == 'I' && data_[1] == 'I') || (data_[0] == 'M' && data_[1] == 'M'))) {
      DebugTrace("Wrong byte order!\nNot a TIFF file!");
      return false;
    }
    // Must be set before the first U16 or U32 call, which follows in the next test.
    little_ = data_[0] == 'I';
    if (U16(2) != 42) {
      DebugTrace("Wrong TIFF identifier!");
      return false;
    }
    ifd_ = U32(4);
    if (ifd_ == 0) {
      DebugTrace("No IFD entry!");
      return false;
    }
    return true;
  }

  bool ReadDirectory() {
    // The first test must come first, because the second reads the entry count from those two
    // bytes. Ten entries need 2 + 120 bytes.
    if (!Inside(ifd_, 2) || !Inside(ifd_ + 2, 12 * int64_t(U16(ifd_)))) {
      DebugTrace("%s", kDecodeFailure);
      return false;
    }
    const int64_t count = U16(ifd_);
    bool inside = true;
    for (int64_t i = 0; i < count; ++i) {
      const int64_t at = ifd_ + 2 + 12 * i;
      TiffEntry e;
      e.present = true;
      e.type = int32_t(U16(at + 2));
      e.count = U32(at + 4);
      const int64_t length = e.count * TypeSize(e.type);
      // Values that fit in four bytes lie in the entry itself; longer ones lie at the offset
      // stored there. One 4-byte value is read in place, while three 2-byte values make 6 bytes
      // and are found through the offset.
      e.at = length <= 4 ? at + 8 : int64_t(U32(at + 8));
      // When a tag occurs twice, the later entry replaces the earlier one.
      if (!Take(int32_t(U16(at)), e)) continue;
      // Only tags that are used must have their values inside the file.
      if (!Inside(e.at, length)) inside = false;
    }
    if (!inside) {
      DebugTrace("%s", kDecodeFailure);
      return false;
    }
    return true;
  }

  // Fills the tag record; false for tags that are not used.
  bool Take(int32_t tag, const TiffEntry& e) {
    switch (tag) {
      case 256: case 257: case 258: case 259: case 262: case 266: case 277: case 278:
      case 282: case 283: case 284: case 296: case 317: case 322: case 323: case 338:
        scalar_[ScalarIndex(tag)] = e;
        return true;
      case 273: tags_.stripOffsets = e; return true;
      case 279: tags_.stripByteCounts = e; return true;
      case 320: tags_.colorMap = e; return true;
      default: return false;
    }
  }
  // The position in kTags is the slot in scalar_. A new tag needs a case in Take, a place here, a
  // higher loop bound and a larger scalar_; a number not listed would share slot 0 with the width.
  static int32_t ScalarIndex(int32_t tag) {
    constexpr int32_t kTags[] = {256, 257, 258, 259, 262, 266, 277, 278,
                                 282, 283, 284, 296, 317, 322, 323, 338};
    for (int32_t i = 0; i < 16; ++i) {
      if (kTags[i] == tag) return i;
    }
    return 0;
  }
  const TiffEntry& Scalar(int32_t tag) const { return scalar_[ScalarIndex(tag)]; }
  int64_t ScalarValue(int32_t tag, int64_t absent) const {
    const TiffEntry& e = Scalar(tag);
    return e.present ? Value(e, 0) : absent;
  }

  void FillTags() {
    TiffTags& t = tags_;
    t.width = ScalarValue(256, 0);
    t.height = ScalarValue(257, 0);
    const TiffEntry& bits = Scalar(258);
    if (bits.present && bits.count > 1) {
      // Several samples: 8 when the first three are 8.
      t.bitsPerSample = 8;
      // Depths of 8, 8, 8 give 8, while 5, 6, 5 give 0, which ChooseBits then refuses. The fourth
      // depth is not looked at.
      for (int64_t i = 0; i < 3 && i < bits.count; ++i) {
        if (Value(bits, i) != 8) t.bitsPerSample = 0;
      }
    } else {
      t.bitsPerSample = ScalarValue(258, 1);
    }
    t.compression = ScalarValue(259, kCompressionNone);
    t.photometric = ScalarValue(262, 0);
    t.fillOrder = ScalarValue(266, 1);
    t.samples = ScalarValue(277, 1);
    t.rowsPerStrip = ScalarValue(278, 0);
    t.xResolution = Scalar(282).present ? Rational(Scalar(282)) : 0;
    t.yResolution = Scalar(283).present ? Rational(Scalar(283)) : 0;
    t.planar = ScalarValue(284, 1);
    t.unit = ScalarValue(296, 2);
    t.predictor = ScalarValue(317, 1);
    t.tiled = ScalarValue(322, 0) != 0 || ScalarValue(323, 0) != 0;
    t.extraSamples = ScalarValue(338, 0);
  }

  // Every refusal is tested and traced before the picture is refused.
  bool Acceptable() {
    FillTags();
    const TiffTags& t = tags_;
    if (!t.stripOffsets.present || !t.stripByteCounts.present) {
      DebugTrace("The TIFF data area is missing!");
      return false;
    }
    bool ok = true;
    // Records the refusal without returning, so that one pass traces every reason that applies.
    auto refuse = [&ok](const char* text) {
      DebugTrace("%s", text);
      ok = false;
    };
    switch (t.compression) {
      case 3: refuse("Group 3 fax format is not supported!"); break;
      case 4: refuse("Group 4 fax format is not supported!"); break;
      case 5: refuse("LZW format is not supported!"); break;
      case 6: refuse("JPEG format is not supported!"); break;
      default: break;
    }
    if (t.fillOrder != 1) refuse("This data layout (fill order != 1) is not supported!");
    if (t.planar != 1) refuse("Separate colour planes are not supported!");
    if (t.extraSamples != 0) refuse("ExtraSamples are not supported!");
    // Predictor 2 needs 8-bit samples because PutRow undoes it by adding whole bytes.
    if (t.predictor != 1 && (t.predictor != 2 || t.bitsPerSample != 8)) {
      refuse("The predictor is not supported for this colour format!");
    }
    if (t.tiled || StripCount() == 0) refuse("This picture layout (tiled image) is not supported!");
    return ok;
  }

  int64_t StripCount() const {
    // The smaller count is used, so that each strip visited has both an offset and a length.
    return tags_.stripOffsets.count < tags_.stripByteCounts.count ? tags_.stripOffsets.count
                                                                  : tags_.stripByteCounts.count;
  }

  // The DIB bit count for the photometric, samples and bits, or 0 (traced).
  int32_t ChooseBits() const {
    const TiffTags& t = tags_;
    switch (t.photometric) {
      case 0: case 1:
        if (t.samples == 1 && (t.bitsPerSample == 1 || t.bitsPerSample == 4 || t.bitsPerSample == 8)) {
          return int32_t(t.bitsPerSample);
        }
        break;
      case 2:
        // Four samples also become 24 bits; PutRow drops the fourth.
        if ((t.samples == 3 || t.samples == 4) && t.bitsPerSample == 8) return 24;
        break;
      case 3:
        if (t.samples == 1 && (t.bitsPerSample == 4 || t.bitsPerSample == 8)) {
          return int32_t(t.bitsPerSample);
        }
        break;
      case 4: DebugTrace("The transparency mask colour format is not supported!"); return 0;
      case 5: DebugTrace("The CMYK colour format is not supported!"); return 0;
      case 6: DebugTrace("The YCbCr colour format is not supported!"); return 0;
      case 8: DebugTrace("The CIE L*a*b* colour format is not supported!"); return 0;
      default: break;
    }
    DebugTrace("Wrong colour format in the TIFF file!");
    return 0;
  }

  int32_t PixelsPerMetre(double value) const {
    double perMetre = 0;
    if (tags_.unit == 2) {
      perMetre = value * kMetresPerInch;
    } else if (tags_.unit == 3) {
      perMetre = value * 100;
    } else {
      // Without a known unit the value is taken as per inch, and a missing one becomes 2953 per
      // metre, about 75 per inch.
      perMetre = value != 0 ? value * kMetresPerInch : 2953;
    }
    // The range test comes before the conversion, so the result fits 32 bits. 300 per inch gives
    // 11811.02 and is stored as 11811; a value out of range is stored as 0.
    return perMetre > 0 && perMetre < 2e9 ? int32_t(perMetre + 0.5) : 0;
  }

  bool MakeDib() {
    const TiffTags& t = tags_;
    bits_ = ChooseBits();
    if (!bits_) return false;
    if (t.width < 1 || t.height < 1 || t.width > kMaxDibBytes || t.height > kMaxDibBytes) {
      DebugTrace("%s", kDecodeFailure);
      return false;
    }
    // Compressions without a decoder are refused before the size check below.
    if (t.compression != kCompressionNone && t.compression != kCompressionPackBits) {
      DebugTrace(t.compression == kCompressionCcitt && bits_ == 1
                     ? "CCITT compression is not supported!"
                     : "Unknown compression format!");
      return false;
    }
    const int64_t bitsPerFilePixel = bits_ == 24 ? 8 * t.samples : bits_;
    // File rows are rounded up to whole bytes but not to four as DIB rows are: 10 pixels at 1 bit
    // take 2 bytes, at three samples 30.
    fileRowBytes_ = (t.width * bitsPerFilePixel + 7) / 8;
    // A picture whose rows cannot lie in the file is refused before its DIB is made.
    const int64_t growth = t.compression == kCompressionPackBits ? kPackBitsGrowth : 1;
    // For 100 rows of 30 bytes, an uncompressed file must hold at least 3000 bytes and a PackBits
    // file at least 47, since 47 * 64 = 3008. This keeps a tiny file from causing a huge
    // allocation.
    if (t.height * fileRowBytes_ > size_ * growth) {
      DebugTrace("%s", kDecodeFailure);
      return false;
    }
    const int32_t colors = bits_ < 24 ? 1 << bits_ : 0;
    // A palette picture needs three 16-bit values per colour, 768 for 8 bits. Without this test a
    // short map would read as zeros and give black entries.
    if (t.photometric == 3 && !(t.colorMap.present && t.colorMap.type == 3 &&
                                t.colorMap.count >= 3 * int64_t(colors))) {
      DebugTrace("%s", kDecodeFailure);
      return false;
    }
    dib_ = s_->createDib(int32_t(t.width), int32_t(t.height), bits_, colors);
    if (!dib_) {
      DebugTrace("Not enough memory for the DIB!");
      return false;
    }
    DibSetLong(dib_, kDibXResolutionField, PixelsPerMetre(t.xResolution));
    DibSetLong(dib_, kDibYResolutionField, PixelsPerMetre(t.yResolution));
    uint8_t* palette = dib_ + kDibHeaderBytes;
    for (int32_t i = 0; i < colors; ++i) {
      uint8_t* e = palette + 4 * i;
      if (t.photometric == 3) {
        // The map holds all reds, then all greens, then all blues. The high byte of each 16-bit
        // value is kept, so 0xFFFF becomes 0xFF.
        e[2] = uint8_t(Value(t.colorMap, i) >> 8);
        e[1] = uint8_t(Value(t.colorMap, colors + i) >> 8);
        e[0] = uint8_t(Value(t.colorMap, 2 * colors + i) >> 8);
      } else {
        // The division leaves no remainder for 2, 16 or 256 colours. With 16 the step is 17, so
        // entry 3 is level 51, or 204 when photometric 0 makes zero white.
        const int32_t level = i * (255 / (colors - 1));
        e[0] = e[1] = e[2] = uint8_t(t.photometric == 0 ? 255 - level : level);
      }
    }
    return true;
  }

  bool Decode() {
    const TiffTags& t = tags_;
    const int64_t rowsPerStrip =
        t.rowsPerStrip <= 0 || t.rowsPerStrip > t.height ? t.height : t.rowsPerStrip;
    // PutRow changes the row while undoing the predictor, so it works on this copy and not on the
    // source bytes.
    row_ = static_cast<uint8_t*>(s_->alloc(int32_t(fileRowBytes_)));
    if (t.compression == kCompressionPackBits) {
      strip_ = static_cast<uint8_t*>(s_->alloc(int32_t(rowsPerStrip * fileRowBytes_)));
    }
    if (!row_ || (t.compression == kCompressionPackBits && !strip_)) {
      DebugTrace("Not enough memory for decompression!");
      return false;
    }
    const int64_t strips = StripCount();
    // Ends when the strips run out or the rows are filled. With height 10 and 4 rows per strip,
    // the strips supply 4, 4 and 2 rows.
    for (int64_t s = 0; s < strips && s * rowsPerStrip < t.height; ++s) {
      const int64_t first = s * rowsPerStrip;
      const int64_t rows = rowsPerStrip < t.height - first ? rowsPerStrip : t.height - first;
      const int64_t offset = Value(t.stripOffsets, s);
      const int64_t count = Value(t.stripByteCounts, s);
      // ReadDirectory checked only that the lists of offsets and lengths lie in the file; where
      // each strip itself lies is checked here.
      if (!Inside(offset, count)) return false;
      const uint8_t* source = data_ + offset;
      int64_t available = count;
      if (t.compression == kCompressionPackBits) {
        // A strip that ends early leaves its remaining rows black.
        std::memset(strip_, 0, size_t(rows * fileRowBytes_));
        ByteRun1Unpack(strip_, &source, int32_t(rows * fileRowBytes_), &available);
        // From here the unpacked strip stands in for the file data, so one row loop serves both
        // compressions.
        source = strip_;
        available = rows * fileRowBytes_;
      }
      // Only whole rows are copied: 25 bytes left with rows of 10 give two rows, and the rest of
      // the strip is skipped.
      for (int64_t r = 0; r < rows && (r + 1) * fileRowBytes_ <= available; ++r) {
        std::memcpy(row_, source + r * fileRowBytes_, size_t(fileRowBytes_));
        PutRow(first + r);
      }
    }
    return true;
  }

  // One file row (in row_) into its DIB row, undoing the predictor.
  void PutRow(int64_t y) {
    const TiffTags& t = tags_;
    // DIB rows run from the bottom up, so file row 0 of 3 goes to DIB row 2. The step is the
    // padded row size, not fileRowBytes_.
    uint8_t* out = s_->pixelData(dib_) + (t.height - 1 - y) * int64_t(s_->rowSize(dib_));
    const int64_t stride = bits_ == 24 ? t.samples : 1;
    if (t.predictor == 2) {
      // Each byte is stored as the difference from the same sample one pixel to the left, modulo
      // 256. The loop must go left to right, since it adds values already restored: with three
      // samples, 10 20 30 1 2 3 becomes 10 20 30 11 22 33.
      for (int64_t i = stride; i < fileRowBytes_; ++i) row_[i] = uint8_t(row_[i] + row_[i - stride]);
    }
    if (bits_ != 24) {
      std::memcpy(out, row_, size_t(fileRowBytes_));
      return;
    }
    // TIFF stores red, green, blue and the DIB wants blue first, so the outer two are swapped.
    for (int64_t x = 0; x < t.width; ++x) {
      const uint8_t* in = row_ + stride * x;
      out[3 * x] = in[2];
      out[3 * x + 1] = in[1];
      out[3 * x + 2] = in[0];
    }
  }

  const PictureServices* s_;
  uint8_t* data_ = nullptr;
  int64_t size_ = 0;
  bool little_ = false;
  int64_t ifd_ = 0;
  TiffEntry scalar_[16];
  TiffTags tags_;
  int32_t bits_ = 0;
  int64_t fileRowBytes_ = 0;
  uint8_t* dib_ = nullptr;
  uint8_t* strip_ = nullptr;
  uint8_t* row_ = nullptr;
};

}  // namespace

int32_t LoadTiffDib(PictureFileRecord* record, uint8_t** dib) {
  *dib = nullptr;
  const PictureServices* s = TiffServices();
  if (!s || !record) return -1;
  // The reader object lives in memory from the services table, built with placement new. Its
  // destructor must therefore be called by hand, and before the block is freed, because it
  // releases the buffers through its own fields.
  void* state = s->alloc(int32_t(sizeof(TiffReader)));
  if (!state) return -4;
  auto* reader = new (state) TiffReader(s);
  const int32_t result = reader->Read(record->path, dib);
  reader->~TiffReader();
  s->free(&state);
  return result;
}

// A 0 does not mean that the file can be loaded: it also covers a missing services table, no
// memory and a file that is no readable TIFF.
int32_t TiffCompressionUnsupported(const char* path) {
  const PictureServices* s = TiffServices();
  if (!s || !path) return 0;
  void* state = s->alloc(int32_t(sizeof(TiffReader)));
  if (!state) return 0;
  auto* reader = new (state) TiffReader(s);
  const int64_t compression = reader->Compression(path);
  reader->~TiffReader();
  s->free(&state);
  // Compression 5 gives 1, while 1 and 32773, the two that Decode handles, give 0.
  return compression != 0 && compression != kCompressionNone && compression != kCompressionPackBits ? 1 : 0;
}

}  // namespace vorlan
