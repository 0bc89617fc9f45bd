#include "scene/documents/unique_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace unique_names_test {

// The names the picker gives, with names held, added, given back and picked in
// a random order, are those of a walk over every name held for every candidate.
TEST(NamePickerTest, GivesTheFirstFreeCandidateThroughAddsAndRemovals) {
  const std::string cut(31, 'x');
  const std::vector<std::string> pool = {"Cube",     "Cube.1",  "Cube.7",  "Cube.9",  "Cube.10", "Cube.12",
                                         "Cube.123", "Cube.05", "Cube.0",  "Cube.99", "Cube.100", "Ball",
                                         "Ball.2",   cut,       cut + ".3", std::string(29, 'x') + ".1",
                                         std::string(28, 'x') + ".10"};
  std::mt19937 random(191);
  int64_t work = 0;
  NamePicker picker(&work);
  std::multiset<std::string> held;
  size_t longest = 0;
  // Names given back nearly as often as added, so that the held ones pass .99
  // and numbers below the runs' next come free again and again.
  for (int32_t step = 0; step < 6000; ++step) {
    const int32_t what = int32_t(random() % 5);
    if (what == 0) {
      const std::string& name = pool[random() % pool.size()];
      picker.Add(name.c_str());
      held.insert(name);
    } else if (what <= 2 && !held.empty()) {
      auto it = held.begin();
      std::advance(it, random() % held.size());
      picker.Remove(it->c_str());
      held.erase(it);
    } else {
      const std::string& name = pool[random() % pool.size()];
      char want[kUniqueNameLength], got[kUniqueNameLength];
      FindUniqueName(want, name.c_str(), [&](const char* candidate) { return held.count(candidate) != 0; });
      picker.Pick(name.c_str(), got);
      ASSERT_STREQ(got, want) << "step " << step << " picking " << name;
      held.insert(got);
      longest = std::max(longest, held.size());
    }
  }
  EXPECT_GT(longest, 200u);
}

// Layer groups of one object each give way to that object under the layer's
// name, as a reader arranges its tree: through the document, the names follow
// each move, so the work grows with the groups, not with their square, and
// the names are those of a walk over the siblings.
TEST(SiblingNamesTest, MovingEachOnlyChildUpFollowsTheUnlinks) {
  testing::RegisterDocumentStandIns();
  auto collapse = [](int32_t count, std::vector<std::string>* names) {
    Document document;
    SceneObject* root = AllocObject(OBJECT_POLYGON);
    root->SetName("Root");
    for (int32_t i = 0; i < count; ++i) {
      SceneObject* group = AllocObject(OBJECT_POLYGON);
      // Layer names that strip to one another, and one repeated.
      const std::string name = i % 3 == 0 ? "L" + std::to_string(i) : i % 3 == 1 ? "Wall." + std::to_string(i % 100) : "Wall";
      group->SetName(name.c_str());
      group->InsertUnder(root);
      SceneObject* only = AllocObject(OBJECT_POLYGON);
      only->SetName("x");
      only->InsertUnder(group);
    }
    const int64_t before = document.GetNameWork();
    for (SceneObject* group = root->GetDown(); group;) {
      SceneObject* next = group->GetNext();
      SceneObject* only = group->GetDown();
      SceneObject* previous = group->GetPrev();
      only->Unlink();
      only->SetName(group->GetName());
      document.UnlinkObject(group);
      group->Delete(1);
      document.InsertObject(only, previous ? nullptr : root, previous, 1);
      group = next;
    }
    for (SceneObject* o = root->GetDown(); o; o = o->GetNext()) names->push_back(o->GetName());
    root->Delete(1);
    return document.GetNameWork() - before;
  };
  std::vector<std::string> small, large;
  const int64_t smallWork = collapse(2048, &small);
  const int64_t largeWork = collapse(4096, &large);
  EXPECT_LE(largeWork, 4 * 4096);
  EXPECT_LE(largeWork, 2 * smallWork + 400);
  // The names a walk over the siblings gives, in the same order.
  std::vector<std::string> walked;
  std::multiset<std::string> held;
  for (int32_t i = 2047; i >= 0; --i) {
    const std::string name = i % 3 == 0 ? "L" + std::to_string(i) : i % 3 == 1 ? "Wall." + std::to_string(i % 100) : "Wall";
    held.insert(name);
  }
  for (int32_t i = 2047; i >= 0; --i) {
    const std::string name = i % 3 == 0 ? "L" + std::to_string(i) : i % 3 == 1 ? "Wall." + std::to_string(i % 100) : "Wall";
    held.erase(held.find(name));
    char picked[kUniqueNameLength];
    FindUniqueName(picked, name.c_str(), [&](const char* candidate) { return held.count(candidate) != 0; });
    held.insert(picked);
    walked.push_back(picked);
  }
  EXPECT_EQ(small, walked);
}

}  // namespace unique_names_test
}  // namespace
}  // namespace vorlan
