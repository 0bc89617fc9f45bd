#pragma once
// How much of a pixel an antialiased line of one radius covers at each
// distance from its centre, over the picture's motion-blur buffer. Ten tables,
// for the radii 0.8 to 2.6, draw the object motion-blur streaks.
#include <cstdint>

namespace vorlan {

class MemoryPool;

struct CoverageTable {
  static constexpr int32_t kCount = 10;

  // The table and the buffer for a line of radius r; 1, or 0 when the table
  // cannot be allocated from the pool.
  int32_t Build(MemoryPool* pool, uint8_t* buffer, int32_t width, int32_t height, float radius, int32_t fields);
  // Shares the other table's entries and buffer.
  void CopyFrom(const CoverageTable& other);
  // Adds the line from (x0, y0) to (x1, y1) in the colour (components 0..255)
  // to the buffer, each pixel by its coverage times intensity.
  void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t red, int32_t green, int32_t blue,
                float intensity);

  // Entry k: 255 x coverage at distance k (r + t) / n; n + 2 entries, the last two 0.
  int32_t* entries = nullptr;
  int32_t length = 0;  // n in 16.16 fixed point
  uint8_t* buffer = nullptr;
  // Step tables by octant: straight, diagonal and perpendicular steps in x and y.
  int32_t steps[6][4] = {};
  int32_t width = 0, height = 0;
  int32_t shift = 0;
  // Fields setting - 1: -1 none, 0 even first, 1 odd first.
  int32_t fieldFilter = -1;

 private:
  void MakeSteps();
};

}  // namespace vorlan
