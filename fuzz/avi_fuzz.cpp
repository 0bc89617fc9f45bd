// Arbitrary bytes as an AVI movie: its length and rate, and a frame of it.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/movie_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  const std::string& path = FuzzInputPath("input.avi");
  if (!WriteFuzzInput(path, data, size)) return 0;
  int32_t frames = 0, rate = 0;
  GetMovieInfo(path.c_str(), &frames, &rate);
  Bitmap bitmap;
  LoadMovieFrame(path.c_str(), size > 0 ? data[size - 1] : 0, &bitmap);
  return 0;
}
