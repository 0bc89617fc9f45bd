// Writing little-endian baseline TIFF files: uncompressed strips of about
// 10 KB from the top row down, then the directory and its arrays.
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/dib.h"
#include "platform/os/debug_trace.h"
#include "platform/pictures/bitmap_adapter.h"
#include "platform/pictures/tiff_module.h"

namespace vorlan {

namespace {

constexpr int64_t kStripBytes = 10 * 1024;
// The terminating zero belongs to the stored text: TIFF counts it, and sizeof includes it, which
// makes 10 bytes.
constexpr char kSoftware[] = "Vorlan QM";
constexpr int32_t kColorMapEntries = 256;
// Offsets are longs; the table counts file positions in a signed long.
constexpr int64_t kMaxTiffBytes = int64_t(1) << 31;

// Type codes of directory entries, numbered as in the TIFF standard.
enum : int32_t { kShort = 3, kLong = 4, kAscii = 2 };

// Shifts give the same bytes whatever the byte order of the machine; bits above 16 are dropped.
void PutLe16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// What a writer supplies: rows of samples from the top, and for one sample
// per pixel the colour map (red, green, blue parts of 256 16-bit values).
class TiffSource {
 public:
  // The constructor of a derived class fills these. If samples stays 0, the source could not be
  // read and Write refuses it.
  int32_t width = 0, height = 0, samples = 0;
  uint16_t colorMap[3 * kColorMapEntries] = {};
  virtual ~TiffSource() = default;
  // The buffer must take width * samples bytes; y = 0 is the top row.
  virtual void Row(int32_t y, uint8_t* out) = 0;
};

// Reads the caller's DIB without copying its pixels, so the DIB must outlive the save.
class DibSource : public TiffSource {
 public:
  DibSource(const PictureServices* s, const uint8_t* dib) : s_(s), dib_(dib) {
    width = DibWidth(dib);
    height = DibHeight(dib);
    samples = DibBitCount(dib) == 8 ? 1 : 3;
    if (samples != 1) return;
    // A palette with fewer than 256 colours leaves the rest of the map black, as the array starts
    // zeroed.
    const int32_t used = s->paletteSize(dib) < kColorMapEntries ? s->paletteSize(dib) : kColorMapEntries;
    const uint8_t* palette = dib + DibGetLong(dib, kDibSizeField);
    // Full intensity is 65535 in a colour map, so a byte spreads as x * 257
    // (a plain shift left 255 a level short in other readers).
    for (int32_t i = 0; i < used; ++i) {
      // DIB palette entries are blue, green, red and a spare byte, while the map wants three
      // separate runs with red first.
      colorMap[i] = uint16_t(palette[4 * i + 2] * 257);
      colorMap[kColorMapEntries + i] = uint16_t(palette[4 * i + 1] * 257);
      colorMap[2 * kColorMapEntries + i] = uint16_t(palette[4 * i] * 257);
    }
  }
  void Row(int32_t y, uint8_t* out) override {
    const uint8_t* line = s_->pixelData(const_cast<uint8_t*>(dib_)) +
                          int64_t(height - 1 - y) * s_->rowSize(dib_);
    if (samples == 1) {
      // Just width bytes are copied; the padding of a DIB row does not belong in the file.
      std::memcpy(out, line, size_t(width));
      return;
    }
    for (int32_t x = 0; x < width; ++x) {
      out[3 * x] = line[3 * x + 2];
      out[3 * x + 1] = line[3 * x + 1];
      out[3 * x + 2] = line[3 * x];
    }
  }

 private:
  const PictureServices* s_;
  const uint8_t* dib_;
};

class AdapterSource : public TiffSource {
 public:
  explicit AdapterSource(BitmapAdapter* adapter) : adapter_(adapter) {
    int32_t depth = 0, alpha = 0, isBitmap = 0;
    // On failure samples stays 0, which makes Write return -1.
    if (!adapter->GetInfo(&width, &height, &depth, &alpha, &isBitmap)) return;
    // Only a picture of grey levels (an alpha channel) becomes a grey ramp;
    // 16-bit and palette pictures keep their colours.
    const Bitmap* bitmap = adapter->GetBitmap();
    const bool grey = depth <= 8 && bitmap && !bitmap->palette;
    samples = grey ? 1 : alpha ? 4 : 3;
    if (samples != 1) return;
    // The same ramp in all three parts makes index i the grey level i: 255 * 257 = 65535 is white.
    for (int32_t part = 0; part < 3; ++part) {
      for (int32_t i = 0; i < kColorMapEntries; ++i) colorMap[part * kColorMapEntries + i] = uint16_t(i * 257);
    }
  }
  void Row(int32_t y, uint8_t* out) override { adapter_->GetRow(y, out, samples, false); }

 private:
  BitmapAdapter* adapter_;
};

// Writes front to back without seeking. Plan fixes each position first, and the later writes must
// follow its order and sizes exactly; a new array has to be added both in Plan and at the same
// place in WriteDirectory.
class TiffWriter {
 public:
  TiffWriter(const PictureServices* s, TiffSource& source) : s_(s), src_(source) {}
  ~TiffWriter() { s_->free(reinterpret_cast<void**>(&strip_)); }

  int32_t Write(const char* path) {
    // This has to come before Plan, which divides by the row size.
    if (src_.width < 1 || src_.height < 1 || src_.samples < 1) return -1;
    Plan();
    if (after_ >= kMaxTiffBytes) return -1;
    // The strip buffer is taken before the file is made: once it exists only
    // a failed write can stop the save, and the file table then drops the
    // temporary file, keeping the old target.
    strip_ = static_cast<uint8_t*>(s_->alloc(int32_t(rowsPerStrip_ * rowBytes_)));
    if (!strip_) {
      DebugTrace("Not enough memory for the TIFF conversion!");
      return -4;
    }
    file_ = s_->open(path, FILE_WRITE);
    if (!file_) {
      DebugTrace("The TIFF file could not be created!");
      return -1;
    }
    uint8_t header[8] = {'I', 'I'};
    PutLe16(header + 2, 42);
    PutLe32(header + 4, uint32_t(ifdAt_));
    if (!Put(header, 8)) {
      DebugTrace("Error writing the TIFF file!");
      return -1;
    }
    // A failed close counts as a failed save.
    if (!WriteStrips() || !WriteDirectory() || !s_->close(file_)) {
      DebugTrace("Error writing the TIFF file");
      return -1;
    }
    return 1;
  }

 private:
  // Offsets of everything, from the sizes alone.
  void Plan() {
    rowBytes_ = int64_t(src_.width) * src_.samples;
    // Whole rows per strip, at least one: 640 RGB pixels take 1920 bytes, so 5 rows make a strip
    // of 9600. The value may exceed the height of a small picture.
    rowsPerStrip_ = kStripBytes / rowBytes_ < 1 ? 1 : kStripBytes / rowBytes_;
    // Rounded up, so a shorter last strip is counted: 480 rows of 5 make 96 strips, 4 rows of 1137
    // make one.
    strips_ = (src_.height + rowsPerStrip_ - 1) / rowsPerStrip_;
    const int64_t data = 8 + src_.height * rowBytes_;
    // The directory begins at an even offset; data that ends at 11 puts it at 12.
    ifdAt_ = data + (data & 1);
    // The colour map is the fourteenth entry and exists only for one sample per pixel.
    entries_ = src_.samples == 1 ? 14 : 13;
    int64_t at = ifdAt_ + 2 + 12 * entries_ + 4;
    // Three or four shorts exceed the four bytes of an entry, so they need a place of their own; a
    // single one stays in the entry.
    if (src_.samples > 1) bitsAt_ = at, at += 2 * src_.samples;
    if (strips_ > 1) {
      offsetsAt_ = at, at += 4 * strips_;
      countsAt_ = at, at += 4 * strips_;
    }
    softwareAt_ = at, at += sizeof kSoftware;
    if (src_.samples == 1) colorMapAt_ = at, at += 2 * 3 * kColorMapEntries;
    after_ = at;
  }

  // A short write counts as a failure too.
  bool Put(const void* data, int64_t size) { return s_->write(file_, data, int32_t(size)) == size; }

  bool WriteStrips() {
    for (int64_t first = 0; first < src_.height; first += rowsPerStrip_) {
      const int64_t rows = StripRows(first);
      for (int64_t r = 0; r < rows; ++r) src_.Row(int32_t(first + r), strip_ + r * rowBytes_);
      if (!Put(strip_, rows * rowBytes_)) return false;
    }
    const uint8_t pad = 0;
    // Writes the filler byte exactly when Plan rounded the directory offset up.
    return ifdAt_ == 8 + src_.height * rowBytes_ || Put(&pad, 1);
  }

  // The last strip takes what is left: 200 rows in strips of 11 end with 200 - 198 = 2.
  int64_t StripRows(int64_t first) const {
    return rowsPerStrip_ < src_.height - first ? rowsPerStrip_ : src_.height - first;
  }

  bool WriteDirectory() {
    const bool palette = src_.samples == 1;
    struct Entry {
      int32_t tag, type;
      int64_t count, value;
    };
    // In ascending tag order, as TIFF requires. The colour map comes last, so writing 13 entries
    // simply leaves it out. RowsPerStrip fits a short because it is at most 10240, for one-byte
    // rows.
    const Entry entries[] = {
        {254, kLong, 1, 0},
        {255, kShort, 1, 1},
        {256, kLong, 1, src_.width},
        {257, kLong, 1, src_.height},
        {258, kShort, src_.samples, palette ? 8 : bitsAt_},
        {259, kShort, 1, 1},
        {262, kShort, 1, palette ? 3 : 2},
        {266, kShort, 1, 1},
        {273, kLong, strips_, strips_ == 1 ? 8 : offsetsAt_},
        {277, kShort, 1, src_.samples},
        {278, kShort, 1, rowsPerStrip_},
        {279, kLong, strips_, strips_ == 1 ? StripRows(0) * rowBytes_ : countsAt_},
        {305, kAscii, int64_t(sizeof kSoftware), softwareAt_},
        {320, kShort, 3 * kColorMapEntries, colorMapAt_},
    };
    // Zeroed, so the four bytes behind the last written entry say that no other directory follows.
    uint8_t ifd[2 + 12 * 14 + 4] = {};
    PutLe16(ifd, uint32_t(entries_));
    for (int32_t i = 0; i < entries_; ++i) {
      uint8_t* e = ifd + 2 + 12 * i;
      PutLe16(e, uint32_t(entries[i].tag));
      PutLe16(e + 2, uint32_t(entries[i].type));
      PutLe32(e + 4, uint32_t(entries[i].count));
      // A short may be written as a long here: in little-endian order its two bytes come first in
      // the field.
      PutLe32(e + 8, uint32_t(entries[i].value));
    }
    if (!Put(ifd, 2 + 12 * entries_ + 4)) return false;
    if (!palette) {
      uint8_t bits[8];
      for (int32_t i = 0; i < src_.samples; ++i) PutLe16(bits + 2 * i, 8);
      if (!Put(bits, 2 * src_.samples)) return false;
    }
    if (strips_ > 1 && !(WriteStripArray(true) && WriteStripArray(false))) return false;
    if (!Put(kSoftware, sizeof kSoftware)) return false;
    if (!palette) return true;
    uint8_t map[2 * 3 * kColorMapEntries];
    for (int32_t i = 0; i < 3 * kColorMapEntries; ++i) PutLe16(map + 2 * i, src_.colorMap[i]);
    return Put(map, sizeof map);
  }

  // Offsets or byte counts, through the strip buffer in pieces.
  bool WriteStripArray(bool offsets) {
    // The strips are already in the file, so their buffer is free for reuse. With more than one
    // strip it holds over 5120 bytes, thus room is at least 1280.
    const int64_t room = rowsPerStrip_ * rowBytes_ / 4;
    int64_t n = 0;
    for (int64_t s = 0; s < strips_; ++s) {
      const int64_t first = s * rowsPerStrip_;
      // For 640 RGB pixels strip 1 starts at row 5, at 8 + 5 * 1920 = 9608.
      PutLe32(strip_ + 4 * n++, uint32_t(offsets ? 8 + first * rowBytes_ : StripRows(first) * rowBytes_));
      // Flushes when the buffer is full and after the last strip, so a partly filled buffer is
      // written as well.
      if ((n == room || s == strips_ - 1) && !Put(strip_, 4 * n)) return false;
      if (n == room) n = 0;
    }
    return true;
  }

  const PictureServices* s_;
  TiffSource& src_;
  FileHandle file_ = 0;
  uint8_t* strip_ = nullptr;
  int64_t rowBytes_ = 0, rowsPerStrip_ = 0, strips_ = 0;
  int64_t ifdAt_ = 0, bitsAt_ = 0, offsetsAt_ = 0, countsAt_ = 0, softwareAt_ = 0, colorMapAt_ = 0;
  int64_t after_ = 0;
  int32_t entries_ = 0;
};

// The writer and its source live in one working state from the services.
template <typename Source, typename Arg>
int32_t WriteWithState(const char* path, Arg arg) {
  const PictureServices* s = TiffServices();
  if (!s || !path) return -1;
  struct State {
    Source source;
    TiffWriter writer;
    // The source is declared before the writer, so it exists when the writer takes its reference
    // and is destroyed after it.
    State(const PictureServices* s, Arg a) : source(MakeSource(s, a)), writer(s, source) {}
    static Source MakeSource(const PictureServices* s, Arg a) {
      if constexpr (std::is_same_v<Source, DibSource>) return Source(s, a);
      else return Source(a);
    }
  };
  // Both sources carry a colour map of 1536 bytes; placing the state in service memory keeps that
  // off the stack.
  void* memory = s->alloc(int32_t(sizeof(State)));
  if (!memory) return -4;
  auto* state = new (memory) State(s, arg);
  const int32_t result = state->writer.Write(path);
  // Placement new needs an explicit destructor call; it releases the strip buffer before the
  // state's own memory goes.
  state->~State();
  s->free(&memory);
  return result;
}

}  // namespace

// Returns 1 when saved, -4 when memory runs out and -1 for other failures. Other depths are
// refused because DibSource reads one or three bytes per pixel.
int32_t SaveTiffDib(const char* path, const uint8_t* dib, int32_t) {
  if (!dib || (DibBitCount(dib) != 8 && DibBitCount(dib) != 24)) return -1;
  return WriteWithState<DibSource>(path, dib);
}

int32_t SaveTiffBitmap(const char* path, BitmapAdapter* adapter, int32_t) {
  if (!adapter) return -1;
  return WriteWithState<AdapterSource>(path, adapter);
}

}  // namespace vorlan
