// Undo of edits whose effect reaches past the element they name: materials
// that tags and texture keys link to, the camera in use (a flag of two
// objects), tags of a single kind that a new one replaces, keys landing on
// other keys in other sequences, children that take a parent's tags, and
// orders of whole lists. One Undo must give back the scene from before, one
// Redo the scene from after, the selection state left out.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animation/timecontrol/time_control_commands.h"
#include "animation/timecontrol/time_control_edits.h"
#include "animation/timeline/timeline_edits.h"
#include "animation/timeline/timeline_selection.h"
#include "editor/commands/object_commands.h"
#include "editor/window/editor_commands.h"
#include "editor/window/main_window_commands_test_support.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_shapes.h"
#include "managers/lists/object_property_edits.h"
#include "managers/lists/object_tree_edits.h"
#include "managers/materials/material_grid.h"
#include "managers/materials/material_list_edits.h"
#include "objects/object_defaults.h"
#include "resources/command_ids.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document_bytes_test_support.h"
#include "scene/documents/scene_building_test_support.h"
#include "scene/display_info.h"
#include "scene/element_factories.h"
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
#include "scene/files/file_loading.h"
#include "scene/undo/undo_buffer.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace undo_links_test {

// Cam (in use) and Spare, two cameras; Holder with smoothing, a texture tag of
// M1 and a texture track over M2 and M3, holding Kid1 (smoothing, texture M2)
// and Kid2; a loft over three splines with M3; M4 used by nothing.
struct LinkScene {
  // All these pointers are borrowed: the document owns the materials and objects. They hold only
  // for the probe the scene was built for, since Check deletes everything and builds a new scene
  // before the next one, and an edit may delete what they name.
  Material* m1 = nullptr;
  Material* m2 = nullptr;
  Material* m3 = nullptr;
  Material* m4 = nullptr;
  SceneObject* cam = nullptr;
  SceneObject* spare = nullptr;
  SceneObject* holder = nullptr;
  SceneObject* kid1 = nullptr;
  SceneObject* kid2 = nullptr;
  SceneObject* loft = nullptr;
  SceneObject* square = nullptr;
};

using testing::AddMaterial;
using testing::AddTexture;

// Puts the object last among the parent's children, or last at the top level when the parent is
// null. An empty list has no predecessor, so null is passed for it. The build order in
// BuildLinkScene is therefore the sibling order that the probes rely on.
void Append(Document* document, SceneObject* object, SceneObject* parent, float x) {
  object->SetPosition(x, 0, 0);
  SceneObject* first = parent ? parent->GetDown() : document->GetFirstObject();
  document->InsertObject(object, parent, first ? LastOfChain(first) : nullptr, 0);
}

SceneObject* AddKind(Document* document, int32_t type, const char* name, SceneObject* parent, float x) {
  SceneObject* object = AllocObject(type);
  object->SetName(name);
  Append(document, object, parent, x);
  return object;
}

// Every spline goes in at x = 0. Their order under the parent is the order of the calls, which is
// what makes Square the middle one of the loft.
SceneObject* AddShape(Document* document, SplineShapeKind kind, const char* name, SceneObject* parent) {
  SceneObject* spline = BuildSplineShape(kind, *GetShapeDefaults(kind));
  spline->SetName(name);
  Append(document, spline, parent, 0);
  return spline;
}

// A sequence over frames 0..20 with keys at the frames; the set fills each.
Sequence* AddTrack(SceneObject* object, int32_t type, std::vector<int32_t> frames,
                   const std::function<void(Key*, int32_t)>& set) {
  // The frame rate comes from the object's document, so the object must have been inserted before
  // it is given a track.
  const int32_t fps = object->GetDocument()->GetFps();
  Track* track = AllocTrack(type);
  object->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  Time t;
  sequence->SetStart(t.Set(0, fps));
  sequence->SetEnd(t.Set(20, fps));
  track->InsertSequence(sequence);
  for (int32_t frame : frames) {
    // The callback writes the value first, then the time is set, and the finished key is inserted
    // last. The callback runs before this function returns, so a lambda that captures locals by
    // reference is fine here.
    Key* key = AllocKey(track);
    set(key, frame);
    key->SetTime(t.Set(frame, fps));
    sequence->InsertKey(key);
  }
  return sequence;
}

// Derives the value from the frame, so keys at different frames differ: frame 10 gives (10, 20, 0)
// and frame 15 gives (15, 30, 0). When one key replaces another, the saved bytes then show which
// one survived. Keys without position data are left as they are.
void Positions(Key* key, int32_t frame) {
  if (PSRKeyData* data = PSRKeyData::Of(key)) data->value = Vector(float(frame), 2.0f * frame, 0);
}

// Links each material in a different way: M1 by Holder's tag, M2 by Kid1's tag and a texture key,
// M3 by the loft's tag and a texture key, M4 not at all. The probes pick materials by these links,
// so changing one here can leave a probe testing something other than its name says.
LinkScene BuildLinkScene(Document* document) {
  LinkScene s;
  s.m4 = AddMaterial(document, "M4");
  s.m3 = AddMaterial(document, "M3");
  s.m2 = AddMaterial(document, "M2");
  s.m1 = AddMaterial(document, "M1");
  s.cam = AddKind(document, OBJECT_CAMERA, "Cam", nullptr, -200);
  s.spare = AddKind(document, OBJECT_CAMERA, "Spare", nullptr, 200);
  // The probes on the camera in use start from this choice; Spare exists so that another camera
  // can take over from Cam.
  document->SetActiveCamera(s.cam);
  s.holder = MakeBoxMesh("Holder", 100, 100, 100);
  Append(document, s.holder, nullptr, 0);
  s.holder->MakeTag(TAG_SMOOTHING, 0, nullptr);
  AddTexture(s.holder, s.m1, PROJECTION_CUBIC);
  s.kid1 = MakeBoxMesh("Kid1", 50, 50, 50);
  Append(document, s.kid1, s.holder, 60);
  s.kid1->MakeTag(TAG_SMOOTHING, 0, nullptr);
  AddTexture(s.kid1, s.m2, PROJECTION_FLAT);
  s.kid2 = MakeBoxMesh("Kid2", 30, 30, 30);
  Append(document, s.kid2, s.holder, -60);
  // The key at frame 0 links M2 and the key at frame 10 links M3.
  AddTrack(s.holder, TRACK_TEXTURE, {0, 10}, [&](Key* key, int32_t frame) {
    GetTextureKeyData(key)->material = frame ? s.m3 : s.m2;
  });
  // All three position tracks have keys at frames 0 and 10, so one key has counterparts in the
  // children. Kid2's extra key at 15 is a target and a source for edits that land one key on
  // another.
  AddTrack(s.holder, TRACK_POSITION, {0, 10}, &Positions);
  AddTrack(s.kid1, TRACK_POSITION, {0, 10}, &Positions);
  AddTrack(s.kid2, TRACK_POSITION, {0, 10, 15}, &Positions);
  s.loft = AddKind(document, OBJECT_LOFT_NURBS, "Loft", nullptr, 300);
  AddShape(document, SHAPE_CIRCLE, "Circle", s.loft);
  s.square = AddShape(document, SHAPE_SQUARE, "Square", s.loft);
  AddShape(document, SHAPE_FLOWER, "Flower", s.loft);
  AddTexture(s.loft, s.m3, PROJECTION_UV);
  // Probes that delete the selection without choosing an object first act on Holder and its
  // children because of this.
  document->SetActiveObject(s.holder);
  return s;
}

// Looks only in the first track of the type and its first sequence. Null means that the object has
// no such track. A track without a sequence would be dereferenced as null, which AddTrack rules
// out by inserting one.
Key* KeyAt(SceneObject* object, int32_t type, int32_t frame) {
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() != type) continue;
    Time t;
    return track->GetFirstSequence()->FindKeyAt(t.Set(frame, object->GetDocument()->GetFps()));
  }
  return nullptr;
}

Sequence* SequenceOf(SceneObject* object, int32_t type) {
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() == type) return track->GetFirstSequence();
  }
  return nullptr;
}

Time Frame(Document* document, int32_t frame) {
  Time t;
  return t.Set(frame, document->GetFps());
}

// Makes the object active before its tag, so the probe's command finds both. The object must hold
// a tag of this type.
void ActivateTag(Document* document, SceneObject* object, int32_t type) {
  document->SetActiveObject(object);
  document->SetActiveTag(object, object->GetTag(type));
}

// The position sequences of both children selected in the Time Line, as the
// Time Control edits them together.
void SelectTwoSequences(Document*, LinkScene& s) {
  // The flag is added to those already set, so the sequences keep their other state.
  for (SceneObject* o : {s.kid1, s.kid2}) {
    Sequence* sequence = SequenceOf(o, TRACK_POSITION);
    sequence->SetFlags(sequence->GetFlags() | NODE_SELECTED);
  }
}

// The same with a time curve of five keys in each.
void SelectTwoCurvedSequences(Document* d, LinkScene& s) {
  // Selection comes first because ActiveSequences() is asked for the sequences to give curves to.
  // The curves are made during preparation, so they belong to the scene that undo has to return
  // to.
  SelectTwoSequences(d, s);
  BuildFormulaCurves(ActiveSequences(), "t*t", 5);
}

// An edit on the built scene: what it needs first (not part of the step) and
// the edit itself.
struct Probe {
  // Printed beside the result when a check fails, to tell which row of the table it was.
  const char* name;
  // Must leave exactly one undo step, since Check sends a single Undo and expects the whole edit
  // to be gone.
  std::function<void(Document*, LinkScene&)> edit;
  // Rows that need no preparation leave this out; the empty function is then skipped by Check.
  std::function<void(Document*, LinkScene&)> prepare = nullptr;
};

// Adds to the main window fixture a clipboard and a folder for scene files, and holds the check
// that all the probe tables run through. One fixture serves a whole table, so Check itself has to
// reset the scene between rows.
class UndoLinksTest : public testing::MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this test
    // the lines below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    RegisterEditorCommands();
    FillAllCommandDefaults();
    // The application borrows the fixture's clipboard, so the pointer must be cleared before the
    // fixture is destroyed; TearDown does that.
    GetApplication()->clipboard = &clipboard;
  }

  // The clipboard's contents are freed and the application's pointer to it cleared before the base
  // class takes down what it set up. The application is tested for null here because TearDown also
  // runs after a SetUp that gave up early.
  void TearDown() override {
    clipboard.Free();
    if (Application* application = GetApplication()) application->clipboard = nullptr;
    MainWindowCommandTest::TearDown();
  }

  // A scene file of another document: a camera in use, and a box linking a
  // material named as one of the scene's, and one of its own.
  std::string OtherFile() {
    // The name is the same on each call, so a later call overwrites the earlier file. The folder
    // belongs to the fixture and outlives the document built here.
    const std::string path = folder.Path("other.vlx");
    Document other;
    SceneObject* camera = AllocObject(OBJECT_CAMERA);
    // The camera shares its name with the scene's own camera in use, so the merged file brings a
    // second "Cam" that was also in use.
    camera->SetName("Cam");
    other.InsertObject(camera, nullptr, nullptr, 0);
    other.SetActiveCamera(camera);
    SceneObject* box = MakeBoxMesh("Visitor", 70, 70, 70);
    other.InsertObject(box, nullptr, camera, 0);
    // M1 collides by name with a material of the scene, while Marble does not, so a merge meets
    // both cases in one box.
    Material* namesake = AddMaterial(&other, "M1");
    AddTexture(box, namesake, PROJECTION_FLAT);
    AddTexture(box, AddMaterial(&other, "Marble"), PROJECTION_CUBIC);
    // The stream is a temporary, closed at the end of this statement, so the file is completely
    // written before its path is returned.
    std::ofstream(path, std::ios::binary) << testing::SavedDocumentBytes(&other);
    return path;
  }

  // Order matters: pending events are delivered first so that their effects are in the bytes, then
  // drawing is stopped so that no draw job works on the scene while it is saved. Each snapshot in
  // Check is taken this way, which makes them comparable.
  std::string Settled() {
    DeliverEvents();
    window.StopDrawing();
    return testing::SavedSceneBytes(document);
  }

  // "" when one Undo gives back the scene from before and one Redo the one
  // from after, else what failed.
  std::string Check(const Probe& probe) {
    // Drawing stops before the old scene is deleted, as the draw job could still be reading its
    // objects.
    window.StopDrawing();
    while (SceneObject* object = document->GetFirstObject()) object->Delete(1);
    // Objects go before materials, so no tag or key in the scene is left pointing at a deleted
    // material. Each material is unlinked before its deletion; otherwise the loop would fetch it
    // from the list again.
    while (Material* material = document->GetFirstMaterial()) {
      Material::Remove(material);
      material->Delete(1);
    }
    LinkScene scene = BuildLinkScene(document);
    // Set back for each probe, because several edits pass the current tool mode to DeleteSelection
    // and their result depends on it.
    document->SetToolMode(TOOL_MODE_OBJECT);
    if (probe.prepare) probe.prepare(document, scene);
    UndoBuffer* undo = document->GetUndoBuffer();
    undo->SetDepth(UndoBuffer::kDefaultDepth);
    // Taken after the preparation, so undo is expected to return to the prepared scene and not to
    // the one BuildLinkScene made.
    const std::string before = Settled();
    probe.edit(document, scene);
    const std::string after = Settled();
    // Without this, an edit that does nothing would pass, as undo and redo would trivially match.
    if (after == before) return "the edit changed nothing";
    if (!undo->CanUndo()) return "no undo step";
    // Sent as a window command, the way a user triggers it. An edit recorded as two steps fails
    // here, since one Undo would take back only the second.
    window.Command(command_ids::kUndo);
    if (Settled() != before) return "undo gives back another scene";
    window.Command(command_ids::kRedo);
    if (Settled() != after) return "redo gives back another scene";
    return "";
  }

  Clipboard clipboard;
  test::TempFolder folder{"undo-links"};
};

TEST_F(UndoLinksTest, MaterialListEditsGiveBackEveryLinkAndPlace) {
  const Probe probes[] = {
      {"Delete of a material named by tags and texture keys",
       [](Document* d, LinkScene& s) {
         // M2 is linked from two places, Kid1's texture tag and the frame 0 key of Holder's
         // texture track, and undo must restore both links.
         d->SetActiveMaterial(s.m2);
         DeleteActiveMaterial(d, 0);
       }},
      {"Cut of a material named by a tag and a texture key",
       [](Document* d, LinkScene& s) {
         d->SetActiveMaterial(s.m3);
         DeleteActiveMaterial(d, 1);
       }},
      {"Remove Unused Materials beside one named by texture keys only",
       [](Document* d, LinkScene&) { RemoveUnusedMaterials(d); },
       [](Document*, LinkScene& s) {
         // With both tags gone, M1 has no link left and M2 is named by the frame 0 texture key
         // alone. M4 was unused from the start, and M3 is still held by the loft.
         s.holder->GetTag(TAG_TEXTURE)->Delete(1);
         s.kid1->GetTag(TAG_TEXTURE)->Delete(1);
       }},
      {"Remove Duplicate Materials with links to the duplicates",
       [](Document* d, LinkScene&) { RemoveDuplicateMaterials(d); },
       [](Document* d, LinkScene& s) {
         // The twin is a copy of M1 placed behind M2, and Kid1's tag is moved from M2 to it.
         // Removing duplicates then has a link to deal with, and undo must bring back both the
         // twin and the link.
         Material* twin = s.m1->Clone(0, 0);
         d->InsertMaterial(twin, s.m2, 0);
         static_cast<TextureTagData*>(s.kid1->GetTag(TAG_TEXTURE)->GetData())->material = twin;
       }},
      {"Sort Materials", [](Document* d, LinkScene&) { SortMaterials(d); },
       [](Document* d, LinkScene& s) {
         // Puts M1 behind M3 so that sorting has something to move; a list already in order would
         // make Check report that nothing changed.
         ListNode::Remove(s.m1);
         d->InsertMaterial(s.m1, s.m3, 0);
       }},
      {"a material dragged behind another",
       [](Document* d, LinkScene& s) { MoveMaterial(d, s.m1, s.m3, 0); }},
      {"a material dragged to the end", [](Document* d, LinkScene& s) { MoveMaterial(d, s.m2, s.m4, 0); }},
      {"a material copied behind another",
       [](Document* d, LinkScene& s) { MoveMaterial(d, s.m1, s.m3, 1); }},
  };
  // A failed row is reported and the loop goes on, so one run shows all failing edits of the
  // table.
  for (const Probe& probe : probes) EXPECT_EQ(Check(probe), "") << probe.name;
}

TEST_F(UndoLinksTest, ObjectEditsGiveBackTheCameraInUseAndTheTagsTheyReplace) {
  const Probe probes[] = {
      {"Delete of the camera in use",
       [](Document* d, LinkScene& s) {
         d->SetActiveObject(s.cam);
         DeleteSelection(d, d->GetToolMode());
       }},
      {"another camera taken into use",
       [this](Document* d, LinkScene& s) {
         d->SetActiveObject(s.spare);
         window.Command(command_ids::kCameraObject);
       }},
      {"the editor camera taken into use",
       [this](Document*, LinkScene&) { window.Command(command_ids::kCameraEditor); }},
      {"a Ctrl-copy of the camera in use",
       [](Document* d, LinkScene& s) { MoveObjectInTree(d, s.cam, {nullptr, s.holder}, 1); }},
      {"the camera in use moved into a row",
       [](Document* d, LinkScene& s) { MoveObjectInTree(d, s.cam, {s.holder, nullptr}, 0); }},
      {"the camera in use grouped", [](Document* d, LinkScene& s) { GroupObjects(d, {s.cam, s.holder}); }},
      {"Delete of a loft's middle spline",
       [](Document* d, LinkScene& s) {
         d->SetActiveObject(s.square);
         DeleteSelection(d, d->GetToolMode());
       }},
      {"Delete of a parent with textured children",
       [](Document* d, LinkScene&) { DeleteSelection(d, d->GetToolMode()); }},
      {"Copy Property To Child Objects onto children with a tag of its kind",
       [](Document* d, LinkScene&) { CopyPropertyToChildren(d); },
       [](Document* d, LinkScene& s) { ActivateTag(d, s.holder, TAG_SMOOTHING); }},
      {"Copy Property To Child Objects of a texture tag",
       [](Document* d, LinkScene&) { CopyPropertyToChildren(d); },
       [](Document* d, LinkScene& s) { ActivateTag(d, s.holder, TAG_TEXTURE); }},
      {"Delete Child Object Property",
       [](Document* d, LinkScene&) { DeleteChildProperty(d); },
       [](Document* d, LinkScene& s) { ActivateTag(d, s.holder, TAG_TEXTURE); }},
      {"a tag dragged onto an object holding one of its kind",
       [](Document* d, LinkScene& s) {
         // The source is named by object and tag together with their stamps, all read just before
         // the move. Kid1 already has a smoothing tag, so two objects change in one step: Holder
         // loses a tag and Kid1's is replaced.
         Tag* tag = s.holder->GetTag(TAG_SMOOTHING);
         MoveTagToObject(d, {s.holder, tag, s.holder->GetStamp(), tag->GetStamp()}, s.kid1, nullptr, 0);
       }},
      {"Delete of a polygon object's point tag",
       [](Document* d, LinkScene&) { DeleteActiveTag(d); },
       [](Document* d, LinkScene& s) { ActivateTag(d, s.kid2, TAG_POINT); }},
      {"Delete of a polygon object's quadrangle tag",
       [](Document* d, LinkScene&) { DeleteActiveTag(d); },
       [](Document* d, LinkScene& s) { ActivateTag(d, s.kid2, TAG_QUADRANGLE); }},
      {"a new property replacing the single one of its kind",
       [this](Document* d, LinkScene&) {
         // The answer must be arranged before NewProperty is called, as that call is what opens
         // the dialog.
         testing::WhenDialogOpens([](ValueDialog* dialog) { dialog->SendCommand(1); });
         UndoStepScope step;  // as the Object Manager's command opens it
         NewProperty(d, TAG_DISPLAY, &window);
       },
       [](Document*, LinkScene& s) {
         // The old tag carries a setting of its own, so undo must bring back its contents and not
         // just some tag of the same kind.
         static_cast<DisplayInfo*>(s.holder->MakeTag(TAG_DISPLAY, 0, nullptr)->GetData())->hide_render = 1;
       }},
  };
  for (const Probe& probe : probes) EXPECT_EQ(Check(probe), "") << probe.name;
}

TEST_F(UndoLinksTest, PastesAndMergesTakeBackWhatTheyAdd) {
  const Probe probes[] = {
      {"an object pasted in its own document",
       [this](Document*, LinkScene&) { window.Command(command_ids::kPaste); },
       [this](Document*, LinkScene& s) { clipboard.CopyObject(s.holder); }},
      {"the camera in use pasted",
       [this](Document*, LinkScene&) { window.Command(command_ids::kPaste); },
       [this](Document*, LinkScene& s) { clipboard.CopyObject(s.cam); }},
      {"a material pasted in its own document",
       [this](Document*, LinkScene&) {
         // Goes to the Material Manager's window, whereas the object pastes above go to the main
         // window. The copy is made in the preparation, so only the paste lies between the two
         // snapshots.
         managers->Window(LAYOUT_MATERIAL_MANAGER)->Command(command_ids::kPaste);
       },
       [this](Document*, LinkScene& s) { clipboard.CopyMaterial(s.m1); }},
      {"Load Object of a file with a camera in use and a namesake material",
       [this](Document* d, LinkScene&) { MergeObjectFile(d, OtherFile().c_str(), nullptr); }},
      {"the Material Manager's Load of a file whose objects link its materials",
       [this](Document* d, LinkScene&) { MergeFile(d, nullptr, OtherFile().c_str(), 0, 1); }},
  };
  for (const Probe& probe : probes) EXPECT_EQ(Check(probe), "") << probe.name;
}

TEST_F(UndoLinksTest, TimeLineEditsGiveBackTheKeysTheyReachAcross) {
  const Probe probes[] = {
      {"a key dropped onto a key of another object's sequence",
       [](Document* d, LinkScene& s) {
         // Kid1's key from frame 0 lands on frame 10, where Kid2 already has a key. The step must
         // cover the sequence that loses the key as well as the one whose key is hit.
         DropAnimKey(d, KeyAt(s.kid1, TRACK_POSITION, 0), SequenceOf(s.kid2, TRACK_POSITION), Frame(d, 10), 0, 0);
       }},
      {"a key copied onto a key of another object's sequence",
       [](Document* d, LinkScene& s) {
         // Here the key is copied, so Kid1 keeps its own, and the one at stake is Kid2's key at
         // frame 15.
         DropAnimKey(d, KeyAt(s.kid1, TRACK_POSITION, 10), SequenceOf(s.kid2, TRACK_POSITION), Frame(d, 15), 1, 0);
       }},
      {"a key moved in time onto another",
       [](Document* d, LinkScene& s) { MoveAnimKeyTo(d, KeyAt(s.kid2, TRACK_POSITION, 15), Frame(d, 10), d->GetFps()); }},
      {"a sequence moved to another object's track",
       [](Document* d, LinkScene& s) {
         // Both sequences cover frames 0 to 20, so dropping at frame 30 places the moved one clear
         // of the one already in the track.
         DropAnimSequence(d, SequenceOf(s.kid1, TRACK_POSITION), SequenceOf(s.kid2, TRACK_POSITION)->GetTrack(),
                          Frame(d, 30), 0);
       }},
      {"a track moved to another object",
       [](Document* d, LinkScene& s) {
         // The keys of this track link M2 and M3, so the links must survive the move to Kid1 and
         // the way back.
         DropAnimTrack(d, SequenceOf(s.holder, TRACK_TEXTURE)->GetTrack(), s.kid1, nullptr, 0, 0);
       }},
      {"a sequence scaled until its keys merge",
       [](Document* d, LinkScene& s) {
         // At a factor of 0.05 Kid2's keys at frames 0, 10 and 15 come to 0, 0.5 and 0.75, all
         // within a single frame. Undo has to restore the merged keys with their values and times.
         AnimSelection selection;
         selection.sequence = SequenceOf(s.kid2, TRACK_POSITION);
         ScaleAnimSelection(d, selection, 0.05f);
       }},
      {"Delete Hierarchy of a key shared with the children",
       [](Document* d, LinkScene& s) {
         // Holder, Kid1 and Kid2 each have a position key at frame 10, so naming Holder's key
         // reaches into three sequences.
         AnimSelection selection;
         selection.key = KeyAt(s.holder, TRACK_POSITION, 10);
         DeleteAnimHierarchy(d, selection);
       }},
      {"the Time Control's formula over two selected sequences",
       [](Document* d, LinkScene&) { BuildFormulaCurvesStep(d, ActiveSequences(), "t*t", 5); },
       &SelectTwoSequences},
      {"the Time Control's Linearise over two selected sequences",
       [](Document* d, LinkScene&) { LineariseTimeCurvesStep(d, ActiveSequences()); },
       &SelectTwoCurvedSequences},
      {"the Time Control's New over two selected sequences",
       [](Document* d, LinkScene&) { ClearTimeCurvesStep(d, ActiveSequences()); },
       &SelectTwoCurvedSequences},
      {"Scale Document", [](Document* d, LinkScene&) { ScaleAnimDocument(d, 2.0f); }},
      {"Scale Document until keys merge", [](Document* d, LinkScene&) { ScaleAnimDocument(d, 0.05f); }},
  };
  for (const Probe& probe : probes) EXPECT_EQ(Check(probe), "") << probe.name;
}

}  // namespace undo_links_test
}  // namespace
}  // namespace vorlan
