#pragma once
// The format modules the registry starts, in their init order, and the entries
// of modules it calls beyond their descriptors. A module not linked in yet has
// a null entry: its descriptor stays empty and its formats are not recognised.
#include <cstdint>

#include "platform/pictures/picture_format.h"

namespace vorlan {

struct PictureModule {
  int32_t slot;  // descriptor index
  PictureModuleInit init;
};

// IFF, bitmap-level TIFF, DIB-level TIFF, BMP, JPEG, bitmap-level Targa,
// DIB-level Targa: where two modules share a descriptor, the DIB-level init
// runs second, so its Identify is the one that stays.
inline constexpr int32_t kPictureModuleCount = 7;
extern const PictureModule kPictureModules[kPictureModuleCount];

struct PictureModuleEntries {
  // JPEG data in memory (size bytes) to a new 24-bit DIB: 1 or -1.
  int32_t (*jpegDecompress)(const uint8_t* data, int32_t size, uint8_t** dib);
  // A 24-bit DIB into block at a quality; *size in: the block's size, out: the
  // bytes written. 1, or -1 (also when the block is too small).
  int32_t (*jpegCompress)(const uint8_t* dib, int32_t quality, uint8_t* block, int32_t* size);
  // An RLE8 or RLE4 DIB of size bytes (info header onwards) to a new
  // uncompressed DIB, or null.
  uint8_t* (*rleDecode)(const uint8_t* dib, int32_t size);
};
extern const PictureModuleEntries kPictureModuleEntries;

}  // namespace vorlan
