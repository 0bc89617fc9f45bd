// Undo as a property of the program rather than of a list of commands: every
// command of the main window's and the managers' menus, the tree moves and
// copies, grouping, tool drags, the Coordinates Manager and the Time Line's key
// and sequence moves run on a scene holding every object kind with tracks; one
// Undo must give back the saved bytes of the scene from before, one Redo those
// from after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "animation/timeline/timeline_edits.h"
#include "animation/timeline/timeline_selection.h"
#include "editor/commands/boolean_commands.h"
#include "editor/commands/curve_commands.h"
#include "editor/commands/directx_commands.h"
#include "editor/commands/dxf_commands.h"
#include "editor/commands/generator_commands.h"
#include "editor/commands/illustrator_dem_commands.h"
#include "editor/commands/imagine_commands.h"
#include "editor/commands/lightwave_commands.h"
#include "editor/commands/modelling_commands.h"
#include "editor/commands/object_commands.h"
#include "editor/commands/plugin_commands.h"
#include "editor/commands/primitive_commands.h"
#include "editor/commands/quickdraw3d_commands.h"
#include "editor/commands/settings_commands.h"
#include "editor/commands/solid_commands.h"
#include "editor/commands/studio3ds_commands.h"
#include "editor/commands/text_commands.h"
#include "editor/commands/texture_commands.h"
#include "editor/commands/wavefront_commands.h"
#include "editor/tools/tool_action.h"
#include "editor/window/editor_commands.h"
#include "editor/window/main_window_commands_test_support.h"
#include "geometry/fonts/text_tool_state.h"
#include "geometry/primitives/primitive_meshes.h"
#include "managers/browser/catalog_entry.h"
#include "managers/coordinates/coordinates_apply.h"
#include "managers/coordinates/coordinates_values.h"
#include "managers/dialogs/key_dialog.h"
#include "managers/dialogs/name_dialog.h"
#include "managers/dialogs/point_dialog.h"
#include "managers/dialogs/values_tangents_dialog.h"
#include "managers/lists/object_manager.h"
#include "managers/lists/object_tree_edits.h"
#include "platform/gui/menu_resource.h"
#include "platform/gui/modal_stack.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "platform/gui/system_file_requester.h"
#include "objects/object_defaults.h"
#include "platform/os/text.h"
#include "resources/command_ids.h"
#include "scene/builtin_type_table.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document_file.h"
#include "scene/documents/tool_modes.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_type_ids.h"
#include "scene/undo/undo_buffer.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace undo_property_test {

using testing::MainWindowCommandTest;
using testing::WalkStep;

// The menus whose commands change documents, and where their commands go.
struct MenuUnderTest {
  int32_t menu;
  int32_t slot;  // the manager's layout slot; -1 for the main window
  const char* name;
};
constexpr MenuUnderTest kMenus[] = {
    {182, -1, "main window"},
    {110, LAYOUT_OBJECT_MANAGER, "Object Manager"},
    {105, LAYOUT_MATERIAL_MANAGER, "Material Manager"},
    {108, LAYOUT_STRUCTURE_MANAGER, "Structure Manager"},
    {106, LAYOUT_TIME_LINE, "Time Line"},
    {107, LAYOUT_SPACE_CONTROL, "Space Control"},
    {113, LAYOUT_TIME_CONTROL, "Time Control"},
    {112, LAYOUT_BROWSER, "Browser"},
    {102, LAYOUT_OUTPUT_WINDOW, "Output"},
};

// Commands the table does not run, each with the reason.
const std::map<int32_t, const char*> kNotRun = {
    {command_ids::kUndo, "the step under test"},
    {command_ids::kRedo, "the step under test"},
    {command_ids::kNew, "makes another document"},
    {command_ids::kOpen, "loads another document"},
    {command_ids::kClose, "closes the document (in the managers: the window)"},
    {command_ids::kRevertToSaved, "replaces the document by its file"},
    {command_ids::kQuit, "ends the program"},
    {command_ids::kHelp, "opens the manual outside the program"},
    {command_ids::kSavePreferences, "writes the preferences file, no document"},
    {command_ids::kGroupObjects, "waits for a band dragged over the rows; the tree table groups rows"},
    {command_ids::kPreferencesGeneral, "program preferences, no document"},
    {command_ids::kPalettes, "program preferences, no document"},
    {command_ids::kPreferencesStudio3ds, "a file format's options, no document"},
    {command_ids::kPreferencesLightwave, "a file format's options, no document"},
    {command_ids::kPreferencesImagine, "a file format's options, no document"},
    {command_ids::kPreferencesQuickDraw3d, "a file format's options, no document"},
    {command_ids::kPreferencesVrml1, "a file format's options, no document"},
    {command_ids::kPreferencesVrml2, "a file format's options, no document"},
    {command_ids::kPreferencesDirectX, "a file format's options, no document"},
    {command_ids::kPreferencesDxf, "a file format's options, no document"},
    {command_ids::kPreferencesIllustrator, "a file format's options, no document"},
    {command_ids::kPreferencesWavefront, "a file format's options, no document"},
    {command_ids::kPreferencesDem, "a file format's options, no document"},
    {command_ids::kSavePreferencesAs, "writes a preferences file, no document"},
    {command_ids::kReloadPlugins, "reloads the program's plug-ins, no document"},
    {command_ids::kRenderPictureAll, "renders into a picture window, no document"},
    {command_ids::kRenderPictureActiveObject, "renders into a picture window, no document"},
    {command_ids::kRenderRegion, "renders in the views, no document"},
    {command_ids::kNewWindow, "renders into a picture window, no document"},
    {command_ids::kBatchRendering, "runs the batch renderer, no document"},
    {command_ids::kVirtualWalkthrough, "moves the editor camera, which is view state"},
    {command_ids::kRenderMaterial, "renders the preview picture the file keeps with a material, no edit"},
    {command_ids::kRenderAllMaterials, "renders the preview pictures the file keeps with materials, no edit"},
};

// Commands that fail the property, by menu and id, with the reason.
using MenuCommand = std::pair<int32_t, int32_t>;
const std::map<MenuCommand, const char*> kPending = {};

// The scene's bytes: materials and the object tree, as a file holds them
// (the render and editor settings are not undo's business).
std::string SceneBytes(Document* document) {
  static const test::TempFolder folder("undo-property");
  const std::string path = folder.Path("scene.vlx");
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = document;
  if (DocumentWriter(&context) != FILE_RESULT_OK) return "(not saved)";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void AddPositionTrack(SceneObject* object, float from, float to, int32_t fps) {
  Track* track = AllocTrack(TRACK_POSITION);
  if (!track) return;
  object->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  Time t;
  sequence->SetStart(t.Set(0, fps));
  sequence->SetEnd(t.Set(20, fps));
  track->InsertSequence(sequence);
  int32_t frame = 0;
  for (float x : {from, to}) {
    Key* key = AllocKey(track);
    if (PSRKeyData* data = PSRKeyData::Of(key)) data->value = Vector(x, x / 2, 0);
    key->SetTime(t.Set(frame, fps));
    sequence->InsertKey(key);
    frame += 10;
  }
}

// P1, turned and scaled, holds an animated C1 that holds C2; beside them one
// object of every kind, each with a position track, and a material on P1.
struct Scene {
  SceneObject* group = nullptr;
  SceneObject* child = nullptr;
  SceneObject* grandchild = nullptr;
  SceneObject* last = nullptr;
  Material* material = nullptr;
};

Scene BuildScene(Document* document) {
  Scene scene;
  const int32_t fps = document->GetFps();
  scene.group = MakeBoxMesh("P1", 100, 100, 100);
  scene.group->SetPosition(40, 10, 0);
  scene.group->SetRotation(0.4f, 0.2f, 0.0f);
  scene.group->SetScale(2.0f, 1.0f, 1.5f);
  document->InsertObject(scene.group, nullptr, nullptr, 0);
  scene.child = MakeBoxMesh("C1", 50, 50, 50);
  document->InsertObject(scene.child, scene.group, nullptr, 0);
  AddPositionTrack(scene.child, 30, 154, fps);
  scene.grandchild = MakeBoxMesh("C2", 20, 20, 20);
  document->InsertObject(scene.grandchild, scene.child, nullptr, 0);
  scene.last = scene.group;
  float x = -300;
  for (const BuiltinType& type : kBuiltinTypes) {
    if (type.kind != TYPE_OBJECT) continue;
    SceneObject* object = AllocObject(type.id);
    if (!object) continue;
    object->SetName(("Kind " + std::to_string(type.id)).c_str());
    object->SetPosition(x, 0, 200);
    x += 40;
    AddPositionTrack(object, x, x + 60, fps);
    document->InsertObject(object, nullptr, scene.last, 0);
    scene.last = object;
  }
  scene.material = AllocMaterial(MATERIAL_STANDARD);
  scene.material->InitNew();
  scene.material->SetName("Wood");
  document->InsertMaterial(scene.material, nullptr, 0);
  if (TextureTagData* texture = scene.group->AddTextureTag()) texture->material = scene.material;
  document->SetActiveObject(scene.group);
  return scene;
}

void ClearScene(Document* document) {
  document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
  while (SceneObject* object = document->GetFirstObject()) object->Delete(1);
  while (Material* material = document->GetFirstMaterial()) {
    Material::Remove(material);
    material->Delete(1);
  }
}

// Every dialog a command opens is answered OK (Cancel when it stays open), any
// other modal window is closed, file requesters and prompts answer.
class Answering {
 public:
  Answering() : prompts({ANSWER_YES}) {
    oldFiles_ = SetFileDialogAnswerer([](QFileDialog*, void*) { return int32_t(0); }, nullptr);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(5);
  }
  ~Answering() { SetFileDialogAnswerer(oldFiles_, nullptr); }
  ScriptedPrompts prompts;

 private:
  void Answer() {
    // A dialog that OK does not close gets Cancel; one that stays even then is
    // a page of a sheet, which the sheet's buttons close.
    if (ValueDialog* dialog = OpenCommandDialog()) {
      if (dialog != last_) presses_ = 0;
      last_ = dialog;
      if (++presses_ <= 3) {
        dialog->SendCommand(presses_ < 3 ? 1 : 2);
        return;
      }
    }
    // Property sheets and other dialogs with OK buttons: the one the command
    // waits for first, as modeless ones left open by earlier commands (which
    // OK may not close) would otherwise be answered for ever.
    ModalEntry* top = GetModalStack().Top();
    QWidget* modal = top && top->modal ? top->modal : QApplication::activeModalWidget();
    QWidgetList candidates = QApplication::topLevelWidgets();
    if (qobject_cast<QDialog*>(modal)) candidates = {modal};
    for (QWidget* widget : candidates) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      auto* buttons = dialog && dialog->isVisible() ? dialog->findChild<QDialogButtonBox*>() : nullptr;
      QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
      if (!ok) continue;
      if (dialog == lastSheet_ && ++sheetPresses_ > 3) {
        dialog->reject();
        return;
      }
      if (dialog != lastSheet_) sheetPresses_ = 0;
      lastSheet_ = dialog;
      ok->click();
      return;
    }
    if (modal) {
      if (DialogWindow* own = DialogWindow::GetWindowObject(modal)) {
        if (own != lastModal_) modalPresses_ = 0;
        lastModal_ = own;
        if (++modalPresses_ <= 3) {
          own->SendCommand(modalPresses_ < 3 ? 1 : 2);
        } else {
          own->Close();
        }
        return;
      }
      if (auto* box = qobject_cast<QDialog*>(modal)) {
        box->reject();
      } else {
        modal->close();
      }
    }
  }
  QTimer timer_;
  ValueDialog* last_ = nullptr;
  int32_t presses_ = 0;
  QDialog* lastSheet_ = nullptr;
  DialogWindow* lastModal_ = nullptr;
  int32_t modalPresses_ = 0;
  int32_t sheetPresses_ = 0;
  FileDialogAnswerer oldFiles_ = nullptr;
};

class UndoPropertyTest : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    if (HasFatalFailure()) return;
    // Every command as the program registers them, in its order.
    ClearCommands();
    FillAllCommandDefaults();
    for (auto registerCommands :
         {&RegisterObjectCommands, &RegisterPrimitiveCommands, &RegisterSolidCommands, &RegisterCurveCommands,
          &RegisterTextureCommands, &RegisterWavefrontCommands, &RegisterDxfCommands, &RegisterStudio3dsCommands,
          &RegisterLightwaveCommands, &RegisterImagineCommands, &RegisterDirectXCommands, &RegisterSettingsCommands,
          &RegisterGeneratorCommands, &RegisterBooleanCommands, &RegisterModellingCommands,
          &RegisterIllustratorDemCommands, &RegisterEditorCommands, &RegisterPluginCommands, &RegisterTextCommands,
          &RegisterMainWindowCommands, &RegisterQuickDraw3DCommands}) {
      registerCommands();
    }
    InstallNameDialog();
    InstallPointDialog();
    InstallValuesTangentsDialog();
    InstallKeyDialog();
    CreateTextToolState();
    GetApplication()->clipboard = &clipboard;
    for (int32_t id : {command_ids::kObjectManager, command_ids::kMaterialManager, command_ids::kStructureManager,
                       command_ids::kTimeLine}) {
      managers->Show(id);
    }
  }

  void TearDown() override {
    if (Application* application = GetApplication()) application->clipboard = nullptr;
    DestroyTextToolState();
    MainWindowCommandTest::TearDown();
  }

  // A fresh scene in the Object mode with nothing to undo.
  void Fresh() {
    ClearScene(document);
    scene = BuildScene(document);
    document->SetToolMode(TOOL_MODE_OBJECT);
    document->SetEditAction(EDIT_MOVE);
    document->SetTime(Time(), 0, 1, 0, 0);
    // One pane, so that nothing waits for a pane to be picked.
    document->GetViewState()->paneLayout = 0;
    document->GetViewState()->UpdateViews();
    window.RedrawViews(0, 0, 0);
    document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
    InitEventList();
  }

  // Runs the change and checks the property; "" when it holds, else what failed.
  std::string Check(const std::function<void()>& change) {
    const std::string before = SceneBytes(document);
    change();
    if (ActiveDocument() != document) return "the document changed";
    const std::string after = SceneBytes(document);
    changed = after != before;
    if (!changed) return "";
    UndoBuffer* undo = document->GetUndoBuffer();
    if (!undo->CanUndo()) return "no undo step";
    window.Command(command_ids::kUndo);
    if (SceneBytes(document) != before) return "undo gives back another scene";
    if (undo->CanUndo()) {
      // More than one step, or an older one: a second undo must not be needed.
      window.Command(command_ids::kUndo);
      const bool older = SceneBytes(document) != before;
      window.Command(command_ids::kRedo);
      if (older) return "undo of more than one step";
    }
    window.Command(command_ids::kRedo);
    if (SceneBytes(document) != after) return "redo gives back another scene";
    return "";
  }

  void SendToMenuOwner(const MenuUnderTest& menu, int32_t id) {
    if (menu.slot < 0) {
      window.Command(id);
      return;
    }
    DialogWindow* owner = managers->Window(menu.slot);
    if (menu.slot == LAYOUT_TIME_LINE) SelectAnimKey(FirstKeyOf(scene.child));
    owner->Command(id);
  }

  static Key* FirstKeyOf(SceneObject* object) {
    Track* track = object->GetFirstTrack();
    Sequence* sequence = track ? track->GetFirstSequence() : nullptr;
    return sequence ? sequence->GetFirstKey() : nullptr;
  }

  Clipboard clipboard;
  // Whether the last Check's change changed the scene.
  bool changed = false;
  // Every failure as "menu text: what".
  std::map<MenuCommand, std::string> failures;
  Scene scene;
};

TEST_F(UndoPropertyTest, EveryMenuCommandIsTakenBackByOneUndoAndBroughtAgainByOneRedo) {
  Answering answering;
  int32_t run = 0;
  for (const MenuUnderTest& menu : kMenus) {
    const MenuData* data = FindMenu(menu.menu);
    ASSERT_NE(data, nullptr) << menu.name;
    for (int32_t i = 0; i < data->count; ++i) {
      const MenuItemData& item = data->items[i];
      if (item.kind != MENU_ITEM || kNotRun.count(item.id)) continue;
      Fresh();
      const std::string failed = Check([&] { SendToMenuOwner(menu, item.id); });
      ++run;
      if (!failed.empty()) failures[{menu.menu, item.id}] = std::string(menu.name) + " " + item.text + ": " + failed;
    }
  }
  EXPECT_GT(run, 200);
  std::string unexpected;
  for (const auto& [command, what] : failures) {
    if (!kPending.count(command)) unexpected += std::to_string(command.second) + " " + what + "\n";
  }
  EXPECT_EQ(unexpected, "");
  for (const auto& [command, why] : kPending) {
    EXPECT_TRUE(failures.count(command)) << command.second << " holds now; take it off the pending table (" << why
                                         << ")";
  }
}

// Where the object shows in the Front pane.
void ScreenOf(Document* document, SceneObject* object, int32_t* x, int32_t* y) {
  Matrix global;
  object->GetGlobalMatrix(global);
  Vector s;
  ViewPaneSet::Of(document->GetViewState())->GetPane(0).WorldToScreen(&s, global.offset.x, global.offset.y,
                                                                      global.offset.z);
  *x = int32_t(s.x + 0.5f);
  *y = int32_t(s.y + 0.5f);
}

struct EditCase {
  const char* name;
  std::function<void(Document*, const Scene&)> run;
  // What the case needs that is not its change.
  std::function<void(Document*, const Scene&)> prepare = nullptr;
};

// The tree moves and copies of the Object Manager in every place, grouping,
// expanding, tag and material drops.
TEST_F(UndoPropertyTest, TreeMovesCopiesGroupsAndDropsAreTakenBackByOneUndo) {
  auto move = [](SceneObject* Scene::*dragged, SceneObject* Scene::*parent, SceneObject* Scene::*after,
                 int32_t copy) {
    return [=](Document* d, const Scene& s) {
      TreePlace place;
      place.parent = parent ? s.*parent : nullptr;
      place.after = after ? s.*after : nullptr;
      MoveObjectInTree(d, s.*dragged, place, copy);
    };
  };
  const EditCase cases[] = {
      {"move first at the top level", move(&Scene::last, nullptr, nullptr, 0)},
      {"move below a row", move(&Scene::last, nullptr, &Scene::group, 0)},
      {"move into a row", move(&Scene::last, &Scene::group, nullptr, 0)},
      {"move a grandchild to the top level", move(&Scene::grandchild, nullptr, &Scene::last, 0)},
      {"move into a folded row", move(&Scene::group, &Scene::last, nullptr, 0)},
      {"copy above its source", move(&Scene::group, nullptr, nullptr, 1)},
      {"copy below its source", move(&Scene::group, nullptr, &Scene::group, 1)},
      {"copy into another row", move(&Scene::child, &Scene::last, nullptr, 1)},
      {"copy beside itself below", move(&Scene::grandchild, nullptr, &Scene::grandchild, 1)},
      {"group rows", [](Document* d, const Scene& s) { GroupObjects(d, {s.child, s.last, s.grandchild}); }},
      {"group the top level", [](Document* d, const Scene& s) { GroupObjects(d, {s.group, s.last}); }},
      {"expand a group", [](Document* d, const Scene&) { ExpandObjectGroup(d); }},
      {"expand a child group", [](Document* d, const Scene&) { ExpandObjectGroup(d); },
       [](Document* d, const Scene& s) { d->SetActiveObject(s.child); }},
      {"move a tag",
       [](Document* d, const Scene& s) {
         Tag* tag = s.group->GetTag(TAG_TEXTURE);
         MoveTagToObject(d, {s.group, tag, s.group->GetStamp(), tag->GetStamp()}, s.last, nullptr, 0);
       }},
      {"copy a tag",
       [](Document* d, const Scene& s) {
         Tag* tag = s.group->GetTag(TAG_TEXTURE);
         MoveTagToObject(d, {s.group, tag, s.group->GetStamp(), tag->GetStamp()}, s.child, nullptr, 1);
       }},
      {"move a single tag onto its kind",
       [](Document* d, const Scene& s) {
         Tag* tag = s.group->GetTag(TAG_SMOOTHING);
         ASSERT_NE(tag, nullptr);
         MoveTagToObject(d, {s.group, tag, s.group->GetStamp(), tag->GetStamp()}, s.child, nullptr, 0);
       },
       [](Document*, const Scene& s) {
         for (SceneObject* o : {s.group, s.child}) o->InsertTag(AllocTag(TAG_SMOOTHING, 0), nullptr);
       }},
  };
  for (const EditCase& c : cases) {
    Fresh();
    if (c.prepare) c.prepare(document, scene);
    EXPECT_EQ(Check([&] { c.run(document, scene); }), "") << c.name;
    EXPECT_TRUE(changed) << c.name;
  }
}

// Materials dropped on the views and on the Object Manager's rows.
TEST_F(UndoPropertyTest, MaterialDropsAreTakenBackByOneUndo) {
  Answering answering;
  Fresh();
  int32_t x = 0, y = 0;
  ScreenOf(document, scene.last, &x, &y);
  window.held = {VK_SHIFT};  // no texture dialog
  EXPECT_EQ(Check([&] { window.Drop(x, y, DRAG_MATERIAL, scene.material); }), "") << "on a view";
  EXPECT_TRUE(changed) << "on a view";
  Fresh();
  EXPECT_EQ(Check([&] {
              UndoStepScope step;
              managers->GetObjectManager()->ColumnDrop(DRAG_MATERIAL, scene.material, scene.child, -1000, 0, 0, 1);
            }),
            "")
      << "on a row";
  EXPECT_TRUE(changed) << "on a row";
  window.held.clear();
}

// Paste after Copy in every window that has both: the copy is what is pasted.
TEST_F(UndoPropertyTest, PasteAfterCopyIsTakenBackByOneUndo) {
  Answering answering;
  for (const MenuUnderTest& menu : kMenus) {
    if (menu.slot != -1 && menu.slot != LAYOUT_OBJECT_MANAGER && menu.slot != LAYOUT_MATERIAL_MANAGER &&
        menu.slot != LAYOUT_TIME_LINE) {
      continue;
    }
    Fresh();
    document->SetActiveMaterial(scene.material);
    SendToMenuOwner(menu, command_ids::kCopy);
    EXPECT_EQ(Check([&] { SendToMenuOwner(menu, command_ids::kPaste); }), "") << menu.name;
    EXPECT_TRUE(changed) << menu.name;
  }
}

// Pictures, material files and scenes dragged from the Browser onto the
// views, the Object Manager's rows and the Material Manager.
TEST_F(UndoPropertyTest, BrowserDropsAreTakenBackByOneUndo) {
  Answering answering;
  answering.prompts.answers = {ANSWER_NO};  // no copy of the picture
  const test::TempFolder folder("undo-browser");
  const std::string picturePath = folder.Path("grain.bmp");
  std::ofstream(picturePath) << "picture";
  // A scene file with materials and objects of its own.
  Fresh();
  const std::string sceneFile = folder.Path("other.vlx");
  std::ofstream(sceneFile, std::ios::binary) << SceneBytes(document);
  CatalogEntry picture, scene_, material;
  picture.SetPath(picturePath.c_str(), 0, nullptr);
  picture.kind = CATALOG_KIND_PICTURE;
  scene_.SetPath(sceneFile.c_str(), 0, nullptr);
  scene_.kind = CATALOG_KIND_SCENE;
  material.SetPath(sceneFile.c_str(), 0, nullptr);
  material.kind = CATALOG_KIND_MATERIAL;
  auto onView = [&](int32_t type, CatalogEntry* entry) {
    return [=, this](Document* d, const Scene& s) {
      int32_t x = 0, y = 0;
      ScreenOf(d, s.last, &x, &y);
      window.Drop(x, y, type, entry);
    };
  };
  auto onRow = [&](int32_t type, CatalogEntry* entry) {
    return [=, this](Document*, const Scene& s) {
      UndoStepScope step;  // as the list's drop opens it
      managers->GetObjectManager()->ColumnDrop(type, entry, s.child, -1000, 0, 0, 1);
    };
  };
  auto onMaterials = [&](int32_t type, CatalogEntry* entry) {
    return [=, this](Document*, const Scene&) { managers->Window(LAYOUT_MATERIAL_MANAGER)->Drop(5, 5, type, entry); };
  };
  const EditCase cases[] = {
      {"picture on a view", onView(DRAG_PICTURE_FILE, &picture)},
      {"material file on a view", onView(DRAG_MATERIAL_FILE, &material)},
      {"picture on a row", onRow(LIST_DRAG_PICTURE_FILE, &picture)},
      {"material file on a row", onRow(LIST_DRAG_MATERIAL_FILE, &material)},
      {"scene on the Object Manager",
       [&](Document*, const Scene&) { managers->GetObjectManager()->Drop(5, 5, LIST_DRAG_SCENE_FILE, &scene_); }},
      {"picture on the Material Manager", onMaterials(LIST_DRAG_PICTURE_FILE, &picture)},
      {"material file on the Material Manager", onMaterials(LIST_DRAG_MATERIAL_FILE, &material)},
      {"scene on the Material Manager", onMaterials(LIST_DRAG_SCENE_FILE, &scene_)},
  };
  window.held = {VK_SHIFT};  // no texture dialog
  for (const EditCase& c : cases) {
    Fresh();
    EXPECT_EQ(Check([&] { c.run(document, scene); }), "") << c.name;
    EXPECT_TRUE(changed) << c.name;
  }
  window.held.clear();
}

// A drag or two of every tool mode on the main window.
TEST_F(UndoPropertyTest, ToolDragsAreTakenBackByOneUndo) {
  struct ToolCase {
    int32_t mode;
    int32_t action;
    const char* name;
  };
  const ToolCase cases[] = {
      {TOOL_MODE_OBJECT, EDIT_MOVE, "object move"},
      {TOOL_MODE_OBJECT, EDIT_SCALE, "object scale"},
      {TOOL_MODE_OBJECT, EDIT_ROTATE, "object rotate"},
      {TOOL_MODE_OBJECT_AXIS, EDIT_MOVE, "object axis move"},
      {TOOL_MODE_OBJECT_AXIS, EDIT_ROTATE, "object axis rotate"},
      {TOOL_MODE_MODEL, EDIT_SCALE, "model scale"},
      {TOOL_MODE_TEXTURE, EDIT_MOVE, "texture move"},
      {TOOL_MODE_TEXTURE_AXIS, EDIT_ROTATE, "texture axis rotate"},
      {TOOL_MODE_POINTS, EDIT_MOVE, "points move"},
      {TOOL_MODE_EDGES, EDIT_SCALE, "edges scale"},
      {TOOL_MODE_QUADRANGLES, EDIT_ROTATE, "quadrangles rotate"},
      {TOOL_MODE_MAGNET, EDIT_MOVE, "magnet move"},
      {TOOL_MODE_ANIMATION_PATH, EDIT_MOVE, "animation path move"},
      {TOOL_MODE_INVERSE_KINEMATICS, EDIT_MOVE, "inverse kinematics move"},
      {TOOL_MODE_CAMERA, EDIT_MOVE, "camera move"},
  };
  for (const ToolCase& c : cases) {
    Fresh();
    SceneObject* target = c.mode == TOOL_MODE_INVERSE_KINEMATICS || c.mode == TOOL_MODE_ANIMATION_PATH
                              ? scene.child
                              : scene.group;
    document->SetActiveObject(target);
    document->SetToolMode(c.mode);
    document->SetEditAction(c.action);
    // The element modes work on a selection.
    if (c.mode >= TOOL_MODE_POINTS && c.mode <= TOOL_MODE_QUADRANGLES) target->SelectAll(c.mode);
    int32_t x = 0, y = 0;
    ScreenOf(document, target, &x, &y);
    EXPECT_EQ(Check([&] {
                window.steps = {WalkStep{12, 0, {1}}, WalkStep{0, 9, {1}}, WalkStep{7, 4, {1}}};
                window.next = 0;
                window.held = {1};
                window.OnMouseDown(x, y, 1);
                window.held.clear();
              }),
              "")
        << c.name;
    // The editor's camera is view state, not the scene.
    if (c.mode != TOOL_MODE_CAMERA) {
      EXPECT_TRUE(changed) << c.name;
    }
  }
}

// Apply of the Coordinates Manager in each mode, and the Time Line's moves
// and copies of keys, sequences and tracks.
TEST_F(UndoPropertyTest, CoordinatesAndTimeLineEditsAreTakenBackByOneUndo) {
  CoordinatesInput input;
  input.position = Vector(25, 5, -10);
  input.column2 = Vector(1.5f, 1.0f, 1.25f);
  input.direction = Vector(0.3f, 0.1f, 0.0f);
  for (int32_t mode : {TOOL_MODE_OBJECT, TOOL_MODE_OBJECT_AXIS, TOOL_MODE_MODEL, TOOL_MODE_TEXTURE,
                       TOOL_MODE_TEXTURE_AXIS, TOOL_MODE_POINTS, TOOL_MODE_ANIMATION_PATH}) {
    for (int32_t frame : {COORDINATES_OBJECT, COORDINATES_WORLD}) {
      Fresh();
      if (mode == TOOL_MODE_ANIMATION_PATH) document->SetActiveObject(scene.child);
      document->SetToolMode(mode);
      if (mode == TOOL_MODE_POINTS) scene.group->SelectAll(mode);
      EXPECT_EQ(Check([&] { ApplyCoordinates(document, input, frame, SIZE_MODE_SCALE, 0); }), "")
          << "Coordinates Manager in mode " << mode << ", frame " << frame;
      EXPECT_TRUE(changed) << "Coordinates Manager in mode " << mode << ", frame " << frame;
    }
  }
  auto firstSequence = [](SceneObject* object) { return object->GetFirstTrack()->GetFirstSequence(); };
  const EditCase cases[] = {
      {"key to another time",
       [&](Document* d, const Scene& s) {
         Time t;
         MoveAnimKeyTo(d, FirstKeyOf(s.child), t.Set(5, d->GetFps()), d->GetFps());
       }},
      {"key onto another key",
       [&](Document* d, const Scene& s) {
         Time t;
         MoveAnimKeyTo(d, FirstKeyOf(s.child), t.Set(10, d->GetFps()), d->GetFps());
       }},
      {"key into another object's sequence",
       [&](Document* d, const Scene& s) {
         Time t;
         DropAnimKey(d, FirstKeyOf(s.child), firstSequence(s.last), t.Set(4, d->GetFps()), 0, 0);
       }},
      {"key copy",
       [&](Document* d, const Scene& s) {
         Time t;
         DropAnimKey(d, FirstKeyOf(s.child), firstSequence(s.child), t.Set(15, d->GetFps()), 1, 0);
       }},
      {"sequence later",
       [&](Document* d, const Scene& s) {
         Time t;
         DropAnimSequence(d, firstSequence(s.child), s.child->GetFirstTrack(), t.Set(30, d->GetFps()), 0);
       }},
      {"sequence copy to another track",
       [&](Document* d, const Scene& s) {
         Time t;
         DropAnimSequence(d, firstSequence(s.child), s.last->GetFirstTrack(), t.Set(40, d->GetFps()), 1);
       }},
      {"track to another object",
       [&](Document* d, const Scene& s) { DropAnimTrack(d, s.child->GetFirstTrack(), s.grandchild, nullptr, 0, 0); }},
      {"track copy",
       [&](Document* d, const Scene& s) {
         DropAnimTrack(d, s.child->GetFirstTrack(), s.last, s.last->GetFirstTrack(), 1, 1);
       }},
  };
  for (const EditCase& c : cases) {
    Fresh();
    EXPECT_EQ(Check([&] { c.run(document, scene); }), "") << c.name;
    EXPECT_TRUE(changed) << c.name;
  }
}

}  // namespace undo_property_test
}  // namespace
}  // namespace vorlan
