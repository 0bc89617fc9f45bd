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
// Compressed data beyond this many times the picture is not believable.
constexpr int64_t kMaxRleFactor = 4;
// A run of two bytes gives at most 255 pixels.
constexpr int64_t kMostPixelsPerRleByte = 128;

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
  return head && head[0] == 'B' && head[1] == 'M' && GetLE32(head + kFileHeaderBytes) == 40 ? 1
                                                                                           : 0;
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
  uint8_t info[kDibHeaderBytes];
  if (s->read(file, fileHeader, kFileHeaderBytes) != kFileHeaderBytes) return nullptr;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return nullptr;
  if (s->read(file, info, kDibHeaderBytes) != kDibHeaderBytes) return nullptr;
  if (DibGetLong(info, kDibSizeField) != kDibHeaderBytes) return nullptr;

  const int32_t width = DibWidth(info);
  const int32_t storedHeight = DibHeight(info);
  const int32_t bits = DibBitCount(info);
  const int32_t compression = DibCompression(info);
  const bool rle = compression == kCompressionRle8 || compression == kCompressionRle4;
  if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN || !IsBitCount(bits)) {
    return nullptr;
  }
  // Run-length data is always stored bottom-up, in its own depth.
  if (rle && (storedHeight < 0 || bits != (compression == kCompressionRle8 ? 8 : 4))) {
    return nullptr;
  }
  const bool topDown = storedHeight < 0;
  const int32_t height = topDown ? -storedHeight : storedHeight;
  DibSetLong(info, kDibHeightField, height);

  const int32_t paletteEntries = FilePaletteEntries(info);
  const int64_t fileSize = s->fileSize(file);
  const int64_t pixelOffset = GetLE32(fileHeader + 10);
  const int64_t dataStart =
      pixelOffset > 0 ? pixelOffset : kFileHeaderBytes + kDibHeaderBytes + 4 * int64_t(paletteEntries);
  const int64_t pixelsLeft = fileSize - dataStart;
  // A cut file loads with its missing rows black, but one whose data could not
  // come near filling the picture is refused before its memory is taken: less
  // than one row, or for run-length data more than a run gives per byte.
  if (rle ? pixelsLeft <= 0 || int64_t(width) * height > pixelsLeft * kMostPixelsPerRleByte
          : pixelsLeft < (int64_t(width) * bits + 7) / 8) {
    return nullptr;
  }

  if (rle) return DecodeCompressed(s, file, info, paletteEntries, dataStart, pixelsLeft);

  // Uncompressed: the image size is computed, the file's field is not trusted.
  const int32_t keptEntries = bits <= 8 ? paletteEntries : 0;
  uint8_t* dib = s->createDib(width, height, bits, keptEntries);
  if (!dib) return nullptr;
  if (bits > 8) DibSetLong(dib, kDibColorsUsedField, 0);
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
