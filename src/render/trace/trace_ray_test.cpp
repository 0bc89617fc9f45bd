// Recursive tracing over small scenes: what a miss shows, when secondary rays
// are traced, transparency along the buffer layers, fog, and the medium stack.
#include "render/trace/trace_ray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/shading/shading_record.h"
#include "render/camera/camera_projection.h"
#include "render/convert/texture_layer.h"
#include "render/trace/trace_test_scene.h"

namespace vorlan {
namespace {
namespace trace_ray_test {

using testing::DepthMaterial;
using testing::ScriptedMaterial;
using testing::TestMesh;
using testing::TraceScene;

// The primary ray of one sample, its line rasterised first.
Vector TraceSample(RenderContext* context, int32_t x, int32_t y) {
  // Fills the depth and element lines that the slots below point into, so it has to come before
  // the trace.
  RasterizeSampleLine(context, y);
  context->sampleX = x;
  context->sampleY = y;
  // TraceRay only scales or zeroes this value, so each sample needs a fresh start.
  context->sampleTransparency = 255.0f;
  Ray ray;
  Vector colour;
  TraceRay(context, colour, &ray, 1, 0, 0, 1, context->depthLine + x, context->elementLine + x);
  return colour;
}

void ExpectColour(const Vector& c, const Vector& expected, const char* what) {
  EXPECT_NEAR(c.x, expected.x, 1e-5) << what;
  EXPECT_NEAR(c.y, expected.y, 1e-5) << what;
  EXPECT_NEAR(c.z, expected.z, 1e-5) << what;
}

// A square facing the camera at depth z, side 2 h around (cx, cy).
TestMesh Square(float cx, float cy, float z, float h) {
  TestMesh m;
  // The corners run round the square, so one quadrangle covers it; Square(0, 0, 5, 4) spans -4 to
  // 4 in x and y at z 5.
  m.points = {{cx - h, cy - h, z}, {cx + h, cy - h, z}, {cx + h, cy + h, z}, {cx - h, cy + h, z}};
  m.quadrangles = {{0, 1, 2, 3}};
  return m;
}

TEST(TraceRayTest, AMissShowsTheSkyElseTheBackgroundElseTheFogElseBlack) {
  const Vector sky(0.2f, 0.4f, 0.6f), background(0.7f, 0.1f, 0.1f), fog(0.3f, 0.3f, 0.9f);
  struct Case {
    const char* what;
    bool sky, background, fog;
    Vector expected;
  } cases[] = {
      {"sky", true, true, false, sky},
      {"background", false, true, false, background},
      {"fog hides sky and background", true, true, true, fog},
      {"nothing", false, false, false, Vector()},
  };
  for (const Case& c : cases) {
    TraceScene scene;
    if (c.sky) scene.Scene().sky = scene.Backdrop(RENDER_SKY, scene.AddMaterial(VOL_COLOR, sky));
    if (c.background) scene.Scene().background = scene.Backdrop(RENDER_PLANE, scene.AddMaterial(VOL_COLOR, background));
    scene.Scene().fogOn = c.fog ? 1 : 0;
    scene.Scene().fogColour = fog;
    scene.Scene().fogDistance = 100.0f;
    // Far enough to the side that sample (16, 12), near the middle of the 32 by 24 picture, misses
    // it; the picture thus has an object and still shows the backdrop.
    scene.Sphere(Vector(30, 0, 10), 1.0f, scene.AddMaterial(0));
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr) << c.what;
    ExpectColour(TraceSample(context, 16, 12), c.expected, c.what);
  }
}

TEST(TraceRayTest, AHitBeyondTheFogDistanceIsExactlyTheFogColour) {
  TraceScene scene;
  scene.Scene().fogOn = 1;
  scene.Scene().fogColour = Vector(0.25f, 0.5f, 0.75f);
  scene.Scene().fogDistance = 5.0f;
  // Both spheres sit on the view axis. Sample 20 passes the small one and meets the large one at 8
  // or more, beyond the fog distance of 5; sample 16 meets the small one at about 3.5.
  scene.Sphere(Vector(0, 0, 10), 2.0f, scene.AddMaterial(VOL_COLOR, Vector(1, 0, 0)));
  scene.Sphere(Vector(0, 0, 4), 0.5f, scene.AddMaterial(VOL_COLOR, Vector(1, 0, 0)));
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  const Vector far = TraceSample(context, 20, 12);
  EXPECT_EQ(far.x, 0.25f);
  EXPECT_EQ(far.y, 0.5f);
  EXPECT_EQ(far.z, 0.75f);
  // Nearer than the fog distance the surface shows through, dimmed.
  const Vector near = TraceSample(context, 16, 12);
  // The surface is pure red: its share lifts red above the fog's 0.25 and pulls blue below 0.75.
  EXPECT_GT(near.x, 0.25f);
  EXPECT_LT(near.z, 0.75f);
}

// A sphere reflecting 0.1 towards a wall behind the camera: at the default
// threshold only a visibility below 1 lets the reflected ray go.
TEST(TraceRayTest, TheThresholdDecidesReflectedRaysUnlessTheObjectIsNotFullyVisible) {
  for (float visibility : {1.0f, 0.99f}) {
    TraceScene scene;
    scene.Params().reflectionMode = 2;
    scene.Params().rayDepth = 3;
    DepthMaterial* wall = scene.AddMaterial<DepthMaterial>(VOL_COLOR, Vector(0, 1, 0));
    // Behind the camera, where only a reflected ray can reach it, so shadeCalls counts exactly
    // those rays.
    scene.Floor(Vector(0, 0, -5), Vector(0, 0, 1), wall);
    ScriptedMaterial* mirror = scene.AddMaterial(VOL_COLOR | VOL_REFLECTANCE, Vector(1, 0, 0));
    mirror->reflection = Vector(0.1f, 0.1f, 0.1f);
    scene.Sphere(Vector(0, 0, 10), 2.0f, mirror).visibility = visibility;
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    // The case depends on this value: the weight is 1 x 0.1, below 0.15, so full visibility stops
    // the ray and 0.99 lets it through.
    ASSERT_NEAR(context->params.threshold, 0.15f, 1e-6);
    TraceSample(context, 16, 12);
    EXPECT_EQ(wall->shadeCalls, visibility < 1.0f ? 1 : 0) << visibility;
  }
}

TEST(TraceRayTest, ReflectionsStopAtLevelTwentyWhateverTheRayDepth) {
  TraceScene scene;
  scene.Params().reflectionMode = 2;
  scene.Params().rayDepth = 50;
  DepthMaterial* mirror = scene.AddMaterial<DepthMaterial>(VOL_REFLECTANCE);
  // Full reflection keeps the weights at 1, so the threshold never ends the chain between the two
  // facing floors and only the level limit can.
  mirror->reflection = Vector(1, 1, 1);
  scene.Floor(Vector(0, 0, -5), Vector(0, 0, 1), mirror);
  scene.Floor(Vector(0, 0, 20), Vector(0, 0, -1), mirror);
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  // If the build lowered the ray depth to 20, the check below would pass without testing the fixed
  // limit.
  ASSERT_EQ(context->rayDepth, 50);
  TraceSample(context, 16, 12);
  EXPECT_EQ(mirror->deepest, kMaxReflectionLevel);
}

// Without grids a transparent wall shows the plane behind it to primary rays
// through the buffer layers; a reflected ray sees only the wall.
TEST(TraceRayTest, NoRefractionWithoutGridsFollowsTheBufferOnlyForPrimaryRays) {
  TraceScene scene;
  scene.Params().reflectionMode = 1;
  scene.Params().transparencyMode = 1;
  scene.Params().rayDepth = 4;
  ScriptedMaterial* floor = scene.AddMaterial(VOL_REFLECTANCE, Vector());
  floor->reflection = Vector(1, 1, 1);
  ScriptedMaterial* glass = scene.AddMaterial(VOL_COLOR | VOL_TRANSPARENCY, Vector(0.5f, 0, 0));
  glass->transparency = Vector(0.5f, 0.5f, 0.5f);
  scene.Floor(Vector(0, -2, 0), Vector(0, 1, 0), floor);
  scene.Floor(Vector(0, 0, 30), Vector(0, 0, -1), glass);
  scene.Floor(Vector(0, 0, 40), Vector(0, 0, -1), scene.AddMaterial(VOL_COLOR, Vector(0, 0, 1)));
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->gridNodes, nullptr);
  // Wall red 0.5 plus half of the blue plane's 1 gives (0.5, 0, 0.5).
  ExpectColour(TraceSample(context, 16, 6), Vector(0.5f, 0, 0.5f), "primary ray through the wall");
  // This row meets the black, fully reflecting floor. Its mirrored ray has no buffer slots, so the
  // wall is shaded without transmission and only its red 0.5 comes back.
  ExpectColour(TraceSample(context, 16, 22), Vector(0.5f, 0, 0), "reflected ray stops at the wall");
}

TEST(TraceRayTest, ATransparentBufferElementAtTheLastLevelIsNoHit) {
  for (bool secondTransparent : {true, false}) {
    TraceScene scene;
    scene.Params().transparencyMode = 1;
    // The primary ray is level 1, so the second square is met at level 2, the last one.
    scene.Params().rayDepth = 2;
    ScriptedMaterial* glass = scene.AddMaterial(VOL_COLOR | VOL_TRANSPARENCY, Vector(0.5f, 0, 0));
    glass->transparency = Vector(0.5f, 0.5f, 0.5f);
    const int32_t flags = VOL_COLOR | (secondTransparent ? VOL_TRANSPARENCY : 0);
    ScriptedMaterial* behind = scene.AddMaterial(flags, Vector(0, 0, 1));
    behind->transparency = secondTransparent ? Vector(0.5f, 0.5f, 0.5f) : Vector();
    scene.Mesh(Square(0, 0, 5, 4), glass);
    // Twice the size at twice the depth: the squares cover the same part of the picture, so the
    // sample has both in its layers.
    scene.Mesh(Square(0, 0, 10, 8), behind);
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    // As no hit the second square leaves the black backdrop, 0.5 red + 0.5 x 0; as an opaque hit
    // it adds 0.5 x blue 1.
    const Vector expected = secondTransparent ? Vector(0.5f, 0, 0) : Vector(0.5f, 0, 0.5f);
    ExpectColour(TraceSample(context, 16, 12), expected, secondTransparent ? "transparent" : "opaque");
  }
}

// The transmitted ray's deeper hit reuses the shading record: the reflection
// of the nearer surface still goes its own way with its own colour.
TEST(TraceRayTest, AReflectionAfterTheTransmittedRayKeepsItsSurfacesValues) {
  TraceScene scene;
  scene.Params().reflectionMode = 2;
  scene.Params().transparencyMode = 1;
  scene.Params().rayDepth = 3;
  scene.Floor(Vector(0, 0, -5), Vector(0, 0, 1), scene.AddMaterial(VOL_COLOR, Vector(0, 0.8f, 0)));
  ScriptedMaterial* front = scene.AddMaterial(VOL_COLOR | VOL_TRANSPARENCY | VOL_REFLECTANCE, Vector(0.2f, 0, 0));
  front->transparency = front->reflection = Vector(0.5f, 0.5f, 0.5f);
  scene.Mesh(Square(0, 0, 5, 4), front);
  // Traced before the front's reflection, it leaves its own values in the shared record; were
  // those read afterwards, the wall's green share would be wrong.
  ScriptedMaterial* back = scene.AddMaterial(VOL_COLOR | VOL_REFLECTANCE, Vector(0, 0, 0.6f));
  scene.Mesh(Square(0, 0, 10, 8), back);
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  // Red 0.2 is the front's own, blue 0.5 x 0.6 = 0.3 comes through it, and green 0.5 x 0.8 = 0.4
  // is mirrored.
  ExpectColour(TraceSample(context, 16, 12), Vector(0.2f, 0.4f, 0.3f), "front + back / 2 + wall / 2");
}

std::vector<MediumEntry> Entries(const MediumStack& media) {
  return std::vector<MediumEntry>(media.entries, media.entries + media.depth);
}

// Order matters: the same media in another sequence count as different.
bool SameEntries(const std::vector<MediumEntry>& a, const std::vector<MediumEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].material != b[k].material || a[k].layer != b[k].layer || a[k].owner != b[k].owner) return false;
  }
  return true;
}

// The camera stands in a fog; a fog ball sits inside a refracting ball, and a
// mirror floor shows both again.
TEST(TraceRayTest, EverySampleLeavesTheMediumStackAsItFoundIt) {
  TraceScene scene(24, 18);
  scene.Params().reflectionMode = 2;
  scene.Params().transparencyMode = 2;
  scene.Params().rayDepth = 8;
  ScriptedMaterial* mirror = scene.AddMaterial(VOL_COLOR | VOL_REFLECTANCE, Vector(0.1f, 0.1f, 0.1f));
  mirror->reflection = Vector(0.8f, 0.8f, 0.8f);
  scene.Floor(Vector(0, -3, 0), Vector(0, 1, 0), mirror);
  ScriptedMaterial* air = scene.AddMaterial(VOL_FOG, Vector());
  air->transparency = Vector(1, 1, 1);
  air->fogColor = Vector(0.2f, 0.2f, 0.3f);
  air->fogDistance = 500.0f;
  // Radius 200 around the origin encloses the camera, so this fog is already on the stack before
  // the first ray.
  scene.Sphere(Vector(0, 0, 0), 200.0f, air);
  ScriptedMaterial* glass = scene.AddMaterial(VOL_COLOR | VOL_TRANSPARENCY | VOL_REFLECTANCE, Vector(0.1f, 0, 0));
  glass->transparency = Vector(0.9f, 0.9f, 0.9f);
  glass->reflection = Vector(0.3f, 0.3f, 0.3f);
  glass->setsTransmitted = true;
  // Bends the ray off its straight line, so TraceRay leaves the buffer layers and follows it
  // through the grids.
  glass->transmitted.Set(0.1, 0.05, 0.9937);
  scene.Sphere(Vector(0, 0, 12), 4.0f, glass);
  ScriptedMaterial* fog = scene.AddMaterial(VOL_FOG, Vector());
  fog->transparency = Vector(1, 1, 1);
  fog->fogColor = Vector(0.9f, 0.9f, 0.9f);
  fog->fogDistance = 3.0f;
  scene.Sphere(Vector(0, 0, 12), 2.0f, fog);
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  ASSERT_NE(context->gridNodes, nullptr);
  ASSERT_EQ(context->media.depth, 1);  // the camera's fog
  const std::vector<MediumEntry> before = Entries(context->media);
  int32_t lines = 0;
  TraceScene::RenderAllLines(context, [&](RenderContext* c) {
    // An unpaired toggle left by a line shows as a missing or additional entry.
    EXPECT_TRUE(SameEntries(Entries(c->media), before)) << "line " << c->sampleY;
    ++lines;
  });
  // The picture is 18 high with oversampling 1, so 18 calls prove that the check above ran for
  // every line.
  EXPECT_EQ(lines, 18);
  EXPECT_EQ(context->failed, 0);
}

TEST(TraceRayTest, AFurtherWorkersMediumStackGrowsFromTheFramePool) {
  TraceScene scene;
  scene.Sphere(Vector(0, 0, 10), 1.0f, scene.AddMaterial(0));
  ASSERT_NE(scene.Build(), nullptr);
  RenderContext* second = scene.Copy();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->media.capacity, MediumStack::kStartCapacity);
  std::vector<RenderObject> owners(45);
  TextureLayer layer{};
  layer.material = second->scene.objects[0].layers[0].material;
  // One layer serves all, as the different owners make each crossing a medium of its own.
  for (RenderObject& owner : owners) second->ToggleMedium(&layer, &owner, 1.0f);
  EXPECT_EQ(second->failed, 0);
  ASSERT_EQ(second->media.depth, 45);
  EXPECT_GE(second->media.capacity, 46);
  // Slot 44 and slot 0 together show that growing kept the earlier entries.
  EXPECT_EQ(second->media.entries[44].owner, &owners[44]);
  EXPECT_EQ(second->media.entries[0].owner, &owners[0]);
  // Crossing the same medium again leaves it.
  second->ToggleMedium(&layer, &owners[3], 1.0f);
  EXPECT_EQ(second->media.depth, 44);
  // Removing slot 3 closes the gap and keeps the order, so owner 4 moves into it.
  EXPECT_EQ(second->media.entries[3].owner, &owners[4]);
}

// The panorama's rays leave the camera from the line set last; the camera's
// media are looked for from the camera, not from the world's origin.
TEST(TraceRayTest, APanoramaCameraFindsTheMediumItStandsIn) {
  TraceScene scene(32, 16);
  scene.Scene().camera.offset = Vector(100, 0, 0);
  ScriptedMaterial* fog = scene.AddMaterial(VOL_FOG, Vector());
  fog->fogDistance = 10.0f;
  // The world's origin lies 95 outside the fog ball that surrounds the camera, so a search from
  // the origin would leave the stack empty.
  scene.Sphere(Vector(100, 0, 0), 5.0f, fog);
  RenderContext* context = scene.Build(3);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->projection->IsPanoramic(), 1);
  // No ray is traced here: the build alone has to find the medium.
  EXPECT_EQ(context->media.depth, 1);
}

}  // namespace trace_ray_test
}  // namespace
}  // namespace vorlan
