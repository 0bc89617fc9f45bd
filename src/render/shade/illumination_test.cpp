/*
 * Checks single-light contributions and the sums over lights on small hand-built lights whose
 * results can be worked out on paper. LitPoint ties a list of lights, a context, a ray and a
 * shading record together; its At method places the record on a plane and picks the side it is
 * seen from. Contribution asks for one light alone, without shadows or the side test. The shadow
 * cases use a traced scene with a sphere instead, and the last test calls through the materials'
 * service table, which it resets afterwards.
 */
#include "render/shade/illumination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/intersect/ray_test_scene.h"

namespace vorlan {
namespace {
namespace illumination_test {

constexpr float kPi = 3.14159265358979f;

RenderLight PointLight(const Vector& position, const Vector& colour = Vector(1, 1, 1)) {
  RenderLight light{};
  light.colour = colour;
  light.matrix.offset = position;
  // With sceneLight at 1, a parallel light built from this one lights only in front of its plane;
  // the sun case sets it back to 0.
  light.sceneLight = 1;
  return light;
}

// A light at position shining along direction (the third axis).
RenderLight AimedLight(const Vector& position, const Vector& direction) {
  RenderLight light = PointLight(position);
  Vector axis = direction;
  // The cone and height formulas expect a unit axis, so a direction such as (-1, -2, -3) has to be
  // scaled first.
  Vector::Normalized(axis, axis);
  light.matrix.v3 = axis;
  return light;
}

// A context whose illuminating range is the given lights, and a record on it.
struct LitPoint {
  // The context and the record keep raw pointers to this object's own members. A copy would still
  // point into the first object, and growing the list later could leave the context with a
  // dangling pointer.
  explicit LitPoint(std::vector<RenderLight> list) : lights(std::move(list)) {
    context.scene.firstIlluminating = lights.empty() ? nullptr : lights.data();
    context.scene.illuminatingCount = int32_t(lights.size());
    record.context = &context;
    record.lighting = 1;
    ray.direction.Set(0, 0, -1);
    record.ray = &ray;
  }
  // The record at a point of the plane z = 0 facing +z, seen from the side given.
  void At(const Vector& point, float seenFrom) {
    record.point = point;
    record.normal = record.bump_n = Vector(0, 0, 1);
    // A viewer on the +z side looks along -z, so seenFrom 1 gives the ray (0, 0, -1) and an
    // incidence of 1; -1 flips both.
    ray.direction.Set(0, 0, -seenFrom);
    record.cos_incidence = seenFrom;
  }
  std::vector<RenderLight> lights;
  RenderContext context;
  ShadingRecord record;
  Ray ray;
};

// Null for both cosines leaves the side test out, so the normal has no effect. A refused light
// comes back as a zero vector, because its colour need not have been written.
Vector Contribution(RenderContext* context, const RenderLight& light, const Vector& point, int32_t* answer) {
  Vector colour, l;
  const Vector normal(0, 0, 1);
  *answer = LightContribution(&colour, nullptr, &l, &point, &normal, &light, nullptr, 0, 0, context);
  return *answer ? colour : Vector();
}

TEST(Illumination, SurfaceIsLitOnlyByLightsOnTheSideItIsSeenFrom) {
  // The red light is above the plane. The green one is below it at distance sqrt(9 + 16) = 5, so
  // its cosine is -4/5 and the side test refuses it from the front.
  LitPoint lit({PointLight(Vector(0, 0, 10), Vector(1, 0, 0)), PointLight(Vector(3, 0, -4), Vector(0, 1, 0))});
  Vector diffuse, specular;
  lit.At(Vector(0, 0, 0), 1.0f);
  ComputeIllumination(&lit.record, &diffuse, &specular, 0.0f);
  EXPECT_NEAR(diffuse.x, 1.0f, 1e-6f);
  EXPECT_EQ(diffuse.y, 0.0f);
  EXPECT_EQ(specular.x + specular.y + specular.z, 0.0f);
  // From behind only the light below lights it, by |cos| = 4/5.
  lit.At(Vector(0, 0, 0), -1.0f);
  ComputeIllumination(&lit.record, &diffuse, &specular, 0.0f);
  EXPECT_EQ(diffuse.x, 0.0f);
  EXPECT_NEAR(diffuse.y, 0.8f, 1e-6f);
}

TEST(Illumination, SpecularLightFollowsTheMirrorDirection) {
  // Light straight above, seen from straight above: the mirror of L meets the
  // ray direction exactly; a tilted view lowers it by s^e.
  LitPoint lit({PointLight(Vector(0, 0, 10))});
  Vector diffuse, specular;
  lit.At(Vector(0, 0, 0), 1.0f);
  ComputeIllumination(&lit.record, &diffuse, &specular, 10.0f);
  EXPECT_NEAR(specular.x, 1.0f, 1e-5f);
  const float tilt = 0.3f;
  // The mirrored light still runs straight down, so s is the cosine of the tilt: 0.955 for 0.3
  // radians, and about 0.633 after the tenth power.
  lit.ray.direction.Set(std::sin(tilt), 0, -std::cos(tilt));
  lit.record.cos_incidence = std::cos(tilt);
  ComputeIllumination(&lit.record, &diffuse, &specular, 10.0f);
  EXPECT_NEAR(specular.x, std::pow(std::cos(tilt), 10.0f), 1e-5f);
  // Exponent 0 switches the specular part off; it is not taken as a power, which would give 1.
  ComputeIllumination(&lit.record, &diffuse, &specular, 0.0f);
  EXPECT_EQ(specular.x, 0.0f);
}

TEST(Illumination, SoftSpotFadesLinearlyInOneMinusCosineToItsEdge) {
  RenderLight spot = AimedLight(Vector(0, 0, 10), Vector(0, 0, -1));
  spot.spot = spot.softLight = 1;
  const float half = 30.0f * kPi / 180.0f;
  // For a spot that is not parallel, coneValue is minus the cosine of the half angle, here about
  // -0.866.
  spot.coneValue = -std::cos(half);
  LitPoint lit({spot});
  for (float degrees : {0.0f, 10.0f, 20.0f, 29.5f, 30.5f, 60.0f}) {
    const float angle = degrees * kPi / 180.0f;
    // The light hangs 10 above the plane, so a step of 10 * tan(angle) sideways puts the point at
    // exactly that angle from the axis.
    const Vector point(10.0f * std::tan(angle), 0, 0);
    int32_t answer = 0;
    const Vector colour = Contribution(&lit.context, spot, point, &answer);
    // At 20 degrees this is 1 - 0.0603 / 0.1340 = 0.55. At 29.5 degrees about 0.03 is left, still
    // above the dark limit, so the answer stays 1 until just inside the edge.
    const float expected = degrees < 30.0f ? 1.0f - (1.0f - std::cos(angle)) / (1.0f - std::cos(half)) : 0.0f;
    EXPECT_NEAR(colour.x, expected, 1e-4f) << degrees;
    EXPECT_EQ(answer, expected > 0.003f ? 1 : 0) << degrees;
  }
}

TEST(Illumination, DecreaseFadesToNothingAtTheLightsDistance) {
  RenderLight light = PointLight(Vector(0, 0, 0));
  light.decrease = 1;
  light.distance = 100.0f;
  LitPoint lit({light});
  // The fade is 1 - at / 100. At 99 the remaining 0.01 still exceeds the dark limit; at exactly
  // 100 the light is refused, since the distance has to be smaller than the limit.
  const struct {
    float at, expected;
  } cases[] = {{0.5f, 0.995f}, {50.0f, 0.5f}, {99.0f, 0.01f}, {100.0f, 0.0f}, {150.0f, 0.0f}};
  for (const auto& c : cases) {
    int32_t answer = 0;
    EXPECT_NEAR(Contribution(&lit.context, light, Vector(0, c.at, 0), &answer).y, c.expected, 1e-5f) << c.at;
  }
}

TEST(Illumination, DocumentParallelLightLightsOnlyInFrontOfItsPlaneTheSunBothSides) {
  RenderLight document = AimedLight(Vector(0, 0, 0), Vector(0, 0, -1));
  document.parallel = 1;
  RenderLight sun = document;
  // The two lights differ in this field alone, so it decides whether the far side of the plane is
  // lit.
  sun.sceneLight = 0;
  LitPoint lit({});
  int32_t answer = 0;
  // The light aims along -z, so z = -3 lies 3 in front of its plane and z = 3 lies 3 behind. The 5
  // sideways does not matter, as there is no cylinder.
  EXPECT_EQ(Contribution(&lit.context, document, Vector(5, 0, -3), &answer).x, 1.0f);
  Contribution(&lit.context, document, Vector(5, 0, 3), &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(Contribution(&lit.context, sun, Vector(5, 0, 3), &answer).x, 1.0f);
  EXPECT_EQ(Contribution(&lit.context, sun, Vector(5, 0, -3), &answer).x, 1.0f);
  // Its direction towards the light is minus the light's direction.
  Vector colour, l;
  const Vector point(0, 0, -1), normal(0, 0, 1);
  LightContribution(&colour, nullptr, &l, &point, &normal, &document, nullptr, 0, 0, &lit.context);
  EXPECT_EQ(l.z, 1.0f);
}

TEST(Illumination, ParallelCylinderWithoutRadiusAndSoftEdgeLightsNothing) {
  RenderLight cylinder = AimedLight(Vector(0, 0, 0), Vector(0, 0, -1));
  cylinder.parallel = cylinder.spot = cylinder.softLight = 1;
  LitPoint lit({});
  // On the axis the squared radius is 0. A cone value of 0 lets that past the edge test, so the
  // separate check before the fade has to refuse it; -1 already fails at the edge.
  for (float cone : {0.0f, -1.0f}) {
    cylinder.coneValue = cone;
    int32_t answer = 1;
    Contribution(&lit.context, cylinder, Vector(0, 0, -5), &answer);
    EXPECT_EQ(answer, 0) << cone;
  }
  // On a tilted axis rounding makes some squared radii slightly negative.
  RenderLight tilted = AimedLight(Vector(0.1f, 0.2f, 0.3f), Vector(-1, -2, -3));
  tilted.parallel = tilted.spot = tilted.softLight = 1;
  // These points run along the axis itself. A squared radius just under zero passes the edge test,
  // and dividing it by a cone value of 0 would make the light infinite.
  for (int32_t k = 1; k <= 200; ++k) {
    const float t = 0.37f * float(k);
    const Vector& a = tilted.matrix.v3;
    int32_t answer = 1;
    Contribution(&lit.context, tilted, Vector(0.1f + t * a.x, 0.2f + t * a.y, 0.3f + t * a.z), &answer);
    EXPECT_EQ(answer, 0) << t;
  }
  // With a radius the edge fades: r2 = 1 of 4 leaves 3/4.
  cylinder.coneValue = 4.0f;
  int32_t answer = 0;
  EXPECT_NEAR(Contribution(&lit.context, cylinder, Vector(1, 0, -5), &answer).x, 0.75f, 1e-6f);
}

TEST(Illumination, ColoursNoBrighterThanOneChannelStepContributeNothing) {
  LitPoint lit({});
  // The limit is strict: 0.003 in all channels gives nothing, while a single channel at 0.0031 is
  // enough.
  const struct {
    Vector colour;
    int32_t answer;
  } cases[] = {{Vector(0.003f, 0.003f, 0.003f), 0}, {Vector(0, 0, 0), 0}, {Vector(0, 0.0031f, 0), 1}};
  for (const auto& c : cases) {
    int32_t answer = -1;
    Contribution(&lit.context, PointLight(Vector(0, 0, 1), c.colour), Vector(0, 0, 0), &answer);
    EXPECT_EQ(answer, c.answer) << c.colour.y;
  }
}

TEST(Illumination, LightingZeroAndTheAutomaticLight) {
  LitPoint lit({PointLight(Vector(0, 0, 10), Vector(0.2f, 0.2f, 0.2f))});
  // specular starts at 5 so that the later check for 0 shows it was really cleared.
  Vector diffuse, specular(5, 5, 5), colour;
  lit.At(Vector(0, 0, 0), 1.0f);
  lit.record.lighting = 0;
  ComputeIllumination(&lit.record, &diffuse, &specular, 20.0f);
  EXPECT_EQ(diffuse.x + diffuse.y + diffuse.z, 3.0f);
  EXPECT_EQ(specular.x + specular.y + specular.z, 0.0f);

  const Vector point(7, -3, 2);
  // ComputeLightAt does not look at the record's lighting switch, and this light has no distance
  // fade, so its 0.2 arrives unchanged.
  ComputeLightAt(&lit.record, &colour, &point, 0);
  EXPECT_NEAR(colour.x, 0.2f, 1e-6f);
  // From here the automatic light takes the place of the list, so the colour is a plain 1 in each
  // channel and not 0.2.
  lit.context.params.autoLight = 1;
  lit.context.autoLightDirection = Vector(0.6f, 0, 0.8f);
  ComputeLightAt(&lit.record, &colour, &point, 0);
  EXPECT_EQ(colour.x + colour.y + colour.z, 3.0f);
  lit.record.lighting = 1;
  ComputeIllumination(&lit.record, &diffuse, &specular, 0.0f);
  // The automatic direction (0.6, 0, 0.8) against the normal (0, 0, 1) gives a cosine of 0.8, with
  // no colour to scale it.
  EXPECT_NEAR(diffuse.z, 0.8f, 1e-6f);
  // Seen from behind, the automatic light in front gives nothing.
  lit.At(Vector(0, 0, 0), -1.0f);
  ComputeIllumination(&lit.record, &diffuse, &specular, 0.0f);
  EXPECT_EQ(diffuse.z, 0.0f);
}

TEST(Illumination, IlluminationAtTakesTheCallersPointAndNormals) {
  LitPoint lit({PointLight(Vector(0, 10, 0), Vector(0.5f, 0.5f, 0.5f))});
  lit.record.lighting = 0;  // read only through the record's context
  Vector diffuse, specular;
  const Vector point(0, 0, 0), geometric(0, 1, 0), shading(0.6f, 0.8f, 0), down(0, -1, 0), up(0, 1, 0);
  ComputeIlluminationAt(&lit.record, &diffuse, &specular, 0.0f, &point, &geometric, &shading, &down, 0);
  // The shading normal meets the light above at a cosine of 0.8, and a colour of 0.5 makes that
  // 0.4. The geometric normal alone would have given 0.5.
  EXPECT_NEAR(diffuse.x, 0.4f, 1e-6f);
  // A ray from below sees the back: the light above gives nothing.
  ComputeIlluminationAt(&lit.record, &diffuse, &specular, 0.0f, &point, &geometric, &shading, &up, 0);
  EXPECT_EQ(diffuse.x, 0.0f);
}

TEST(Illumination, HardShadowsTraceARayButSoftShadowsWithoutMapsCastNone) {
  testing::RayTestScene scene;
  // The sphere fills z = 4 to 6, between the point at the origin and the light at z = 10.
  scene.AddSphere(Vector(0, 0, 5), 1.0f);
  scene.Finish();
  RenderContext& context = scene.Context();
  const Vector point(0, 0, 0), normal(0, 0, 1);
  // Only type 2 with shadows asked for is blocked: type 1 would need maps, which this light lacks,
  // and type 0 casts no shadow.
  const struct {
    uint8_t type;
    int32_t shadows;
    float expected;
  } cases[] = {{2, 1, 0.0f}, {2, 0, 1.0f}, {1, 1, 1.0f}, {0, 1, 1.0f}};
  for (const auto& c : cases) {
    RenderLight light = PointLight(Vector(0, 0, 10));
    light.shadowType = c.type;
    Vector colour, l;
    // The answer is 1 in the blocked case too; the shadow shows in the colour only.
    EXPECT_EQ(LightContribution(&colour, nullptr, &l, &point, &normal, &light, nullptr, c.shadows, 0, &context), 1);
    EXPECT_EQ(colour.x, c.expected) << int(c.type) << c.shadows;
  }
}

TEST(Illumination, BadInputGivesFiniteLight) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RenderLight zeroDistance = PointLight(Vector(0, 0, 1));
  zeroDistance.decrease = 1;
  RenderLight zeroCone = AimedLight(Vector(0, 0, 0), Vector(0, 0, -1));
  zeroCone.spot = zeroCone.softLight = 1;
  RenderLight nanMatrix = PointLight(Vector(nan, 0, 0));
  nanMatrix.matrix.v3 = Vector(nan, nan, nan);
  nanMatrix.parallel = 1;
  RenderLight atThePoint = PointLight(Vector(0, 0, 0));
  // The first four lights each drop out at a comparison: no fade distance, a cone whose tip is the
  // point itself, a height that is NaN, and a length of 0. The last one is left to give light.
  LitPoint lit({zeroDistance, zeroCone, nanMatrix, atThePoint, PointLight(Vector(0, 0, 3))});
  Vector diffuse, specular, colour;
  // A NaN or zero normal fails the side test for every light, so the sums keep the zeros they were
  // cleared to.
  for (const Vector& normal : {Vector(nan, nan, nan), Vector(0, 0, 0), Vector(0, 0, 1)}) {
    lit.At(Vector(0, 0, 0), 1.0f);
    lit.record.bump_n = normal;
    ComputeIllumination(&lit.record, &diffuse, &specular, 8.0f);
    for (float v : {diffuse.x, diffuse.y, diffuse.z, specular.x, specular.y, specular.z}) EXPECT_TRUE(std::isfinite(v));
  }
  const Vector point(0, 0, 0);
  ComputeLightAt(&lit.record, &colour, &point, 0);
  EXPECT_TRUE(std::isfinite(colour.x));
  EXPECT_NEAR(colour.x, 1.0f, 1e-6f);  // only the plain light above counts
}

TEST(Illumination, InstalledInTheMaterialsServiceTable) {
  // The entries have to be installed before the Call lines below can reach them.
  InstallIlluminationServices();
  LitPoint lit({PointLight(Vector(0, 0, 10), Vector(0.25f, 0.25f, 0.25f))});
  lit.At(Vector(0, 0, 0), 1.0f);
  Vector diffuse, specular, colour;
  GetRenderServices().ComputeIllumination.Call(&lit.record, &diffuse, &specular, 0.0f);
  EXPECT_NEAR(diffuse.x, 0.25f, 1e-6f);
  const Vector point(0, 0, 0);
  GetRenderServices().ComputeLightAt.Call(&lit.record, &colour, &point, 0);
  EXPECT_NEAR(colour.x, 0.25f, 1e-6f);
  // The table is shared by the whole process, so it is reset to keep later tests from finding
  // these entries in it.
  ResetRenderServices();
}

}  // namespace illumination_test
}  // namespace
}  // namespace vorlan
