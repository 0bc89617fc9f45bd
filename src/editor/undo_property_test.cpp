// Undo as a property of the program rather than of a list of commands: every
// command of the main window's and the managers' menus, the tree moves and
// copies, grouping, drops, pastes, tool drags, the Coordinates Manager, the
// Time Line's key and sequence moves and the Space Control's edits run on a
// scene holding every object kind with tracks; one Undo must give back the
// saved bytes of the scene from before, one Redo those from after. Then the
// same edits in seeded random sequences on scenes of generators, deformers and
// imported meshes: undo all must pass back through every state met and redo
// all forward again; and the managers' commands, pastes from another document,
// selections, Time Line key moves and the world frame likewise on a deep keyed
// tree and on many materials, where the rows' fold state and the selection
// tags count too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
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
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/wavefront/wavefront_reader.h"
#include "geometry/fonts/text_tool_state.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_shapes.h"
#include "managers/browser/catalog_entry.h"
#include "managers/coordinates/coordinates_apply.h"
#include "managers/coordinates/coordinates_values.h"
#include "managers/dialogs/key_dialog.h"
#include "managers/dialogs/name_dialog.h"
#include "managers/dialogs/point_dialog.h"
#include "managers/dialogs/values_tangents_dialog.h"
#include "managers/lists/object_manager.h"
#include "managers/lists/object_tree_edits.h"
#include "managers/space_control/space_control_edits.h"
#include "objects/object_defaults.h"
#include "platform/gui/menu_resource.h"
#include "platform/gui/modal_stack.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"
#include "resources/command_ids.h"
#include "scene/builtin_type_table.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document_bytes_test_support.h"
#include "scene/documents/scene_building_test_support.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/documents/document_file.h"
#include "scene/documents/tool_modes.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/list_node.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/texture_key_base.h"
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
    {command_ids::kGroupObjects,
     "waits for a band dragged over the rows; the tree table groups rows"},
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
    {command_ids::kRenderMaterial,
     "renders the preview picture the file keeps with a material, no edit"},
    {command_ids::kRenderAllMaterials,
     "renders the preview pictures the file keeps with materials, no edit"},
};

// Commands that fail the property, by menu and id, with the reason.
using MenuCommand = std::pair<int32_t, int32_t>;
const std::map<MenuCommand, const char*> kPending = {};

// The scene's bytes: materials and the object tree, as a file holds them
// (the render and editor settings are not undo's business).
std::string SceneBytes(Document* document) { return testing::SavedDocumentBytes(document); }

// A new track of the type on the object with one sequence over frames 0..20;
// null when none can be made.
Sequence* AddTrackSequence(SceneObject* object, int32_t type, int32_t fps) {
  Track* track = AllocTrack(type);
  if (!track) return nullptr;
  object->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  Time t;
  sequence->SetStart(t.Set(0, fps));
  sequence->SetEnd(t.Set(20, fps));
  track->InsertSequence(sequence);
  return sequence;
}

// A key of the sequence's track at the frame.
Key* AddKey(Sequence* sequence, int32_t frame, int32_t fps) {
  Key* key = AllocKey(sequence->GetTrack());
  Time t;
  key->SetTime(t.Set(frame, fps));
  sequence->InsertKey(key);
  return key;
}

// A position track of one sequence over frames 0..20, a key at each of the
// frames going from one x to the other.
void AddPositionTrack(SceneObject* object, float from, float to, int32_t fps,
                      std::initializer_list<int32_t> frames = {0, 10}) {
  Sequence* sequence = AddTrackSequence(object, TRACK_POSITION, fps);
  if (!sequence) return;
  const float step = frames.size() > 1 ? (to - from) / float(frames.size() - 1) : 0.0f;
  float x = from;
  for (int32_t frame : frames) {
    if (PSRKeyData* data = PSRKeyData::Of(AddKey(sequence, frame, fps))) data->value = Vector(x, x / 2, 0);
    x += step;
  }
}

// The roles the edits play on: P1 holds C1 (animated) which holds C2; last is
// the last top-level object; material is one the scene uses. A sequence picks
// them anew from the live scene before each edit.
struct Scene {
  SceneObject* group = nullptr;
  SceneObject* child = nullptr;
  SceneObject* grandchild = nullptr;
  SceneObject* last = nullptr;
  Material* material = nullptr;
};

using testing::AddMaterial;
using testing::AddTexture;

void AddSmoothing(SceneObject* object) {
  object->InsertTag(AllocTag(TAG_SMOOTHING, 0), nullptr);
}

// P1, turned and scaled, holds an animated C1 that holds C2; beside them one
// object of every kind, each with a position track, and a material on P1.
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
  for (SceneObject* object : {scene.group, scene.child}) AddSmoothing(object);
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
  scene.material = AddMaterial(document, "Wood");
  AddTexture(scene.group, scene.material, PROJECTION_SPHERICAL);
  document->SetActiveObject(scene.group);
  return scene;
}

// Appended as the last child of the parent, or last at the top level.
void Append(Document* document, SceneObject* object, SceneObject* parent) {
  SceneObject* first = parent ? parent->GetDown() : document->GetFirstObject();
  document->InsertObject(object, parent, first ? LastOfChain(first) : nullptr, 0);
}

SceneObject* AddKind(Document* document, int32_t type, const char* name, SceneObject* parent,
                     float x) {
  SceneObject* object = AllocObject(type);
  object->SetName(name);
  object->SetPosition(x, 0, 0);
  Append(document, object, parent);
  return object;
}

SceneObject* AddShape(Document* document, SplineShapeKind kind, const char* name,
                      SceneObject* parent, float z) {
  SceneObject* spline = BuildSplineShape(kind, *GetShapeDefaults(kind));
  spline->SetName(name);
  spline->SetPosition(0, 0, z);
  Append(document, spline, parent);
  return spline;
}

// Every generator with its splines (a loft over three), deformers with what
// they bend, particles with forces, animated at the same frames.
Scene BuildGeneratorScene(Document* document) {
  Scene scene;
  const int32_t fps = document->GetFps();
  SceneObject* loft = AddKind(document, OBJECT_LOFT_NURBS, "Loft", nullptr, 0);
  SceneObject* circle = AddShape(document, SHAPE_CIRCLE, "Circle", loft, 0);
  AddShape(document, SHAPE_SQUARE, "Square", loft, 100);
  AddShape(document, SHAPE_FLOWER, "Flower", loft, 200);
  SceneObject* lathe = AddKind(document, OBJECT_LATHE_NURBS, "Lathe", nullptr, 300);
  AddShape(document, SHAPE_L_PROFILE, "Profile", lathe, 0);
  SceneObject* extrude = AddKind(document, OBJECT_EXTRUDE_NURBS, "Extrude", nullptr, -300);
  AddShape(document, SHAPE_STAR, "Star", extrude, 0);
  SceneObject* sweep = AddKind(document, OBJECT_SWEEP_NURBS, "Sweep", nullptr, 600);
  AddShape(document, SHAPE_RING, "Ring", sweep, 0);
  AddShape(document, SHAPE_HELIX, "Helix", sweep, 0);
  AddKind(document, OBJECT_BEZIER_NURBS, "Patch", nullptr, -600);
  SceneObject* block = MakeBoxMesh("Block", 80, 160, 80);
  Append(document, block, nullptr);
  AddKind(document, OBJECT_FFD, "Lattice", block, 0);
  SceneObject* arm = MakeBoxMesh("Arm", 40, 200, 40);
  Append(document, arm, nullptr);
  SceneObject* bone = AddKind(document, OBJECT_BONE, "Upper", arm, 0);
  AddKind(document, OBJECT_BONE, "Lower", bone, 0);
  SceneObject* emitter = AddKind(document, OBJECT_EMITTER, "Emitter", nullptr, 900);
  for (int32_t force : {OBJECT_GRAVITY, OBJECT_WIND, OBJECT_DEFLECTOR}) {
    AddKind(document, force, ("Force " + std::to_string(force)).c_str(), nullptr, 950);
  }
  for (SceneObject* animated : {loft, circle, block, arm, emitter})
    AddPositionTrack(animated, 10, 90, fps);
  for (SceneObject* smooth : {block, arm}) AddSmoothing(smooth);
  Material* steel = AddMaterial(document, "Steel");
  Material* glass = AddMaterial(document, "Glass");
  Material* rust = AddMaterial(document, "Rust");
  AddTexture(loft, steel, PROJECTION_UV);
  AddTexture(loft, rust, PROJECTION_CUBIC);
  AddTexture(lathe, glass, PROJECTION_CYLINDRICAL);
  AddTexture(block, rust, PROJECTION_FLAT);
  scene.group = loft;
  scene.child = circle;
  scene.grandchild = circle->GetNext();
  scene.last = LastOfChain(document->GetFirstObject());
  scene.material = steel;
  document->SetActiveObject(loft);
  return scene;
}

FileResult Import(Document* document, const char* file, FileResult (*load)(FileContext*)) {
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  StrCopyBounded(context.path, (std::string(VORLAN_FIXTURES_DIR "/") + file).c_str(),
                 kFileContextPathLength);
  context.document = document;
  context.settings = &GetApplication()->preferences.filters;
  return load(&context);
}

// A texture track of one sequence over frames 0..20 whose keys at frames 0
// and 10 switch from one material to the other.
void AddTextureTrack(SceneObject* object, Material* first, Material* second, int32_t fps) {
  Sequence* sequence = AddTrackSequence(object, TRACK_TEXTURE, fps);
  if (!sequence) return;
  int32_t frame = 0;
  for (Material* material : {first, second}) {
    if (TextureTagData* data = GetTextureKeyData(AddKey(sequence, frame, fps))) data->material = material;
    frame += 10;
  }
}

// Meshes through the Wavefront and 3D Studio readers, six boxes in pairs
// with twelve materials on three texture tags each and a texture track.
Scene BuildImportedScene(Document* document) {
  Scene scene;
  const int32_t fps = document->GetFps();
  EXPECT_EQ(Import(document, "wavefront/cube_usemtl.obj", &LoadWavefront), FILE_RESULT_OK);
  EXPECT_EQ(Import(document, "wavefront/box.obj", &LoadWavefront), FILE_RESULT_OK);
  EXPECT_EQ(Import(document, "studio3ds/cube_with_diffuse_texture.3DS", &LoadStudio3ds),
            FILE_RESULT_OK);
  std::vector<Material*> materials;
  for (int32_t i = 1; i <= 12; ++i)
    materials.push_back(AddMaterial(document, ("M" + std::to_string(i)).c_str()));
  SceneObject* parent = nullptr;
  std::vector<SceneObject*> boxes;
  for (int32_t i = 0; i < 6; ++i) {
    SceneObject* box = MakeBoxMesh(("Box " + std::to_string(i + 1)).c_str(), 60, 60, 60);
    box->SetPosition(50.0f * i, 20, 0);
    box->SetRotation(0.1f * i, 0, 0);
    document->InsertObject(box, i % 2 ? parent : nullptr, nullptr, 0);
    if (i % 2 == 0) parent = box;
    for (int32_t t = 0; t < 3; ++t) AddTexture(box, materials[(2 * i + t) % 12], (i + t) % 8);
    boxes.push_back(box);
  }
  int32_t n = 0;
  for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext(), ++n) {
    if (n % 2 == 0) AddPositionTrack(o, float(n), float(40 + n), fps);
  }
  AddTextureTrack(boxes[0], materials[4], materials[5], fps);
  AddSmoothing(boxes[0]);
  AddSmoothing(boxes[1]);
  scene.group = boxes[0];
  scene.child = boxes[1];
  scene.grandchild = document->GetFirstObject();
  scene.last = LastOfChain(document->GetFirstObject());
  scene.material = materials[0];
  document->SetActiveObject(boxes[0]);
  return scene;
}

// Seven levels L0 > L1 > ... > L6, every level keyed at frames 0, 9 and 18
// and turned a little, so that each sits in a frame its parent moves; a keyed
// sibling beside each level below the top and a texture on every other level.
Scene BuildHierarchyScene(Document* document) {
  Scene scene;
  const int32_t fps = document->GetFps();
  Material* bark = AddMaterial(document, "Bark");
  Material* moss = AddMaterial(document, "Moss");
  SceneObject* parent = nullptr;
  std::vector<SceneObject*> levels;
  for (int32_t level = 0; level < 7; ++level) {
    SceneObject* object = MakeBoxMesh(("L" + std::to_string(level)).c_str(), 80.0f - 10 * level,
                                       40, 40);
    object->SetRotation(0.1f * level, 0.05f * level, 0);
    Append(document, object, parent);
    AddPositionTrack(object, 10.0f * level, 10.0f * level + 60, fps, {0, 9, 18});
    if (level % 2 == 0) AddTexture(object, level % 4 ? moss : bark, level % 8);
    if (parent) {
      SceneObject* sibling = MakeBoxMesh(("S" + std::to_string(level)).c_str(), 20, 20, 20);
      Append(document, sibling, parent);
      AddPositionTrack(sibling, -20.0f * level, 40, fps, {3, 12});
    }
    levels.push_back(object);
    parent = object;
  }
  AddSmoothing(levels[0]);
  AddSmoothing(levels[3]);
  scene.group = levels[0];
  scene.child = levels[1];
  scene.grandchild = levels[6];
  scene.last = LastOfChain(document->GetFirstObject());
  scene.material = bark;
  document->SetActiveObject(levels[0]);
  return scene;
}

// Forty materials over ten objects, each with four texture tags, some nested
// and keyed, two of them with texture tracks that switch materials.
Scene BuildMaterialsScene(Document* document) {
  Scene scene;
  const int32_t fps = document->GetFps();
  std::vector<Material*> materials;
  for (int32_t i = 1; i <= 40; ++i)
    materials.push_back(AddMaterial(document, ("Mat " + std::to_string(i)).c_str()));
  std::vector<SceneObject*> tiles;
  for (int32_t i = 0; i < 10; ++i) {
    SceneObject* tile = MakeBoxMesh(("Tile " + std::to_string(i + 1)).c_str(), 30, 10, 30);
    tile->SetPosition(40.0f * i, 0, 0);
    Append(document, tile, i % 3 == 2 ? tiles[size_t(i - 1)] : nullptr);
    for (int32_t t = 0; t < 4; ++t)
      AddTexture(tile, materials[size_t((4 * i + 3 * t) % 40)], (i + t) % 8);
    if (i % 2 == 0) AddPositionTrack(tile, float(i), float(50 + i), fps);
    tiles.push_back(tile);
  }
  AddTextureTrack(tiles[1], materials[10], materials[20], fps);
  AddTextureTrack(tiles[4], materials[11], materials[21], fps);
  AddSmoothing(tiles[0]);
  scene.group = tiles[0];
  scene.child = tiles[2];
  scene.grandchild = tiles[3];
  scene.last = LastOfChain(document->GetFirstObject());
  scene.material = materials[0];
  document->SetActiveObject(tiles[0]);
  return scene;
}

struct SceneKind {
  const char* name;
  Scene (*build)(Document*);
};
const SceneKind kScenes[] = {
    {"every kind", &BuildScene},
    {"generators", &BuildGeneratorScene},
    {"imported", &BuildImportedScene},
};
// The scenes of the manager sequences: deep trees whose keyed objects move
// in their parents' frames, and many materials on texture tags and keys.
const SceneKind kManagerScenes[] = {
    {"seven levels", &BuildHierarchyScene},
    {"many materials", &BuildMaterialsScene},
};

void ClearScene(Document* document) {
  document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
  while (SceneObject* object = document->GetFirstObject()) object->Delete(1);
  while (Material* material = document->GetFirstMaterial()) {
    Material::Remove(material);
    material->Delete(1);
  }
}

void CollectObjects(SceneObject* object, std::vector<SceneObject*>& out) {
  for (; object; object = object->GetNext()) {
    out.push_back(object);
    CollectObjects(object->GetDown(), out);
  }
}

// The scene's bytes with the selection state left out: it is not undo's
// business (making an object active when none was records no step, as the
// entry would have no element). With keepFolds the rows' fold state (flag
// 0x800) counts: the commands that open rows record it.
std::string CanonicalBytes(const std::string& bytes, bool keepFolds = false) {
  Document copy;
  if (testing::ReadDocumentBytes(bytes, &copy) != FILE_RESULT_OK) return "(not read)";
  std::vector<SceneObject*> objects;
  CollectObjects(copy.GetFirstObject(), objects);
  std::vector<int32_t> folds;
  for (SceneObject* o : objects) folds.push_back(o->GetFlags() & NODE_EXPANDED_MANAGER);
  testing::ClearSelectionState(copy.GetFirstObject());
  for (size_t i = 0; keepFolds && i < objects.size(); ++i) {
    if (folds[i]) objects[i]->SetFlag(NODE_EXPANDED_MANAGER);
  }
  for (Material* m = copy.GetFirstMaterial(); m; m = m->GetNext())
    m->SetFlags(m->GetFlags() & ~NODE_ACTIVE_MATERIAL);
  return SceneBytes(&copy);
}

// A line per object, tag, track, sequence and key, and per material: what a
// failed sequence shows of the first place two states differ.
void OutlineObjects(SceneObject* object, const std::string& indent, std::ostringstream& out) {
  for (; object; object = object->GetNext()) {
    const Vector &p = object->GetPosition(), &r = object->GetRotation(), &z = object->GetScale();
    out << indent << object->GetName() << " type " << object->GetType() << " flags "
        << object->GetFlags() << " at " << p.x << "," << p.y << "," << p.z << " turned " << r.x
        << "," << r.y << "," << r.z << " scaled " << z.x << "," << z.y << "," << z.z << " points "
        << object->GetPointCount() << "\n";
    for (Tag* tag = object->GetFirstTag(); tag; tag = static_cast<Tag*>(tag->GetNext())) {
      out << indent << "  tag " << tag->GetType() << " flags " << tag->GetFlags();
      if (tag->GetType() == TAG_TEXTURE) {
        const TextureTagData* data = static_cast<const TextureTagData*>(tag->GetData());
        out << " material " << (data->material ? data->material->GetName() : "-") << " projection "
            << data->projection;
      }
      out << "\n";
    }
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
      out << indent << "  track " << track->GetType() << "\n";
      for (Sequence* sequence = track->GetFirstSequence(); sequence;
           sequence = sequence->GetNext()) {
        out << indent << "    sequence " << sequence->GetStart().Get() << ".."
            << sequence->GetEnd().Get() << " keys";
        for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
          out << " " << key->GetTime().Get();
          if (TextureTagData* data = GetTextureKeyData(key)) {
            out << "[" << (data->material ? data->material->GetName() : "-") << "]";
          }
        }
        out << "\n";
      }
    }
    OutlineObjects(object->GetDown(), indent + "  ", out);
  }
}

std::vector<std::string> Outline(const std::string& bytes) {
  Document copy;
  testing::ReadDocumentBytes(bytes, &copy);
  std::ostringstream out;
  for (Material* m = copy.GetFirstMaterial(); m; m = m->GetNext()) {
    out << "material " << m->GetName() << " flags " << m->GetFlags() << "\n";
  }
  OutlineObjects(copy.GetFirstObject(), "", out);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first line where the outlines of two states differ.
std::string FirstDifference(const std::string& expected, const std::string& met) {
  const std::vector<std::string> a = Outline(expected), b = Outline(met);
  std::string text;
  int32_t shown = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < 6; ++i) {
    const std::string x = i < a.size() ? a[i] : "(nothing)", y = i < b.size() ? b[i] : "(nothing)";
    if (x != y) {
      text += "expected: " + x + "\n     met: " + y + "\n";
      ++shown;
    }
  }
  if (!text.empty()) return text;
  size_t at = 0;
  while (at < std::min(expected.size(), met.size()) && expected[at] == met[at]) ++at;
  auto hex = [at](const std::string& bytes) {
    std::string text;
    char two[4];
    for (size_t i = at & ~size_t(15); i < std::min(bytes.size(), (at & ~size_t(15)) + 32); ++i) {
      std::snprintf(two, sizeof two, "%02x", uint8_t(bytes[i]));
      text += two;
    }
    return text;
  };
  return "the outlines agree; the bytes differ from offset " + std::to_string(at) +
         "\nexpected: " + hex(expected) + "\n     met: " + hex(met);
}

// A state met in a sequence and the edit that led to it.
struct SeenState {
  std::string bytes;
  std::string canonical;  // made when first needed
  int32_t edit = -1;      // -1: the scene as built
};

bool SameState(SeenState& seen, const std::string& bytes, bool keepFolds) {
  if (seen.bytes == bytes) return true;
  if (seen.canonical.empty()) seen.canonical = CanonicalBytes(seen.bytes, keepFolds);
  return seen.canonical == CanonicalBytes(bytes, keepFolds);
}

// Selection tags come and go with the activity: the objects that hold them
// while not active and the active polygons and splines without them, "" when
// none does.
std::string SelectionTagsOutOfStep(Document* document) {
  std::vector<SceneObject*> all;
  CollectObjects(document->GetFirstObject(), all);
  std::string names;
  for (SceneObject* o : all) {
    const bool active = (o->GetFlags() & NODE_ACTIVE_OBJECT) != 0;
    bool held = false;
    for (int32_t type : {TAG_POINT_SELECTION, TAG_ACTIVE_ELEMENT, TAG_SPLINE_ACTIVE_ELEMENT})
      held = held || o->GetTag(type);
    const bool wanted = active && (o->GetType() == OBJECT_POLYGON || o->GetType() == OBJECT_SPLINE);
    if ((held && !active) || (wanted && !held)) {
      names += std::string(names.empty() ? "" : ", ") + o->GetName() +
               (active ? " (active, without)" : " (not active, with)");
    }
  }
  return names;
}

Key* FirstKeyOf(SceneObject* object) {
  Track* track = object ? object->GetFirstTrack() : nullptr;
  Sequence* sequence = track ? track->GetFirstSequence() : nullptr;
  return sequence ? sequence->GetFirstKey() : nullptr;
}

Sequence* FirstSequenceOf(SceneObject* object) {
  Track* track = object ? object->GetFirstTrack() : nullptr;
  return track ? track->GetFirstSequence() : nullptr;
}

// Roles drawn from the live scene: the group among objects with a texture tag,
// the child among objects with a key, where there are such.
Scene PickRoles(Document* document, std::mt19937& random) {
  std::vector<SceneObject*> all;
  CollectObjects(document->GetFirstObject(), all);
  Scene roles;
  if (all.empty()) return roles;
  auto pick = [&](const std::function<bool(SceneObject*)>& wanted) {
    std::vector<SceneObject*> some;
    for (SceneObject* o : all) {
      if (wanted(o)) some.push_back(o);
    }
    const std::vector<SceneObject*>& from = some.empty() ? all : some;
    return from[random() % from.size()];
  };
  roles.group = pick([](SceneObject* o) { return o->GetTag(TAG_TEXTURE) != nullptr; });
  roles.child = pick([](SceneObject* o) { return FirstKeyOf(o) != nullptr; });
  roles.grandchild = pick([](SceneObject*) { return true; });
  roles.last = pick([](SceneObject* o) { return o->GetUp() == nullptr; });
  std::vector<Material*> materials;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) materials.push_back(m);
  if (!materials.empty()) roles.material = materials[random() % materials.size()];
  return roles;
}

std::string RoleText(const Scene& s) {
  auto name = [](SceneObject* o) { return o ? std::string(o->GetName()) : std::string("-"); };
  return "group " + name(s.group) + ", child " + name(s.child) + ", grandchild " +
         name(s.grandchild) + ", last " + name(s.last) + ", material " +
         (s.material ? s.material->GetName() : "-");
}

// One edit of the tables: what it does, what it needs done first, and whether
// it can play on the roles it is given.
struct EditCase {
  std::string name;
  std::function<void(Document*, const Scene&)> run;
  // Steps before the edit (a selection, a mode, a copy); in the single tests
  // they are not part of the step under test.
  std::function<void(Document*, const Scene&)> prepare = nullptr;
  std::function<bool(Document*, const Scene&)> applies = nullptr;
  bool mustChange = true;
  MenuCommand command{0, 0};
};
using EditTable = std::vector<EditCase>;

bool HasObjects(Document*, const Scene& s) {
  return s.group && s.child && s.grandchild && s.last;
}

// Where the object shows in the Front pane.
void ScreenOf(Document* document, SceneObject* object, int32_t* x, int32_t* y) {
  Matrix global;
  object->GetGlobalMatrix(global);
  Vector s;
  ViewPaneSet::Of(document->GetViewState())
      ->GetPane(0)
      .WorldToScreen(&s, global.offset.x, global.offset.y, global.offset.z);
  *x = int32_t(s.x + 0.5f);
  *y = int32_t(s.y + 0.5f);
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
      auto* buttons =
          dialog && dialog->isVisible() ? dialog->findChild<QDialogButtonBox*>() : nullptr;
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
    for (auto registerCommands : {&RegisterObjectCommands,     &RegisterPrimitiveCommands,
                                  &RegisterSolidCommands,      &RegisterCurveCommands,
                                  &RegisterTextureCommands,    &RegisterWavefrontCommands,
                                  &RegisterDxfCommands,        &RegisterStudio3dsCommands,
                                  &RegisterLightwaveCommands,  &RegisterImagineCommands,
                                  &RegisterDirectXCommands,    &RegisterSettingsCommands,
                                  &RegisterGeneratorCommands,  &RegisterBooleanCommands,
                                  &RegisterModellingCommands,  &RegisterIllustratorDemCommands,
                                  &RegisterEditorCommands,     &RegisterPluginCommands,
                                  &RegisterTextCommands,       &RegisterMainWindowCommands,
                                  &RegisterQuickDraw3DCommands}) {
      registerCommands();
    }
    InstallNameDialog();
    InstallPointDialog();
    InstallValuesTangentsDialog();
    InstallKeyDialog();
    CreateTextToolState();
    GetApplication()->clipboard = &clipboard;
    for (int32_t id : {command_ids::kObjectManager, command_ids::kMaterialManager,
                       command_ids::kStructureManager, command_ids::kTimeLine}) {
      managers->Show(id);
    }
  }

  void TearDown() override {
    clipboard.Free();
    other.reset();
    generators.reset();
    if (Application* application = GetApplication()) application->clipboard = nullptr;
    DestroyTextToolState();
    MainWindowCommandTest::TearDown();
  }

  // A fresh scene in the Object mode with nothing to undo.
  void Fresh(Scene (*build)(Document*) = &BuildScene) {
    window.StopDrawing();
    ClearScene(document);
    scene = build(document);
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

  // The scene's bytes once the events the last step posted reached the
  // windows, as the main loop delivers them after every command. The drawing
  // they start ends before the test changes the scene itself.
  std::string Settled() {
    DeliverEvents();
    window.StopDrawing();
    return SceneBytes(document);
  }

  // Runs the change and checks the property; "" when it holds, else what failed.
  std::string Check(const std::function<void()>& change) {
    const std::string before = Settled();
    change();
    if (ActiveDocument() != document) return "the document changed";
    const std::string after = Settled();
    changed = after != before;
    if (!changed) return "";
    UndoBuffer* undo = document->GetUndoBuffer();
    if (!undo->CanUndo()) return "no undo step";
    window.Command(command_ids::kUndo);
    const std::string undone = Settled();
    if (undone != before)
      return "undo gives back another scene\n" + FirstDifference(before, undone);
    if (undo->CanUndo()) {
      // More than one step, or an older one: a second undo must not be needed.
      window.Command(command_ids::kUndo);
      const bool older = Settled() != before;
      window.Command(command_ids::kRedo);
      if (older) return "undo of more than one step";
    }
    window.Command(command_ids::kRedo);
    const std::string redone = Settled();
    if (redone != after) return "redo gives back another scene\n" + FirstDifference(after, redone);
    return "";
  }

  // One case on a fresh scene: what it needs first is done and forgotten.
  std::string CheckSingle(const EditCase& c) {
    Fresh();
    if (c.prepare) {
      c.prepare(document, scene);
      document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
    }
    return Check([&] { c.run(document, scene); });
  }

  void ExpectEachHolds(const EditTable& cases) {
    for (const EditCase& c : cases) {
      EXPECT_EQ(CheckSingle(c), "") << c.name;
      if (c.mustChange) {
        EXPECT_TRUE(changed) << c.name;
      }
    }
  }

  void SendToMenuOwner(const MenuUnderTest& menu, int32_t id, const Scene& s) {
    if (menu.slot < 0) {
      window.Command(id);
      return;
    }
    DialogWindow* owner = managers->Window(menu.slot);
    if (menu.slot == LAYOUT_TIME_LINE && FirstKeyOf(s.child)) SelectAnimKey(FirstKeyOf(s.child));
    owner->Command(id);
  }

  // --- The tables, shared by the single tests and the sequences ---

  EditTable MenuEdits() {
    EditTable cases;
    for (const MenuUnderTest& menu : kMenus) {
      const MenuData* data = FindMenu(menu.menu);
      EXPECT_NE(data, nullptr) << menu.name;
      for (int32_t i = 0; data && i < data->count; ++i) {
        const MenuItemData& item = data->items[i];
        if (item.kind != MENU_ITEM || kNotRun.count(item.id)) continue;
        EditCase c{std::string(menu.name) + " " + item.text,
                   [this, menu, id = item.id](Document*, const Scene& s) {
                     SendToMenuOwner(menu, id, s);
                   }};
        c.mustChange = false;
        c.command = {menu.menu, item.id};
        cases.push_back(c);
      }
    }
    return cases;
  }

  // The row selection, tree moves and copies of the Object Manager in every
  // place, grouping, expanding, tag moves.
  static EditTable TreeEdits() {
    using Role = SceneObject* Scene::*;
    auto move = [](Role dragged, Role parent, Role after, int32_t copy) {
      EditCase c;
      c.run = [=](Document* d, const Scene& s) {
        TreePlace place;
        place.parent = parent ? s.*parent : nullptr;
        place.after = after ? s.*after : nullptr;
        MoveObjectInTree(d, s.*dragged, place, copy);
      };
      // The Object Manager drops nothing into the dragged row's own subtree.
      c.applies = [=](Document* d, const Scene& s) {
        SceneObject* into = parent ? s.*parent : nullptr;
        SceneObject* behind = after ? s.*after : nullptr;
        return HasObjects(d, s) && (!into || !IsInSubtree(s.*dragged, into)) &&
               (!behind || behind->GetUp() == into);
      };
      return c;
    };
    auto named = [](const char* name, EditCase c) {
      c.name = name;
      return c;
    };
    auto distinct = [](Document* d, const Scene& s) {
      return HasObjects(d, s) && s.child != s.last && s.child != s.grandchild &&
             s.last != s.grandchild;
    };
    auto moveTag = [](int32_t type, SceneObject* Scene::*to, int32_t copy) {
      EditCase c;
      c.run = [=](Document* d, const Scene& s) {
        Tag* tag = s.group->GetTag(type);
        MoveTagToObject(d, {s.group, tag, s.group->GetStamp(), tag->GetStamp()}, s.*to, nullptr,
                        copy);
      };
      c.applies = [=](Document* d, const Scene& s) {
        return HasObjects(d, s) && s.group->GetTag(type) && s.*to != s.group &&
               (type == TAG_TEXTURE || (s.*to)->GetTag(type));
      };
      return c;
    };
    return {
        named("move first at the top level", move(&Scene::last, nullptr, nullptr, 0)),
        named("move below a row", move(&Scene::last, nullptr, &Scene::group, 0)),
        named("move into a row", move(&Scene::last, &Scene::group, nullptr, 0)),
        named("move a grandchild to the top level",
              move(&Scene::grandchild, nullptr, &Scene::last, 0)),
        named("move into a folded row", move(&Scene::group, &Scene::last, nullptr, 0)),
        named("copy above its source", move(&Scene::group, nullptr, nullptr, 1)),
        named("copy below its source", move(&Scene::group, nullptr, &Scene::group, 1)),
        named("copy into another row", move(&Scene::child, &Scene::last, nullptr, 1)),
        named("copy beside itself below", move(&Scene::grandchild, nullptr, &Scene::grandchild, 1)),
        {"group rows",
         [](Document* d, const Scene& s) {
           GroupObjects(d, {s.child, s.last, s.grandchild});
         },
         nullptr, distinct},
        {"group the top level",
         [](Document* d, const Scene& s) {
           GroupObjects(d, {s.group, s.last});
         },
         nullptr,
         [](Document* d, const Scene& s) { return HasObjects(d, s) && s.group != s.last; }},
        {"select a row", [](Document* d, const Scene& s) { SelectObjectRow(d, s.grandchild); },
         nullptr,
         [](Document* d, const Scene& s) {
           return HasObjects(d, s) && s.grandchild != d->GetActiveObject();
         }},
        {"expand a group", [](Document* d, const Scene&) { ExpandObjectGroup(d); },
         [](Document* d, const Scene& s) { SelectObjectRow(d, s.group); },
         [](Document* d, const Scene& s) { return HasObjects(d, s) && s.group->GetDown(); }},
        {"expand a child group", [](Document* d, const Scene&) { ExpandObjectGroup(d); },
         [](Document* d, const Scene& s) { SelectObjectRow(d, s.child); },
         [](Document* d, const Scene& s) { return HasObjects(d, s) && s.child->GetDown(); }},
        named("move a tag", moveTag(TAG_TEXTURE, &Scene::last, 0)),
        named("copy a tag", moveTag(TAG_TEXTURE, &Scene::child, 1)),
        named("move a single tag onto its kind", moveTag(TAG_SMOOTHING, &Scene::child, 0)),
    };
  }

  // Materials dropped on the views and on the Object Manager's rows.
  EditTable MaterialDropEdits() {
    auto withMaterial = [](Document* d, const Scene& s) { return HasObjects(d, s) && s.material; };
    return {
        {"material on a view",
         [this](Document* d, const Scene& s) {
           int32_t x = 0, y = 0;
           ScreenOf(d, s.last, &x, &y);
           window.held = {VK_SHIFT};  // no texture dialog
           window.Drop(x, y, DRAG_MATERIAL, s.material);
           window.held.clear();
         },
         nullptr, withMaterial},
        {"material on a row",
         [this](Document*, const Scene& s) {
           UndoStepScope step;  // as the list's drop opens it
           managers->GetObjectManager()->ColumnDrop(DRAG_MATERIAL, s.material, s.child, -1000, 0, 0,
                                                    1);
         },
         nullptr, withMaterial},
    };
  }

  // A second document whose objects and materials are pasted into the first.
  Document* Other() {
    if (!other) {
      other.emplace();
      SceneObject* box = MakeBoxMesh("Visitor", 70, 70, 70);
      other->InsertObject(box, nullptr, nullptr, 0);
      SceneObject* inner = MakeBoxMesh("Guest", 30, 30, 30);
      other->InsertObject(inner, box, nullptr, 0);
      AddPositionTrack(inner, 5, 25, other->GetFps());
      AddTexture(box, AddMaterial(&*other, "Marble"), PROJECTION_CUBIC);
      AddTexture(inner, AddMaterial(&*other, "Brass"), PROJECTION_FLAT);
      AddTexture(inner, AddMaterial(&*other, "Wood"), PROJECTION_UV);
    }
    return &*other;
  }

  // Paste after Copy in every window that has both, and from a second document.
  EditTable PasteEdits() {
    EditTable cases;
    for (const MenuUnderTest& menu : kMenus) {
      if (menu.slot != -1 && menu.slot != LAYOUT_OBJECT_MANAGER &&
          menu.slot != LAYOUT_MATERIAL_MANAGER && menu.slot != LAYOUT_TIME_LINE) {
        continue;
      }
      cases.push_back({std::string("paste after copy in the ") + menu.name,
                       [this, menu](Document*, const Scene& s) {
                         SendToMenuOwner(menu, command_ids::kPaste, s);
                       },
                       [this, menu](Document* d, const Scene& s) {
                         d->SetActiveMaterial(s.material);
                         SendToMenuOwner(menu, command_ids::kCopy, s);
                       },
                       HasObjects});
    }
    cases.push_back(
        {"paste an object of another document",
         [this](Document*, const Scene&) { window.Command(command_ids::kPaste); },
         [this](Document*, const Scene&) { clipboard.CopyObject(Other()->GetFirstObject()); }});
    cases.push_back(
        {"paste a material of another document",
         [this](Document*, const Scene&) {
           managers->Window(LAYOUT_MATERIAL_MANAGER)->Command(command_ids::kPaste);
         },
         [this](Document*, const Scene&) { clipboard.CopyMaterial(Other()->GetFirstMaterial()); }});
    return cases;
  }

  // Pictures, material files and scenes dragged from the Browser onto the
  // views, the Object Manager's rows and the Material Manager.
  EditTable BrowserEdits() {
    if (!browserFolder) {
      browserFolder = std::make_unique<test::TempFolder>("undo-browser");
      const std::string picturePath = browserFolder->Path("grain.bmp");
      std::ofstream(picturePath) << "picture";
      // A scene file with materials and objects of its own.
      const std::string sceneFile = browserFolder->Path("other.vlx");
      std::ofstream(sceneFile, std::ios::binary) << SceneBytes(Other());
      picture.SetPath(picturePath.c_str(), 0, nullptr);
      picture.kind = CATALOG_KIND_PICTURE;
      sceneEntry.SetPath(sceneFile.c_str(), 0, nullptr);
      sceneEntry.kind = CATALOG_KIND_SCENE;
      materialEntry.SetPath(sceneFile.c_str(), 0, nullptr);
      materialEntry.kind = CATALOG_KIND_MATERIAL;
    }
    // No texture dialog, no copy of the picture.
    auto dropping = [this](const std::function<void(const Scene&)>& drop) {
      return [this, drop](Document*, const Scene& s) {
        window.held = {VK_SHIFT};
        if (answering) answering->prompts.answers = {ANSWER_NO};
        drop(s);
        if (answering) answering->prompts.answers = {ANSWER_YES};
        window.held.clear();
      };
    };
    auto onView = [=, this](int32_t type, CatalogEntry* entry) {
      return dropping([=, this](const Scene& s) {
        int32_t x = 0, y = 0;
        ScreenOf(document, s.last, &x, &y);
        window.Drop(x, y, type, entry);
      });
    };
    auto onRow = [=, this](int32_t type, CatalogEntry* entry) {
      return dropping([=, this](const Scene& s) {
        UndoStepScope step;  // as the list's drop opens it
        managers->GetObjectManager()->ColumnDrop(type, entry, s.child, -1000, 0, 0, 1);
      });
    };
    auto onMaterials = [=, this](int32_t type, CatalogEntry* entry) {
      return dropping([=, this](const Scene&) {
        managers->Window(LAYOUT_MATERIAL_MANAGER)->Drop(5, 5, type, entry);
      });
    };
    return {
        {"picture on a view", onView(DRAG_PICTURE_FILE, &picture), nullptr, HasObjects},
        {"material file on a view", onView(DRAG_MATERIAL_FILE, &materialEntry), nullptr,
         HasObjects},
        {"picture on a row", onRow(LIST_DRAG_PICTURE_FILE, &picture), nullptr, HasObjects},
        {"material file on a row", onRow(LIST_DRAG_MATERIAL_FILE, &materialEntry), nullptr,
         HasObjects},
        {"scene on the Object Manager", dropping([this](const Scene&) {
           managers->GetObjectManager()->Drop(5, 5, LIST_DRAG_SCENE_FILE, &sceneEntry);
         })},
        {"picture on the Material Manager", onMaterials(LIST_DRAG_PICTURE_FILE, &picture)},
        {"material file on the Material Manager",
         onMaterials(LIST_DRAG_MATERIAL_FILE, &materialEntry)},
        {"scene on the Material Manager", onMaterials(LIST_DRAG_SCENE_FILE, &sceneEntry)},
    };
  }

  // A drag or two of every tool mode on the main window.
  EditTable ToolEdits() {
    struct ToolCase {
      int32_t mode;
      int32_t action;
      const char* name;
    };
    const ToolCase tools[] = {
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
    EditTable cases;
    for (const ToolCase& t : tools) {
      const bool onChild =
          t.mode == TOOL_MODE_INVERSE_KINEMATICS || t.mode == TOOL_MODE_ANIMATION_PATH;
      auto target = [onChild](const Scene& s) { return onChild ? s.child : s.group; };
      EditCase c{t.name,
                 [this, target](Document* d, const Scene& s) {
                   int32_t x = 0, y = 0;
                   ScreenOf(d, target(s), &x, &y);
                   window.steps = {WalkStep{12, 0, {1}}, WalkStep{0, 9, {1}}, WalkStep{7, 4, {1}}};
                   window.next = 0;
                   window.held = {1};
                   window.OnMouseDown(x, y, 1);
                   window.held.clear();
                 },
                 [t, target](Document* d, const Scene& s) {
                   SelectObjectRow(d, target(s));
                   d->SetToolMode(t.mode);
                   d->SetEditAction(t.action);
                   // The element modes work on a selection.
                   if (t.mode >= TOOL_MODE_POINTS && t.mode <= TOOL_MODE_QUADRANGLES)
                     target(s)->SelectAll(t.mode);
                 },
                 HasObjects};
      // The editor's camera is view state, not the scene.
      c.mustChange = t.mode != TOOL_MODE_CAMERA;
      cases.push_back(c);
    }
    return cases;
  }

  // Apply of the Coordinates Manager in each mode and the frames given.
  static EditTable CoordinatesEdits(
      std::initializer_list<int32_t> frames = {COORDINATES_OBJECT, COORDINATES_WORLD}) {
    CoordinatesInput input;
    input.position = Vector(25, 5, -10);
    input.column2 = Vector(1.5f, 1.0f, 1.25f);
    input.direction = Vector(0.3f, 0.1f, 0.0f);
    EditTable cases;
    for (int32_t mode :
         {TOOL_MODE_OBJECT, TOOL_MODE_OBJECT_AXIS, TOOL_MODE_MODEL, TOOL_MODE_TEXTURE,
          TOOL_MODE_TEXTURE_AXIS, TOOL_MODE_POINTS, TOOL_MODE_ANIMATION_PATH}) {
      for (int32_t frame : frames) {
        cases.push_back({"Coordinates Manager in mode " + std::to_string(mode) + ", frame " +
                             std::to_string(frame),
                         [=](Document* d, const Scene&) {
                           ApplyCoordinates(d, input, frame, SIZE_MODE_SCALE, 0);
                         },
                         [=](Document* d, const Scene& s) {
                           SelectObjectRow(d, mode == TOOL_MODE_ANIMATION_PATH ? s.child : s.group);
                           d->SetToolMode(mode);
                           if (mode == TOOL_MODE_POINTS) s.group->SelectAll(mode);
                         },
                         HasObjects});
      }
    }
    return cases;
  }

  // The windows animate the scene again after an edit of its keys, within the
  // edit's step; an edit that changed nothing asks for nothing.
  static EditTable Reanimating(EditTable cases) {
    for (EditCase& c : cases) {
      c.run = [run = c.run](Document* d, const Scene& s) {
        const uint64_t serial = d->GetChangeSerial();
        run(d, s);
        if (d->GetChangeSerial() != serial) PostAnimationOfStep(d, DOCUMENT_CHANGED);
      };
    }
    return cases;
  }

  // The Time Line's moves and copies of keys, sequences and tracks.
  static EditTable TimeLineEdits() {
    auto at = [](Document* d, int32_t frame) {
      Time t;
      return t.Set(frame, d->GetFps());
    };
    auto keyed = [](Document* d, const Scene& s) {
      return HasObjects(d, s) && FirstKeyOf(s.child);
    };
    return Reanimating({
        {"key to another time",
         [=](Document* d, const Scene& s) {
           MoveAnimKeyTo(d, FirstKeyOf(s.child), at(d, 5), d->GetFps());
         },
         nullptr, keyed},
        {"key onto another key",
         [=](Document* d, const Scene& s) {
           MoveAnimKeyTo(d, FirstKeyOf(s.child), at(d, 10), d->GetFps());
         },
         nullptr, keyed},
        {"key into another object's sequence",
         [=](Document* d, const Scene& s) {
           DropAnimKey(d, FirstKeyOf(s.child), FirstSequenceOf(s.last), at(d, 4), 0, 0);
         },
         nullptr,
         [=](Document* d, const Scene& s) {
           return keyed(d, s) && FirstSequenceOf(s.last) &&
                  KeyMayMoveInto(FirstKeyOf(s.child), FirstSequenceOf(s.last));
         }},
        {"key copy",
         [=](Document* d, const Scene& s) {
           DropAnimKey(d, FirstKeyOf(s.child), FirstSequenceOf(s.child), at(d, 15), 1, 0);
         },
         nullptr, keyed},
        {"sequence later",
         [=](Document* d, const Scene& s) {
           DropAnimSequence(d, FirstSequenceOf(s.child), s.child->GetFirstTrack(), at(d, 30), 0);
         },
         nullptr,
         [=](Document* d, const Scene& s) {
           return keyed(d, s) &&
                  SequenceMayMove(s.child->GetFirstTrack(), FirstSequenceOf(s.child), at(d, 30), 0);
         }},
        {"sequence copy to another track",
         [=](Document* d, const Scene& s) {
           DropAnimSequence(d, FirstSequenceOf(s.child), s.last->GetFirstTrack(), at(d, 40), 1);
         },
         nullptr,
         [=](Document* d, const Scene& s) {
           return keyed(d, s) && s.last->GetFirstTrack() &&
                  SequenceMayMove(s.last->GetFirstTrack(), FirstSequenceOf(s.child), at(d, 40), 1);
         }},
        {"track to another object",
         [](Document* d, const Scene& s) {
           DropAnimTrack(d, s.child->GetFirstTrack(), s.grandchild, nullptr, 0, 0);
         },
         nullptr,
         [=](Document* d, const Scene& s) { return keyed(d, s) && s.grandchild != s.child; }},
        {"track copy",
         [](Document* d, const Scene& s) {
           DropAnimTrack(d, s.child->GetFirstTrack(), s.last, s.last->GetFirstTrack(), 1, 1);
         },
         nullptr,
         [=](Document* d, const Scene& s) { return keyed(d, s) && s.last->GetFirstTrack(); }},
    });
  }

  // The Space Control's edits of the child's first sequence.
  static EditTable SpaceControlEdits() {
    auto shown = [](Document* d, const Scene& s) {
      return HasObjects(d, s) && FirstKeyOf(s.child) &&
             s.child->GetFirstTrack()->GetType() == TRACK_POSITION;
    };
    auto nudge = [](Key* key) {
      PSRKeyData* data = PSRKeyData::Of(key);
      if (data) data->value.y += 17.0f;
      return int32_t(data ? 1 : 0);
    };
    return Reanimating({
        {"Space Control key deleted",
         [](Document* d, const Scene& s) { DeleteSpaceKey(d, FirstKeyOf(s.child)); }, nullptr,
         shown},
        {"Space Control soft tangents",
         [](Document* d, const Scene& s) { SetSpaceTangents(d, FirstSequenceOf(s.child), 1); },
         nullptr, shown},
        {"Space Control zero tangents",
         [](Document* d, const Scene& s) { SetSpaceTangents(d, FirstSequenceOf(s.child), 0); },
         [](Document* d, const Scene& s) { SetSpaceTangents(d, FirstSequenceOf(s.child), 1); },
         shown},
        {"Space Control keys made linear",
         [](Document* d, const Scene& s) { LineariseSpaceKeys(d, FirstSequenceOf(s.child)); },
         [](Document* d, const Scene& s) {
           Time t;
           MoveAnimKeyTo(d, FirstKeyOf(s.child), t.Set(3, d->GetFps()), d->GetFps());
         },
         shown},
        {"Space Control key values",
         [=](Document* d, const Scene& s) { EditSpaceKeyData(d, FirstKeyOf(s.child), nudge); },
         nullptr, shown},
        {"Space Control key time",
         [](Document* d, const Scene& s) {
           const int32_t fps = d->GetFps();
           EditSpaceKeyTime(d, FirstKeyOf(s.child),
                            [fps](Time* time, const Time& lower, const Time& upper) {
                              time->SetSeconds((lower.Get() + upper.Get()) / 2);
                              time->Quantize(fps);
                              return int32_t(1);
                            });
         },
         nullptr, shown},
        {"Space Control Ctrl-click between keys",
         [=](Document* d, const Scene& s) {
           Key* first = FirstKeyOf(s.child);
           InsertSpaceKeyAt(d, FirstSequenceOf(s.child), first->GetTime().Get() + 4.0 / d->GetFps(),
                            nudge);
         },
         nullptr, shown},
        {"Space Control Ctrl-click onto a key",
         [=](Document* d, const Scene& s) {
           InsertSpaceKeyAt(d, FirstSequenceOf(s.child), FirstKeyOf(s.child)->GetTime().Get(),
                            nudge);
         },
         nullptr, shown},
    });
  }

  // The commands that animate the scene again without a change of keys, after
  // a hand move of an animated object (a step forgotten here): what the
  // animation moves back is undone like an edit. Not in the sequences' tables,
  // whose seeds would draw other edits.
  EditTable AnimatingAgainEdits() {
    const struct {
      int32_t id;
      const char* name;
    } commands[] = {{command_ids::kRedraw, "Redraw"},
                    {command_ids::kCameraMode, "Camera mode"},
                    {command_ids::kTextureMode, "Texture mode"},
                    {command_ids::kTextureAxisMode, "Texture Axis mode"},
                    {command_ids::kAnimation, "Animation mode"},
                    {command_ids::kGoToTime, "Go To Time (its own frame)"}};
    EditTable cases;
    for (const auto& command : commands) {
      cases.push_back({std::string(command.name) + " after a hand move",
                       [this, id = command.id](Document*, const Scene&) { window.Command(id); },
                       [](Document* d, const Scene& s) {
                         ASSERT_EQ(d->GetUndoBuffer()->AddUndo(UNDO_OBJECT_DATA, s.child), 1);
                         const Vector p = s.child->GetPosition();
                         s.child->SetPosition(p.x + 40.0f, p.y, p.z);
                       },
                       [](Document* d, const Scene& s) {
                         return HasObjects(d, s) && FirstKeyOf(s.child) &&
                                s.child->GetFirstTrack()->GetType() == TRACK_POSITION;
                       }});
    }
    return cases;
  }

  // The commands of a manager's menu on the roles: the Object Manager's on the
  // active object, the Space Control's and the Time Control's on the child's
  // first sequence, selected in the Time Line first.
  EditTable ManagerCommandEdits() {
    struct Command {
      int32_t slot;
      int32_t id;
      const char* name;
    };
    const Command commands[] = {
        {LAYOUT_OBJECT_MANAGER, command_ids::kSearchActiveObject, "Search Active Object"},
        {LAYOUT_OBJECT_MANAGER, command_ids::kExpandObjectGroup, "Expand Object Group"},
        {LAYOUT_OBJECT_MANAGER, command_ids::kDisplayPropertyIcons, "Display Property Icons"},
        {LAYOUT_SPACE_CONTROL, command_ids::kOverview, "Space Control Overview"},
        {LAYOUT_SPACE_CONTROL, command_ids::kSpaceControlSoftInterpolation,
         "Space Control Soft Interpolation"},
        {LAYOUT_TIME_CONTROL, command_ids::kTimeControlSaveAs, "Time Control Save As"},
    };
    EditTable cases;
    for (const Command& command : commands) {
      const bool onObject = command.slot == LAYOUT_OBJECT_MANAGER;
      EditCase c{command.name,
                 [this, command](Document*, const Scene&) {
                   managers->Window(command.slot)->Command(command.id);
                 },
                 [onObject](Document* d, const Scene& s) {
                   if (onObject) {
                     SelectObjectRow(d, s.grandchild);
                   } else {
                     SelectAnimKey(FirstKeyOf(s.child));
                   }
                 },
                 [onObject](Document* d, const Scene& s) {
                   return HasObjects(d, s) && (onObject || FirstKeyOf(s.child));
                 }};
      c.mustChange = false;
      cases.push_back(c);
    }
    return cases;
  }

  // A second document of generators and their splines, every top-level
  // object of which is pasted into the first.
  Document* Generators() {
    if (!generators) {
      generators.emplace();
      BuildGeneratorScene(&*generators);
    }
    return &*generators;
  }

  EditTable PasteFromOtherDocumentEdits() {
    EditTable cases;
    for (SceneObject* o = Generators()->GetFirstObject(); o; o = o->GetNext()) {
      cases.push_back({std::string("paste ") + o->GetName() + " of another document",
                       [this](Document*, const Scene&) { window.Command(command_ids::kPaste); },
                       [this, stamp = o->GetStamp()](Document*, const Scene&) {
                         clipboard.CopyObject(FindObjectByStamp(Generators(), stamp));
                       }});
    }
    for (EditCase& c : PasteEdits()) {
      if (c.name.find("another document") != std::string::npos) cases.push_back(c);
    }
    cases.push_back({"paste again",
                     [this](Document*, const Scene&) { window.Command(command_ids::kPaste); },
                     nullptr, [this](Document*, const Scene&) {
                       return clipboard.GetKind() == CLIPBOARD_OBJECT;
                     }});
    return cases;
  }

  // Any key of the child's first sequence moved or copied to a frame of the
  // sequence, onto another key or between.
  static EditTable TimeLineKeyEdits() {
    auto keyAt = [](const Scene& s, int32_t index) {
      Key* key = FirstKeyOf(s.child);
      for (int32_t i = 0; key && i < index; ++i) key = key->GetNext();
      return key;
    };
    EditTable cases;
    for (int32_t index : {0, 1, 2}) {
      for (int32_t frame : {0, 4, 9, 15}) {
        for (int32_t copy : {0, 1}) {
          cases.push_back(
              {std::string(copy ? "copy" : "move") + " key " + std::to_string(index) +
                   " to frame " + std::to_string(frame),
               [=](Document* d, const Scene& s) {
                 Time t;
                 t.Set(frame, d->GetFps());
                 Key* key = keyAt(s, index);
                 if (copy) {
                   DropAnimKey(d, key, key->GetSequence(), t, 1, 0);
                 } else {
                   MoveAnimKeyTo(d, key, t, d->GetFps());
                 }
               },
               nullptr,
               [=](Document* d, const Scene& s) { return HasObjects(d, s) && keyAt(s, index); }});
        }
      }
    }
    return Reanimating(cases);
  }

  // The row selection of the Object Manager.
  static EditTable SelectionEdits() {
    EditTable cases;
    for (EditCase& c : TreeEdits()) {
      if (c.name == "select a row") cases.push_back(c);
    }
    return cases;
  }

  // The tables of the manager sequences: the managers' commands, pastes from
  // another document, selections, the Time Line's key, sequence and track
  // moves and copies and the Coordinates Manager in the world frame.
  std::vector<EditTable> ManagerEdits() {
    return {ManagerCommandEdits(), PasteFromOtherDocumentEdits(), SelectionEdits(),
            TimeLineEdits(),       TimeLineKeyEdits(),            CoordinatesEdits({COORDINATES_WORLD})};
  }

  // Every table, for the sequences to draw from.
  std::vector<EditTable> AllEdits() {
    return {MenuEdits(),        TreeEdits(),     MaterialDropEdits(),
            PasteEdits(),       BrowserEdits(),  ToolEdits(),
            CoordinatesEdits(), TimeLineEdits(), SpaceControlEdits()};
  }

  // A sequence of 5 to 20 edits drawn by the seed on one of the scenes, each
  // state's bytes kept; then undo all must pass back through every state met
  // and redo all forward again. "" when the property holds, else what failed
  // with the seed and the edits, for a replay.
  // Strict: the rows' fold state counts, and after every undo and redo only
  // the active object may hold selection tags.
  template <size_t N>
  std::string RunSequence(uint32_t seed, const std::vector<EditTable>& tables,
                          const SceneKind (&scenes)[N], bool strict = false) {
    std::mt19937 random(seed);
    const SceneKind& kind = scenes[seed % N];
    Fresh(kind.build);
    // What earlier sequences left outside the document.
    clipboard.Free();
    window.Command(command_ids::kCameraEditor);
    window.Command(command_ids::kFitDefault);
    UndoBuffer* undo = document->GetUndoBuffer();
    undo->SetDepth(UndoBuffer::kMaxDepth);
    std::vector<SeenState> states{{Settled(), "", -1}};
    std::vector<std::string> log;
    const bool trace = std::getenv("VORLAN_UNDO_TRACE") != nullptr;
    std::set<int32_t> only;
    if (const char* edits = std::getenv("VORLAN_UNDO_EDITS")) {
      std::istringstream in(edits);
      for (std::string n; std::getline(in, n, ',');) only.insert(std::atoi(n.c_str()));
    }
    auto keep = [&](int32_t edit) {
      const std::string bytes = Settled();
      if (trace)
        std::cerr << "TRACE edit " << edit + 1 << ": "
                  << FirstDifference(states.back().bytes, bytes) << "\n";
      if (SameState(states.back(), bytes, strict)) return;
      states.push_back({bytes, "", edit});
      if (trace) std::cerr << "TRACE state " << states.size() - 1 << "\n";
    };
    auto report = [&](const std::string& what) {
      std::string text =
          "seed " + std::to_string(seed) + " on the scene \"" + kind.name + "\": " + what + "\n";
      for (size_t i = 0; i < log.size(); ++i)
        text += "  " + std::to_string(i + 1) + ". " + log[i] + "\n";
      return text;
    };
    auto after = [&](size_t state) {
      return states[state].edit < 0
                 ? std::string("the scene as built")
                 : "the state after edit " + std::to_string(states[state].edit + 1);
    };
    const int32_t length = 5 + int32_t(random() % 16);
    for (int32_t n = 0; n < length; ++n) {
      const EditTable& table = tables[random() % tables.size()];
      const EditCase* chosen = nullptr;
      for (int32_t tries = 0; tries < 100 && !chosen; ++tries) {
        scene = PickRoles(document, random);
        const EditCase& c = table[random() % table.size()];
        if (!c.applies || c.applies(document, scene)) chosen = &c;
      }
      if (!chosen) continue;
      log.push_back(chosen->name + " (" + RoleText(scene) + ")");
      if (!only.empty() && !only.count(int32_t(log.size()))) {
        log.back() += " skipped";
        continue;
      }
      if (chosen->prepare) {
        chosen->prepare(document, scene);
        keep(int32_t(log.size()) - 1);
      }
      chosen->run(document, scene);
      if (ActiveDocument() != document) return report("the document changed");
      keep(int32_t(log.size()) - 1);
    }
    auto selectionTags = [&](const char* step, int32_t steps) {
      const std::string held = strict ? SelectionTagsOutOfStep(document) : "";
      return held.empty() ? held
                          : report(std::string(step) + " step " + std::to_string(steps + 1) +
                                   " leaves selection tags out of step with the activity: " +
                                   held);
    };
    // Undo all: each step gives back the state it left or the one before.
    size_t at = states.size() - 1;
    for (int32_t steps = 0; undo->CanUndo(); ++steps) {
      if (steps > 4 * UndoBuffer::kMaxDepth) return report("undo never ends");
      window.Command(command_ids::kUndo);
      const std::string bytes = Settled();
      if (trace)
        std::cerr << "TRACE undo " << steps + 1 << " at " << at << ": "
                  << FirstDifference(states[at].bytes, bytes) << "\n";
      const std::string held = selectionTags("undo", steps);
      if (!held.empty()) return held;
      if (SameState(states[at], bytes, strict)) continue;
      if (at > 0 && SameState(states[at - 1], bytes, strict)) {
        --at;
        continue;
      }
      return report("undo step " + std::to_string(steps + 1) + " from " + after(at) +
                    " gives a scene never met\n" +
                    FirstDifference(states[at > 0 ? at - 1 : 0].bytes, bytes));
    }
    if (at != 0) return report("undo all stops at " + after(at));
    for (int32_t steps = 0; undo->CanRedo(); ++steps) {
      if (steps > 4 * UndoBuffer::kMaxDepth) return report("redo never ends");
      window.Command(command_ids::kRedo);
      const std::string bytes = Settled();
      const std::string held = selectionTags("redo", steps);
      if (!held.empty()) return held;
      if (SameState(states[at], bytes, strict)) continue;
      if (at + 1 < states.size() && SameState(states[at + 1], bytes, strict)) {
        ++at;
        continue;
      }
      return report("redo step " + std::to_string(steps + 1) + " from " + after(at) +
                    " gives a scene never met\n" +
                    FirstDifference(states[std::min(at + 1, states.size() - 1)].bytes, bytes));
    }
    if (at != states.size() - 1) return report("redo all stops at " + after(at));
    return "";
  }

  Clipboard clipboard;
  std::optional<Document> other;
  std::optional<Document> generators;
  std::unique_ptr<test::TempFolder> browserFolder;
  CatalogEntry picture, sceneEntry, materialEntry;
  Answering* answering = nullptr;
  // Whether the last Check's change changed the scene.
  bool changed = false;
  Scene scene;
};

TEST_F(UndoPropertyTest, EveryMenuCommandIsTakenBackByOneUndoAndBroughtAgainByOneRedo) {
  Answering answers;
  answering = &answers;
  std::map<MenuCommand, std::string> failures;
  const EditTable cases = MenuEdits();
  for (const EditCase& c : cases) {
    const std::string failed = CheckSingle(c);
    if (!failed.empty()) failures[c.command] = c.name + ": " + failed;
  }
  EXPECT_GT(cases.size(), 200u);
  std::string unexpected;
  for (const auto& [command, what] : failures) {
    if (!kPending.count(command)) unexpected += std::to_string(command.second) + " " + what + "\n";
  }
  EXPECT_EQ(unexpected, "");
  for (const auto& [command, why] : kPending) {
    EXPECT_TRUE(failures.count(command))
        << command.second << " holds now; take it off the pending table (" << why << ")";
  }
}

TEST_F(UndoPropertyTest, TreeMovesCopiesGroupsAndDropsAreTakenBackByOneUndo) {
  ExpectEachHolds(TreeEdits());
}

TEST_F(UndoPropertyTest, MaterialDropsAreTakenBackByOneUndo) {
  Answering answers;
  answering = &answers;
  ExpectEachHolds(MaterialDropEdits());
}

TEST_F(UndoPropertyTest, PasteAfterCopyIsTakenBackByOneUndo) {
  Answering answers;
  answering = &answers;
  ExpectEachHolds(PasteEdits());
}

TEST_F(UndoPropertyTest, BrowserDropsAreTakenBackByOneUndo) {
  Answering answers;
  answering = &answers;
  ExpectEachHolds(BrowserEdits());
}

TEST_F(UndoPropertyTest, ToolDragsAreTakenBackByOneUndo) {
  ExpectEachHolds(ToolEdits());
}

TEST_F(UndoPropertyTest, CoordinatesAndTimeLineEditsAreTakenBackByOneUndo) {
  ExpectEachHolds(CoordinatesEdits());
  ExpectEachHolds(TimeLineEdits());
}

TEST_F(UndoPropertyTest, SpaceControlEditsAreTakenBackByOneUndo) {
  ExpectEachHolds(SpaceControlEdits());
}

TEST_F(UndoPropertyTest, AnimatingAgainAfterAHandMoveIsTakenBackByOneUndo) {
  Answering answers;
  answering = &answers;
  const EditTable cases = AnimatingAgainEdits();
  for (const EditCase& c : cases) {
    Fresh();
    ASSERT_TRUE(c.applies(document, scene)) << c.name;
  }
  ExpectEachHolds(cases);
}

// A hand move of a keyed object, then animating again that no change of keys
// asked for: the move back to the keys is a step of its own, so undo passes
// the place set by hand on its way back.
TEST_F(UndoPropertyTest, AnimatingAgainAfterAHandMoveNeverJoinsTheMove) {
  Answering answers;
  answering = &answers;
  const struct {
    const char* name;
    std::function<void()> run;
  } commands[] = {
      {"Redraw", [this] { window.Command(command_ids::kRedraw); }},
      {"Preferences OK", [this] { window.Command(command_ids::kPreferencesGeneral); }},
      {"a switch to another document and back",
       [this] {
         AddDocument(new (kTestDocumentTag) Document());
         Settled();
         ActivateDocument(document);
       }},
  };
  for (const auto& command : commands) {
    Fresh();
    // Between two keys: the press takes the object, not a key of its path.
    Time between;
    document->SetTime(between.Set(5, document->GetFps()), 1, 0, 0, 0);
    SelectObjectRow(document, scene.child);
    document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
    const std::string before = Settled();
    int32_t x = 0, y = 0;
    ScreenOf(document, scene.child, &x, &y);
    window.steps = {WalkStep{12, 0, {1}}, WalkStep{0, 9, {1}}};
    window.next = 0;
    window.held = {1};
    window.OnMouseDown(x, y, 1);
    window.held.clear();
    const std::string moved = Settled();
    ASSERT_TRUE(moved != before) << command.name;
    command.run();
    ASSERT_EQ(ActiveDocument(), document) << command.name;
    const std::string back = Settled();
    EXPECT_TRUE(back != moved) << command.name << ": the keys put the object back";
    auto expectStep = [&](int32_t id, const std::string& expected, const char* what) {
      window.Command(id);
      const std::string met = Settled();
      EXPECT_TRUE(met == expected) << command.name << ", " << what << "\n"
                                   << FirstDifference(expected, met);
    };
    expectStep(command_ids::kUndo, moved, "first undo");
    expectStep(command_ids::kUndo, before, "second undo");
    expectStep(command_ids::kRedo, moved, "first redo");
    expectStep(command_ids::kRedo, back, "second redo");
  }
}

// A pasted emitter gets its particles when the scene is animated next: a key
// edit that animates again takes them into its step, so that undo gives the
// emitter back as pasted.
TEST_F(UndoPropertyTest, AnEmittersFirstParticlesGoBackWithTheEditThatAnimated) {
  Fresh(&BuildHierarchyScene);
  SceneObject* emitter = Generators()->GetFirstObject();
  while (emitter && emitter->GetType() != OBJECT_EMITTER) emitter = emitter->GetNext();
  ASSERT_NE(emitter, nullptr);
  clipboard.CopyObject(emitter);
  window.Command(command_ids::kPaste);
  Settled();
  document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
  SceneObject* pasted = document->GetFirstObject();
  ASSERT_EQ(pasted->GetType(), OBJECT_EMITTER);
  ASSERT_EQ(pasted->GetTag(TAG_PARTICLE), nullptr);
  const EditTable keyMoves = TimeLineEdits();
  EXPECT_EQ(Check([&] { keyMoves.front().run(document, scene); }), "");
  EXPECT_TRUE(changed);
}

// An object edited while not active and then made active without a step (no
// object was active): undo takes the activity away with the data, and with it
// the selection tags; redo gives both back.
TEST_F(UndoPropertyTest, SelectionTagsFollowTheActivityThatObjectDataGivesBack) {
  Fresh();
  document->ClearActive(1, 0, 0, nullptr);
  SceneObject* box = scene.grandchild;
  ASSERT_EQ(box->GetType(), OBJECT_POLYGON);
  UndoBuffer* undo = document->GetUndoBuffer();
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, box), 1);
  box->SetPosition(5, 5, 5);
  EXPECT_EQ(SelectObjectRow(document, box), 1);
  ASSERT_NE(box->GetTag(TAG_POINT_SELECTION), nullptr);
  undo->Undo();
  EXPECT_FALSE(box->GetFlags() & NODE_ACTIVE_OBJECT);
  EXPECT_EQ(SelectionTagsOutOfStep(document), "");
  undo->Redo();
  EXPECT_TRUE(box->GetFlags() & NODE_ACTIVE_OBJECT);
  EXPECT_EQ(SelectionTagsOutOfStep(document), "");
}

// A texture track writes its key's material into the tag: what a change of
// the tag's material by hand loses to the animation is undone like a move.
TEST_F(UndoPropertyTest, AnimatingAgainAfterATextureTagEditIsTakenBackByOneUndo) {
  for (int32_t id : {command_ids::kRedraw, command_ids::kCameraMode}) {
    Fresh(&BuildImportedScene);
    SceneObject* keyed = scene.group;
    auto* texture = static_cast<TextureTagData*>(keyed->GetTagData(TAG_TEXTURE, 0));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->material, scene.material);
    ASSERT_EQ(document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_FULL, keyed), 1);
    texture->material = scene.material;
    // The edit is done and forgotten, as a case's preparation.
    document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
    EXPECT_EQ(Check([&] { window.Command(id); }), "") << id;
    EXPECT_TRUE(changed) << id;
    // Animating once more changes nothing and records nothing.
    const uint64_t serial = document->GetChangeSerial();
    window.Command(id);
    Settled();
    EXPECT_EQ(document->GetChangeSerial(), serial) << id;
  }
}

// Seeds 1..40 and those that once showed a fault run by every build (268: a
// tag put back behind selection tags made anew; 616: behind a spline's
// rebuilt cache; 1340: a texture tag's material rewritten by its track
// after a drop); VORLAN_UNDO_SEQUENCES=N runs N seeds from
// VORLAN_UNDO_FROM (1 when not set), VORLAN_UNDO_SEED=S the one sequence S.
// For a replay, VORLAN_UNDO_EDITS=3,5 runs only those edits of the sequence
// (the others are drawn, not run) and VORLAN_UNDO_TRACE prints what each edit
// and undo step changed.
std::vector<uint32_t> SequenceSeeds(uint32_t runs, std::initializer_list<uint32_t> faults) {
  if (const char* one = std::getenv("VORLAN_UNDO_SEED"))
    return {uint32_t(std::strtoul(one, nullptr, 10))};
  const char* count = std::getenv("VORLAN_UNDO_SEQUENCES");
  const char* from = std::getenv("VORLAN_UNDO_FROM");
  const uint32_t first = from ? uint32_t(std::strtoul(from, nullptr, 10)) : 1u;
  const uint32_t n = count ? uint32_t(std::strtoul(count, nullptr, 10)) : runs;
  std::vector<uint32_t> seeds;
  for (uint32_t s = first; s < first + n; ++s) seeds.push_back(s);
  if (!count && !from) seeds.insert(seeds.end(), faults);
  return seeds;
}

TEST_F(UndoPropertyTest, UndoAllAndRedoAllPassThroughEveryStateOfRandomSequences) {
  Answering answers;
  answering = &answers;
  const std::vector<EditTable> tables = AllEdits();
  for (uint32_t seed : SequenceSeeds(40, {268, 616, 1340})) {
    const std::string failed = RunSequence(seed, tables, kScenes);
    if (!failed.empty()) ADD_FAILURE() << failed;
  }
}

// The managers' commands, pastes from another document, selections, Time
// Line moves and copies and the Coordinates Manager in the world frame, on a
// deep keyed tree and on many materials: seeds 1..40 and 104 (an object
// made active with no step kept its selection tags when an older entry of
// its data took the activity back); VORLAN_UNDO_SEQUENCES=750 probes wider.
// The same variables choose the seeds.
TEST_F(UndoPropertyTest, UndoAllAndRedoAllPassThroughEveryStateOfManagerSequences) {
  Answering answers;
  answering = &answers;
  const std::vector<EditTable> tables = ManagerEdits();
  for (uint32_t seed : SequenceSeeds(40, {104})) {
    const std::string failed = RunSequence(seed, tables, kManagerScenes, true);
    if (!failed.empty()) ADD_FAILURE() << failed;
  }
}

}  // namespace undo_property_test
}  // namespace
}  // namespace vorlan
