#pragma once
// Helpers of the IFF and TIFF tests: a tool's standard output, pixels as Rgb
// and big-endian or little-endian byte building.
#include <stdio.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_test_support.h"
#include "trace_capture.h"

namespace vorlan {

// Standard output of a shell command; *status gets its exit status.
inline std::string ToolOutput(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return out;
}

// Files in a folder, to see that a failed save left nothing behind.
inline int32_t FileCount(const std::string& folder) {
  int32_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  return files;
}

inline Rgb RgbAt(const Ppm& ppm, int32_t x, int32_t y) {
  const uint8_t* p = ppm.At(x, y);
  return {p[0], p[1], p[2]};
}

inline void SetRgb(Ppm& ppm, int32_t x, int32_t y, Rgb c) {
  uint8_t* p = &ppm.rgb[(size_t(y) * ppm.width + x) * 3];
  p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
}

// A picture whose colours change along x and y, with levels values per component.
inline Ppm LevelPicture(int32_t width, int32_t height, int32_t levels) {
  Ppm p;
  p.width = width, p.height = height;
  p.rgb.resize(size_t(width) * height * 3);
  const int32_t step = 255 / (levels - 1);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      SetRgb(p, x, y, {(x * 37 % levels) * step, (y * 11 % levels) * step, ((x + y) % levels) * step});
    }
  }
  return p;
}

// Appends numbers in either byte order.
struct ByteWriter {
  std::string bytes;
  bool little = false;
  ByteWriter& U8(uint32_t v) {
    bytes += char(v);
    return *this;
  }
  ByteWriter& U16(uint32_t v) { return little ? U8(v & 255).U8(v >> 8) : U8(v >> 8).U8(v & 255); }
  ByteWriter& U32(uint32_t v) {
    return little ? U16(v & 0xFFFF).U16(v >> 16) : U16(v >> 16).U16(v & 0xFFFF);
  }
  ByteWriter& Text(const std::string& s) {
    bytes += s;
    return *this;
  }
};

}  // namespace vorlan
