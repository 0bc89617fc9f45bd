/*
 * Reads and writes Targa files for two kinds of caller: one pair of functions works on a bitmap
 * through its adapter, the other on DIBs. Both loaders read the whole file into memory, let Open
 * check the header and find the colour map and pixels, then pull one row at a time from a
 * PixelStream and place it by the origin bits of the descriptor. Both savers write uncompressed
 * rows from the bottom up. Memory comes from the shared services table, which the init functions
 * set.
 */
#include "platform/pictures/tga_module.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/pictures/bitmap_adapter.h"
#include "platform/pictures/picture_services.h"

namespace vorlan {

namespace {

constexpr int32_t kHeaderBytes = 18;
constexpr uint8_t kTopFirst = 0x20;
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kRunPacket = 0x80;
constexpr char kFooterText[] = "TRUEVISION-XFILE.";  // written with its zero

const PictureServices* services = nullptr;

// Falls back to the common table, so the functions here also work when no init has run or it was
// given null.
const PictureServices* Services() { return services ? services : GetPictureServices(); }

struct TgaHeader {
  int32_t idLength, mapType, imageType, mapFirst, mapLength, mapEntrySize;
  int32_t width, height, depth, descriptor;
  int32_t BytesPerPixel() const { return (depth + 7) / 8; }
  bool Compressed() const { return imageType >= 9; }
  bool Grey() const { return imageType == 3 || imageType == 11; }
};

TgaHeader ParseHeader(const uint8_t* p) {
  TgaHeader h;
  h.idLength = p[0];
  h.mapType = p[1];
  h.imageType = p[2];
  h.mapFirst = int32_t(GetLE16(p + 3));
  h.mapLength = int32_t(GetLE16(p + 5));
  h.mapEntrySize = p[7];
  h.width = int32_t(GetLE16(p + 12));
  h.height = int32_t(GetLE16(p + 14));
  h.depth = p[16];
  h.descriptor = p[17];
  return h;
}

// Targa has no signature at its start, so plausible field values must do. The depth limits also
// keep BytesPerPixel between 1 and 4, which the loaders rely on.
bool Accepted(const TgaHeader& h) {
  const bool type = (h.imageType >= 1 && h.imageType <= 3) || (h.imageType >= 9 && h.imageType <= 11);
  return (h.mapType == 0 || h.mapType == 1) && type && h.depth >= 8 && h.depth <= 32;
}

// A whole file in one services block.
struct FileBytes {
  uint8_t* data = nullptr;
  int64_t size = 0;
  ~FileBytes() {
    void* block = data;
    if (block) Services()->free(&block);
  }
};

// 1, -2 cannot open, -4 no memory.
int32_t ReadWhole(const char* path, FileBytes* bytes) {
  const PictureServices* s = Services();
  if (!path) return -2;
  const FileHandle file = s->open(path, FILE_READ);
  if (!file) return -2;
  const int64_t size = s->fileSize(file);
  // An empty file leaves data null and size 0 and still returns 1; Open then refuses it as too
  // short. A short read just lowers size, so later code sees only bytes that were read.
  int32_t result = 1;
  if (size > kMaxDibBytes) {
    result = -4;
  } else if (size > 0) {
    bytes->data = static_cast<uint8_t*>(s->alloc(int32_t(size)));
    if (!bytes->data) result = -4;
    else bytes->size = s->read(file, bytes->data, int32_t(size));
    if (bytes->size < 0) bytes->size = 0;
  }
  s->close(file);
  return result;
}

// The pixel stream of a file, row by row. A run-length packet may cross a row
// end; its rest carries into the next row. Once the data ends, every further
// pixel is 0.
class PixelStream {
 public:
  PixelStream(const uint8_t* at, const uint8_t* end, int32_t bytesPerPixel, bool compressed)
      : at_(at), end_(end), b_(bytesPerPixel), compressed_(compressed) {}

  // width pixels of b bytes into out, copied a packet at a time.
  void ReadRow(uint8_t* out, int32_t width) {
    int32_t x = 0;
    while (x < width && !ended_) {
      if (compressed_ && left_ == 0 && !NextPacket()) break;
      // A run of 6 in a picture 4 wide gives 4 pixels to this row and leaves left_ at 2 for the
      // next.
      const int32_t wanted = compressed_ ? std::min(left_, width - x) : width - x;
      int32_t got = wanted;
      if (compressed_ && run_) {
        for (int32_t i = 0; i < wanted; ++i) std::memcpy(out + size_t(x + i) * b_, runPixel_, size_t(b_));
      } else {
        got = int32_t(std::min<int64_t>(wanted, (end_ - at_) / b_));
        std::memcpy(out + size_t(x) * b_, at_, size_t(got) * b_);
        at_ += int64_t(got) * b_;
        ended_ = got < wanted;
      }
      left_ -= compressed_ ? got : 0;
      x += got;
    }
    std::memset(out + size_t(x) * b_, 0, size_t(width - x) * b_);
  }

 private:
  // Reads a packet head (and a run's pixel); false when the data ends.
  bool NextPacket() {
    if (at_ >= end_) return !(ended_ = true);
    const uint8_t head = *at_++;
    // The low seven bits hold the count less one, so 0x83 is a run of 4 pixels and 0x03 a literal
    // of 4.
    left_ = (head & 0x7F) + 1;
    run_ = (head & kRunPacket) != 0;
    if (!run_) return true;
    if (end_ - at_ < b_) return !(ended_ = true);
    // Points into the file's bytes, which must therefore outlive the stream.
    runPixel_ = at_;
    at_ += b_;
    return true;
  }

  const uint8_t* at_;
  const uint8_t* end_;
  int32_t b_;
  bool compressed_;
  bool ended_ = false;
  int32_t left_ = 0;
  bool run_ = false;
  const uint8_t* runPixel_ = nullptr;
};

// The picture row (0 = top) that the file's row r holds.
int32_t PictureRow(const TgaHeader& h, int32_t r) {
  return (h.descriptor & kTopFirst) ? r : h.height - 1 - r;
}

void ReverseRow(uint8_t* row, int32_t width, int32_t b) {
  for (int32_t left = 0, right = width - 1; left < right; ++left, --right) {
    for (int32_t i = 0; i < b; ++i) {
      const uint8_t t = row[left * b + i];
      row[left * b + i] = row[right * b + i];
      row[right * b + i] = t;
    }
  }
}

// Parses the header and finds the colour map and the pixels. -1 when the file
// is no Targa we read.
int32_t Open(const FileBytes& bytes, TgaHeader* h, const uint8_t** map, const uint8_t** pixels) {
  if (bytes.size < kHeaderBytes) return -1;
  *h = ParseHeader(bytes.data);
  if (!Accepted(*h) || h->width == 0 || h->height == 0) return -1;
  // The map's length is counted whenever the header declares a map, even for true colour, because
  // its bytes stand before the pixels and must be skipped. Entries round up to whole bytes: 256 of
  // 15 bits take 512.
  const int64_t mapBytes = h->mapType == 1 ? int64_t(h->mapLength) * ((h->mapEntrySize + 7) / 8) : 0;
  const int64_t mapStart = kHeaderBytes + int64_t(h->idLength);
  // Without a colour map the header's map fields mean nothing.
  *map = h->mapType == 1 && mapStart + mapBytes <= bytes.size ? bytes.data + mapStart : nullptr;
  const int64_t pixelStart = mapStart + mapBytes;
  // A cut file loads with its missing rows filled, but a header whose picture the
  // data left could not come near filling (a run-length packet gives at most 128
  // pixels) is refused: a few bytes must not make us allocate a gigabyte.
  const int64_t dataBytes = pixelStart < bytes.size ? int64_t(bytes.size) - pixelStart : 0;
  if (int64_t(h->width) * h->height > (dataBytes + 1) * 128) return -1;
  *pixels = bytes.data + (pixelStart < bytes.size ? pixelStart : bytes.size);
  return 1;
}

// Row buffer from the services; freed at the end of the scope.
struct RowBuffer {
  uint8_t* data;
  explicit RowBuffer(int64_t size) : data(static_cast<uint8_t*>(Services()->alloc(int32_t(size)))) {}
  ~RowBuffer() {
    void* block = data;
    if (block) Services()->free(&block);
  }
};

void FillPalette(const TgaHeader& h, const uint8_t* map, uint8_t* palette) {
  // Entry i becomes the grey i, so grey samples serve directly as indexes; a map in the file is
  // ignored.
  if (h.Grey() && h.depth == 8) {
    for (int32_t i = 0; i < 256; ++i) palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = uint8_t(i);
    return;
  }
  if (!map) return;
  const int32_t entryBytes = (h.mapEntrySize + 7) / 8;
  // Entries past 255 are cut off: a first index of 250 with 20 entries fills only 250 to 255.
  // Entries the map does not cover keep what createDib left.
  for (int32_t k = 0; k < h.mapLength && h.mapFirst + k < 256; ++k) {
    const uint8_t* e = map + int64_t(k) * entryBytes;
    uint8_t* p = palette + 4 * (h.mapFirst + k);
    if (entryBytes >= 3) {
      p[0] = e[0], p[1] = e[1], p[2] = e[2];
    } else if (entryBytes == 2) {
      const uint32_t v = GetLE16(e);
      // Five-bit components move to the top of the byte, so 31 becomes 248; bit 15 is not used.
      p[2] = uint8_t(((v >> 10) & 31) << 3);
      p[1] = uint8_t(((v >> 5) & 31) << 3);
      p[0] = uint8_t((v & 31) << 3);
    }
  }
}

bool WriteAll(const PictureServices* s, FileHandle file, const void* data, int32_t size) {
  return s->write(file, data, size) == size;
}

// Returns 1 only when the writes and the close all succeeded, since closing can fail too.
int32_t FinishWrite(const PictureServices* s, FileHandle file, bool ok) {
  if (!ok) {
    FileDiscard(file);
    return -1;
  }
  return s->close(file) == 1 ? 1 : -1;
}

void PutHeader(uint8_t* p, int32_t mapType, int32_t imageType, int32_t mapLength, int32_t width,
               int32_t height, int32_t depth) {
  // The zeroed descriptor means rows from the bottom, left to right, and both savers must write
  // them so. Sizes get 16 bits, so the savers refuse more than 65535 first.
  std::memset(p, 0, kHeaderBytes);
  p[1] = uint8_t(mapType);
  p[2] = uint8_t(imageType);
  PutLE16(p + 5, uint32_t(mapLength));
  p[7] = 24;
  PutLE16(p + 12, uint32_t(width));
  PutLE16(p + 14, uint32_t(height));
  p[16] = uint8_t(depth);
}

}  // namespace

namespace {

// What the bitmap-level and the DIB-level module share.
void InitTgaDescriptor(PictureFormat* descriptor, const PictureServices* given) {
  // One pointer serves both modules, so the latest init decides the table for both. The table is
  // not copied and must stay valid while they are used.
  services = given;
  descriptor->kind = kPictureFormatKind;
  std::strcpy(descriptor->extension, "tga");
  descriptor->Identify = IdentifyTga;
}

}  // namespace

int32_t InitTgaBitmapModule(PictureFormat* descriptor, const PictureServices* given) {
  InitTgaDescriptor(descriptor, given);
  descriptor->SaveBitmap = SaveTgaBitmap;
  descriptor->LoadBitmap = LoadTgaBitmap;
  return 1;
}

int32_t InitTgaModule(PictureFormat* descriptor, const PictureServices* given) {
  InitTgaDescriptor(descriptor, given);
  descriptor->LoadDib = LoadTgaDib;
  descriptor->SaveDib = SaveTgaDib;
  return 1;
}

// The head must hold at least 18 bytes. Width and height are not looked at here; a zero in either
// is refused later by Open.
int32_t IdentifyTga(const uint8_t* head) { return head && Accepted(ParseHeader(head)) ? 1 : 0; }

// Returns 1, or -1 for no Targa we read, -2 when the file cannot be opened, -3 for pixels of fewer
// than 3 bytes, and -4 for a null adapter, a failed Init or lack of memory.
int32_t LoadTgaBitmap(const char* path, BitmapAdapter* adapter) {
  if (!adapter) return -4;
  FileBytes bytes;
  const int32_t read = ReadWhole(path, &bytes);
  if (read != 1) return read;
  TgaHeader h;
  const uint8_t* map = nullptr;
  const uint8_t* pixels = nullptr;
  if (Open(bytes, &h, &map, &pixels) != 1) return -1;
  const int32_t b = h.BytesPerPixel();
  if (b < 3) return -3;
  RowBuffer row(int64_t(h.width) * b);
  if (!row.data || adapter->Init(h.width, h.height, b < 4 ? b : 4) != 1) return -4;
  PixelStream stream(pixels, bytes.data + bytes.size, b, h.Compressed());
  for (int32_t r = 0; r < h.height; ++r) {
    stream.ReadRow(row.data, h.width);
    if (h.descriptor & kRightToLeft) ReverseRow(row.data, h.width, b);
    adapter->SetRow(PictureRow(h, r), row.data, b, true);
  }
  return 1;
}

int32_t SaveTgaBitmap(const char* path, BitmapAdapter* adapter, int32_t) {
  const PictureServices* s = Services();
  int32_t width = 0, height = 0, depth = 0, hasAlpha = 0, isBitmap = 0;
  if (!path || !adapter || !adapter->GetInfo(&width, &height, &depth, &hasAlpha, &isBitmap)) return -1;
  if (depth < 24 || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return -1;
  const int32_t b = hasAlpha ? 4 : 3;
  RowBuffer row(int64_t(width) * b);
  if (!row.data) return -4;
  const FileHandle file = s->open(path, FILE_WRITE);
  if (!file) return -1;
  uint8_t header[kHeaderBytes];
  PutHeader(header, 0, 2, 0, width, height, 8 * b);
  bool ok = WriteAll(s, file, header, kHeaderBytes);
  for (int32_t y = height - 1; ok && y >= 0; --y) {
    adapter->GetRow(y, row.data, b, true);
    ok = WriteAll(s, file, row.data, width * b);
  }
  // The eight zero bytes are the two offsets of a Targa 2.0 footer, meaning no extension or
  // developer area; with the text and its zero the footer is 26 bytes.
  uint8_t footer[8 + sizeof kFooterText] = {};
  std::memcpy(footer + 8, kFooterText, sizeof kFooterText);
  ok = ok && WriteAll(s, file, footer, int32_t(sizeof footer));
  return FinishWrite(s, file, ok);
}

int32_t LoadTgaDib(PictureFileRecord* record, uint8_t** dib) {
  if (!record || !dib) return -1;
  *dib = nullptr;
  const PictureServices* s = Services();
  FileBytes bytes;
  const int32_t read = ReadWhole(record->path, &bytes);
  if (read != 1) return read;
  TgaHeader h;
  const uint8_t* map = nullptr;
  const uint8_t* pixels = nullptr;
  if (Open(bytes, &h, &map, &pixels) != 1) return -1;
  const int32_t b = h.BytesPerPixel();
  // A fourth byte is dropped, so a 32-bit file becomes a 24-bit DIB without alpha.
  const int32_t kept = b < 3 ? b : 3;
  uint8_t* result = s->createDib(h.width, h.height, 8 * kept, kept == 1 ? 256 : 0);
  RowBuffer row(int64_t(h.width) * b);
  if (!result || !row.data) {
    void* block = result;
    if (block) s->free(&block);
    return -4;
  }
  if (kept == 1) FillPalette(h, map, result + kDibHeaderBytes);
  uint8_t* out = s->pixelData(result);
  const int32_t rowBytes = s->rowSize(result);
  PixelStream stream(pixels, bytes.data + bytes.size, b, h.Compressed());
  for (int32_t r = 0; r < h.height; ++r) {
    stream.ReadRow(row.data, h.width);
    if (h.descriptor & kRightToLeft) ReverseRow(row.data, h.width, b);
    // DIB rows are stored from the bottom: in a top-first file 10 rows high, file row 0 goes to
    // stored row 9, while in a bottom-up file it goes to stored row 0.
    uint8_t* to = out + int64_t(h.height - 1 - PictureRow(h, r)) * rowBytes;
    for (int32_t x = 0; x < h.width; ++x) std::memcpy(to + x * kept, row.data + int64_t(x) * b, size_t(kept));
  }
  *dib = result;
  return 1;
}

int32_t SaveTgaDib(const char* path, const uint8_t* dib, int32_t) {
  const PictureServices* s = Services();
  if (!path || !dib || s->totalSize(dib) <= 0) return -1;
  const int32_t bits = DibBitCount(dib);
  const int32_t width = DibWidth(dib);
  const int32_t height = DibHeight(dib);
  if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || width <= 0 || height <= 0 ||
      width > 0xFFFF || height > 0xFFFF) {
    return -1;
  }
  const FileHandle file = s->open(path, FILE_WRITE);
  if (!file) return -1;
  uint8_t header[kHeaderBytes];
  const bool mapped = bits == 8;
  PutHeader(header, mapped ? 1 : 0, mapped ? 1 : 2, mapped ? 256 : 0, width, height, bits);
  bool ok = WriteAll(s, file, header, kHeaderBytes);
  if (ok && mapped) {
    // The header promises 256 entries, so all 768 bytes are written and missing entries are black.
    // The fourth byte of each DIB entry is left out.
    uint8_t map[256 * 3] = {};
    const int32_t entries = s->paletteSize(dib) < 256 ? s->paletteSize(dib) : 256;
    for (int32_t i = 0; i < entries; ++i) std::memcpy(map + 3 * i, dib + kDibHeaderBytes + 4 * i, 3);
    ok = WriteAll(s, file, map, int32_t(sizeof map));
  }
  uint8_t* pixels = s->pixelData(const_cast<uint8_t*>(dib));
  const int32_t rowBytes = s->rowSize(dib);
  // Leaves out the row padding: 5 pixels of 24 bits are 15 bytes, though the DIB row takes 16. DIB
  // rows already run from the bottom up, so they go out in stored order.
  const int32_t used = width * (bits / 8);
  for (int32_t y = 0; ok && y < height; ++y) ok = WriteAll(s, file, pixels + int64_t(y) * rowBytes, used);
  return FinishWrite(s, file, ok);
}

}  // namespace vorlan
