/*
 * Allocates each polygon tag type by its id and checks the type, the element sizes and the info
 * flags it reports.
 */
#include "geometry/polygon/polygon_tags.h"

#include <gtest/gtest.h>

#include "geometry/polygon/polygon_test_support.h"
#include "scene/element_factories.h"
#include "scene/tags/tag_info.h"

namespace vorlan {
namespace {
namespace polygon_tags_test {

TEST(PolygonTagsTest, SizesAndInfoOfEveryType) {
  testing::RegisterPolygonTestTypes();
  struct Case {
    int32_t type;
    int32_t bytes;
  };
  // Bytes are index width times arity: three int32_t make 12, three uint16_t make 6. Zero also
  // marks the tag whose isUserTag must be 0.
  for (const Case& c : {Case{TAG_TRIANGLE, 12}, Case{TAG_QUADRANGLE, 16}, Case{TAG_EDGE, 8}, Case{TAG_TRIANGLE16, 6},
                        Case{TAG_QUADRANGLE16, 8}, Case{TAG_EDGE16, 4}, Case{TAG_ACTIVE_ELEMENT, 0}}) {
    Tag* tag = AllocTag(c.type, 0);
    ASSERT_NE(tag, nullptr) << c.type;
    EXPECT_EQ(tag->GetType(), c.type);
    EXPECT_EQ(tag->GetElementSize(), c.bytes) << c.type;
    EXPECT_EQ(tag->GetStoredElementBytes(), c.bytes) << c.type;
    // Starts with nines so that a field GetInfo fails to set shows up below.
    TagInfo info{9, 9, 9, 9};
    tag->GetInfo(&info);
    EXPECT_EQ(info.isUserTag, c.bytes ? 1 : 0) << c.type;
    EXPECT_EQ(info.shownInManagers + info.multipleAllowed + info.value, 0) << c.type;
    tag->Delete(1);
  }
  // Asks for five elements, yet the count must stay 0 and the last index must hold -1.
  auto* active = static_cast<ActiveElementTag*>(AllocTag(TAG_ACTIVE_ELEMENT, 5));
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->GetCount(), 0);
  EXPECT_EQ(static_cast<ActiveElementData*>(active->GetData())->index[3], -1);
  active->Delete(1);
}

}  // namespace polygon_tags_test
}  // namespace
}  // namespace vorlan
