// Arbitrary bytes as a texture file: the first 18 bytes choose the lookup
// (u, v, du, dv as floats, filter, wrap flags), the rest is the picture. A
// picture that loads is sampled with the odd numbers before and after it gets its
// pyramid and table.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_file_support.h"
#include "materials/bitmap_resource.h"
#include "materials/picture_sequence.h"
#include "materials/resource_cache.h"
#include "materials/texture_sampling.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  constexpr size_t kHead = 18;
  if (size < kHead) return 0;
  float numbers[4];
  std::memcpy(numbers, data, sizeof numbers);
  const int32_t filter = data[16] % 9;
  const int32_t wrap = data[17] & 7;
  const std::string& path = FuzzInputPath("wave0001.tex");
  if (!WriteFuzzInput(path, data + kHead, size - kHead)) return 0;
  std::string frame = path;
  SequenceFrameName(frame, data[16]);
  int32_t error = 0;
  BitmapResource* entry = LoadBitmapResource(path.c_str(), TEXTURE_NONE, -1, &error);
  if (entry) {
    // Large pictures decoded from small inputs only slow the run down.
    if (int64_t(entry->width) * entry->height <= (1 << 20)) {
      const auto sample = [&] {
        const Vector c = SampleTexture(*entry, numbers[0], numbers[1], numbers[2], numbers[3],
                                       wrap, filter, 0, 1);
        // 255 texels times the single-precision 1/255 come out a hair above 1.
        constexpr float kTop = 1.00001f;
        if (!(c.x >= 0 && c.x <= kTop && c.y >= 0 && c.y <= kTop && c.z >= 0 && c.z <= kTop)) {
          __builtin_trap();
        }
      };
      // Without the pyramid and the table, then with them (entries are keyed
      // by their file's path).
      sample();
      CachedResource* mip = FindAndLockResource(path.c_str(), TEXTURE_MIP, -1);
      CachedResource* sat = FindAndLockResource(path.c_str(), TEXTURE_SAT, -1);
      if (!mip || !sat) __builtin_trap();
      sample();
      TexelSum(*entry, int32_t(data[0]) - 128, int32_t(data[1]) - 128, wrap);
      UnlockResource(&mip);
      UnlockResource(&sat);
    }
  }
  FreeResourceCache();
  return 0;
}
