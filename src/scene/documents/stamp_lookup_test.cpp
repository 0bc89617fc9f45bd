#include "scene/documents/stamp_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/object_walk.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace stamp_lookup_test {

class StampLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterDocumentStandIns();
    testing::RegisterStandInTypes();
  }

  static SceneObject* Add(Document* document, const std::string& name, SceneObject* parent = nullptr) {
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetName(name.c_str());
    document->InsertObject(object, parent, parent ? static_cast<SceneObject*>(parent->GetLastChild()) : nullptr, 0);
    return object;
  }

  // What a walk over the tree finds: the first object of the stamp.
  static SceneObject* Walked(Document* document, const Stamp& stamp) {
    return WalkObjects(document->GetFirstObject(),
                       [&](SceneObject* o) { return StampEqual(o->GetStamp(), stamp) != 0; });
  }

  Document document, other;
};

// Lookups learn the tree; moves, deletions, copies that take an object's
// place under its stamp and moves into another document still find what a
// walk finds.
TEST_F(StampLookupTest, ObjectsAreFoundAsAWalkFindsThemWhateverHappensBetween) {
  std::vector<SceneObject*> objects;
  for (int32_t i = 0; i < 12; ++i) objects.push_back(Add(&document, "O" + std::to_string(i), i % 3 ? objects[i / 3] : nullptr));
  std::vector<Stamp> stamps;
  for (SceneObject* o : objects) stamps.push_back(o->GetStamp());
  auto agree = [&](const char* after) {
    for (Document* d : {&document, &other}) {
      for (const Stamp& s : stamps) EXPECT_EQ(FindObjectByStamp(d, s), Walked(d, s)) << after << " " << s.Value();
    }
  };
  agree("first lookups");
  agree("learnt");

  // Moved within the document, and into the other one.
  objects[4]->Unlink();
  document.InsertObject(objects[4], objects[0], nullptr, 0);
  objects[7]->Unlink();
  other.InsertObject(objects[7], nullptr, nullptr, 0);
  agree("moved");

  // Deleted; a copy of another under its stamp takes its place.
  objects[5]->Delete(1);
  SceneObject* copy = objects[9]->Clone(1, nullptr, COPY_KEEP_STAMP);
  copy->InsertAfter(objects[9]);
  objects[9]->Delete(1);
  EXPECT_EQ(FindObjectByStamp(&document, stamps[9]), copy);
  agree("deleted and replaced");

  // A zero stamp and a document of nothing find nothing.
  EXPECT_EQ(FindObjectByStamp(&document, Stamp{}), nullptr);
  EXPECT_EQ(FindObjectByStamp(nullptr, stamps[0]), nullptr);
  document.FreeContents();
  agree("freed");
}

TEST_F(StampLookupTest, FindingEveryObjectOfABigTreeTakesWorkGrowingWithIt) {
  auto work = [&](int32_t count) {
    Document big;
    std::vector<SceneObject*> objects;
    for (int32_t i = 0; i < count; ++i) objects.push_back(Add(&big, "O", i % 4 ? objects[i - i % 4] : nullptr));
    const int64_t before = GetStampLookupWork();
    for (SceneObject* o : objects) EXPECT_EQ(FindObjectByStamp(&big, o->GetStamp()), o);
    return GetStampLookupWork() - before;
  };
  const int64_t small = work(2000), large = work(4000);
  EXPECT_LE(large, 24 * 4000);
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

TEST_F(StampLookupTest, MaterialsByStampFindTheFirstOfTheList) {
  Material* a = AllocMaterial(MATERIAL_STANDARD);
  Material* b = AllocMaterial(MATERIAL_STANDARD);
  document.InsertMaterial(a, nullptr, 0);
  document.InsertMaterial(b, a, 0);
  MaterialsByStamp materials(&document);
  EXPECT_EQ(materials.Find(a->GetStamp()), a);
  EXPECT_EQ(materials.Find(b->GetStamp()), b);
  EXPECT_EQ(materials.Find(Stamp{}), nullptr);
  EXPECT_EQ(materials.Find(NewStamp()), nullptr);
  EXPECT_EQ(MaterialsByStamp(nullptr).Find(a->GetStamp()), nullptr);
}

}  // namespace stamp_lookup_test
}  // namespace
}  // namespace vorlan
