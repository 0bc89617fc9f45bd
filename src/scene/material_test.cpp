#include "scene/material.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scene/documents/document.h"
#include "platform/math/vector.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/time_unit_names.h"

namespace vorlan {
namespace {
namespace material_test {

using testing::TestMaterial;

TEST(MaterialTest, ListHeadRemoveAndClone) {
  testing::RegisterDocumentStandIns();
  Document document;
  auto* wood = static_cast<TestMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  ASSERT_NE(wood, nullptr);
  EXPECT_STREQ(wood->GetName(), "New");
  wood->SetName("A name that is far longer than thirty-one characters");
  // A longer name is cut to 31 characters, not refused.
  EXPECT_EQ(std::strlen(wood->GetName()), 31u);
  wood->content = 7;
  document.InsertMaterial(wood, nullptr, 0);
  EXPECT_EQ(wood->GetDocument(), &document);

  SceneObject* object = AllocObject(OBJECT_POLYGON);
  document.InsertObject(object, nullptr, nullptr, 0);
  // This link gives the later Remove something to clear; without it the null check on the object
  // would prove nothing.
  object->SetTextureMaterial(wood);
  wood->SetUsedMark();
  EXPECT_EQ(wood->IsUsed(), 1);

  // The clone compares equal and shares the type entry, but it has a stamp of its own and belongs
  // to no document, so the test has to delete it.
  Material* clone = wood->Clone(0, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Compare(wood), 1);
  EXPECT_EQ(StampEqual(clone->GetStamp(), wood->GetStamp()), 0);
  EXPECT_EQ(clone->GetTypeEntry(), wood->GetTypeEntry());
  EXPECT_EQ(clone->GetDocument(), nullptr);
  clone->Delete(1);

  // Removing drops the document's links to it; the material lives on.
  Material::Remove(wood);
  EXPECT_EQ(document.GetFirstMaterial(), nullptr);
  EXPECT_EQ(object->GetTextureMaterial(0), nullptr);
  EXPECT_EQ(wood->GetDocument(), nullptr);
  // Inserting the same pointer again works because Remove unlinked the material without destroying
  // it.
  document.InsertMaterial(wood, nullptr, 0);
  EXPECT_EQ(document.GetFirstMaterial(), wood);
}

TEST(MaterialTest, DeletingAMaterialUnlinksItsTagsUnlessTheDocumentGoes) {
  testing::RegisterDocumentStandIns();
  Document document;
  Material* wood = AllocMaterial(MATERIAL_STANDARD);
  Material* stone = AllocMaterial(MATERIAL_STANDARD);
  document.InsertMaterial(wood, nullptr, 0);
  document.InsertMaterial(stone, nullptr, 0);
  SceneObject* objects[4];
  for (SceneObject*& object : objects) {
    object = AllocObject(OBJECT_POLYGON);
    document.InsertObject(object, nullptr, nullptr, 0);
    object->SetTextureMaterial(wood);
  }
  // The fourth blends from stone towards wood.
  objects[3]->SetTextureMaterial(stone);
  // The tag's blend target is a second link beside its main material, so deleting wood has to
  // clear next_material while the link to stone stays.
  auto* blended = static_cast<TextureTagData*>(objects[3]->GetTextureTagData(0));
  blended->next_material = wood;

  wood->Delete(1);
  // Objects 0 to 2 still have wood as their main material; object 3 was switched to stone and is
  // checked apart.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(objects[i]->GetTextureMaterial(0), nullptr) << i;
  EXPECT_EQ(objects[3]->GetTextureMaterial(0), stone) << "other links stay";
  EXPECT_EQ(blended->next_material, nullptr);
  EXPECT_EQ(document.GetFirstMaterial(), stone);

  // While the document is torn down the tags are not walked.
  document.FreeContents();
  EXPECT_EQ(document.GetFirstMaterial(), nullptr);
}

TEST(MaterialTest, TheBaseAnswersNothingToDo) {
  testing::RegisterDocumentStandIns();
  Material* plain = AllocMaterial(MATERIAL_STANDARD);
  ASSERT_NE(plain, nullptr);
  Vector color;
  // A non-zero start shows that GetChannelColor overwrites the vector instead of leaving it alone.
  color.Fill(0.5f);
  for (int32_t channel = 0; channel < 12; ++channel) {
    EXPECT_EQ(plain->HasChannel(channel), 0);
    plain->GetChannelColor(&color, channel);
    EXPECT_EQ(color.x + color.y + color.z, 0.0f);
  }
  EXPECT_EQ(plain->ReservedQuery(3), 0);
  EXPECT_EQ(plain->usedInRender, 0);
  EXPECT_EQ(plain->missingTextures.Count(), 0);
  plain->Delete(1);
}

TEST(MaterialTest, TimeUnitNamesComeFromTheStringTable) {
  // The load comes first so that the getters below answer with loaded names.
  EXPECT_EQ(LoadTimeUnitNames(), 1);
  EXPECT_STREQ(GetFrameUnitLetter(), "F");
  EXPECT_STREQ(GetSecondUnitLetter(), "S");
  EXPECT_STREQ(GetFramesUnitName(), "Frames");
  EXPECT_STREQ(GetSecondsUnitName(), "Seconds");
}

}  // namespace material_test
}  // namespace
}  // namespace vorlan
