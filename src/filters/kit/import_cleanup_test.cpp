/*
 * Builds small documents of objects with texture and smoothing tags, runs the import cleanup
 * functions and checks what is left. Each test starts from a document holding one standard
 * material, and the Texture helper puts that material on each tag it adds. Changing the material
 * therefore changes what both of two compared tags show.
 */
#include "filters/kit/import_cleanup.h"

#include <gtest/gtest.h>

#include <string>

#include "filters/kit/kit_test_support.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace import_cleanup_test {

using testing::AddMesh;
using testing::AddThing;

class ImportCleanupTest : public ::testing::Test {
 protected:
  // The kit's types are registered before a material is asked for. A null material ends the test
  // here, before its body could use it.
  void SetUp() override {
    testing::RegisterKitTypes();
    material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    ASSERT_NE(material, nullptr);
    document.InsertMaterial(material, nullptr, 1);
  }

  TextureTagData* Texture(SceneObject* object, int32_t projection) {
    TextureTagData* data = object->AddTextureTag();
    data->material = material;
    data->projection = projection;
    return data;
  }

  Document document;
  StandardMaterial* material = nullptr;
};

TEST_F(ImportCleanupTest, AChildsRepeatedTextureGoesAndPointlessObjectsLoseSmoothing) {
  // A texture in a switched-on channel makes the projection count; without it, Other's cubic
  // projection would not set its tag apart from the group's flat one.
  material->used[CHANNEL_COLOR] = 1;
  std::strcpy(material->color.tex, "wood.tif");
  SceneObject* group = AddThing(&document, "Group");
  SceneObject* child = AddMesh(&document, "Child", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, group);
  SceneObject* other = AddMesh(&document, "Other", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, group);
  Texture(group, PROJECTION_FLAT)->SetRotation(0, 0, 0);
  TextureTagData* same = Texture(child, PROJECTION_FLAT);
  // A whole turn, 6.2831853 radians, gives the same orientation as the group's 0, and 0.005 in
  // position is near enough to count as equal.
  same->SetRotation(6.2831853f, 0, 0);
  same->position.x = 0.005f;
  Texture(other, PROJECTION_CUBIC);
  // The group has no geometry to smooth, so its tag is the pointless one; the child is a mesh.
  ASSERT_EQ(group->SetSmoothing(1, 1.0f), 1);
  ASSERT_EQ(child->SetSmoothing(1, 1.0f), 1);

  RemoveRedundantTags(document.GetFirstObject(), nullptr);
  EXPECT_NE(group->GetTag(TAG_TEXTURE), nullptr) << "the first level keeps its tag";
  EXPECT_EQ(child->GetTag(TAG_TEXTURE), nullptr);
  EXPECT_NE(other->GetTag(TAG_TEXTURE), nullptr) << "another projection of a textured material";
  EXPECT_EQ(group->GetTag(TAG_SMOOTHING), nullptr);
  EXPECT_NE(child->GetTag(TAG_SMOOTHING), nullptr);
}

TEST_F(ImportCleanupTest, TextureTagsCompareByWhatTheyShow) {
  SceneObject* a = AddThing(&document, "A");
  SceneObject* b = AddThing(&document, "B");
  TextureTagData* one = Texture(a, PROJECTION_FLAT);
  TextureTagData* two = Texture(b, PROJECTION_SPHERICAL);
  EXPECT_EQ(TextureDataEqual(one, two), 1) << "without a textured channel the projection does not count";
  two->tile = 0;
  EXPECT_EQ(TextureDataEqual(one, two), 0);
  two->tile = 1;

  // A textured channel that is switched off does not count either.
  std::strcpy(material->bumpChannel.tex, "bump.tif");
  EXPECT_EQ(TextureDataEqual(one, two), 1);
  material->used[CHANNEL_BUMP] = 1;
  EXPECT_EQ(TextureDataEqual(one, two), 0);
  two->projection = PROJECTION_FLAT;
  EXPECT_EQ(TextureDataEqual(one, two), 1);
  two->len_x = 1.02f;
  EXPECT_EQ(TextureDataEqual(one, two), 0);

  Material* other = AllocMaterial(5705);
  if (other) {
    one->material = two->material = other;
    EXPECT_EQ(TextureDataEqual(one, two), 0) << "only standard materials compare";
    // Both tags go back to the fixture's material before the other is deleted, or they would keep
    // pointing at it.
    one->material = two->material = material;
    other->Delete(1);
  }

  // Angles match when they are whole turns apart: -0.001 and 6.2821853 are equal, as are half a
  // turn each way, while 1 and 1.02 are too far apart.
  struct Angles {
    Vector a, b;
    int32_t equal;
  } angles[] = {
      {{0, 0, 0}, {6.2831853f, 0, 0}, 1},
      {{-0.001f, 0, 0}, {6.2821853f, 0, 0}, 1},
      {{0, 1, 0}, {0, 1.02f, 0}, 0},
      {{0, 0, 3.1415927f}, {0, 0, -3.1415927f}, 1},
  };
  for (const Angles& c : angles) EXPECT_EQ(TextureAnglesEqual(c.a, c.b), c.equal) << c.a.x << " " << c.b.x;
}

// The child shows that the reset goes down the tree. Seamless and the material are expected just
// as they were set before it.
TEST_F(ImportCleanupTest, ResetGivesEveryTextureTheDefaultFrame) {
  SceneObject* parent = AddThing(&document, "Parent");
  SceneObject* child = AddThing(&document, "Child", parent);
  for (SceneObject* object : {parent, child}) {
    TextureTagData* data = Texture(object, PROJECTION_CUBIC);
    data->SetPosition(1, 2, 3);
    data->SetScale(4, 5, 6);
    data->SetRotation(1, 0.5f, 0);
    data->off_x = data->len_y = 0.5f;
    data->tile = 0;
    data->seamless = 1;
  }
  ResetTextureTags(document.GetFirstObject());
  for (SceneObject* object : {parent, child}) {
    auto* data = static_cast<TextureTagData*>(object->GetTextureTagData(0));
    EXPECT_EQ(data->projection, PROJECTION_SPHERICAL);
    EXPECT_EQ(data->size.y, 100.0f);
    EXPECT_EQ(data->position.z, 0.0f);
    EXPECT_EQ(data->angles.x, 0.0f);
    // The matrix is held beside the angles, so it is checked too: zeroed angles alone would not
    // show that it was reset.
    EXPECT_EQ(data->rotationMatrix.v1.x, 1.0f);
    EXPECT_EQ(data->off_x, 0.0f);
    EXPECT_EQ(data->len_y, 1.0f);
    EXPECT_EQ(data->tile, 1);
    EXPECT_EQ(data->seamless, 1);
    EXPECT_EQ(data->material, material);
  }
}

TEST_F(ImportCleanupTest, ForeignPathsBecomeFileNames) {
  // The name starts after the last colon or slash, whichever comes later: "a/b:c" gives "c". A
  // path ending in a separator gives an empty name.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"Work:objects/car.iob", "car.iob"}, {"Disk:plane", "plane"}, {"a/b:c", "c"}, {"plain", "plain"}, {"dir/", ""},
  };
  for (const Case& c : cases) {
    // The name is cut in place, so each literal is first copied into a writable buffer.
    char path[64];
    std::strcpy(path, c.path);
    ImportedPathToName(path);
    EXPECT_STREQ(path, c.name) << c.path;
  }
}

}  // namespace import_cleanup_test
}  // namespace
}  // namespace vorlan
