/*
 * Exercises the shading of a single hit, the mirror direction, the transparency query and textured
 * lights. SphereHit builds a one-sphere scene with a hand-written hit, installs the illumination
 * services and resets them when it goes out of scope. A test usually attaches a ScriptedMaterial
 * through UseMaterial, calls Shade and reads the results from the record and the two outgoing
 * rays. Without UseMaterial the sphere has no layer and takes the default white shading.
 */
#include "render/shade/shade_hit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_test_scene.h"
#include "render/intersect/transparency_at_hit.h"
#include "render/materials/material_test_support.h"
#include "render/prepare/material_preparation.h"
#include "render/shade/illumination.h"
#include "render/shade/texture_mapping.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace shade_hit_test {

using testing::ScriptedMaterial;

// A unit sphere at the origin lit from above, hit at its top by a ray going down.
struct SphereHit {
  SphereHit() {
    sphere = &scene.AddSphere(Vector(0, 0, 0), 1.0f);
    scene.Finish(1, false);
    // Default shading reaches ComputeIllumination through the service table, so it has to be
    // filled before the first Shade.
    InstallIlluminationServices();
    light.colour = Vector(0.5f, 0.5f, 0.5f);
    // The light stands straight above the hit, so the cosine is 1 and the diffuse light equals the
    // light's colour.
    light.matrix.offset = Vector(0, 0, 10);
    light.sceneLight = 1;
    context().scene.firstIlluminating = &light;
    context().scene.illuminatingCount = 1;
    context().scene.ambient = Vector(0.1f, 0.2f, 0.3f);
    context().params.transparencyMode = 2;
    context().params.reflectionMode = 1;
    hit.object = sphere;
    hit.element = sphere->firstTriangleIndex;
    hit.point.Set(0, 0, 1);
    hit.normal.Set(0, 0, 1);
    incoming.origin.Set(0, 0, 5);
    incoming.direction.Set(0, 0, -1);
    record.context = &context();
  }
  // The service table outlives the fixture, so it is reset to keep one test from affecting the
  // next.
  ~SphereHit() { ResetRenderServices(); }
  RenderContext& context() { return scene.Context(); }
  void UseMaterial(RenderMaterial* material, uint8_t flags = LAYER_TILE) {
    layers.assign(1, TextureLayer{});
    layers[0].lengthX = layers[0].lengthY = 1.0f;
    layers[0].projection = PROJECTION_FLAT;
    layers[0].flags = flags;
    layers[0].material = material;
    PrepareTextureLayers(layers.data(), 1, 0);
    // The sphere points into the fixture's own vector, so a later UseMaterial replaces the layer
    // for good. The material itself is only referenced and must live as long as it is shaded.
    sphere->layers = layers.data();
    sphere->layerCount = 1;
  }
  void Shade(int32_t reflection = 1, int32_t transparency = 1, int32_t lighting = 1) {
    // Fresh rays make sure that a direction seen after the call was set by this call.
    reflected = transmitted = Ray();
    // The distance 4 is the way from the ray's origin at z 5 to the hit at z 1.
    ShadeHit(&record, &incoming, &reflected, &transmitted, &hit, 4.0f, reflection, transparency, 1, lighting, 1);
  }
  testing::RayTestScene scene;
  RenderObject* sphere = nullptr;
  RenderLight light{};
  std::vector<TextureLayer> layers;
  HitRecord hit;
  Ray incoming, reflected, transmitted;
  ShadingRecord record;
};

TEST(ShadeHit, UntexturedSurfaceIsWhiteLitByTheLightsAndTheAmbientColour) {
  SphereHit s;
  s.Shade();
  // Ambient plus light gives 0.1 + 0.5 = 0.6 in red and 0.3 + 0.5 = 0.8 in blue.
  EXPECT_NEAR(s.record.color.x, 0.6f, 1e-6f);
  EXPECT_NEAR(s.record.color.z, 0.8f, 1e-6f);
  EXPECT_EQ(s.record.reflection.x, 0.0f);
  EXPECT_EQ(s.record.cos_incidence, 1.0f);
  // The sky's shading has no lights: white diffuse light, clamped.
  s.Shade(0, 0, 0);
  // White plus any of the ambient parts exceeds 1, so each channel is clamped to exactly 1.
  EXPECT_EQ(s.record.color.x + s.record.color.y + s.record.color.z, 3.0f);
}

TEST(ShadeHit, HalfVisibleOpaqueRedHalvesColourAndGoesStraightOn) {
  SphereHit s;
  ScriptedMaterial red(SHADE_TRANSPARENCY | SHADE_REFLECTION);
  red.color = Vector(1, 0, 0);
  red.reflection = Vector(0.4f, 0.4f, 0.4f);
  red.setsTransmitted = true;
  red.transmitted.Set(0.6, 0, -0.8);
  s.UseMaterial(&red);
  s.Shade();
  EXPECT_EQ(red.shadeCalls, 1);
  EXPECT_NEAR(s.transmitted.direction.x, 0.6, 1e-9);  // the material's refraction
  // The material leaves the reflected ray alone, so this is the mirror direction set up before
  // shading.
  EXPECT_EQ(s.reflected.direction.z, 1.0);
  s.sphere->visibility = 0.5f;
  s.Shade();
  EXPECT_EQ(s.record.color.x, 0.5f);
  EXPECT_EQ(s.record.reflection.x, 0.2f);
  // The material's transparency is 0, so 1 - 0.5 + 0.5 * 0 leaves 0.5 in each channel.
  for (float t : {s.record.transparency.x, s.record.transparency.y, s.record.transparency.z}) EXPECT_EQ(t, 0.5f);
  // The material still asks for a refracted direction, but partial visibility replaces it with the
  // incoming one.
  EXPECT_EQ(s.transmitted.direction.x, 0.0);
  EXPECT_EQ(s.transmitted.direction.z, -1.0);
  EXPECT_EQ(s.transmitted.origin.z, 1.0);
}

TEST(ShadeHit, VolumetricMaterialIsFullyTransparentAndNotShaded) {
  SphereHit s;
  ScriptedMaterial volume(SHADE_VOLUMETRIC);
  // A white colour would show up in the record if Shade were run, so the black result below
  // confirms the call count.
  volume.color = Vector(1, 1, 1);
  s.UseMaterial(&volume);
  s.Shade();
  EXPECT_EQ(volume.shadeCalls, 0);
  EXPECT_EQ(s.record.transparency.y, 1.0f);
  EXPECT_EQ(s.record.color.x, 0.0f);
  EXPECT_EQ(s.transmitted.direction.z, -1.0);
}

TEST(ShadeHit, GenlockCutOutIsTransparentWhereAllowedElseBlack) {
  SphereHit s;
  ScriptedMaterial key(SHADE_GENLOCK);
  key.genRange = Vector(1, 1, 1);
  s.UseMaterial(&key);
  s.Shade();
  EXPECT_EQ(s.record.transparency.x, 1.0f);
  EXPECT_EQ(s.record.color.x, 0.0f);
  s.Shade(1, 0);
  // With transparency disallowed neither the default light nor the pass-through applies, so the
  // cleared outputs remain.
  EXPECT_EQ(s.record.transparency.x, 0.0f);
  EXPECT_EQ(s.record.color.x + s.record.color.y + s.record.color.z, 0.0f);
  Vector through;
  // The query works from the hit alone and reports the cut-out regardless of what the last Shade
  // was allowed to do.
  EXPECT_EQ(TransparencyAtHit(&s.context(), through, &s.hit).x, 1.0f);
}

TEST(ShadeHit, MirrorRayOfABumpedNormalGrazesTheSurfaceOnTheIncomingSide) {
  DVector down, up;
  down.Set(0, 0, -1);
  up.Set(0, 0, 1);
  Vector r;
  ReflectDirection(r, down, Vector(0.9f, 0, 0.43589f), up, 1.0f);
  // The plain mirror would be about (0.785, 0, -0.62), below the surface. It is lifted to z 0.001,
  // and normalising raises that to about 0.0013, hence the bound of 0.002.
  EXPECT_GT(r.z, 0.0f);
  EXPECT_LT(r.z, 0.002f);
  EXPECT_NEAR(Vector::Length(r), 1.0f, 1e-5f);
  // Seen from below the ray stays below.
  ReflectDirection(r, up, Vector(0.9f, 0, -0.43589f), up, -1.0f);
  EXPECT_LT(r.z, 0.0f);
  EXPECT_GT(r.z, -0.002f);
  // An ordinary mirror is left alone.
  ReflectDirection(r, down, Vector(0, 0, 1), up, 1.0f);
  // The mirror already leaves on the incoming side, so no shift or normalising takes place and the
  // result is exact.
  EXPECT_EQ(r.z, 1.0f);

  SphereHit s;
  ScriptedMaterial bumpy(SHADE_BUMP | SHADE_REFLECTION);
  bumpy.bumpNormal = Vector(0.9f, 0, 0.43589f);
  s.UseMaterial(&bumpy);
  s.Shade();
  // The same normal now arrives through the material's bump, which shows that ShadeHit mirrors at
  // the bumped normal but keeps the geometric one for the side test.
  EXPECT_GT(s.reflected.direction.z, 0.0);
  EXPECT_LT(s.reflected.direction.z, 0.002);
}

TEST(ShadeHit, TransparencyAtHitAnswersThroughTheLayersMaterial) {
  SphereHit s;
  ScriptedMaterial glass(SHADE_TRANSPARENCY);
  glass.transparency = Vector(0.2f, 3.0f, -1.0f);
  s.UseMaterial(&glass);
  Vector through;
  TransparencyAtHit(&s.context(), through, &s.hit);
  // The values 0.2, 3 and -1 cover a channel in range, one above and one below, which are clamped
  // to 1 and 0.
  EXPECT_EQ(through.x, 0.2f);
  EXPECT_EQ(through.y, 1.0f);
  EXPECT_EQ(through.z, 0.0f);
  glass.SetFlagWord(0);
  // Without the transparency flag the material's values are ignored and the hit blocks the light.
  EXPECT_EQ(TransparencyAtHit(&s.context(), through, &s.hit).x, 0.0f);
  glass.SetFlagWord(SHADE_VOLUMETRIC);
  EXPECT_EQ(TransparencyAtHit(&s.context(), through, &s.hit).x, 1.0f);
  glass.SetFlagWord(0);
  s.sphere->visibility = 0.25f;
  // An opaque hit at visibility 0.25 lets the remaining 0.75 through, the same blend that ShadeHit
  // uses.
  EXPECT_EQ(TransparencyAtHit(&s.context(), through, &s.hit).x, 0.75f);
}

TEST(ShadeHit, LightTexturesScaleTheLightAndBlackOnesPutItOut) {
  SphereHit s;
  ScriptedMaterial gel(SHADE_TRANSPARENCY);
  TextureLayer layer{};
  layer.lengthX = layer.lengthY = 1.0f;
  layer.projection = PROJECTION_FLAT;
  layer.flags = LAYER_TILE;
  layer.material = &gel;
  PrepareTextureLayers(&layer, 1, 0);
  s.light.layers = &layer;
  s.light.layerCount = 1;
  s.light.shadowType = 2;
  const Vector point(0, 0, 1), normal(0, 0, 1);
  Vector colour, l;
  gel.transparency = Vector(1, 0.5f, 0);
  EXPECT_EQ(LightContribution(&colour, nullptr, &l, &point, &normal, &s.light, nullptr, 1, 0, &s.context()), 1);
  // The texture's transparency acts as a filter: light 0.5 times 0.5 gives 0.25 in green, and 0
  // removes blue.
  EXPECT_EQ(colour.y, 0.25f);
  EXPECT_EQ(colour.z, 0.0f);
  gel.transparency = Vector(0, 0, 0);
  // A fully black filter leaves nothing to add, which the return value 0 reports to the caller.
  EXPECT_EQ(LightContribution(&colour, nullptr, &l, &point, &normal, &s.light, nullptr, 1, 0, &s.context()), 0);
}

TEST(ShadeHit, BadNormalsStillGiveColoursWithinRange) {
  SphereHit s;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ScriptedMaterial wild(SHADE_BUMP | SHADE_REFLECTION | SHADE_TRANSPARENCY | SHADE_TANGENTS);
  wild.color = Vector(5, -2, 0.5f);
  wild.reflection = Vector(2, 2, 2);
  wild.transparency = Vector(-1, 0.5f, 9);
  wild.bumpNormal = Vector(float(nan), 0, 0);
  s.UseMaterial(&wild);
  // The geometric, shading and bump normals are all NaN, while the material's outputs lie on both
  // sides of the range.
  s.hit.normal.Set(nan, nan, nan);
  s.Shade();
  for (const Vector& v : {s.record.color, s.record.reflection, s.record.transparency}) {
    for (float c : {v.x, v.y, v.z}) {
      // Comparisons with NaN are false, so these checks also fail if a NaN reaches an output.
      EXPECT_GE(c, 0.0f);
      EXPECT_LE(c, 1.0f);
    }
  }
}

}  // namespace shade_hit_test
}  // namespace
}  // namespace vorlan
