// Arbitrary bytes as a picture file, loaded by content through every registered
// format module (DIB level and bitmap level), and as a DIB handed to the DIB
// utilities and the colour reduction.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_file_support.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/dib.h"
#include "platform/os/memory.h"
#include "platform/pictures/color_reduction.h"
#include "platform/pictures/dib_utilities.h"
#include "platform/pictures/picture_registry.h"

namespace {

using namespace vorlan;

// Keeps each run short: the reduction walks every pixel.
constexpr int32_t kMaxFuzzDibBytes = 1 << 16;

void ReduceAsDib(const uint8_t* data, size_t size) {
  if (size < size_t(kDibHeaderBytes) + 1) return;
  const int32_t total = DibTotalSize(data);
  if (total <= 0 || total > kMaxFuzzDibBytes || size_t(total) > size) return;
  auto* dib = static_cast<uint8_t*>(MemAlloc(total, 1));
  if (!dib) return;
  std::memcpy(dib, data, size_t(total));
  const int32_t option = data[size - 1] & 7;
  const int32_t colors = 1 + (data[size - 1] >> 3) * 8;
  uint8_t* results[] = {DibCopy(dib), DibToGrey(dib), DibTo15Bit(dib),
                        ReduceColors(dib, colors, option)};
  for (uint8_t* result : results) MemFree(result);
  MemFree(dib);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzInputPath("input.pic");
  if (!WriteFuzzInput(path, data, size)) return 0;

  PictureFileRecord record;
  std::strcpy(record.path, path.c_str());
  if (LoadPictureDib(&record) == 1) FreePictureRecord(&record);
  Bitmap bitmap;
  LoadBitmapFile(&bitmap, path.c_str());
  bitmap.Load(path.c_str(), 0, nullptr);

  ReduceAsDib(data, size);
  return 0;
}
