// Arbitrary bytes as a Targa file, through the DIB-level and the bitmap-level reader.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_file_support.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/pictures/bitmap_adapter.h"
#include "platform/pictures/tga_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  // Keeps each run short: the readers walk every pixel of the header's size.
  if (size >= 16 && uint32_t(data[12] | data[13] << 8) * uint32_t(data[14] | data[15] << 8) > (1u << 16)) return 0;
  const std::string& path = FuzzInputPath("input.tga");
  if (!WriteFuzzInput(path, data, size)) return 0;
  PictureFileRecord record;
  std::strcpy(record.path, path.c_str());
  uint8_t* dib = nullptr;
  LoadTgaDib(&record, &dib);
  MemFree(dib);
  Bitmap bitmap;
  BitmapAdapter adapter;
  adapter.Attach(&bitmap);
  LoadTgaBitmap(path.c_str(), &adapter);
  return 0;
}
