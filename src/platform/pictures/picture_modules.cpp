/*
 * Lists the init functions that InitPictureFormats runs in this order, each with the descriptor it
 * fills, and binds the JPEG and RLE functions that are called directly rather than through a
 * descriptor.
 */
#include "platform/pictures/picture_modules.h"

#include "platform/pictures/bmp_module.h"
#include "platform/pictures/iff_module.h"
#include "platform/pictures/jpeg_module.h"
#include "platform/pictures/tga_module.h"
#include "platform/pictures/tiff_module.h"

namespace vorlan {

// Each module fills its entries here when it lands.
const PictureModule kPictureModules[kPictureModuleCount] = {
    {PICTURE_SLOT_IFF, InitIffModule},
    {PICTURE_SLOT_TIFF, InitTiffBitmapModule},
    {PICTURE_SLOT_TIFF, InitTiffModule},
    {PICTURE_SLOT_BMP, InitBmpModule},
    {PICTURE_SLOT_JPEG, InitJpegModule},
    {PICTURE_SLOT_TARGA, InitTgaBitmapModule},
    {PICTURE_SLOT_TARGA, InitTgaModule},
};

namespace {

// Puts the arguments in JpegDecompress's order and passes null as its first one, since the data
// lies in memory.
int32_t DecompressJpegData(const uint8_t* data, int32_t size, uint8_t** dib) {
  return JpegDecompress(nullptr, dib, data, size);
}

int32_t CompressJpegData(const uint8_t* dib, int32_t quality, uint8_t* block, int32_t* size) {
  return JpegCompress(nullptr, dib, quality, block, size);
}

}  // namespace

const PictureModuleEntries kPictureModuleEntries = {DecompressJpegData, CompressJpegData,
                                                    RleDecode};

}  // namespace vorlan
