#include "materials/standard_material.h"

#include <gtest/gtest.h>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/res_string.h"
#include "scene/element_factories.h"

namespace vorlan {
namespace {

TEST(StandardMaterialTest, NewMaterialsCloneAndCompare) {
  ASSERT_EQ(RegisterStandardMaterialType(), 1);
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  ASSERT_NE(material, nullptr);
  EXPECT_STREQ(material->GetName(), "New");
  ASSERT_NE(material->GetPreview(), nullptr);
  EXPECT_EQ(material->used[0], 1);
  EXPECT_EQ(material->used[1], 0);

  material->SetName("Glass");
  material->used[2] = 1;
  Material* clone = material->Clone(nullptr, 1);
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(clone->GetName(), "Glass");
  EXPECT_EQ(StampEqual(clone->GetStamp(), material->GetStamp()), 1);
  EXPECT_EQ(material->Compare(clone), 1);
  clone->SetName("Other name");
  EXPECT_EQ(material->Compare(clone), 1) << "names do not count";
  static_cast<StandardMaterial*>(clone)->used[2] = 0;
  EXPECT_EQ(material->Compare(clone), 0);
  EXPECT_EQ(material->Compare(nullptr), 0);
  clone->Delete(1);
  material->Delete(1);
}

}  // namespace
}  // namespace vorlan
