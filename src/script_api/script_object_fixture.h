#pragma once
// What the tests of the parameter-record classes share: objects of the real
// types made by the registry, appended to the test document.
#include "scene/element_factories.h"
#include "script_api/script_api_test_support.h"

namespace vorlan::test {

class RecordClassTest : public ScriptApiTest {
 protected:
  // A new object of the type as Object, last at the top level.
  template <class Object>
  Object* AddObject(int32_t type) {
    SceneObject* object = AllocObject(type);
    EXPECT_NE(object, nullptr);
    if (object == nullptr) return nullptr;
    SceneObject* last = document->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    document->InsertObject(object, nullptr, last, 0);
    return dynamic_cast<Object*>(object);
  }

  // The same for an FFD or a Bezier surface, with its default grid and an
  // empty point selection.
  template <class Object>
  Object* AddWithGrid(int32_t type) {
    auto* object = AddObject<Object>(type);
    EXPECT_EQ(object->BuildGrid(), 1);
    object->OnActivate();
    return object;
  }
};

}  // namespace vorlan::test
