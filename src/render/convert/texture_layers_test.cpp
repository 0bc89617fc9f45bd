// Texture layers of objects and lights, and the mixed material of a cross-fade.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "alloc_failure.h"
#include "platform/os/memory.h"
#include "render/convert/convert_test_support.h"
#include "render/convert/texture_layer.h"
#include "render/materials/material_test_support.h"
#include "render/materials/mixed_material.h"
#include "scene/tags/tag.h"
#include "scene/tracks/texture_key_base.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace texture_layers_test {

using testing::kScriptedMaterialTag;
using testing::ScriptedMaterial;

// Checks how an object's tags turn into the layers of a render frame, and when a layer gets a
// mixed material in place of the tag's own. Tests build objects, tags and materials in the
// fixture's document, call the layer step through a helper and read its result from two members.
// The cases cover order, fallback values, blend rounding, a keyed texture track and failing
// allocations, and one test runs the whole conversion to see which objects hold the layers.
// Materials belong to the document's list, so freeing its contents ends a case.
class TextureLayerTest : public testing::ConvertFixture {
 protected:
  ScriptedMaterial* AddMaterial() {
    auto* material = new (kScriptedMaterialTag) ScriptedMaterial(VOL_SURFACE);
    document.InsertMaterial(material, nullptr, 0);
    return material;
  }
  // Appended behind the object's last tag.
  static TextureTagData* AppendTextureTag(SceneObject* object) {
    // Stays null for an object without tags, and the new tag then becomes its first.
    Tag* last = object->GetFirstTag();
    while (last && last->GetNext()) last = last->GetNext();
    Tag* tag = object->MakeTag(TAG_TEXTURE, 0, last);
    return tag ? static_cast<TextureTagData*>(tag->GetData()) : nullptr;
  }
  int32_t Layers(SceneObject* object, const Matrix& m) {
    // Both results get values that a successful call on a textured object must overwrite, so
    // leftovers of an earlier call cannot pass a check.
    layers = nullptr;
    count = -1;
    return frame.MakeTextureLayers(object, m, &layers, &count);
  }

  TextureLayer* layers = nullptr;
  int32_t count = -1;
};

TEST_F(TextureLayerTest, TagsBecomeLayersLastFirst) {
  SceneObject* object = AddType(OBJECT_FLOOR);
  ScriptedMaterial* first = AddMaterial();
  ScriptedMaterial* second = AddMaterial();
  TextureTagData* a = AppendTextureTag(object);
  // Placed right after the first texture tag, so a foreign tag sits between the two texture tags.
  // Counting it or giving it a slot would shift the layers.
  object->MakeTag(TAG_DISPLAY, 0, object->GetFirstTag());
  TextureTagData* b = AppendTextureTag(object);
  ASSERT_TRUE(a && b);
  a->material = first;
  a->SetPosition(5, 0, 0);
  a->SetScale(2, 3, 4);
  a->SetRotation(0.3f, 0.2f, 0.1f);
  a->off_x = 0.25f;
  // A length of zero would divide the texture coordinates by zero, so the layer must carry 0.001
  // instead; len_y 0.5 passes through unchanged.
  a->len_x = 0.0f;
  a->len_y = 0.5f;
  a->tile = 0;
  a->seamless = 1;
  a->mix = 1;
  // Lies outside the known projections, so the layer must fall back to spherical rather than keep
  // the number.
  a->projection = 9;
  b->material = second;
  b->projection = PROJECTION_CUBIC;

  Matrix owner;
  // The owner moves, turns and doubles x and z. With such a matrix the order of the product
  // matters, so swapping owner and tag would show in the point comparison below.
  owner.offset = Vector(100, 0, 0);
  owner.v1 = Vector(0, 0, 2);
  owner.v3 = Vector(-2, 0, 0);
  ASSERT_EQ(Layers(object, owner), 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(layers[0].material, second);
  EXPECT_EQ(layers[0].projection, PROJECTION_CUBIC);
  // This tag's tiling and lengths were left as created, so these two checks also pin the defaults
  // of a new texture tag.
  EXPECT_EQ(layers[0].flags, LAYER_TILE);
  EXPECT_FLOAT_EQ(layers[0].lengthX, 1.0f);
  const TextureLayer& l = layers[1];
  EXPECT_EQ(l.material, first);
  EXPECT_EQ(l.projection, PROJECTION_SPHERICAL) << "projection 9";
  EXPECT_EQ(l.flags, LAYER_SEAMLESS);
  EXPECT_EQ(l.mix, 1);
  EXPECT_FLOAT_EQ(l.offsetX, 0.25f);
  EXPECT_FLOAT_EQ(l.lengthX, 0.001f);
  EXPECT_FLOAT_EQ(l.lengthY, 0.5f);

  // The layer matrix takes a point of the projection through the tag's frame,
  // then the owner's.
  Matrix tag;
  a->GetMatrix(tag);
  // No coordinate is zero, so the three axes of both matrices contribute to the result.
  const Vector p(0.5f, -1.0f, 2.0f);
  Vector inTag, expected, ours;
  MatrixMulVector(inTag, tag, p);
  MatrixMulVector(expected, owner, inTag);
  MatrixMulVector(ours, l.matrix, p);
  EXPECT_NEAR(ours.x, expected.x, 1e-4f);
  EXPECT_NEAR(ours.y, expected.y, 1e-4f);
  EXPECT_NEAR(ours.z, expected.z, 1e-4f);
}

TEST_F(TextureLayerTest, AnObjectWithoutTexturesKeepsItsArray) {
  SceneObject* object = AddType(OBJECT_FLOOR);
  object->MakeTag(TAG_DISPLAY, 0, nullptr);
  // Stands for an array the caller already holds. With no texture tag the call succeeds, sets the
  // count to 0 and must leave the pointer alone.
  TextureLayer marker{};
  layers = &marker;
  count = 7;
  EXPECT_EQ(frame.MakeTextureLayers(object, Matrix(), &layers, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(layers, &marker);
}

TEST_F(TextureLayerTest, CrossFadesGetAMixedMaterialRightAfterTheSecond) {
  ScriptedMaterial* a = AddMaterial();
  ScriptedMaterial* b = AddMaterial();  // first in the list: inserted last at the front
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Blends are rounded by floor(blend * 1000 + 0.5) / 1000: 0.12345 gives floor(123.95) = 123, so
  // 0.123, and 0.0004 gives 0. The latter still makes a mixed material, because the test for a
  // blend looks at the value before rounding. Not a number fails that test and keeps A.
  const struct {
    const char* name;
    bool same;
    bool withB;
    float blend;
    float v;  // -1: A kept
  } cases[] = {
      {"half way", false, true, 0.5f, 0.5f},
      {"rounds to nothing", false, true, 0.0004f, 0.0f},
      {"rounds to thousandths", false, true, 0.12345f, 0.123f},
      {"beyond the end", false, true, 7.0f, 1.0f},
      {"no blend", false, true, 0.0f, -1.0f},
      {"not a number", false, true, nan, -1.0f},
      {"equal materials", true, true, 0.5f, -1.0f},
      {"no second material", false, false, 0.5f, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the materials of the previous case too, so both pointers are dangling until they are
    // assigned again just below.
    document.FreeContents();
    a = AddMaterial();
    b = AddMaterial();
    SceneObject* object = AddType(OBJECT_FLOOR);
    TextureTagData* data = AppendTextureTag(object);
    data->material = a;
    data->next_material = c.withB ? (c.same ? a : b) : nullptr;
    data->material_blend = c.blend;
    ASSERT_EQ(Layers(object, Matrix()), 1);
    ASSERT_EQ(count, 1);
    if (c.v < 0.0f) {
      EXPECT_EQ(layers[0].material, a);
      // B was added after A and thus stands directly in front of it; a mixed material would have
      // come between them.
      EXPECT_EQ(b->GetNext(), a) << "nothing inserted";
      continue;
    }
    auto* mixed = static_cast<MixedMaterial*>(layers[0].material);
    // The cast above is unchecked, so the type has to be confirmed before fields of the mixed
    // material are read.
    ASSERT_EQ(mixed->GetType(), 777);
    EXPECT_EQ(mixed->first, a);
    EXPECT_EQ(mixed->second, b);
    EXPECT_NEAR(mixed->secondWeight, c.v, 1e-6f);
    EXPECT_NEAR(mixed->firstWeight, 1.0f - c.v, 1e-6f);
    EXPECT_EQ(static_cast<Material*>(b->GetNext()), static_cast<Material*>(mixed));
  }
  // The mixed materials die with the document's list.
  document.FreeContents();
  // A mixed material left out of the document's list would still be counted under its memory tag
  // here.
  EXPECT_EQ(MemGetTagUsage(kMixedMaterialTag).blocks, 0);
}

// The frame loop sets the render copy's time; its texture track then hands the
// cross-fade to the layers.
TEST_F(TextureLayerTest, ATextureTrackHalfWayBetweenKeysRendersAnEvenMix) {
  ScriptedMaterial* a = AddMaterial();
  ScriptedMaterial* b = AddMaterial();
  SceneObject* object = AddType(OBJECT_FLOOR);
  AppendTextureTag(object)->material = a;
  Track* track = AllocTrack(TRACK_TEXTURE);
  object->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  sequence->SetStart(testing::Frames(0));
  sequence->SetEnd(testing::Frames(100));
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  // Inside this loop the name frame is the key's time and hides the fixture's render frame.
  for (auto [frame, material] : {std::pair<double, Material*>{0, a}, {100, b}}) {
    Key* key = AllocKey(track);
    GetTextureKeyData(key)->material = material;
    key->SetTime(testing::Frames(frame));
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
  // Time 50 between keys at 0 and 100 gives a blend of 0.5, which survives the rounding to
  // thousandths unchanged.
  document.SetTime(testing::Frames(50), 0, 1, 1, 0);
  ASSERT_EQ(Layers(object, Matrix()), 1);
  ASSERT_EQ(count, 1);
  auto* mixed = static_cast<MixedMaterial*>(layers[0].material);
  ASSERT_EQ(mixed->GetType(), 777);
  EXPECT_EQ(mixed->first, a);
  EXPECT_EQ(mixed->second, b);
  EXPECT_FLOAT_EQ(mixed->firstWeight, 0.5f);
  EXPECT_FLOAT_EQ(mixed->secondWeight, 0.5f);
}

TEST_F(TextureLayerTest, ConvertedObjectsCarryTheirLayers) {
  SceneObject* parent = AddSphere(10);
  parent->SetPosition(50, 0, 0);
  AppendTextureTag(parent)->material = AddMaterial();
  // Has no material, yet counts as a layer, since the tag's type alone decides.
  AppendTextureTag(parent);
  AddSphere(5, parent);
  ASSERT_EQ(Convert(), 1);
  ASSERT_EQ(frame.objectCount, 2);
  EXPECT_EQ(frame.objects[0].layerCount, 2);
  // The tag itself is not moved, so the offset of 50 can only come from the parent's global
  // matrix.
  EXPECT_NEAR(frame.objects[0].layers[0].matrix.offset.x, 50.0f, 1e-4f);
  EXPECT_EQ(frame.objects[1].layers, frame.objects[0].layers) << "the child shares its parent's layers";
  EXPECT_EQ(frame.objects[1].layerOwner, &frame.objects[0]);
}

TEST_F(TextureLayerTest, WithoutMemoryTheLayersFail) {
  SceneObject* object = AddType(OBJECT_FLOOR);
  TextureTagData* data = AppendTextureTag(object);
  data->material = AddMaterial();
  data->next_material = AddMaterial();
  // A real blend between two materials makes the call allocate twice, first the layer array and
  // then the mixed material.
  data->material_blend = 0.5f;
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return Layers(object, Matrix()); },
      [](int32_t n, int32_t made) {
        // A run may end in full success or in 0; a failed allocation must not be passed over with
        // some other result.
        if (made == 1) return true;
        EXPECT_EQ(made, 0) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // At least one failure for the array and one for the mixed material.
  EXPECT_GE(runs.failed, 2);
}

}  // namespace texture_layers_test
}  // namespace
}  // namespace vorlan
