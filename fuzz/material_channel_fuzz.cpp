// Arbitrary bytes as a stored material channel record: the first byte picks the
// channel class and the level. Whatever is read must hold a consistent parameter
// block and frames from 0, give an animation frame within its range, and write
// the same bytes after one more round through the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_file_support.h"
#include "fuzz_material_channels.h"
#include "materials/material_channel.h"
#include "scene/files/file_reader.h"
#include "scene/files/file_stream_test_support.h"
#include "scene/frame_time.h"

namespace {

using namespace vorlan;

std::string Slurp(const std::string& path) {
  std::string bytes;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    std::fclose(in);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string& input = FuzzInputPath("channel.bin");
  if (!WriteFuzzInput(input, data + 1, size - 1)) return 0;
  const int32_t level = (data[0] >> 4) & 1;
  std::unique_ptr<MaterialChannel> channel = MakeFuzzChannel(data[0]);
  WithFileStream(input, 0, int32_t(size - 1), [&](DataStream* s) { channel->Read(s, level); });

  const ShaderData& block = channel->data;
  if (block.count < 0 || (block.count > 0) != (block.values != nullptr)) abort();
  const TextureAnimation& a = channel->animation;
  if (a.from < 0 || a.to < 0) abort();
  for (double seconds : {-3.5, 0.0, 1.25, 1e7}) {
    FrameTime time;
    time.time.SetSeconds(seconds);
    const int32_t frame = TextureAnimationFrame(&time, &a);
    if (a.from != a.to && (frame < std::min(a.from, a.to) || frame > std::max(a.from, a.to))) abort();
  }
  float values[16];
  channel->GetValues(values);
  channel->SetValues(values);

  const std::string first = input + ".1";
  const std::string second = input + ".2";
  if (!WithFileStream(first, 1, 0, [&](DataStream* s) { channel->Write(s); })) return 0;
  std::unique_ptr<MaterialChannel> again = MakeFuzzChannel(data[0]);
  const std::string written = Slurp(first);
  WithFileStream(first, 0, int32_t(written.size()), [&](DataStream* s) {
    again->Read(s, 1);
    if (s->GetError() != FILE_RESULT_OK) abort();
  });
  if (!WithFileStream(second, 1, 0, [&](DataStream* s) { again->Write(s); })) return 0;
  if (Slurp(second) != written) abort();
  return 0;
}
