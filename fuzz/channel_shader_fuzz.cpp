// Arbitrary bytes as a channel shader lookup: the first byte picks one of the
// built-in modules (its top bit the tile flag), six floats give u, v, du, dv,
// the time and w, and whatever follows is the parameter block (shorter or
// longer than the module's record).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "materials/shaders/channel_shader_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  static const int32_t kIds[] = {5802, 5803, 5804, 5817, 5820, 5821, 5800, 5806, 5807,
                                 5808, 5810, 5811, 5812, 5813, 5814, 5816, 5818, 5819};
  constexpr int32_t kCount = int32_t(sizeof kIds / sizeof kIds[0]);
  static std::unique_ptr<test::LiveChannelShader> shaders[kCount];
  if (!shaders[0]) {
    for (int32_t i = 0; i < kCount; ++i) shaders[i] = std::make_unique<test::LiveChannelShader>(kIds[i]);
  }
  if (size < 1 + 6 * 4) return 0;
  test::LiveChannelShader& shader = *shaders[data[0] % kCount];
  float lookup[6];
  std::memcpy(lookup, data + 1, sizeof lookup);
  const size_t rest = (size - 1 - sizeof lookup) / 4;
  std::vector<float> block(rest);
  if (rest) std::memcpy(block.data(), data + 1 + sizeof lookup, rest * 4);
  ShaderData values;
  values.values = block.empty() ? nullptr : block.data();
  values.count = int32_t(rest);
  values.key = shader.id;
  ChannelSample sample;
  sample.u = lookup[0];
  sample.v = lookup[1];
  sample.du = lookup[2];
  sample.dv = lookup[3];
  sample.time = lookup[4];
  sample.w = lookup[5];
  sample.flags = data[0] >> 7;  // the tile bit
  shader.table.Sample(&values, &sample, &shader.call);
  if (!std::isfinite(sample.color.x) || !std::isfinite(sample.color.y) || !std::isfinite(sample.color.z)) {
    std::abort();
  }
  return 0;
}
