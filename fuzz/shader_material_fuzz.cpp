// Arbitrary bytes as the content of a shader material chunk; the first byte is
// the chunk's level. Whatever is read is written again as a chunk, and the
// parameter block read is sampled by every built-in shader module it fits.
#include <cstdint>
#include <string>

#include "materials/shaders/shader_factory.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shading/shading_record.h"

#include "fuzz_file_support.h"
#include "fuzz_records.h"
#include "materials/shader_material.h"
#include "scene/documents/document_chunks.h"

namespace {

// The modules' tables, registered and initialised once for the whole run.
struct VolumeModules {
  static constexpr int32_t kIds[9] = {8800, 8801, 8803, 8804, 8805, 8806, 8808, 8809, 8810};
  vorlan::VolumeShaderTable tables[9];
  vorlan::ChannelShaderTable marble;
  vorlan::ShaderCallRecord call;
  VolumeModules() {
    for (int32_t i = 0; i < 9; ++i) {
      if (vorlan::BuiltinVolumeShaderFactory(kIds[i], &tables[i]) == 0 && tables[i].Init) tables[i].Init(&call);
    }
    if (vorlan::BuiltinChannelShaderFactory(5801, &marble) == 0) marble.Init(&call);
  }
};

// Rays of a few shapes through the object's cube, sampled with the block.
void SampleBlock(vorlan::ShaderData* block) {
  using namespace vorlan;
  static VolumeModules modules;
  const float kRays[3][6] = {{0, 5, 0, 0, -1, 0}, {-2, -0.5f, -0.3f, 2, -0.6f, 0.7f}, {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f}};
  for (VolumeShaderTable& table : modules.tables) {
    if (!table.DataSize || table.DataSize(block, &modules.call) > block->count) continue;
    float nine[9];
    table.MeanColors(block, nine, &modules.call);
    table.Flags(block, &modules.call);
    for (const auto& r : kRays) {
      Ray ray;
      ray.origin.Set(r[0], r[1], r[2]);
      ray.direction.Set(0, -1, 0);
      ShadingRecord record;
      record.ray = &ray;
      record.point = Vector(r[3], r[4], r[5]);
      record.texturePoint = record.point;
      table.VolumeSample(block, &record, &modules.call);
      if (table.Bump) table.Bump(block, &record, &modules.call);
      // Patterns fade with a footprint.
      record.footprint = Vector(0.01f, 0.02f, 0.0f);
      table.VolumeSample(block, &record, &modules.call);
    }
  }
  if (modules.marble.Sample && modules.marble.DataSize(block, &modules.call) <= block->count) {
    for (const auto& r : kRays) {
      ChannelSample sample;
      sample.u = r[3];
      sample.v = r[4];
      sample.du = sample.dv = r[5] < 0.0f ? 0.01f : 0.0f;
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
  ShaderMaterialChunk chunk;
  chunk.material = &material;
  ChunkRoundTrip(&chunk, input, size - 1, int8_t(data[0]), [&] {
    if (material.data.values && material.data.count > 0) SampleBlock(&material.data);
  });
  return 0;
}
