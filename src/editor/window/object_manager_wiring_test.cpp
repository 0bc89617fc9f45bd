// The Object Manager inside the program: the Window menu opens it (and never
// closes it), its placement is the application's layout record, and the
// material assignment it does for drops on the views is installed at start-up.
#include <gtest/gtest.h>

#include "editor/main_window_fixture.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "managers/material_assignment.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"

namespace vorlan {
namespace {
namespace object_manager_wiring_test {

class ObjectManagerWiringRun : public MainWindowRun {};

TEST_F(ObjectManagerWiringRun, WindowMenuOpensItAndViewDropsAssignMaterials) {
  bool closed = false, opened = false, stillOpen = false, placementOpen = false;
  int32_t assigned = 0;
  Material* linked = nullptr;
  Material* dropped = nullptr;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    ObjectManager* manager = window->GetManagerWindows()->GetObjectManager();
    manager->Close();
    closed = !manager->IsOpen() && !GetApplication()->layouts.objectManager.placement.valid;
    window->Command(command_ids::kObjectManager);
    opened = manager->IsOpen();
    window->Command(command_ids::kObjectManager);
    stillOpen = manager->IsOpen();
    placementOpen = GetApplication()->layouts.objectManager.placement.valid != 0;

    Document* document = ActiveDocument();
    SceneObject* box = MakeBoxMesh("Box", 100, 100, 100);
    document->InsertObject(box, nullptr, nullptr, 1);
    dropped = AllocMaterial(MATERIAL_STANDARD);
    dropped->InitNew();
    document->InsertMaterial(dropped, nullptr, 1);
    assigned = AssignMaterial(document, window, box, dropped, 1);
    Tag* tag = box->GetTag(TAG_TEXTURE);
    linked = tag ? static_cast<TextureTag*>(tag)->data.material : nullptr;
  });
  EXPECT_TRUE(closed);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(placementOpen);
  EXPECT_EQ(assigned, 1);
  EXPECT_EQ(linked, dropped);
}

}  // namespace object_manager_wiring_test
}  // namespace
}  // namespace vorlan
