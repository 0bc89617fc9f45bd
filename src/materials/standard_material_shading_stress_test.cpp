// Shading from many render workers at once, and shading of damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "materials/shading/shading_test_support.h"
#include "materials/standard_material.h"
#include "materials/texture_test_support.h"

namespace vorlan {
namespace {
namespace standard_material_shading_stress_test {

using test::Hit;

// Light that depends on the record only, so workers may share it.
void NormalLight(ShadingRecord* record, Vector* diffuse, Vector* specular, float exponent) {
  // The size of z alone counts, so a normal facing either way gets the same light, and a bumped
  // normal shows up in the colours.
  const float c = std::fabs(record->bump_n.z);
  *diffuse = Vector(c, 0.5f * c, 0.25f);
  *specular = Vector(exponent > 0.0f ? c * c : 0.0f, 0.0f, 0.0f);
}

void Waves(ShaderData*, ChannelSample* s, ShaderCallRecord*) {
  // Keeps no state, since eight workers call it at once. Blue carries the footprint, so a wrong du
  // changes the shaded colours too.
  s->color = Vector(0.5f + 0.5f * std::sin(7.0f * s->u), 0.5f + 0.5f * std::cos(5.0f * s->v),
                    std::fabs(s->du));
}

// A material with every shading path on, over pictures with both filter
// structures built and a channel shader.
class BusyMaterial {
 public:
  BusyMaterial() {
    // Both structures are built here, before a worker starts, because the workers share the
    // picture and shading should only read it.
    picture->PrepareFilter(TEXTURE_MIP);
    picture->PrepareFilter(TEXTURE_SAT);
    for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) material.used[i] = 1;
    material.color.resource = picture.get();
    material.color.inter = TEXTURE_MIP;
    material.luminance.resource = shader.get();
    material.luminance.col_s = 0.2f;
    material.environment.resource = picture.get();
    material.environment.inter = TEXTURE_SAT;
    material.transparency.resource = shader.get();
    material.transparency.n = 1.3f;
    material.transparency.fresnel = 1;
    material.transparency.col = Vector(0.3f, 0.3f, 0.3f);
    material.reflection.resource = picture.get();
    material.reflection.inter = TEXTURE_CIRCLE;
    material.bumpChannel.resource = shader.get();
    material.highlightColor.resource = picture.get();
    // A filter other than MIP or SAT clears the record's footprint, so when this sample is taken,
    // the reflection and transparency samples after it see a zero footprint. Moving channels about
    // in Shade would change the results.
    material.highlightColor.inter = TEXTURE_ALIAS2;
    material.genlock.resource = picture.get();
    material.displacement.resource = shader.get();
  }
  ~BusyMaterial() {
    // The picture and the shader belong to this object, not to the channels, so the pointers are
    // dropped before the material's destructor runs.
    for (MaterialChannel* c : material.channels) c->resource = nullptr;
  }

  TexturePtr picture = MakeTexture(37, 23, [](int32_t x, int32_t y) {
    return Rgb{(x * 7) & 255, (y * 11) & 255, (x * y) & 255};
  });
  test::ShaderPtr shader = test::MakeChannelShader(&Waves);
  StandardMaterial material;
};

// Every operation on one hit; the outputs in a row of floats.
void ShadeEverything(StandardMaterial& m, int32_t i, std::vector<float>& out) {
  // The hit, with its record and rays, is local to the call. Workers therefore share only the
  // material, its resources and the render services.
  Hit hit;
  ShadingRecord& r = hit.record;
  const float a = 0.01f * float(i);
  hit.SetDirection(std::sin(a), 0.1, std::cos(a));
  // Over 400 hits u climbs to about 5.19 and v falls to about -3.69, so the wrap flags below come
  // into play.
  r.uvw = Vector(0.013f * float(i), 0.7f - 0.011f * float(i), 0.0f);
  r.footprint = Vector(0.01f, 0.02f, 0.0f);
  r.footprints = 1;
  r.layerFlags = i % 4;
  hit.reflected.direction.Set(0.3, 0.2, -std::sqrt(0.87));
  for (Vector& d : hit.reflected.neighbourDirections) d = Vector(0.31f, 0.2f, -0.93f);
  for (Vector& n : r.neighbourNormals) n = Vector(0.0f, 0.0f, -1.0f);
  m.Displace(&r);
  // Must come before Shade, which uses the tilted bump_n for the light, the unfiltered environment
  // lookup and refraction.
  m.Bump(&r);
  m.Shade(&r);
  m.GetGenlock(&r);
  const Vector* results[] = {&r.point, &r.bump_n, &r.color, &r.transparency, &r.reflection, &r.gen_col};
  // Six vectors and the four floats below make 22 values a hit, so value k of a failed comparison
  // belongs to hit k / 22.
  for (const Vector* v : results) out.insert(out.end(), {v->x, v->y, v->z});
  const DVector& t = hit.transmitted.direction;
  out.insert(out.end(), {float(t.x), float(t.y), float(t.z), hit.transmitted.mediumIndex});
}

class ShadingStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RenderServices& services = GetRenderServices();
    // The services are shared by the whole program, so the light is set before workers start and
    // reset in TearDown.
    services.ComputeIllumination.Set(&NormalLight);
  }
  void TearDown() override { ResetRenderServices(); }
};

TEST_F(ShadingStressTest, EightWorkersGetTheSingleThreadedColours) {
  BusyMaterial busy;
  constexpr int32_t kHits = 400;
  std::vector<float> expected;
  for (int32_t i = 0; i < kHits; ++i) ShadeEverything(busy.material, i, expected);
  // Sized before the threads start: each worker holds a reference to its own element, which a
  // growing outer vector would invalidate.
  std::vector<std::vector<float>> results(8);
  std::vector<std::thread> workers;
  for (auto& result : results) {
    workers.emplace_back([&busy, &result] {
      for (int32_t i = 0; i < kHits; ++i) ShadeEverything(busy.material, i, result);
    });
  }
  // Joining comes first, as the workers write the results and use busy until they end.
  for (std::thread& w : workers) w.join();
  for (const auto& result : results) {
    ASSERT_EQ(result.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      // NaN never equals itself, so such values are skipped. The rest must match exactly, since
      // each worker repeats the same arithmetic on the same input.
      if (std::isnan(expected[k])) continue;
      ASSERT_EQ(result[k], expected[k]) << "value " << k;
    }
  }
}

// Ten damage rows, five bad vectors, five fields and five flag values give 1250 hits. The loop
// only has to run through; values are checked for the last hit alone.
TEST_F(ShadingStressTest, DamagedInputShadesWithoutReadingOutside) {
  BusyMaterial busy;
  StandardMaterial& m = busy.material;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Vector bad[] = {Vector(nan, nan, nan), Vector(), Vector(inf, -inf, 0.0f),
                        Vector(1e30f, -1e30f, 1e30f), Vector(-1e30f, 1e30f, -1e30f)};
  // Channel values as a damaged record might carry them.
  struct Damage {
    int32_t inter;
    float texStrength, index, width, tiles;
  } damages[] = {
      {0, 1.0f, 1.5f, 0.3f, 1.0f},       {1, nan, 0.0f, -0.01f, 1e30f},
      {2, inf, nan, nan, nan},           {3, 1e30f, -1.0f, 1.0f, 0.0f},
      {4, -1.0f, inf, 0.0f, -inf},       {5, 1.0f, 1e-30f, 2.0f, 1.0f},
      {6, 1.0f, 1.5f, 0.3f, 1.0f},       {7, 1.0f, 1.5f, 0.3f, 1.0f},
      {99, 1.0f, 1.5f, 0.3f, 1.0f},      {-3, 1.0f, 1.5f, 0.3f, 1.0f},
  };
  for (const Damage& d : damages) {
    for (MaterialChannel* c : m.channels) {
      c->inter = d.inter;
      // AddChannelTerm skips NaN and -1 because they are not above 0. Infinity and 1e30 go on into
      // the sum, which Clamped brings back to 0..1; infinity times a sample of 0 is NaN and
      // becomes 0.
      c->tex_s = d.texStrength;
    }
    m.transparency.n = d.index;
    // A width of -0.01 makes the exponent 2 / (width + 0.01) infinite.
    m.highlight.width = d.width;
    m.environment.x_tiles = m.environment.y_tiles = d.tiles;
    m.bumpChannel.bump = d.tiles;
    for (const Vector& v : bad) {
      for (int32_t field = 0; field < 5; ++field) {
        for (const int32_t flags : {0, 1, 3, 7, -1}) {
          // A new hit each time, because the calls below change the record. Only one field is
          // damaged, so the others cannot hide its effect.
          Hit hit;
          ShadingRecord& r = hit.record;
          r.layerFlags = flags;
          r.footprints = 1;
          if (field == 0) hit.SetNormal(v);
          if (field == 1) hit.SetDirection(v.x, v.y, v.z);
          if (field == 2) r.footprint = v;
          if (field == 3) r.uvw = v;
          if (field == 4) {
            hit.reflected.direction.Set(v.x, v.y, v.z);
            for (Vector& n : hit.reflected.neighbourDirections) n = v;
            for (Vector& n : r.neighbourNormals) n = v;
          }
          m.Displace(&r);
          m.Bump(&r);
          m.Shade(&r);
          m.GetTransparency(&r);
          m.GetGenlock(&r);
          Vector sums[4];
          m.EvaluateChannels(&r.uvw, &r.footprint, &r.textureNormal, r.time, flags, 1, 1, &sums[0],
                             &sums[1], &sums[2], &sums[3]);
        }
      }
    }
  }
  // Null rays and secondary rays as well.
  Hit hit;
  hit.record.ray = nullptr;
  hit.record.reflectedRay = nullptr;
  hit.record.transmittedRay = nullptr;
  // The channels keep the last damage row's other values. Without rays Shade uses a straight ray
  // in air, takes the unfiltered environment path and skips refraction, while the Fresnel split
  // still runs.
  m.transparency.n = 1.5f;
  m.Shade(&hit.record);
  EXPECT_TRUE(std::isfinite(hit.record.color.x));
  EXPECT_TRUE(std::isfinite(hit.record.transparency.x));
}

}  // namespace standard_material_shading_stress_test
}  // namespace
}  // namespace vorlan
