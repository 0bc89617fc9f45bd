/*
 * Connects the ILBM reader and writer to the table of picture formats. The init stores the
 * services and fills the descriptor with the functions below; it has to run before a load, because
 * the reader fetches the services from here.
 */
#include "platform/pictures/iff_module.h"

#include <cstring>

namespace vorlan {

namespace {
// Kept as a pointer, not copied, so the table must outlive its use.
const PictureServices* services = nullptr;
}  // namespace

int32_t InitIffModule(PictureFormat* descriptor, const PictureServices* table) {
  services = table;
  descriptor->kind = kPictureFormatKind;
  std::strcpy(descriptor->extension, "iff");
  descriptor->Identify = IdentifyIff;
  descriptor->LoadDib = LoadIffDib;
  descriptor->SaveDib = SaveIffDib;
  return 1;
}

const PictureServices* IffServices() { return services; }

int32_t IdentifyIff(const uint8_t* head) {
  return std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "ILBM", 4) == 0 ? 1 : 0;
}

int32_t LoadIffDib(PictureFileRecord* record, uint8_t** dib) {
  *dib = record ? ReadIlbm(record->path) : nullptr;
  // A failed load also leaves *dib null.
  return *dib ? 1 : -1;
}

int32_t SaveIffDib(const char* path, const uint8_t* dib, int32_t compress) {
  return WriteIlbm(path, dib, compress) ? 1 : -1;
}

}  // namespace vorlan
