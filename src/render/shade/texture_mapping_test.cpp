/*
 * Checks layer projection, layer selection, footprints, UV seams, displacement and tangent frames
 * against values that can be worked out by hand. MakeLayer prepares layers as the renderer's own
 * preparation does, and scripted materials supply fixed flags, keys, sums and normals. LayeredHit
 * joins an object, its layers and a shading record so that a test can select at one point after
 * another, while the seam and displacement tests build small meshes.
 */
#include "render/shade/texture_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/shading/shading_record.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/materials/material_test_support.h"
#include "render/prepare/material_preparation.h"
#include "render/intersect/ray_test_scene.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace texture_mapping_test {

using testing::ScriptedMaterial;

TextureLayer MakeLayer(uint8_t projection, RenderMaterial* material, uint8_t flags = 0, float lengthX = 1.0f) {
  TextureLayer layer{};
  layer.lengthX = lengthX;
  layer.lengthY = 1.0f;
  layer.projection = projection;
  layer.flags = flags;
  layer.material = material;
  // Preparation must come after the fields are set, since the projections read the inverse matrix
  // and inverse lengths, which nothing else here fills in.
  PrepareTextureLayers(&layer, 1, 0);
  return layer;
}

// The texture point whose image through the (diagonal) prepared inverse is t.
Vector BeforeInverse(const TextureLayer& layer, const Vector& t) {
  // Solves t = p * scale + offset for each axis on its own, which holds only while the inverse has
  // no rotation or shear. Tests use it to put a point at an exact place in layer space.
  const Matrix& m = layer.inverse;
  return Vector((t.x - m.offset.x) / m.v1.x, (t.y - m.offset.y) / m.v2.y, (t.z - m.offset.z) / m.v3.z);
}

Vector Project(const TextureLayer& layer, const Vector& texturePoint, int32_t* covered = nullptr) {
  Vector uvw;
  // The flat, spherical and cylindrical projections need neither object nor context, so both may
  // be null; the normal matters to the cubic projection alone.
  const int32_t c = ProjectTexture(&layer, nullptr, 0, texturePoint, texturePoint, Vector(0, 0, 1), &uvw, -1, nullptr);
  if (covered) *covered = c;
  return uvw;
}

TEST(TextureMapping, FlatAndSphericalProjectionsOfPreparedLayers) {
  ScriptedMaterial material;
  const TextureLayer flat = MakeLayer(PROJECTION_FLAT, &material);
  const TextureLayer sphere = MakeLayer(PROJECTION_SPHERICAL, &material);
  // The two flat rows outside texture space show the scale of the prepared inverse: 0.99751 is 0.5
  // + 0.5 * 0.99502, so a point at 1 lands slightly inside the texture's edge.
  const struct {
    const TextureLayer* layer;
    Vector point;
    bool inTextureSpace;
    float u, v;
  } cases[] = {
      {&flat, Vector(0, 0, 0), true, 0.5f, 0.5f},         {&flat, Vector(1, 1, 0), true, 1.0f, 0.0f},
      {&flat, Vector(-1, -1, 0), true, 0.0f, 1.0f},       {&flat, Vector(1, 1, 0), false, 0.99751f, 0.00249f},
      {&flat, Vector(-1, -1, 0), false, 0.00249f, 0.99751f}, {&sphere, Vector(0, 0, 1), true, 0.25f, 0.5f},
      {&sphere, Vector(0, 0, -1), true, 0.75f, 0.5f},
  };
  for (const auto& c : cases) {
    const Vector p = c.inTextureSpace ? BeforeInverse(*c.layer, c.point) : c.point;
    const Vector uvw = Project(*c.layer, p);
    EXPECT_NEAR(uvw.x, c.u, 1e-5f) << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_NEAR(uvw.y, c.v, 1e-5f) << c.point.x << " " << c.point.y << " " << c.point.z;
  }
  int32_t covered = 1;
  // A t.x of 1.2 gives u = 0.5 + 0.6 = 1.1, beyond the edge, so coverage depends on the tile flag
  // alone.
  Project(flat, BeforeInverse(flat, Vector(1.2f, 0, 0)), &covered);
  EXPECT_EQ(covered, 0);
  TextureLayer tiled = flat;
  tiled.flags = LAYER_TILE;
  Project(tiled, BeforeInverse(tiled, Vector(1.2f, 0, 0)), &covered);
  EXPECT_EQ(covered, 1);
}

TEST(TextureMapping, CylinderWithNegativeLengthRunsBackwardsWithinZeroToOne) {
  ScriptedMaterial material;
  const TextureLayer forward = MakeLayer(PROJECTION_CYLINDRICAL, &material);
  const TextureLayer backward = MakeLayer(PROJECTION_CYLINDRICAL, &material, 0, -1.0f);
  for (float degrees : {10.0f, 95.0f, 200.0f, 350.0f}) {
    const float a = degrees * 3.14159265f / 180.0f;
    // Sine goes to x and cosine to z, so 10 degrees is a longitude of 80: u is 80 / 360 = 0.222
    // forwards and 0.778 backwards. 95 and 200 degrees have a negative z and test the other half
    // of the turn.
    const Vector p = BeforeInverse(forward, Vector(std::sin(a), 0.2f, std::cos(a)));
    const float u = Project(forward, p).x;
    const float b = Project(backward, BeforeInverse(backward, Vector(std::sin(a), 0.2f, std::cos(a)))).x;
    EXPECT_GE(b, 0.0f) << degrees;
    EXPECT_LE(b, 1.0f) << degrees;
    EXPECT_NEAR(b, 1.0f - u, 1e-4f) << degrees;
  }
}

// An object with layers and a record at a hit on it.
struct LayeredHit {
  explicit LayeredHit(std::vector<TextureLayer> list) : layers(std::move(list)) {
    object.kind = RENDER_SPHERE;
    object.visibility = 1.0f;
    // The object points into this struct's own vector and the record at its own object, so a
    // LayeredHit must stay where it was built.
    object.layers = layers.data();
    object.layerCount = int32_t(layers.size());
    record.object = &object;
    record.normal = record.bump_n = record.textureNormal = Vector(0, 0, 1);
  }
  TextureLayer* Select(const Vector& texturePoint, int32_t mask = SHADE_TRANSPARENCY | SHADE_BUMP) {
    record.point = record.texturePoint = texturePoint;
    record.uvw = Vector();
    // SelectTextureLayer writes flags only when it chooses a layer, so old ones would survive
    // here. bumpSum is not cleared and adds up over repeated calls.
    flags = 0;
    SelectTextureLayer(&record, &cut, &useDefault, -1, mask, &flags, &bumpSum);
    return record.layer;
  }
  std::vector<TextureLayer> layers;
  RenderObject object{};
  ShadingRecord record;
  int32_t cut = 0, useDefault = 0, flags = 0;
  Vector bumpSum;
};

TEST(TextureMapping, FirstCoveringLayerWinsAndGenlockCutsLayersOut) {
  ScriptedMaterial first(SHADE_REFLECTION), second(SHADE_TRANSPARENCY);
  LayeredHit hit({MakeLayer(PROJECTION_FLAT, &first), MakeLayer(PROJECTION_FLAT, &second, LAYER_TILE)});
  EXPECT_EQ(hit.Select(Vector(0.2f, 0.2f, 0)), &hit.layers[0]);
  EXPECT_EQ(hit.flags, SHADE_REFLECTION);
  EXPECT_EQ(hit.record.objectMatrices->globalToLocal.v1.x, hit.layers[0].inverse.v1.x);
  // An x of 1.5 puts u near 1.25, outside the first layer, which does not tile; the second tiles
  // and so takes the point.
  EXPECT_EQ(hit.Select(Vector(1.5f, 0.2f, 0)), &hit.layers[1]);
  EXPECT_EQ(hit.flags, SHADE_TRANSPARENCY);

  // A key that matches everywhere: the next layer shows; with none, no layer
  // is left, the cut flag is set and the default cleared.
  ScriptedMaterial key(SHADE_GENLOCK);
  key.genRange = Vector(0.1f, 0.1f, 0.1f);
  LayeredHit keyed({MakeLayer(PROJECTION_FLAT, &key, LAYER_TILE), MakeLayer(PROJECTION_FLAT, &second, LAYER_TILE)});
  EXPECT_EQ(keyed.Select(Vector(0, 0, 0)), &keyed.layers[1]);
  LayeredHit alone({MakeLayer(PROJECTION_FLAT, &key, LAYER_TILE)});
  EXPECT_EQ(alone.Select(Vector(0, 0, 0)), nullptr);
  EXPECT_EQ(alone.cut, 1);
  EXPECT_EQ(alone.useDefault, 0);
  EXPECT_EQ(alone.record.objectMatrices, nullptr);
  // A key outside its tolerance keeps the layer.
  key.genColor = Vector(0, 0.2f, 0);
  // The layer holds a pointer to the material, so the new colour takes effect without rebuilding
  // the hit. Its y of 0.2 exceeds the tolerance of 0.1, and one such component is enough to keep
  // the layer.
  EXPECT_EQ(alone.Select(Vector(0, 0, 0)), &alone.layers[0]);
  EXPECT_EQ(alone.cut, 0);
}

TEST(TextureMapping, MixLayersAddOnlyInFrontOfAMixableMaterial) {
  ScriptedMaterial mixed(SHADE_MIXABLE | SHADE_BUMP), plain(0), mixable(SHADE_MIXABLE);
  mixed.sums[0] = Vector(0.2f, 0, 0);
  mixed.sums[2] = Vector(0, 0.3f, 0);
  mixed.bumpNormal = Vector(0, 0.6f, 0.8f);
  auto mixLayer = [&] {
    TextureLayer layer = MakeLayer(PROJECTION_FLAT, &mixed, LAYER_TILE);
    layer.mix = 1;
    return layer;
  };
  // The plain material lacks the mixable bit, so the run of mix layers before it is never
  // evaluated and its bump and sums stay out.
  LayeredHit without({mixLayer(), MakeLayer(PROJECTION_FLAT, &plain, LAYER_TILE)});
  without.Select(Vector(0, 0, 0));
  EXPECT_EQ(without.record.mixColor.x, 0.0f);
  EXPECT_EQ(without.flags, 0);
  EXPECT_EQ(without.bumpSum.y, 0.0f);

  LayeredHit with({mixLayer(), MakeLayer(PROJECTION_FLAT, &mixable, LAYER_TILE)});
  with.Select(Vector(0, 0, 0));
  EXPECT_NEAR(with.record.mixColor.x, 0.2f, 1e-6f);
  // The mixable bit is the chosen material's own. The bump bit comes from the mix layer, and the
  // transparency bit from its nonzero sum of 0.3.
  EXPECT_EQ(with.flags, SHADE_MIXABLE | SHADE_BUMP | SHADE_TRANSPARENCY);
  EXPECT_NEAR(with.bumpSum.y, 0.6f, 1e-6f);
  // The record's own fields come back as they were.
  EXPECT_EQ(with.record.bump_n.z, 1.0f);
}

TEST(TextureMapping, FootprintsMeasureAcrossTheCylindersSeam) {
  ScriptedMaterial material(SHADE_FOOTPRINTS);
  LayeredHit hit({MakeLayer(PROJECTION_CYLINDRICAL, &material)});
  Ray ray;
  ray.neighbourPoints[0] = Vector(1, 0, -0.01f);  // just across the seam
  ray.neighbourPoints[1] = Vector(1, 0.02f, 0.01f);
  ray.neighbourPoints[2] = Vector(1, 0, 0.01f);
  hit.record.ray = &ray;
  hit.record.depth = 2;
  hit.record.point = hit.record.texturePoint = Vector(1, 0, 0.01f);
  // The direct call leaves out the transfer of ray differentials, so the neighbour points are used
  // as given. The hit lies at u of about 0.0016 and the first neighbour at about 0.9984; counted
  // from the hit's side that is -0.0016, for a half extent near 0.0016. Without the seam rule it
  // would be almost 0.5.
  EXPECT_EQ(ProjectTextureFiltered(&hit.record, &hit.layers[0]), 1);
  EXPECT_LT(hit.record.uvw.x, 0.01f);
  EXPECT_GT(hit.record.footprint.x, 0.0f);
  EXPECT_LT(hit.record.footprint.x, 0.01f);
  EXPECT_GT(hit.record.footprint.y, 0.0f);
}

TEST(TextureMapping, CyclicUvInterpolatesThroughTheSeam) {
  testing::RayTestScene scene;
  RenderObject& mesh =
      scene.AddMesh({Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 2, 0), Vector(0, 2, 0)}, {}, {{0, 1, 2, 3}});
  scene.Finish(1, false);
  std::vector<UVCoord> uv = {{0.9f, 0.0f}, {0.1f, 0.0f}, {0.1f, 1.0f}, {0.9f, 1.0f}};
  mesh.uvData = uv.data();
  const struct {
    uint8_t cyclic;
    float x, y, u, v;
  } cases[] = {{0, 1.5f, 0.5f, 0.3f, 0.25f}, {1, 1.5f, 0.5f, 0.05f, 0.25f}, {1, 0.5f, 1.5f, 0.95f, 0.75f}};
  // At (1.5, 0.5) the weights are 0.25, 0.5 and 0.25 for u values 0.9, 0.1 and 0.1: plainly 0.3,
  // but with corner 0 moved to -0.1 it is 0.05. At (0.5, 1.5) the corners are 0, 3 and 2, and 0.1
  // moves to 1.1, which gives 0.95.
  for (const auto& c : cases) {
    mesh.uvCyclicX = c.cyclic;
    float u = -1.0f, v = -1.0f;
    InterpolateUV(&mesh, mesh.firstQuadrangleIndex, Vector(c.x, c.y, 0), &u, &v);
    EXPECT_NEAR(u, c.u, 1e-5f) << int(c.cyclic) << " " << c.x;
    EXPECT_NEAR(v, c.v, 1e-5f) << int(c.cyclic) << " " << c.x;
  }
  float u = -1.0f, v = -1.0f;
  // Element 0 counts as no element; starting from -1 shows that both outputs are written.
  InterpolateUV(&mesh, 0, Vector(1, 1, 0), &u, &v);
  EXPECT_EQ(u + v, 0.0f);
}

TEST(TextureMapping, DisplacementMovesMeshPointsOnlyThroughDisplacingLayers) {
  testing::RayTestScene scene;
  ScriptedMaterial displacing(SHADE_DISPLACEMENT), flat(0);
  displacing.displacement = Vector(0, 0, 0.5f);
  std::vector<TextureLayer> layers = {MakeLayer(PROJECTION_FLAT, &displacing, LAYER_TILE)};
  RenderObject& mesh = scene.AddMesh({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)}, {{0, 1, 2}});
  mesh.layers = layers.data();
  mesh.layerCount = 1;
  scene.Finish(1, false);
  RenderContext& context = scene.Context();
  const Vector p(1, 0, 0), n(0, 0, 1);
  EXPECT_EQ(context.DisplacePoint(&mesh, p, n, p, n, 1).z, 0.5f);
  // The mesh points into this vector, so the swap reaches it directly. The layer is still
  // selected, but its material has no displacement bit and the point stays put.
  layers[0].material = &flat;
  EXPECT_EQ(context.DisplacePoint(&mesh, p, n, p, n, 1).z, 0.0f);
}

TEST(TextureMapping, TangentFramesArePerpendicularToTheNormal) {
  ScriptedMaterial material;
  // The normal has unit length and is not parallel to the x axis, so the side vectors along x give
  // a proper frame and du comes out with length 1.
  const Vector normal(0, 0.6f, 0.8f);
  for (uint8_t kind : {uint8_t(PROJECTION_SPHERICAL), uint8_t(PROJECTION_FLAT), uint8_t(PROJECTION_CUBIC),
                       uint8_t(PROJECTION_FRONTAL), uint8_t(PROJECTION_UV), kProjectionNone}) {
    const TextureLayer layer = MakeLayer(kind, &material);
    Vector du, dv;
    ComputeTangentFrame(&layer, normal, &du, &dv, Vector(1, 0, 0));
    EXPECT_NEAR(VectorDot(du, normal), 0.0f, 1e-5f) << int(kind);
    EXPECT_NEAR(VectorDot(dv, normal), 0.0f, 1e-5f) << int(kind);
    EXPECT_NEAR(Vector::Length(du), 1.0f, 1e-5f) << int(kind);
  }
  // A normal along the cylinder's axis has no tangent around it: du is the normal.
  const TextureLayer cylinder = MakeLayer(PROJECTION_CYLINDRICAL, &material);
  Vector du, dv;
  // n.x and n.z are both 0, so the direction around the axis vanishes and the fallback applies.
  ComputeTangentFrame(&cylinder, Vector(0, 1, 0), &du, &dv, Vector(1, 0, 0));
  EXPECT_EQ(du.y, 1.0f);
}

}  // namespace texture_mapping_test
}  // namespace
}  // namespace vorlan
