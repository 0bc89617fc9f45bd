// Arbitrary points and contour counts for the triangulator, as importers pass
// them from files. Byte 0 is the contour count (0 .. 7), then one signed 16-bit
// count per contour; the rest are the points as raw floats. Half the inputs get
// counts that add up to the point count, so the method itself is reached.
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/triangulation/triangulator.h"
#include "platform/os/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  if (size < 1) return 0;
  const int32_t contours = data[0] & 7;
  const bool fitCounts = data[0] & 8;
  size_t pos = 1;
  std::vector<int32_t> counts;
  for (int32_t c = 0; c < contours && pos + 2 <= size; ++c, pos += 2) {
    counts.push_back(int16_t(uint16_t(data[pos] << 8 | data[pos + 1])));
  }
  std::vector<Vector> points((size - pos) / sizeof(Vector));
  if (!points.empty()) std::memcpy(points.data(), data + pos, points.size() * sizeof(Vector));
  const int32_t n = int32_t(points.size());
  if (fitCounts && !counts.empty()) {
    // Keep each count's share but make them add up to n.
    int32_t left = n;
    for (size_t c = 0; c + 1 < counts.size(); ++c) {
      counts[c] = counts[c] < 0 ? 0 : counts[c] % (left + 1);
      left -= counts[c];
    }
    counts.back() = left;
  }
  int32_t* triangles = nullptr;
  int32_t count = 0;
  if (TriangulateWithHoles(points.data(), n, counts.data(), int32_t(counts.size()), &triangles, &count)) {
    int64_t capacity = int64_t(n) + 2 * int64_t(counts.size()) - 4;
    if (count > 0 && count > capacity) __builtin_trap();
    for (int32_t k = 0; k < 3 * count; ++k) {
      if (triangles[k] < 0 || triangles[k] >= n) __builtin_trap();
    }
  }
  MemFree(triangles);
  return 0;
}
