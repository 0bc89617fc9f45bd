/*
 * Fills the shared TIFF descriptor, keeps the services table for the reader and writers, and
 * recognises the file signature. Both inits store into one pointer, so the last table given is
 * what TiffServices returns. The bitmap init must run first, since it clears the Identify and
 * LoadDib that the other sets.
 */
#include "platform/pictures/tiff_module.h"

#include <cstring>

namespace vorlan {

namespace {
const PictureServices* services = nullptr;
}  // namespace

int32_t InitTiffBitmapModule(PictureFormat* descriptor, const PictureServices* table) {
  services = table;
  descriptor->kind = kPictureFormatKind;
  std::strcpy(descriptor->extension, "tif");
  descriptor->SaveBitmap = SaveTiffBitmap;
  descriptor->Identify = nullptr;
  descriptor->LoadDib = nullptr;
  return 1;
}

int32_t InitTiffModule(PictureFormat* descriptor, const PictureServices* table) {
  services = table;
  descriptor->kind = kPictureFormatKind;
  std::strcpy(descriptor->extension, "tif");
  descriptor->Identify = IdentifyTiff;
  descriptor->LoadDib = LoadTiffDib;
  descriptor->SaveDib = SaveTiffDib;
  return 1;
}

const PictureServices* TiffServices() { return services; }

int32_t IdentifyTiff(const uint8_t* head) {
  const bool order = (head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M');
  const bool version = (head[2] == 42 && head[3] == 0) || (head[2] == 0 && head[3] == 42);
  return order && version ? 1 : 0;
}

}  // namespace vorlan
