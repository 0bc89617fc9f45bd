#pragma once
// Reads one pixel of a picture file through ImageMagick, for tests that check
// our pictures with an outside reader.
#include <cstdint>
#include <cstdio>
#include <string>

namespace vorlan::test {

// The colour at (x, y) as "r,g,b" in 0..255; empty when ImageMagick could not read it.
inline std::string MagickColourAt(const std::string& file, int32_t x, int32_t y) {
  const std::string at = std::to_string(x) + "," + std::to_string(y);
  const std::string command = "convert '" + file + "' -format '%[fx:int(255*p{" + at +
                              "}.r)],%[fx:int(255*p{" + at + "}.g)],%[fx:int(255*p{" + at +
                              "}.b)]' info:";
  FILE* pipe = popen(command.c_str(), "r");
  char text[64] = {};
  if (pipe) {
    if (!std::fgets(text, sizeof text, pipe)) text[0] = 0;
    pclose(pipe);
  }
  return text;
}

}  // namespace vorlan::test
