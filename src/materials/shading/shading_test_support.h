#pragma once
// Fixtures of the shading tests: a hit on a surface facing the camera, a fake
// light installed in the renderer's service table, and channel shaders that
// record their lookups or answer a colour computed from the texture point.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "materials/shader_resource.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"

namespace vorlan::test {

// One hit: the camera ray runs along +z onto a surface whose normal faces it;
// the secondary rays start as the renderer starts them.
struct Hit {
  Ray in, reflected, transmitted;
  ShadingRecord record;

  Hit() {
    in.direction.Set(0.0, 0.0, 1.0);
    record.surface = 1;
    record.ray = &in;
    record.reflectedRay = &reflected;
    record.transmittedRay = &transmitted;
    SetNormal(Vector(0.0f, 0.0f, -1.0f));
    record.bump_du = Vector(1.0f, 0.0f, 0.0f);
    record.bump_dv = Vector(0.0f, 1.0f, 0.0f);
    record.uvw = Vector(0.5f, 0.5f, 0.0f);
    record.lighting = 1;
    record.reflectionMode = 1;
    record.transparencyMode = 2;
    record.depth = 1;
    SetDirection(0.0, 0.0, 1.0);
  }
  void SetNormal(const Vector& n) {
    record.normal = n;
    record.bump_n = n;
  }
  void SetDirection(double x, double y, double z) {
    in.direction.Set(x, y, z);
    transmitted = in;
  }
};

// Answers a chosen diffuse and specular colour and logs the exponents asked for.
struct FakeLight {
  static inline Vector diffuse{1.0f, 1.0f, 1.0f};
  static inline Vector specular;
  static inline std::vector<float> exponents;

  static void Illuminate(ShadingRecord*, Vector* d, Vector* s, float exponent) {
    *d = diffuse;
    *s = specular;
    exponents.push_back(exponent);
  }
};

class FakeLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeLight::diffuse = Vector(1.0f, 1.0f, 1.0f);
    FakeLight::specular = Vector();
    FakeLight::exponents.clear();
    RenderServices& services = GetRenderServices();
    services.ComputeIllumination.Set(&FakeLight::Illuminate);
  }
  void TearDown() override { ResetRenderServices(); }
};

// The lookups a recording channel shader saw, and the colour it answers.
struct ShaderLog {
  static inline std::vector<ChannelSample> samples;
  static inline Vector answer{1.0f, 1.0f, 1.0f};

  static void Record(ShaderData*, ChannelSample* sample, ShaderCallRecord*) {
    samples.push_back(*sample);
    sample->color = answer;
  }
};

struct ShaderDeleter {
  void operator()(ChannelShaderResource* resource) const { resource->Delete(1); }
};
using ShaderPtr = std::unique_ptr<ChannelShaderResource, ShaderDeleter>;

// A channel shader entry outside the cache with the given lookup.
inline ShaderPtr MakeChannelShader(void (*sample)(ShaderData*, ChannelSample*, ShaderCallRecord*)) {
  ShaderPtr shader(new (kTagCachedResource) ChannelShaderResource());
  if (shader) shader->table.Sample = sample;
  return shader;
}

}  // namespace vorlan::test
