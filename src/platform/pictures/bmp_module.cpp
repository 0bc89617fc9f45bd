#include "platform/pictures/bmp_module.h"

#include <cstring>
#include <utility>

#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/pictures/picture_services.h"
#include "platform/pictures/rle_decoder.h"

namespace vorlan {

namespace {

constexpr int32_t kFileHeaderBytes = 14;
constexpr int32_t kCompressionRle8 = 1;
constexpr int32_t kCompressionRle4 = 2;
constexpr int32_t kCompressionBitFields = 3;
// Compressed data beyond this many times the picture is not believable.
constexpr int64_t kMaxRleFactor = 4;
// Pictures up to this size load in moments, so they load from any file that
// has data for them (delta escapes and an early end skip any area of a
// run-length picture). A larger one needs data that could describe it: run
// lengths give at most this many pixels a byte (a run of two bytes gives 255),
// plain rows at least this part of the picture's bytes.
constexpr int64_t kPixelsFromAnyFile = int64_t(16) << 20;
constexpr int64_t kMostPixelsPerRleByte = 128;
constexpr int64_t kLeastPlainShare = 8;
// Later info headers extend the 40-byte one: colour masks (52, 56 bytes),
// colour space (108) and colour profile (124).
constexpr int32_t kLongestInfoHeader = 124;
constexpr int32_t kMaskBytes = 12;

bool IsInfoHeaderSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

const PictureServices* services = nullptr;

const PictureServices* Services() { return services ? services : GetPictureServices(); }

bool IsBitCount(int32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Palette entries the file carries: colours used, else 2^bit count up to 8
// bits, never more than the pixels can address (at most 256).
int32_t FilePaletteEntries(const uint8_t* info) {
  const int32_t bits = DibBitCount(info);
  const int32_t limit = bits <= 8 ? 1 << bits : 256;
  const int32_t used = DibGetLong(info, kDibColorsUsedField);
  if (used > 0) return used < limit ? used : limit;
  return bits <= 8 ? limit : 0;
}

void FlipRows(uint8_t* pixels, int32_t rowBytes, int32_t height) {
  for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = pixels + int64_t(top) * rowBytes;
    uint8_t* b = pixels + int64_t(bottom) * rowBytes;
    for (int32_t i = 0; i < rowBytes; ++i) std::swap(a[i], b[i]);
  }
}

// Header, palette and the compressed bytes as one block for the decoder.
uint8_t* DecodeCompressed(const PictureServices* s, FileHandle file, const uint8_t* info,
                          int32_t paletteEntries, int64_t dataStart, int64_t dataLeft) {
  const int64_t picture = DibRowBytes(DibWidth(info), DibBitCount(info)) * DibHeight(info);
  const int64_t limit = kMaxRleFactor * picture + 4;
  const int64_t data = dataLeft < 0 ? 0 : dataLeft < limit ? dataLeft : limit;
  const int64_t total = kDibHeaderBytes + 4 * int64_t(paletteEntries) + data;
  if (picture <= 0 || total > kMaxDibBytes) return nullptr;
  void* block = s->alloc(int32_t(total));
  if (!block) return nullptr;
  auto* packed = static_cast<uint8_t*>(block);
  std::memcpy(packed, info, kDibHeaderBytes);
  DibSetLong(packed, kDibColorsUsedField, paletteEntries);
  s->read(file, packed + kDibHeaderBytes, 4 * paletteEntries);
  uint8_t* compressed = packed + kDibHeaderBytes + 4 * paletteEntries;
  if (data > 0 && s->seek(file, int32_t(dataStart)) >= 0) s->read(file, compressed, int32_t(data));
  uint8_t* decoded = RleDecodeWith(s, packed, int32_t(total));
  s->free(&block);
  return decoded;
}

// The masks of the DIB's own 16- and 32-bit forms (5-5-5 and 8-8-8).
bool AreNativeMasks(int32_t bits, const uint32_t masks[3]) {
  return bits == 16 ? masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F
                    : masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
}

// The channel a mask selects, widened to 8 bits by repeating its bits (so that
// the largest value gives 255, as other readers do); 0 for an empty mask.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int32_t shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int32_t width = 0;
  while (shift + width < 32 && ((mask >> (shift + width)) & 1)) ++width;
  const uint32_t value = (pixel & mask) >> shift;
  if (width >= 8) return uint8_t(value >> (width - 8));
  uint32_t out = 0;
  for (int32_t at = 8 - width;; at -= width) {
    out |= at >= 0 ? value << at : value >> -at;
    if (at <= 0) break;
  }
  return uint8_t(out);
}

// Pixels of other masks become a 32-bit DIB, row by row, bottom-up as stored.
uint8_t* ReadMaskedPixels(const PictureServices* s, FileHandle file, int32_t width, int32_t height, int32_t bits,
                          const uint32_t masks[3], int64_t pixelsLeft) {
  uint8_t* dib = s->createDib(width, height, 32, 0);
  if (!dib) return nullptr;
  const int32_t storedRow = int32_t(DibRowBytes(width, bits));
  void* block = s->alloc(storedRow);
  if (!block) {
    void* dibBlock = dib;
    s->free(&dibBlock);
    return nullptr;
  }
  auto* raw = static_cast<uint8_t*>(block);
  const int32_t bytes = bits / 8;
  for (int32_t y = 0; y < height && pixelsLeft >= storedRow; ++y, pixelsLeft -= storedRow) {
    if (s->read(file, raw, storedRow) != storedRow) break;
    uint8_t* out = s->pixelData(dib) + int64_t(y) * s->rowSize(dib);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* in = raw + int64_t(x) * bytes;
      const uint32_t pixel = bytes == 2 ? uint32_t(in[0] | in[1] << 8) : GetLE32(in);
      out[4 * x] = Channel(pixel, masks[2]);
      out[4 * x + 1] = Channel(pixel, masks[1]);
      out[4 * x + 2] = Channel(pixel, masks[0]);
      out[4 * x + 3] = 0;
    }
  }
  s->free(&block);
  return dib;
}

}  // namespace

int32_t InitBmpModule(PictureFormat* descriptor, const PictureServices* given) {
  services = given;
  descriptor->kind = kPictureFormatKind;
  std::strcpy(descriptor->extension, "bmp");
  descriptor->Identify = IdentifyBmp;
  descriptor->LoadDib = LoadBmpDib;
  descriptor->SaveDib = SaveBmpDib;
  return 1;
}

int32_t IdentifyBmp(const uint8_t* head) {
  return head && head[0] == 'B' && head[1] == 'M' && IsInfoHeaderSize(GetLE32(head + kFileHeaderBytes)) ? 1 : 0;
}

int32_t LoadBmpDib(PictureFileRecord* record, uint8_t** dib) {
  if (!record || !dib) return -1;
  *dib = LoadBmpFile(record->path);
  return *dib ? 1 : -1;
}

int32_t SaveBmpDib(const char* path, const uint8_t* dib, int32_t) { return WriteBmp(path, dib); }

uint8_t* LoadBmpFile(const char* path) {
  const PictureServices* s = Services();
  const FileHandle file = s->open(path, FILE_READ);
  if (!file) return nullptr;
  uint8_t* dib = ReadBmp(file);
  s->close(file);
  return dib;
}

uint8_t* ReadBmp(FileHandle file) {
  const PictureServices* s = Services();
  uint8_t fileHeader[kFileHeaderBytes];
  uint8_t info[kLongestInfoHeader] = {};
  if (s->read(file, fileHeader, kFileHeaderBytes) != kFileHeaderBytes) return nullptr;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return nullptr;
  if (s->read(file, info, kDibHeaderBytes) != kDibHeaderBytes) return nullptr;
  const int32_t infoBytes = DibGetLong(info, kDibSizeField);
  if (!IsInfoHeaderSize(uint32_t(infoBytes))) return nullptr;
  const int32_t more = infoBytes - kDibHeaderBytes;
  if (more > 0 && s->read(file, info + kDibHeaderBytes, more) != more) return nullptr;
  // The DIB keeps the first 40 bytes; what later headers add is read here.
  DibSetLong(info, kDibSizeField, kDibHeaderBytes);

  const int32_t width = DibWidth(info);
  const int32_t storedHeight = DibHeight(info);
  const int32_t bits = DibBitCount(info);
  const int32_t compression = DibCompression(info);
  const bool rle = compression == kCompressionRle8 || compression == kCompressionRle4;
  const bool bitFields = compression == kCompressionBitFields;
  if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN || !IsBitCount(bits)) {
    return nullptr;
  }
  // Run-length data is always stored bottom-up, in its own depth; colour masks
  // belong to 16- and 32-bit pixels; other codings (JPEG, PNG) are not read.
  if (rle && (storedHeight < 0 || bits != (compression == kCompressionRle8 ? 8 : 4))) {
    return nullptr;
  }
  if ((bitFields && bits != 16 && bits != 32) || (!rle && !bitFields && compression != 0)) return nullptr;
  // A 40-byte header has its three masks behind it; longer ones hold them.
  uint32_t masks[3] = {};
  int64_t headerEnd = kFileHeaderBytes + infoBytes;
  if (bitFields) {
    uint8_t* stored = info + kDibHeaderBytes;
    if (infoBytes == kDibHeaderBytes) {
      if (s->read(file, stored, kMaskBytes) != kMaskBytes) return nullptr;
      headerEnd += kMaskBytes;
    }
    for (int32_t i = 0; i < 3; ++i) masks[i] = GetLE32(stored + 4 * i);
  }
  DibSetLong(info, kDibCompressionField, rle ? compression : 0);
  const bool topDown = storedHeight < 0;
  const int32_t height = topDown ? -storedHeight : storedHeight;
  DibSetLong(info, kDibHeightField, height);

  const int32_t paletteEntries = FilePaletteEntries(info);
  const int64_t fileSize = s->fileSize(file);
  const int64_t pixelOffset = GetLE32(fileHeader + 10);
  const int64_t dataStart = pixelOffset > 0 ? pixelOffset : headerEnd + 4 * int64_t(paletteEntries);
  const int64_t pixelsLeft = fileSize - dataStart;
  // A cut file loads with its missing rows black, but one whose data could not
  // come near filling the picture is refused before its memory is taken: less
  // than one row, or for a large picture less than its data could be.
  const int64_t pixels = int64_t(width) * height;
  const bool large = pixels > kPixelsFromAnyFile;
  if (rle ? pixelsLeft <= 0 || (large && pixels > pixelsLeft * kMostPixelsPerRleByte)
          : pixelsLeft < (int64_t(width) * bits + 7) / 8 ||
                (large && DibRowBytes(width, bits) * height > pixelsLeft * kLeastPlainShare)) {
    return nullptr;
  }

  if (rle) return DecodeCompressed(s, file, info, paletteEntries, dataStart, pixelsLeft);
  // Masks of the DIB's own forms read as uncompressed pixels.
  if (bitFields && !AreNativeMasks(bits, masks)) {
    if (DibRowBytes(width, 32) * height > kMaxDibBytes || s->seek(file, int32_t(dataStart)) < 0) return nullptr;
    uint8_t* dib = ReadMaskedPixels(s, file, width, height, bits, masks, pixelsLeft);
    if (dib && topDown) FlipRows(s->pixelData(dib), s->rowSize(dib), height);
    return dib;
  }

  // Uncompressed: the image size is computed, the file's field is not trusted.
  const int32_t keptEntries = bits <= 8 ? paletteEntries : 0;
  uint8_t* dib = s->createDib(width, height, bits, keptEntries);
  if (!dib) return nullptr;
  if (bits > 8) DibSetLong(dib, kDibColorsUsedField, 0);
  // The file's resolution comes along, so the picture saves as the same file.
  for (int32_t field : {kDibXResolutionField, kDibYResolutionField}) {
    DibSetLong(dib, field, DibGetLong(info, field));
  }
  uint8_t* palette = dib + kDibHeaderBytes;
  s->read(file, palette, 4 * keptEntries);
  for (int32_t i = 0; i < keptEntries; ++i) palette[4 * i + 3] = 0;
  const int64_t imageSize = int64_t(s->rowSize(dib)) * height;
  if (pixelsLeft > 0 && s->seek(file, int32_t(dataStart)) >= 0) {
    // A short pixel area is no error: the rest stays 0.
    const int64_t count = imageSize < pixelsLeft ? imageSize : pixelsLeft;
    s->read(file, s->pixelData(dib), int32_t(count));
  }
  if (topDown) FlipRows(s->pixelData(dib), s->rowSize(dib), height);
  return dib;
}

int32_t WriteBmp(const char* path, const uint8_t* dib) {
  const PictureServices* s = Services();
  if (!path || !dib) return -1;
  const int32_t total = s->totalSize(dib);
  if (total <= 0 || int64_t(total) + kFileHeaderBytes > kMaxDibBytes) return -1;
  uint8_t fileHeader[kFileHeaderBytes] = {'B', 'M'};
  PutLE32(fileHeader + 2, uint32_t(total + kFileHeaderBytes));
  PutLE32(fileHeader + 10, uint32_t(kFileHeaderBytes + kDibHeaderBytes + 4 * s->paletteSize(dib)));
  const FileHandle file = s->open(path, FILE_WRITE);
  if (!file) return -1;
  const bool written = s->write(file, fileHeader, kFileHeaderBytes) == kFileHeaderBytes &&
                       s->write(file, dib, total) == total;
  if (!written) {
    FileDiscard(file);
    return -1;
  }
  return s->close(file) == 1 ? 1 : -1;
}

uint8_t* RleDecode(const uint8_t* dib, int32_t size) { return RleDecodeWith(Services(), dib, size); }

}  // namespace vorlan
