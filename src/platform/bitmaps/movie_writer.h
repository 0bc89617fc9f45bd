#pragma once
// What a bitmap's movie slots need of a movie writer; the AVI writer derives
// from it. The bitmap records the depth and option its frames are converted
// with and counts the frames written.
#include <cstdint>

namespace vorlan {

class MovieWriter {
 public:
  virtual ~MovieWriter() = default;
  // 1 when the last system call succeeded, else 0.
  virtual int32_t Close() = 0;
  // header: the info header (with its palette) of the frames to come. 1, 0 on
  // failure, -1 when the user cancelled the compressor choice.
  virtual int32_t Open(const char* path, const uint8_t* header, int32_t framesPerSecond,
                       int32_t codec, void* compressorSettings) = 0;
  virtual int32_t IsOpen() = 0;
  // header: a whole DIB; its pixels become the next frame. 1, or 0 on failure.
  virtual int32_t WriteFrame(const uint8_t* header) = 0;

  int32_t frameCount = 0;
  int32_t depth = 0;
  int32_t option = 0;
};

}  // namespace vorlan
