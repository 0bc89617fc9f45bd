#include "scene/undo/undo_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/tags/tag.h"
#include "scene/tracks/texture_key_base.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace undo_buffer_test {

using testing::TestMaterial;

// Texture keys stand in for the animation's until its texture track lands.
class TestTextureKey : public TextureKeyBase {
 public:
  int32_t GetTrackType() override { return TRACK_TEXTURE; }
  int32_t GetType() override { return TRACK_TEXTURE + 200; }
  void CopyData(Key* destination, RemapTable* table) override {
    data.CopyTo(&static_cast<TestTextureKey*>(destination)->data, table);
  }
  void RemapLinks(RemapTable* table) override { data.RemapLinks(table); }
};

void RegisterTextureKeyTypes() {
  static const bool done = [] {
    using namespace testing;
    TypeRegistry::Register(TRACK_TEXTURE, TYPE_TRACK, 0,
                           reinterpret_cast<void*>(&MakeStandIn<Track, StandInTrack<TRACK_TEXTURE>>));
    TypeRegistry::Register(TRACK_TEXTURE + 100, TYPE_SEQUENCE, 0,
                           reinterpret_cast<void*>(&MakeStandIn<Sequence, StandInSequence<TRACK_TEXTURE>>));
    TypeRegistry::Register(TRACK_TEXTURE + 200, TYPE_KEY, 0,
                           reinterpret_cast<void*>(&MakeStandIn<Key, TestTextureKey>));
    return true;
  }();
  (void)done;
}

// A track that puts its object at x whenever the scene is animated, as long as
// it has a key (tracks write through their keys).
class FollowTrack : public Track {
 public:
  int32_t GetType() override { return TRACK_POSITION; }
  int32_t GetSequenceType() override { return TRACK_POSITION + 100; }
  int32_t GetKeyType() override { return TRACK_POSITION + 200; }
  void Animate(Document*, SceneObject* object, const Time&) override {
    if (HasKey()) object->SetPosition(x, 0, 0);
  }
  bool HasKey() {
    Sequence* sequence = GetFirstSequence();
    return sequence && sequence->GetFirstKey();
  }
  float x = 0;
};

// A track of the type on the object, with a key unless keyless.
template <class Made>
Made* AddTrack(SceneObject* object, bool keyed = true) {
  auto* track = new (0) Made();
  object->InsertTrack(track, 0);
  if (!keyed) return track;
  Sequence* sequence = AllocSequence(track);
  sequence->SetEnd(testing::Seconds(1.0));
  EXPECT_EQ(track->InsertSequence(sequence), 1);
  EXPECT_EQ(sequence->InsertKey(AllocKey(track)), 1);
  return track;
}

class UndoBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterDocumentStandIns();
    testing::RegisterStandInTypes();
    RegisterTextureKeyTypes();
  }

  SceneObject* Add(const char* name, SceneObject* parent = nullptr, SceneObject* after = nullptr) {
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetName(name);
    document.InsertObject(object, parent, after, 0);
    return object;
  }

  TestMaterial* AddMaterial(const char* name, int32_t content) {
    auto* m = static_cast<TestMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    m->SetName(name);
    m->content = content;
    document.InsertMaterial(m, nullptr, 0);
    return m;
  }

  // A texture track with one sequence holding one key that uses the material.
  Track* AddTextureTrack(SceneObject* object, Material* material) {
    Track* track = AllocTrack(TRACK_TEXTURE);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    sequence->SetEnd(testing::Seconds(1.0));
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    Key* key = AllocKey(track);
    GetTextureKeyData(key)->material = material;
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return track;
  }

  static std::vector<std::string> Names(SceneObject* first) {
    std::vector<std::string> names;
    for (SceneObject* o = first; o; o = o->GetNext()) names.push_back(o->GetName());
    return names;
  }

  int32_t UndoCount() {
    int32_t n = 0;
    while (undo->CanUndo()) {
      undo->Undo();
      ++n;
    }
    return n;
  }

  Document document;
  UndoBuffer* undo = document.GetUndoBuffer();
};

TEST_F(UndoBufferTest, DepthDropsTheOldestAndNewEntriesEmptyTheRedoList) {
  SceneObject* cube = Add("Cube");
  for (int32_t i = 0; i < 11; ++i) {
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, cube), 1);
    cube->SetPosition(float(i + 1), 0.0f, 0.0f);
  }
  undo->Undo();
  EXPECT_EQ(cube->GetPosition().x, 10.0f);
  EXPECT_EQ(undo->CanRedo(), 1);
  undo->Redo();
  EXPECT_EQ(cube->GetPosition().x, 11.0f);
  EXPECT_EQ(UndoCount(), 10);
  // The step from 0 to 1 was dropped.
  EXPECT_EQ(cube->GetPosition().x, 1.0f);

  undo->Redo();
  ASSERT_EQ(undo->CanRedo(), 1);
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, cube), 1);
  EXPECT_EQ(undo->CanRedo(), 0);

  EXPECT_EQ(undo->SetDepth(0), 0);
  EXPECT_EQ(undo->SetDepth(101), 0);
  EXPECT_EQ(undo->GetDepth(), 10);
  EXPECT_EQ(undo->CanUndo(), 1);
  undo->Undo();
  ASSERT_EQ(undo->CanRedo(), 1);
  EXPECT_EQ(undo->SetDepth(5), 1);
  EXPECT_EQ(undo->CanUndo(), 0);
  EXPECT_EQ(undo->CanRedo(), 0);
  EXPECT_EQ(undo->GetLastEntry(), nullptr);
  EXPECT_EQ(undo->DiscardLast(), -1);

  // A discarded entry is freed without being applied.
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, cube), 1);
  cube->SetPosition(7.0f, 0.0f, 0.0f);
  EXPECT_EQ(undo->GetLastEntry()->kind, UNDO_OBJECT_DATA);
  EXPECT_EQ(undo->DiscardLast(), -1);
  undo->Undo();
  EXPECT_EQ(cube->GetPosition().x, 7.0f);
}

TEST_F(UndoBufferTest, NullElementsAndElementsWithoutContainerRecordNothing) {
  EXPECT_EQ(undo->AddUndo(UNDO_OBJECT_FULL_R, nullptr), 0);
  Tag* free = AllocTag(TAG_SMOOTHING, 0);
  EXPECT_EQ(undo->AddUndo(UNDO_TAG_DATA, free), 0);
  EXPECT_EQ(undo->AddUndo(99, free), 0);
  EXPECT_EQ(undo->CanUndo(), 0);
  EXPECT_EQ(document.IsChanged(), 0);
  free->Delete(1);
}

TEST_F(UndoBufferTest, KilledObjectReturnsToItsPlaceWithItsSubtree) {
  SceneObject* parent = Add("Parent");
  SceneObject* a = Add("A", parent);
  SceneObject* b = Add("B", nullptr, a);
  Add("C", nullptr, b);
  SceneObject* b1 = Add("B1", b);
  ASSERT_NE(b->MakeTag(TAG_SMOOTHING, 0, nullptr), nullptr);
  testing::TestMaterial* wood = AddMaterial("Wood", 1);
  ASSERT_EQ(b1->SetTextureMaterial(wood), 1);
  AddTextureTrack(b, wood);
  const Stamp bStamp = b->GetStamp();
  const Stamp b1Stamp = b1->GetStamp();
  document.SetActiveObject(a);

  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_KILL, b), 1);
  b->Delete(1);
  document.SetActiveObject(parent);
  EXPECT_EQ(Names(parent->GetDown()), (std::vector<std::string>{"A", "C"}));

  undo->Undo();
  EXPECT_EQ(Names(parent->GetDown()), (std::vector<std::string>{"A", "B", "C"}));
  SceneObject* restored = FindObjectByStamp(&document, bStamp);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetUp(), parent);
  ASSERT_NE(restored->GetDown(), nullptr);
  EXPECT_EQ(StampEqual(restored->GetDown()->GetStamp(), b1Stamp), 1);
  EXPECT_NE(restored->GetTag(TAG_SMOOTHING), nullptr);
  EXPECT_EQ(restored->GetDown()->GetTextureMaterial(0), wood);
  ASSERT_NE(restored->GetFirstTrack(), nullptr);
  EXPECT_EQ(GetTextureKeyData(restored->GetFirstTrack()->GetFirstSequence()->GetFirstKey())->material, wood);
  EXPECT_EQ(document.GetActiveObject(), a);
  EXPECT_EQ(parent->GetFlags() & NODE_ACTIVE_OBJECT, 0);

  undo->Redo();
  EXPECT_EQ(FindObjectByStamp(&document, bStamp), nullptr);
  EXPECT_EQ(Names(parent->GetDown()), (std::vector<std::string>{"A", "C"}));
  undo->Undo();
  EXPECT_EQ(Names(parent->GetDown()), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(UndoBufferTest, UndoingACreatedObjectDeletesItAndReactivatesTheFormerActive) {
  SceneObject* a = Add("A");
  document.SetActiveObject(a);
  SceneObject* made = Add("Made");
  const Stamp madeStamp = made->GetStamp();
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_NEW, made), 1);
  document.SetActiveObject(made);

  undo->Undo();
  EXPECT_EQ(FindObjectByStamp(&document, madeStamp), nullptr);
  EXPECT_EQ(document.GetActiveObject(), a);
  EXPECT_EQ(Names(document.GetFirstObject()), (std::vector<std::string>{"A"}));

  undo->Redo();
  EXPECT_NE(FindObjectByStamp(&document, madeStamp), nullptr);
}

// One command moving, deleting and creating objects: a single undo takes all of
// it back in reverse order and a single redo does it again.
TEST_F(UndoBufferTest, AStepsEntriesUndoAndRedoAsOne) {
  SceneObject* group = Add("Group");
  SceneObject* a = Add("A", group);
  SceneObject* b = Add("B", nullptr, a);
  document.SetActiveObject(group);
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, group), 1);  // an older step stays apart
  {
    UndoStepScope step;
    UndoStepScope inner;  // nested steps are one
    SceneObject* after = group;
    for (SceneObject* child : {a, b}) {
      ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, child), 1);
      child->Unlink();
      child->InsertAfter(after);
      after = child;
    }
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_KILL, group), 1);
    EXPECT_EQ(undo->GetLastEntry()->kind, UNDO_OBJECT_KILL);  // the newest of the step
    group->Delete(1);
  }
  ASSERT_EQ(Names(document.GetFirstObject()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(document.GetActiveObject(), nullptr);

  undo->Undo();
  ASSERT_EQ(Names(document.GetFirstObject()), (std::vector<std::string>{"Group"}));
  EXPECT_EQ(Names(document.GetFirstObject()->GetDown()), (std::vector<std::string>{"A", "B"}));
  EXPECT_STREQ(document.GetActiveObject()->GetName(), "Group");
  EXPECT_EQ(undo->CanUndo(), 1);
  undo->Redo();
  EXPECT_EQ(Names(document.GetFirstObject()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(undo->CanRedo(), 0);
  undo->Undo();
  undo->Undo();
  EXPECT_EQ(undo->CanUndo(), 0);
  EXPECT_FALSE(document.IsChanged());
}

TEST_F(UndoBufferTest, InsideAStepDiscardUndoAndDepthWorkOnWholeEntries) {
  undo->SetDepth(2);
  SceneObject* a = Add("A");
  SceneObject* b = Add("B");
  {
    UndoStepScope step;
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, a), 1);
    a->SetName("A1");
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, b), 1);
    // A cancelled part drops only its own entry, and the document's state.
    const uint64_t before = undo->GetLastEntry()->serialBefore;
    undo->DiscardLast();
    EXPECT_EQ(document.GetChangeSerial(), before);
    EXPECT_EQ(undo->GetLastEntry()->kind, UNDO_OBJECT_DATA);
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, b), 1);
    b->SetName("B1");
    // Undone inside the step, the next entry stands apart.
    undo->Undo();
    EXPECT_STREQ(a->GetName(), "A");
    EXPECT_STREQ(b->GetName(), "B");
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, a), 1);
    a->SetName("A2");
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, b), 1);
    b->SetName("B2");
  }
  {
    UndoStepScope step;
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, a), 1);
    a->SetName("A3");
  }
  // Depth 2 holds both steps, whatever their entries.
  EXPECT_EQ(UndoCount(), 2);
  EXPECT_STREQ(a->GetName(), "A");
  EXPECT_STREQ(b->GetName(), "B");
}

TEST_F(UndoBufferTest, ObjectKindsPutTheRecordedStateBack) {
  SceneObject* parent = Add("Parent");
  SceneObject* a = Add("A", parent);
  SceneObject* b = Add("B", nullptr, a);
  SceneObject* other = Add("Other");

  // Kind 2: the copy takes the live object's place and its current children.
  const Stamp parentStamp = parent->GetStamp();
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_FULL, parent), 1);
  parent->SetName("Renamed");
  SceneObject* late = Add("Late", parent);
  undo->Undo();
  SceneObject* back = FindObjectByStamp(&document, parentStamp);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetName(), "Parent");
  EXPECT_EQ(Names(back->GetDown()), (std::vector<std::string>{"Late", "A", "B"}));
  EXPECT_EQ(late->GetUp(), back);

  // Kind 4: base data of the whole subtree, and the object back in its place.
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA_R, back), 1);
  a->SetPosition(5.0f, 0.0f, 0.0f);
  b->SetRotation(1.0f, 0.0f, 0.0f);
  back->Unlink();
  back->InsertUnder(other);
  undo->Undo();
  EXPECT_EQ(a->GetPosition().x, 0.0f);
  EXPECT_EQ(b->GetRotation().x, 0.0f);
  EXPECT_EQ(back->GetUp(), nullptr);
  EXPECT_EQ(other->GetDown(), nullptr);

  // Kind 3 refuses to put an object under its own descendant.
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, a), 1);
  a->Unlink();
  a->InsertUnder(other);
  back->Unlink();
  back->InsertUnder(a);
  undo->Undo();
  EXPECT_EQ(a->GetUp(), nullptr);
  EXPECT_EQ(back->GetUp(), a);
}

TEST_F(UndoBufferTest, MaterialUndoRepointsTextureLinksByStamp) {
  TestMaterial* wood = AddMaterial("Wood", 1);
  SceneObject* x = Add("X");
  SceneObject* y = Add("Y");
  ASSERT_EQ(x->SetTextureMaterial(wood), 1);
  ASSERT_EQ(y->SetTextureMaterial(wood), 1);
  const Stamp woodStamp = wood->GetStamp();
  const Material* const replaced = wood;

  // The tag's copy outlives the material it links to.
  ASSERT_EQ(undo->AddUndo(UNDO_TAG_DATA, x->GetTag(TAG_TEXTURE)), 1);
  ASSERT_EQ(undo->AddUndo(UNDO_MATERIAL_DATA, wood), 1);
  wood->content = 2;
  undo->Undo();
  auto* restored = static_cast<TestMaterial*>(FindMaterialByStamp(&document, woodStamp));
  ASSERT_NE(restored, nullptr);
  EXPECT_NE(static_cast<const Material*>(restored), replaced);
  EXPECT_EQ(restored->content, 1);
  EXPECT_EQ(document.GetFirstMaterial(), restored);
  EXPECT_EQ(restored->GetNext(), nullptr);
  EXPECT_EQ(x->GetTextureMaterial(0), restored);
  EXPECT_EQ(y->GetTextureMaterial(0), restored);

  undo->Undo();
  EXPECT_EQ(x->GetTextureMaterial(0), restored);
}

TEST_F(UndoBufferTest, KilledMaterialAndTrackReturnWithTheirLinks) {
  TestMaterial* wood = AddMaterial("Wood", 1);
  SceneObject* x = Add("X");
  Track* track = AddTextureTrack(x, wood);
  const Stamp trackStamp = track->GetStamp();
  ASSERT_EQ(undo->AddUndo(UNDO_TRACK_KILL, track), 1);
  track->Delete(1);
  ASSERT_EQ(undo->AddUndo(UNDO_MATERIAL_KILL, wood), 1);
  Material::Remove(wood);
  wood->Delete(1);

  undo->Undo();
  Material* back = document.GetFirstMaterial();
  ASSERT_NE(back, nullptr);
  undo->Undo();
  Track* restored = FindTrackByStamp(&document, trackStamp);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetObject(), x);
  EXPECT_EQ(GetTextureKeyData(restored->GetFirstSequence()->GetFirstKey())->material, back);

  undo->Redo();
  EXPECT_EQ(FindTrackByStamp(&document, trackStamp), nullptr);
}

// A links entry recorded before a material goes: undo points every tag and
// key that linked it (also as the material a key blends towards) at the
// material again, redo drops the links again; what never linked it stays.
TEST_F(UndoBufferTest, LinksEntryGivesBackTheLinksOfADeletedMaterial) {
  TestMaterial* wood = AddMaterial("Wood", 1);
  TestMaterial* stone = AddMaterial("Stone", 2);
  SceneObject* x = Add("X");
  SceneObject* y = Add("Y", x);
  TextureTagData* onX = x->AddTextureTag();
  TextureTagData* other = x->AddTextureTag();
  TextureTagData* onY = y->AddTextureTag();
  onX->material = onY->material = wood;
  other->material = stone;
  TextureTagData* key = GetTextureKeyData(AddTextureTrack(y, stone)->GetFirstSequence()->GetFirstKey());
  key->next_material = wood;

  // Nothing links Glass: no entry.
  TestMaterial* glass = AddMaterial("Glass", 3);
  EXPECT_EQ(undo->AddMaterialLinksUndo({glass}), 1);
  EXPECT_FALSE(undo->CanUndo());

  const Stamp woodStamp = wood->GetStamp();
  {
    UndoStepScope step;
    ASSERT_EQ(undo->AddMaterialLinksUndo({wood}), 1);
    ASSERT_EQ(undo->AddUndo(UNDO_MATERIAL_KILL, wood), 1);
    Material::Remove(wood);
    wood->Delete(1);
  }
  ASSERT_EQ(onX->material, nullptr);
  ASSERT_EQ(key->next_material, nullptr);
  auto linkedBack = [&] {
    Material* back = FindMaterialByStamp(&document, woodStamp);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(onX->material, back);
    EXPECT_EQ(onY->material, back);
    EXPECT_EQ(key->next_material, back);
    EXPECT_EQ(key->material, stone);
    EXPECT_EQ(other->material, stone);
    EXPECT_FALSE(undo->CanUndo());
  };
  undo->Undo();
  linkedBack();
  undo->Redo();
  EXPECT_EQ(FindMaterialByStamp(&document, woodStamp), nullptr);
  EXPECT_EQ(onY->material, nullptr);
  EXPECT_EQ(key->next_material, nullptr);
  EXPECT_EQ(other->material, stone);
  undo->Undo();
  linkedBack();
}

TEST_F(UndoBufferTest, ChangedMarkKeepsTheSavePoint) {
  SceneObject* cube = Add("Cube");
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, cube), 1);
  EXPECT_EQ(document.IsChanged(), 1);
  document.ClearChanged();
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, cube), 1);
  undo->Undo();
  EXPECT_EQ(document.IsChanged(), 0);
  undo->Undo();
  EXPECT_EQ(document.IsChanged(), 1);
  undo->Redo();
  EXPECT_EQ(document.IsChanged(), 0);
  undo->Redo();
  EXPECT_EQ(document.IsChanged(), 1);

  // Dropped entries never bring the first state back.
  Document small;
  SceneObject* ball = AllocObject(OBJECT_POLYGON);
  small.InsertObject(ball, nullptr, nullptr, 0);
  UndoBuffer* history = small.GetUndoBuffer();
  ASSERT_EQ(history->SetDepth(2), 1);
  for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(history->AddUndo(UNDO_OBJECT_DATA, ball), 1);
  for (int32_t i = 0; i < 3; ++i) history->Undo();
  EXPECT_EQ(small.IsChanged(), 1);

  // Without drops or saves, undoing everything leaves the document unchanged.
  Document fresh;
  SceneObject* cone = AllocObject(OBJECT_POLYGON);
  fresh.InsertObject(cone, nullptr, nullptr, 0);
  ASSERT_EQ(fresh.GetUndoBuffer()->AddUndo(UNDO_OBJECT_DATA, cone), 1);
  ASSERT_EQ(fresh.GetUndoBuffer()->AddUndo(UNDO_OBJECT_DATA, cone), 1);
  fresh.GetUndoBuffer()->Undo();
  fresh.GetUndoBuffer()->Undo();
  EXPECT_EQ(fresh.IsChanged(), 0);
  fresh.GetUndoBuffer()->Redo();
  EXPECT_EQ(fresh.IsChanged(), 1);

  // A change marked without an entry is not undone, so undoing cannot reach the
  // saved state any more.
  fresh.GetUndoBuffer()->Undo();
  ASSERT_EQ(fresh.IsChanged(), 0);
  ASSERT_EQ(fresh.GetUndoBuffer()->AddUndo(UNDO_OBJECT_DATA, cone), 1);
  fresh.SetChanged();
  fresh.GetUndoBuffer()->Undo();
  EXPECT_EQ(fresh.IsChanged(), 1);
  fresh.GetUndoBuffer()->Redo();
  EXPECT_EQ(fresh.IsChanged(), 1);
}

TEST_F(UndoBufferTest, ViewStepRestoresZoomOffsetAndCamera) {
  ASSERT_EQ(document.CreateDefaultCamera(), 1);
  SceneObject* camera = document.GetActiveCamera();
  const Vector position = camera->GetPosition();
  ASSERT_EQ(undo->AddUndo(kUndoView, &document), 1);
  EXPECT_EQ(undo->GetLastEntry()->kind, kUndoView);
  document.GetViewState()->SetZoom(3.0f);
  document.GetViewState()->SetViewOffset(1.0f, 2.0f, 3.0f);
  camera->SetPosition(0.0f, 0.0f, 0.0f);
  camera->SetRotation(0.5f, 0.0f, 0.0f);
  SetCameraFocalLength(camera, 80.0f);

  undo->Undo();
  Vector offset;
  EXPECT_EQ(document.GetViewState()->GetZoom(), 1.0f);
  EXPECT_EQ(Vector::AnyDiffers(document.GetViewState()->GetViewOffset(offset), 0.0f), 0);
  EXPECT_EQ(camera->GetPosition().x, position.x);
  EXPECT_FLOAT_EQ(camera->GetRotation().x, float(0.7853982));
  EXPECT_EQ(GetCameraFocalLength(camera), 50.0f);

  undo->Redo();
  EXPECT_EQ(document.GetViewState()->GetZoom(), 3.0f);
  EXPECT_EQ(GetCameraFocalLength(camera), 80.0f);

  // Moves of the editor's camera, outside the tree, are undone in place.
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, camera), 1);
  camera->SetPosition(9.0f, 9.0f, 9.0f);
  undo->Undo();
  EXPECT_EQ(camera->GetPosition().x, 0.0f);
  EXPECT_EQ(document.GetDefaultCamera(), camera);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_FULL_R, camera), 1);
  SetCameraFocalLength(camera, 20.0f);
  undo->Undo();
  EXPECT_EQ(GetCameraFocalLength(camera), 80.0f);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
}

TEST_F(UndoBufferTest, ActivatingATagIsUndoneToTheFormerActiveObject) {
  SceneObject* a = Add("A");
  SceneObject* b = Add("B");
  Tag* tag = b->MakeTag(TAG_SMOOTHING, 0, nullptr);
  document.SetActiveObject(a);
  document.SetActiveTag(b, tag);
  EXPECT_EQ(document.GetActiveObject(), b);
  ASSERT_EQ(undo->CanUndo(), 1);
  undo->Undo();
  EXPECT_EQ(document.GetActiveObject(), a);
  EXPECT_EQ(b->GetFlags() & NODE_ACTIVE_OBJECT, 0);
  undo->Redo();
  EXPECT_EQ(document.GetActiveObject(), b);
}

TEST_F(UndoBufferTest, TagKeyAndSequenceStepsFindTheirContainers) {
  TestMaterial* wood = AddMaterial("Wood", 1);
  SceneObject* x = Add("X");
  Track* track = AddTextureTrack(x, wood);
  Sequence* sequence = track->GetFirstSequence();
  Key* key = sequence->GetFirstKey();
  const Stamp keyStamp = key->GetStamp();
  const Stamp sequenceStamp = sequence->GetStamp();

  ASSERT_EQ(undo->AddUndo(UNDO_KEY_DATA, key), 1);
  GetTextureKeyData(key)->off_x = 0.5f;
  undo->Undo();
  Key* back = FindKeyByStamp(&document, keyStamp);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(GetTextureKeyData(back)->off_x, 0.0f);
  EXPECT_EQ(GetTextureKeyData(back)->material, wood);

  ASSERT_EQ(undo->AddUndo(UNDO_SEQUENCE_KILL, sequence), 1);
  sequence->Delete(1);
  EXPECT_EQ(track->GetFirstSequence(), nullptr);
  undo->Undo();
  ASSERT_NE(track->GetFirstSequence(), nullptr);
  EXPECT_EQ(StampEqual(track->GetFirstSequence()->GetStamp(), sequenceStamp), 1);

  // Without its object the tag entry is consumed and nothing happens.
  Tag* smoothing = x->MakeTag(TAG_SMOOTHING, 0, nullptr);
  const Stamp tagStamp = smoothing->GetStamp();
  ASSERT_EQ(undo->AddUndo(UNDO_TAG_KILL, smoothing), 1);
  x->Delete(1);
  undo->Undo();
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(FindTagByStamp(&document, tagStamp), nullptr);
  // Redoing the deletion finds no tag, so nothing can be undone again.
  undo->Redo();
  EXPECT_EQ(undo->CanUndo(), 0);
  EXPECT_EQ(undo->CanRedo(), 0);
}

// Selection tags are made anew whenever the object becomes active or stops
// being it, and caches on every update: a tag whose recorded predecessor is
// gone at undo goes after as many other tags as stood before it. Tag types:
// S selection, B and C smoothing (C made anew like a cache), T the tag
// undone, P protection.
TEST_F(UndoBufferTest, TagReturnsToItsPlaceWhateverBecameOfTheTagsMadeAnewBeforeIt) {
  const struct {
    const char* name;
    std::string tags;  // as recorded, first to last
    std::function<void(SceneObject*)> between;
    std::string expected;
  } cases[] = {
      {"selection first, inactive at undo", "STP", [](SceneObject* o) { o->KillTag(TAG_POINT_SELECTION, 0); },
       "TP"},
      {"selection first, active again at undo", "STP",
       [](SceneObject* o) {
         o->KillTag(TAG_POINT_SELECTION, 0);
         o->MakeTag(TAG_POINT_SELECTION, 0, nullptr);
       },
       "STP"},
      {"a tag before the selection, inactive at undo", "BSTP",
       [](SceneObject* o) { o->KillTag(TAG_POINT_SELECTION, 0); }, "BTP"},
      {"a tag before the selection, active again at undo", "BSTP",
       [](SceneObject* o) {
         o->KillTag(TAG_POINT_SELECTION, 0);
         o->MakeTag(TAG_POINT_SELECTION, 0, o->GetFirstTag());
       },
       "BSTP"},
      {"the predecessor made anew in its place", "SCTP",
       [](SceneObject* o) {
         o->KillTag(TAG_SMOOTHING, 0);
         o->MakeTag(TAG_SMOOTHING, 0, o->GetFirstTag());
       },
       "SCTP"},
  };
  auto types = [](SceneObject* o) {
    std::string text;
    for (Tag* t = o->GetFirstTag(); t; t = t->GetNext()) {
      const int32_t type = t->GetType();
      text += type == TAG_POINT_SELECTION ? 'S' : type == TAG_TEXTURE ? 'T' : type == TAG_PROTECTION ? 'P' : 'B';
    }
    return text;
  };
  const std::map<char, int32_t> typeOf = {
      {'S', TAG_POINT_SELECTION}, {'B', TAG_SMOOTHING}, {'C', TAG_SMOOTHING}, {'T', TAG_TEXTURE}, {'P', TAG_PROTECTION}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* object = Add("Object");
    Tag* last = nullptr;
    Tag* undone = nullptr;
    for (char kind : c.tags) {
      last = object->MakeTag(typeOf.at(kind), 0, last);
      if (kind == 'T') undone = last;
    }
    const Stamp stamp = undone->GetStamp();
    ASSERT_EQ(undo->AddUndo(UNDO_TAG_DATA, undone), 1);
    static_cast<TextureTagData*>(undone->GetData())->off_x = 0.5f;
    c.between(object);
    undo->Undo();
    auto expected = c.expected;
    std::replace(expected.begin(), expected.end(), 'C', 'B');
    EXPECT_EQ(types(object), expected);
    Tag* back = FindTagByStamp(&document, stamp);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<TextureTagData*>(back->GetData())->off_x, 0.0f);
    undo->Redo();
    EXPECT_EQ(types(object), expected);
    object->Delete(1);
  }
}

// Grouping many objects is a step of a data entry each; deleting the group one
// kill entry whose copy holds them all, each textured with a material of its
// own. Undo and redo find objects and materials without a walk per entry.
TEST_F(UndoBufferTest, StepsOfManyObjectsUndoInLookupWorkGrowingWithThem) {
  auto work = [&](int32_t count) {
    Document scene;
    UndoBuffer* buffer = scene.GetUndoBuffer();
    std::vector<SceneObject*> objects;
    SceneObject* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
      SceneObject* object = AllocObject(OBJECT_POLYGON);
      object->SetName(("O" + std::to_string(i)).c_str());
      scene.InsertObject(object, nullptr, last, 0);
      auto* m = static_cast<TestMaterial*>(AllocMaterial(MATERIAL_STANDARD));
      m->content = i;
      scene.InsertMaterial(m, nullptr, 0);
      AddTextureTrack(object, m);
      objects.push_back(last = object);
    }
    SceneObject* group = AllocObject(OBJECT_POLYGON);
    group->SetName("Group");
    const int64_t before = GetStampLookupWork();
    {
      UndoStepScope step;
      EXPECT_EQ(buffer->AddUndo(UNDO_OBJECT_NEW, group), 1);
      scene.InsertObject(group, nullptr, nullptr, 0);
      SceneObject* previous = nullptr;
      for (SceneObject* object : objects) {
        EXPECT_EQ(buffer->AddUndo(UNDO_OBJECT_DATA, object), 1);
        object->Unlink();
        if (previous) object->InsertAfter(previous);
        else object->InsertUnder(group);
        previous = object;
      }
    }
    buffer->Undo();
    EXPECT_EQ(int32_t(Names(scene.GetFirstObject()).size()), count);
    buffer->Redo();
    // The group came back as a copy under its stamp.
    group = scene.GetFirstObject();
    EXPECT_STREQ(group->GetName(), "Group");
    EXPECT_EQ(int32_t(Names(group->GetDown()).size()), count);
    EXPECT_EQ(buffer->AddUndo(UNDO_OBJECT_KILL, group), 1);
    group->Delete(1);
    buffer->Undo();
    SceneObject* back = scene.GetFirstObject();
    EXPECT_EQ(int32_t(Names(back->GetDown()).size()), count);
    SceneObject* lastBack = static_cast<SceneObject*>(back->GetLastChild());
    Key* key = lastBack->GetFirstTrack()->GetFirstSequence()->GetFirstKey();
    EXPECT_EQ(static_cast<TestMaterial*>(GetTextureKeyData(key)->material)->content, count - 1);
    return GetStampLookupWork() - before;
  };
  const int64_t small = work(1000), large = work(2000);
  EXPECT_LE(large, 64 * 2000);
  EXPECT_LE(large, 2 * small + 256) << small << " " << large;
}

// What animating again after an edit moves joins the edit's step when the step
// asks for it, so undo gives back a place set by hand; at a new time nothing
// joins.
TEST_F(UndoBufferTest, AnimatingAgainJoinsTheStepThatAskedForIt) {
  SceneObject* moved = Add("Moved");
  SceneObject* edited = Add("Edited");
  auto* track = AddTrack<FollowTrack>(moved);
  moved->SetPosition(5, 0, 0);
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, edited), 1);
  edited->SetName("Renamed");
  document.SetChanged();  // as many commands do after recording
  track->x = 7;
  undo->JoinAnimation();
  undo->AnimateAgain();
  EXPECT_EQ(moved->GetPosition().x, 7);
  undo->Undo();
  EXPECT_EQ(moved->GetPosition().x, 5);
  EXPECT_STREQ(edited->GetName(), "Edited");
  EXPECT_FALSE(undo->CanUndo());
  undo->Redo();
  EXPECT_EQ(moved->GetPosition().x, 7);
  EXPECT_STREQ(edited->GetName(), "Renamed");

  // An animation at another time than the edit's takes nothing into its step.
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, edited), 1);
  edited->SetName("Again");
  undo->JoinAnimation();
  document.SetTime(testing::Seconds(1.0), 0, 0, 0, 0);
  track->x = 9;
  undo->AnimateAgain();
  undo->Undo();
  EXPECT_EQ(moved->GetPosition().x, 9);
  EXPECT_STREQ(edited->GetName(), "Renamed");

  // A hand move, which does not ask, then animating again: the move back is a
  // step of its own, so undo passes the place set by hand. A request after an
  // undo has no step to join.
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, moved), 1);
  moved->SetPosition(3, 0, 0);
  undo->AnimateAgain();
  EXPECT_EQ(moved->GetPosition().x, 9);
  undo->Undo();
  EXPECT_EQ(moved->GetPosition().x, 3);
  undo->Undo();
  EXPECT_EQ(moved->GetPosition().x, 9);
  undo->Redo();
  undo->Redo();
  EXPECT_EQ(moved->GetPosition().x, 9);
  // Nothing moves: no step.
  undo->AnimateAgain();
  undo->Undo();
  EXPECT_EQ(moved->GetPosition().x, 3);
  undo->JoinAnimation();
  undo->AnimateAgain();
  EXPECT_EQ(moved->GetPosition().x, 9);
  undo->Undo();
  EXPECT_EQ(moved->GetPosition().x, 3);
}

// Animating again after each edit copies only the objects whose tracks can
// write: tracks without keys and visibility tracks write nothing.
TEST_F(UndoBufferTest, AnimatingAgainCopiesOnlyObjectsItsTracksCanWrite) {
  constexpr int32_t kEach = 20;
  std::vector<SceneObject*> keyed;
  for (int32_t i = 0; i < kEach; ++i) {
    keyed.push_back(Add("Keyed"));
    AddTrack<FollowTrack>(keyed.back())->x = 4;
    AddTrack<FollowTrack>(Add("Keyless"), false);
    AddTrack<testing::StandInTrack<TRACK_VISIBILITY>>(Add("Visibility"));
    Add("Plain");
  }
  SceneObject* edited = Add("Edited");
  ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, edited), 1);
  edited->SetName("Renamed");
  const int64_t before = undo->GetAnimateCopies();
  undo->JoinAnimation();
  undo->AnimateAgain();
  EXPECT_EQ(undo->GetAnimateCopies() - before, kEach);
  // What the keyed tracks moved joined the edit's step all the same.
  for (SceneObject* o : keyed) EXPECT_EQ(o->GetPosition().x, 4);
  undo->Undo();
  for (SceneObject* o : keyed) EXPECT_EQ(o->GetPosition().x, 0);
  EXPECT_STREQ(edited->GetName(), "Edited");
  EXPECT_FALSE(undo->CanUndo());
}

}  // namespace undo_buffer_test
}  // namespace
}  // namespace vorlan
