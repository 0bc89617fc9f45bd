// Arbitrary bytes as the content of a shader material chunk; the first byte is
// the chunk's level. Whatever is read is written again as a chunk, and the
// parameter block read is sampled by every built-in shader module it fits.
#include <cstdint>
#include <string>

#include "materials/shaders/shader_factory.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shading/shading_record.h"

#include "fuzz_file_support.h"
#include "materials/shader_material.h"
#include "scene/document_chunks.h"
#include "scene/file_reader.h"
#include "scene/file_stream_test_support.h"
#include "scene/remap_table.h"

namespace {

// The modules' tables, registered and initialised once for the whole run.
struct Modules {
  static constexpr int32_t kVolumeIds[5] = {8801, 8804, 8806, 8809, 8810};
  vorlan::VolumeShaderTable volumes[5];
  vorlan::ChannelShaderTable marble;
  vorlan::ShaderCallRecord call;
  Modules() {
    for (int32_t i = 0; i < 5; ++i) {
      if (vorlan::BuiltinVolumeShaderFactory(kVolumeIds[i], &volumes[i]) == 0) volumes[i].Init(&call);
    }
    if (vorlan::BuiltinChannelShaderFactory(5801, &marble) == 0) marble.Init(&call);
  }
};

// A few points and footprints, the block's own values among them.
void SampleBlock(vorlan::ShaderData* block) {
  using namespace vorlan;
  static Modules modules;
  const float first = block->values[0];
  const Vector kPoints[3][2] = {{{0.1f, 0.2f, 0.3f}, {}},
                                {{-2.0f, 0.5f, 7.0f}, {0.01f, 0.02f, 0.0f}},
                                {{first, -first, first}, {first, first, first}}};
  for (VolumeShaderTable& table : modules.volumes) {
    if (!table.DataSize || table.DataSize(block, &modules.call) > block->count) continue;
    float nine[9];
    table.MeanColors(block, nine, &modules.call);
    for (const auto& p : kPoints) {
      ShadingRecord record;
      record.texturePoint = p[0];
      record.footprint = p[1];
      table.VolumeSample(block, &record, &modules.call);
      if (table.Bump) table.Bump(block, &record, &modules.call);
    }
  }
  if (modules.marble.Sample && modules.marble.DataSize(block, &modules.call) <= block->count) {
    for (const auto& p : kPoints) {
      ChannelSample sample;
      sample.u = p[0].x;
      sample.v = p[0].y;
      sample.du = p[1].x;
      sample.dv = p[1].y;
      modules.marble.Sample(block, &sample, &modules.call);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  static const int registered = RegisterShaderMaterialType();
  (void)registered;
  if (size < 1) return 0;
  const std::string& input = FuzzInputPath("shader_material.bin");
  if (!WriteFuzzInput(input, data + 1, size - 1)) return 0;

  ShaderMaterial material;
  RemapTable table;
  ShaderMaterialChunk chunk;
  chunk.material = &material;
  WithFileStream(input, 0, int32_t(size - 1), [&](DataStream* s) {
    chunk.Bind(s, &table);
    chunk.ReadContent(int8_t(data[0]));
  });
  if (material.data.values && material.data.count > 0) SampleBlock(&material.data);
  WithFileStream(input + ".out", 1, 0, [&](DataStream* s) {
    chunk.Bind(s, &table);
    chunk.WriteChunk();
  });
  return 0;
}
