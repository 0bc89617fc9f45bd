#include "scene/live_elements.h"

#include <gtest/gtest.h>

#include "scene/node_test_support.h"

namespace vorlan {
namespace {
namespace live_elements_test {

TEST(LiveElementsTest, EnteredNodesLeaveWhenDestroyed) {
  auto* parent = new (testing::kTestMemoryTag) testing::TestObject();
  auto* child = new (testing::kTestMemoryTag) testing::TestObject();
  auto* bystander = new (testing::kTestMemoryTag) testing::TestObject();
  child->InsertUnder(parent);
  EXPECT_EQ(FindLiveElement(child), nullptr);
  ASSERT_EQ(EnterLiveElement(child), 1);
  ASSERT_EQ(EnterLiveElement(child), 1);  // a second instance of the same node
  EXPECT_EQ(FindLiveElement(child), child);
  EXPECT_EQ(FindLiveElement(nullptr), nullptr);
  const void* address = child;
  // The child dies with its parent, not through a delete of its own.
  parent->Delete(1);
  EXPECT_EQ(FindLiveElement(address), nullptr);
  EXPECT_EQ(FindLiveElement(bystander), nullptr);
  bystander->Delete(1);
}

}  // namespace live_elements_test
}  // namespace
}  // namespace vorlan
