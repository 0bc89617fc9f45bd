#pragma once
// Fixtures of the volume shader module tests: a module's table filled by the
// built-in factory with its block of defaults, and a fake renderer that answers
// chosen light and counts what the shaders ask of it.
#include <gtest/gtest.h>

#include <vector>

#include "materials/shaders/shader_factory.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "platform/os/type_registry.h"

namespace vorlan::test {

// A module as its resource holds it: registered, initialised, with a block.
struct BoundModule {
  explicit BoundModule(int32_t shaderId) : id(shaderId) {
    registered = BuiltinVolumeShaderFactory(id, &table) == 0;
    if (!registered) return;
    ready = !table.Init || table.Init(&call);
    data.count = table.DataSize(&data, &call);
    data.key = id;
    values.assign(size_t(data.count), 0.0f);
    data.values = values.data();
    table.Defaults(&data, &call);
  }
  ~BoundModule() {
    if (!registered) return;
    if (table.Free) table.Free(&call);
    TypeRegistry::Remove(id);
  }
  BoundModule(const BoundModule&) = delete;
  BoundModule& operator=(const BoundModule&) = delete;

  void Sample(ShadingRecord* record) { table.VolumeSample(&data, record, &call); }

  int32_t id;
  bool registered = false;
  bool ready = false;
  VolumeShaderTable table;
  ShaderCallRecord call;
  ShaderData data;
  std::vector<float> values;
};

// The renderer's light as the tests choose it.
struct FakeRenderer {
  static inline Vector diffuse{1.0f, 1.0f, 1.0f};
  static inline Vector specular;  // answered only for an exponent above 0
  static inline Vector light{1.0f, 1.0f, 1.0f};
  static inline int32_t lightCalls = 0;
  static inline std::vector<float> exponents;
  static inline Vector litPoint, litNormal;

  static void Illuminate(ShadingRecord*, Vector* d, Vector* s, float exponent) {
    exponents.push_back(exponent);
    *d = diffuse;
    *s = exponent > 0.0f ? specular : Vector();
  }
  static void IlluminateAt(ShadingRecord*, Vector* d, Vector* s, float exponent, const Vector* point,
                           const Vector*, const Vector* shadingNormal, const Vector*, int32_t) {
    exponents.push_back(exponent);
    litPoint = *point;
    litNormal = *shadingNormal;
    *d = diffuse;
    *s = Vector();
  }
  static void LightAt(ShadingRecord*, Vector* color, const Vector*, int32_t) {
    ++lightCalls;
    *color = light;
  }
};

class FakeRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeRenderer::diffuse = Vector(1.0f, 1.0f, 1.0f);
    FakeRenderer::specular = Vector();
    FakeRenderer::light = Vector(1.0f, 1.0f, 1.0f);
    FakeRenderer::lightCalls = 0;
    FakeRenderer::exponents.clear();
    RenderServices& services = GetRenderServices();
    services.ComputeIllumination.Set(&FakeRenderer::Illuminate);
    services.ComputeIlluminationAt.Set(&FakeRenderer::IlluminateAt);
    services.ComputeLightAt.Set(&FakeRenderer::LightAt);
    record.ray = &ray;
  }
  void TearDown() override { ResetRenderServices(); }

  // A ray from the origin to the end point, both in world space.
  void Aim(const Vector& origin, const Vector& end) {
    ray.origin.Set(origin.x, origin.y, origin.z);
    const Vector d(end.x - origin.x, end.y - origin.y, end.z - origin.z);
    const double length = Vector::Length(d);
    ray.direction.Set(d.x / length, d.y / length, d.z / length);
    record.point = end;
    record.color = Vector();
    record.transparency = Vector();
  }

  Ray ray;
  ShadingRecord record;
};

}  // namespace vorlan::test
