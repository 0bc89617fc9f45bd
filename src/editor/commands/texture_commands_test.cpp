/*
 * Runs the texture commands on a small mesh, mostly through the command table, and checks the tag,
 * the undo buffer and the messages shown. A replaced prompt answerer replies to each question and
 * keeps its text, so no message box waits for a user. Undo can put stored copies in place of live
 * objects, so the tests fetch the tag data, and where needed the mesh, again after a step. The
 * last test leaves the commands aside and checks how a dragged rectangle is sorted and clipped to
 * a pane.
 */
#include "editor/commands/texture_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/command_table.h"
#include "editor/view/pick_view_region.h"
#include "editor/view/view_pane_set.h"
#include "materials/mesh_test_scene.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/event_list.h"
#include "platform/os/prompt.h"
#include "resources/command_ids.h"
#include "scene/documents/editor_view_state.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace texture_commands_test {

// Answers every question the same and keeps the texts.
struct Answers {
  int32_t answer = ANSWER_NO;
  std::vector<std::string> texts;
  PromptAnswerer old = nullptr;
  void* oldUser = nullptr;
  Answers() {
    // The answerer is a plain function pointer, so the lambda captures nothing and gets this
    // object back through the user argument. The previous answerer and its argument are kept for
    // the destructor.
    old = SetPromptAnswerer(
        [](const PromptRequest& r, void* user) {
          auto* self = static_cast<Answers*>(user);
          self->texts.push_back(r.text);
          return self->answer;
        },
        this, &oldUser);
  }
  // Puts the previous answerer back, as the installed one points to this object, which is about to
  // go.
  ~Answers() { SetPromptAnswerer(old, oldUser); }
};

// Gives each test a fresh document with one three-point mesh called Plane. The mesh is not made
// active here, which lets a test check the case without an active object first.
class TextureMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterMeshTypes();
    mesh = testing::AddMesh(&document, "Plane", {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}});
  }
  // Adds a texture tag to the object and makes that object active, so the commands find the tag.
  // The returned pointer leads into the tag and should not be used after an undo.
  TextureTagData* Textured(SceneObject* object, int32_t projection) {
    Tag* tag = object->MakeTag(TAG_TEXTURE, 0, nullptr);
    EXPECT_NE(tag, nullptr);
    document.SetActiveObject(object);
    auto* data = static_cast<TextureTagData*>(tag->GetData());
    data->projection = projection;
    return data;
  }
  TextureTagData* ActiveData() { return document.GetActiveTextureTagData(); }

  Document document;
  SceneObject* mesh = nullptr;
  Answers answers;
};

TEST_F(TextureMenuTest, EveryEntryIsRegisteredForTheActiveObject) {
  ClearCommands();
  RegisterTextureCommands();
  for (int32_t id : {command_ids::kAdaptToObject, command_ids::kAdaptToImage, command_ids::kAdaptToRegion, command_ids::kAlignToObjectAxis, command_ids::kWorldAxis, command_ids::kAdaptToView, command_ids::kMirrorHorizontally, command_ids::kMirrorVertically, command_ids::kGenerateUvCoordinates, command_ids::kUvwCoordinates}) {
    const CommandEntry* entry = FindCommand(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(entry->needsObject, 1) << id;
    EXPECT_EQ(entry->undoKind, 0) << "records its own step, " << id;
    // The handlers look for the active object first; a null document counts as having none, so
    // they return 0 before reading anything from it.
    EXPECT_EQ(entry->handler(nullptr, nullptr), 0) << "no document, " << id;
  }
  EXPECT_EQ(FindCommand(command_ids::kMirrorHorizontally)->event, ACTIVE_OBJECT_CHANGED);
  EXPECT_EQ(FindCommand(command_ids::kUvwCoordinates)->level, 2);
}

TEST_F(TextureMenuTest, OneUndoStepRestoresTheWholeTag) {
  ClearCommands();
  RegisterTextureCommands();
  UndoBuffer* undo = document.GetUndoBuffer();
  // Without an active object: the message, no step.
  EXPECT_EQ(FindCommand(command_ids::kAdaptToObject)->handler(&document, nullptr), 0);
  // The message went through the replaced answerer, which is why its text can be read here.
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], "Please select an object");
  // Without a texture tag: nothing.
  document.SetActiveObject(mesh);
  EXPECT_EQ(FindCommand(command_ids::kAdaptToObject)->handler(&document, nullptr), 0);
  EXPECT_EQ(undo->CanUndo(), 0);

  TextureTagData* data = Textured(mesh, PROJECTION_CYLINDRICAL);
  // Position, rotation, offset and length all get unusual values, so that an undo restoring only
  // some of them would show in the comparison.
  data->SetPosition(1, 2, 3);
  data->SetRotation(0.5f, 0, 0);
  data->off_x = 0.25f;
  data->len_y = 3;
  float before[TextureTagData::kValueCount];
  data->GetValues(before);
  ASSERT_EQ(FindCommand(command_ids::kAdaptToObject)->handler(&document, nullptr), 1);
  // The fitting reset the length from 3 to 1, which proves that there is a change for the undo to
  // take back.
  EXPECT_EQ(ActiveData()->len_y, 1.0f);
  ASSERT_EQ(undo->Undo(), 1);
  float after[TextureTagData::kValueCount];
  ActiveData()->GetValues(after);
  for (int32_t i = 0; i < TextureTagData::kValueCount; ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(ActiveData()->projection, PROJECTION_CYLINDRICAL);

  // "Image" needs a flat projection: the message and no step left behind.
  answers.texts.clear();
  EXPECT_EQ(undo->CanUndo(), 0);
  // The undo brought the cylindrical projection back, so the operation refuses. The step recorded
  // ahead of it is discarded, which the CanUndo check below confirms.
  EXPECT_EQ(FindCommand(command_ids::kAdaptToImage)->handler(&document, nullptr), 0);
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], "Only works with planar projection");
  EXPECT_EQ(undo->CanUndo(), 0);
  EXPECT_EQ(ActiveData()->len_y, 3.0f);
}

TEST_F(TextureMenuTest, GeneratedUVsReplaceTheProjection) {
  // A frontal projection seen by the camera pane.
  TextureTagData* data = Textured(mesh, PROJECTION_FRONTAL);
  // Offset 0.5 and length 2 differ from the 0 and 1 that a successful run must leave behind.
  data->off_x = 0.5f;
  data->len_x = 2;
  SceneObject* child = testing::AddMesh(&document, "Child", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, mesh);
  document.SetActiveObject(mesh);

  answers.answer = ANSWER_NO;
  ASSERT_EQ(GenerateUvCoordinates(&document, nullptr), 1);
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], "Do you want sub-objects to be included?");
  Tag* uv = mesh->GetTag(TAG_UV);
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->GetCount(), 3);
  // The answer was no, so the sub-object gets no tag.
  EXPECT_EQ(child->GetTag(TAG_UV), nullptr);
  data = ActiveData();
  EXPECT_EQ(data->projection, PROJECTION_UV);
  EXPECT_EQ(data->off_x, 0.0f);
  EXPECT_EQ(data->len_x, 1.0f);
  EXPECT_EQ(data->tile, 0);

  // Now UV-Mapping: nothing more to generate, and no step left behind.
  UndoBuffer* undo = document.GetUndoBuffer();
  // Takes back the first run, so that the same mesh can be generated again with another projection
  // and with its sub-object.
  ASSERT_EQ(undo->Undo(), 1);
  // The object's stored copy takes its place.
  mesh = document.GetFirstObject();
  document.SetActiveObject(mesh);
  EXPECT_EQ(mesh->GetTag(TAG_UV), nullptr) << "the object came back without its new tag";
  EXPECT_EQ(mesh->GetDown(), child);
  // The earlier data pointer belonged to the object before the undo, so it is fetched again from
  // the restored one.
  data = ActiveData();
  EXPECT_EQ(data->projection, PROJECTION_FRONTAL);
  data->projection = PROJECTION_FLAT;
  answers.answer = ANSWER_YES;
  ASSERT_EQ(GenerateUvCoordinates(&document, nullptr), 1);
  EXPECT_NE(child->GetTag(TAG_UV), nullptr);
  EXPECT_EQ(ActiveData()->tile, 1) << "only a frontal projection loses its tiling";
  // The tag is already on UV projection after the run above, so neither object yields new
  // coordinates and the command returns 0.
  EXPECT_EQ(GenerateUvCoordinates(&document, nullptr), 0);

  ASSERT_EQ(GenerateUvwCoordinates(&document, nullptr), 1);
  EXPECT_NE(mesh->GetTag(TAG_UVW), nullptr);
  EXPECT_NE(child->GetTag(TAG_UVW), nullptr);
}

TEST_F(TextureMenuTest, ViewTakesTheCameraOfTheShownPane) {
  ClearCommands();
  RegisterTextureCommands();
  Textured(mesh, PROJECTION_FLAT);
  EditorViewState* state = document.GetViewState();
  ViewPaneSet* panes = ViewPaneSet::Of(state);
  Matrix turned, level;
  // This camera's v3 axis points along +x, while the untouched level matrix keeps its own along
  // +z, so the result tells which pane was used.
  turned.v1 = Vector(0, 0, -1);
  turned.v3 = Vector(1, 0, 0);
  panes->GetPane(1).SetCameraMatrix(turned);
  panes->GetPane(0).SetCameraMatrix(level);
  struct Case {
    int32_t layout;
    // Layout 1 must read pane 1 and give (1, 0, 0); the four-pane layout must read pane 0 and give
    // (0, 0, 1).
    Vector facing;
  } cases[] = {{1, Vector(1, 0, 0)}, {ViewPaneSet::kFourPanes, Vector(0, 0, 1)}};
  for (const Case& c : cases) {
    state->paneLayout = c.layout;
    // A skewed start rotation makes sure that the expected facing comes from the command and not
    // from the previous case.
    ActiveData()->SetRotation(0.3f, 0.2f, 0.1f);
    ASSERT_EQ(FindCommand(command_ids::kAdaptToView)->handler(&document, nullptr), 1) << c.layout;
    Matrix m;
    ActiveData()->GetMatrix(m);
    // Only the direction matters, so the length of the axis is taken out before comparing.
    Vector::Normalized(m.v3, m.v3);
    EXPECT_NEAR(m.v3.x, c.facing.x, 1e-5) << c.layout;
    EXPECT_NEAR(m.v3.y, c.facing.y, 1e-5) << c.layout;
    EXPECT_NEAR(m.v3.z, c.facing.z, 1e-5) << c.layout;
  }
}

// Stands in for the user's drag.
class DraggingWindow : public DialogWindow {
 public:
  bool DragRectangle(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* button, int32_t, int32_t,
                     int32_t) override {
    *x = pressX;
    *y = pressY;
    *width = dragWidth;
    *height = dragHeight;
    *button = pressButton;
    // A press without movement reports false, yet the pressed button is still filled in, as the
    // right click case needs.
    return dragWidth != 0 || dragHeight != 0;
  }
  int32_t pressX = 0, pressY = 0, dragWidth = 0, dragHeight = 0, pressButton = 1;
};

TEST_F(TextureMenuTest, RegionsAreOrderedAndKeptInTheirPane) {
  EditorViewState* state = document.GetViewState();
  state->paneLayout = ViewPaneSet::kFourPanes;
  ViewPaneSet* panes = ViewPaneSet::Of(state);
  // The four panes tile a 200 by 200 area with inclusive edges: x 99 still belongs to pane 0 and x
  // 100 to pane 1.
  panes->GetPane(0).SetViewRect(0, 0, 99, 99);
  panes->GetPane(1).SetViewRect(100, 0, 199, 99);
  panes->GetPane(2).SetViewRect(0, 100, 99, 199);
  panes->GetPane(3).SetViewRect(100, 100, 199, 199);

  // Each row holds the press point, the signed drag, the button, then the expected pane, corners
  // and button flags. Backwards: from (90, 80) by (-40, -50) ends at (50, 30), and the corners
  // come out sorted as 50, 30, 90, 80. Into the next pane: 60 + 100 is 160, cut to the edge of
  // pane 0 at 99. Escape reports button 0 and pane -1, with both corners at the press point.
  struct Case {
    const char* what;
    int32_t x, y, width, height, button;
    int32_t pane, x1, y1, x2, y2, left, right;
  } cases[] = {
      {"backwards", 90, 80, -40, -50, 1, 0, 50, 30, 90, 80, 1, 0},
      {"into the next pane", 60, 20, 100, 10, 1, 0, 60, 20, 99, 30, 1, 0},
      {"right click", 150, 150, 0, 0, 2, 3, 150, 150, 150, 150, 0, 1},
      {"escape", 10, 10, 30, 30, 0, -1, 10, 10, 10, 10, 0, 0},
      {"outside every pane", 300, 10, 5, 5, 1, -1, 300, 10, 300, 10, 1, 0},
  };
  DraggingWindow window;
  for (const Case& c : cases) {
    window.pressX = c.x;
    window.pressY = c.y;
    window.dragWidth = c.width;
    window.dragHeight = c.height;
    window.pressButton = c.button;
    int32_t x1, y1, x2, y2, left, right;
    EXPECT_EQ(PickViewRegion(&window, &document, &x1, &y1, &x2, &y2, &left, &right, 0), c.pane) << c.what;
    EXPECT_EQ(x1, c.x1) << c.what;
    EXPECT_EQ(y1, c.y1) << c.what;
    EXPECT_EQ(x2, c.x2) << c.what;
    EXPECT_EQ(y2, c.y2) << c.what;
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_EQ(right, c.right) << c.what;
  }
}

}  // namespace texture_commands_test
}  // namespace
}  // namespace vorlan
