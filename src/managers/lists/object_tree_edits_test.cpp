// The Object Manager's tree and tag edits called without a window: the
// places a dropped object goes to, the copy, the unfolded new parent, the
// world position kept, grouping and expanding, and tags moved between objects.
#include "managers/lists/object_tree_edits.h"

#include "managers/lists/object_manager_test_support.h"
#include "platform/math/matrix.h"

namespace vorlan {
namespace {
namespace object_tree_edits_test {

using testing::ObjectManagerTest;

// The fixture's window is never opened here.
class ObjectTreeEditsTest : public ObjectManagerTest {
 protected:
  static Matrix Global(SceneObject* object) {
    Matrix m;
    object->GetGlobalMatrix(m);
    return m;
  }
};

TEST_F(ObjectTreeEditsTest, AnObjectGoesToItsPlaceKeepingTheWorldAndUnfoldsTheParent) {
  struct Case {
    const char* parent;  // "" for none
    const char* after;
    int32_t copy;
    const char* tree;
    int32_t undoKind;
  } cases[] = {
      {"B", "", 0, "A B(M B1) C", UNDO_OBJECT_DATA},  {"", "C", 0, "A B(B1) C M", UNDO_OBJECT_DATA},
      {"", "", 0, "M A B(B1) C", UNDO_OBJECT_DATA},   {"", "B1", 1, "A(M) B(B1 M) C", UNDO_OBJECT_NEW},
      {"", "M", 0, "A(M) B(B1) C", 0},                {"", "M", 1, "A(M M) B(B1) C", UNDO_OBJECT_NEW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + "/" + c.after + " copy " + std::to_string(c.copy));
    while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
    document->GetUndoBuffer()->SetDepth(document->GetUndoBuffer()->GetDepth());
    SceneObject* a = Add("A");
    a->SetPosition(5, 0, 0);
    a->SetRotation(0.3f, 0.2f, 0.1f);
    SceneObject* b = Add("B");
    b->SetScale(2, 2, 2);
    Add("B1", b);
    Add("C");
    SceneObject* m = Add("M", a);
    m->SetPosition(1, 2, 3);
    const Matrix before = Global(m);
    TreePlace place;
    place.parent = c.parent[0] ? document->FindObject(c.parent) : nullptr;
    place.after = c.after[0] ? document->FindObject(c.after) : nullptr;
    // "after M" names the M under A, before it moves.
    if (c.after[0] == 'M') place.after = m;
    InitEventList();
    EXPECT_EQ(MoveObjectInTree(document, m, place, c.copy), c.undoKind ? 1 : 0);
    EXPECT_EQ(Tree(), c.tree);
    EXPECT_EQ(LastUndoKind(), c.undoKind);
    if (!c.undoKind) continue;
    SceneObject* placed = document->GetActiveObject();
    ASSERT_NE(placed, nullptr);
    testing::ExpectMatrixNear(Global(placed), before);
    EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
    if (place.parent) {
      EXPECT_TRUE(place.parent->GetFlags() & NODE_EXPANDED_MANAGER);
    }
  }
}

TEST_F(ObjectTreeEditsTest, GroupingTakesSubtreesOnceUnfoldedAndExpandingNeedsChildren) {
  SceneObject* parent = Add("Parent");
  SceneObject* child = Add("Child", parent);
  SceneObject* other = Add("Other");
  Add("Outside");
  parent->SetPosition(4, 0, 0);
  other->SetPosition(0, 8, 0);
  const Matrix childBefore = Global(child);
  EXPECT_EQ(GroupObjects(document, {}), 0);
  EXPECT_EQ(GroupObjects(document, {parent, child, other}), 1);
  EXPECT_EQ(Tree(), "Object group(Parent(Child) Other) Outside");
  SceneObject* group = document->GetFirstObject();
  EXPECT_EQ(document->GetActiveObject(), group);
  EXPECT_TRUE(group->GetFlags() & NODE_EXPANDED_MANAGER);
  EXPECT_NEAR(group->GetPosition().x, 2.0f, 1e-5f);
  EXPECT_NEAR(group->GetPosition().y, 4.0f, 1e-5f);
  testing::ExpectMatrixNear(Global(child), childBefore);

  document->SetActiveObject(document->FindObject("Outside"));
  EXPECT_EQ(ExpandObjectGroup(document), kTreeEditNoTarget);
  document->SetActiveObject(group);
  EXPECT_EQ(ExpandObjectGroup(document), 1);
  EXPECT_EQ(Tree(), "Parent(Child) Other Outside");
  testing::ExpectMatrixNear(Global(child), childBefore);
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_KILL);

  // The active object's row shows: every ancestor opens.
  document->SetActiveObject(child);
  parent->ClearFlag(NODE_EXPANDED_MANAGER);
  EXPECT_EQ(OpenActiveObjectRow(document), 1);
  EXPECT_TRUE(parent->GetFlags() & NODE_EXPANDED_MANAGER);
}

// Search Active Object opens rows, whose fold state the scene keeps: one undo
// folds them again, rows that were open stay so, and nothing to open records
// nothing.
TEST_F(ObjectTreeEditsTest, OpeningTheActiveObjectsRowIsOneUndoStep) {
  SceneObject* top = Add("Top");
  SceneObject* middle = Add("Middle", top);
  SceneObject* deep = Add("Deep", middle);
  top->SetFlag(NODE_EXPANDED_MANAGER);
  document->SetActiveObject(deep);
  UndoBuffer* undo = document->GetUndoBuffer();
  undo->SetDepth(undo->GetDepth());
  ASSERT_EQ(OpenActiveObjectRow(document), 1);
  EXPECT_TRUE(middle->GetFlags() & NODE_EXPANDED_MANAGER);
  ASSERT_TRUE(undo->CanUndo());
  undo->Undo();
  EXPECT_FALSE(undo->CanUndo());
  middle = document->FindObject("Middle");
  EXPECT_FALSE(middle->GetFlags() & NODE_EXPANDED_MANAGER);
  EXPECT_TRUE(document->FindObject("Top")->GetFlags() & NODE_EXPANDED_MANAGER);
  undo->Redo();
  EXPECT_TRUE(document->FindObject("Middle")->GetFlags() & NODE_EXPANDED_MANAGER);
  undo->SetDepth(undo->GetDepth());
  EXPECT_EQ(OpenActiveObjectRow(document), 1);
  EXPECT_FALSE(undo->CanUndo());
}

// Grouping every object of a big level (Select All, Group Objects) looks at
// each object and its parents once, not at every object taken before it.
TEST_F(ObjectTreeEditsTest, GroupingManyObjectsTakesWorkGrowingWithThem) {
  auto work = [&](int32_t count) {
    document->FreeContents();
    std::vector<SceneObject*> objects;
    for (int32_t i = 0; i < count; ++i) {
      objects.push_back(Add("O"));
      Add("Child", objects.back());
    }
    // Children listed too are taken with their parents, once.
    std::vector<SceneObject*> listed = objects;
    for (SceneObject* o : objects) listed.push_back(o->GetDown());
    const int64_t before = GetGroupWork();
    EXPECT_EQ(GroupObjects(document, listed), 1);
    SceneObject* group = document->GetFirstObject();
    int32_t taken = 0;
    for (SceneObject* o = group->GetDown(); o; o = o->GetNext()) taken += o->GetDown() ? 1 : 0;
    EXPECT_EQ(taken, count);
    return GetGroupWork() - before;
  };
  const int64_t small = work(1000), large = work(2000);
  EXPECT_LE(large, 4 * 2000);
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

TEST_F(ObjectTreeEditsTest, TagsMoveOrCopyBehindTheTargetAndUvTagsFollowThePoints) {
  SceneObject* from = Add("From");
  SceneObject* to = Add("To");
  Tag* uv = AddTag(from, TAG_UV, 3);
  Tag* display = AddTag(to, TAG_DISPLAY);
  auto record = [&](Tag* tag) {
    SceneObject* object = tag->GetObject();
    return TagDragRecord{object, tag, object->GetStamp(), tag->GetStamp()};
  };
  // Behind itself without copy: nothing.
  EXPECT_EQ(MoveTagToObject(document, record(uv), from, uv, 0), 0);
  EXPECT_EQ(Tags(from), std::to_string(TAG_UV));

  EXPECT_EQ(MoveTagToObject(document, record(uv), to, display, 0), 1);
  EXPECT_EQ(Tags(from), "");
  EXPECT_EQ(Tags(to), std::to_string(TAG_DISPLAY) + " " + std::to_string(TAG_UV));
  EXPECT_EQ(uv->GetCount(), to->GetPointCount());
  EXPECT_TRUE(uv->GetFlags() & NODE_ACTIVE_TAG);
  EXPECT_EQ(document->GetActiveObject(), to);
  // The objects whose tags change are recorded whole.
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);

  // A copy goes first without a target; a deleted source drops nothing.
  EXPECT_EQ(MoveTagToObject(document, record(display), from, nullptr, 1), 1);
  EXPECT_EQ(Tags(from), std::to_string(TAG_DISPLAY));
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);
  const TagDragRecord gone = record(display);
  display->Delete(1);
  EXPECT_EQ(MoveTagToObject(document, gone, from, nullptr, 1), 0);
}

// A fold box changes flag 0x800 alone: no undo step, no event, and never the
// active flag, whose change would activate the object.
TEST_F(ObjectTreeEditsTest, FoldingARowSetsOnlyItsFlagWithoutAStep) {
  SceneObject* parent = Add("Parent");
  Add("Child", parent);
  ActivateObject(document, parent);
  document->GetUndoBuffer()->SetDepth(document->GetUndoBuffer()->GetDepth());
  InitEventList();
  const int32_t others = parent->GetFlags() & ~NODE_EXPANDED_MANAGER;
  struct Case {
    int32_t open, changed;
  } cases[] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.open));
    EXPECT_EQ(SetObjectRowOpen(parent, c.open), c.changed);
    EXPECT_EQ(IsObjectRowOpen(parent), c.open);
    EXPECT_EQ(parent->GetFlags() & ~NODE_EXPANDED_MANAGER, others);
  }
  EXPECT_EQ(LastUndoKind(), 0);
  EXPECT_EQ(GetEventList().Count(), 0);
  EXPECT_EQ(SetObjectRowOpen(nullptr, 1), 0);
  EXPECT_EQ(IsObjectRowOpen(nullptr), 0);
}

}  // namespace object_tree_edits_test
}  // namespace
}  // namespace vorlan
