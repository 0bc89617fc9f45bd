// The Object Manager's commands on a real document: grouping, properties,
// bones, the menu's enabled items and the information dialogs.
#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <cmath>
#include <filesystem>

#include "geometry/spline/spline_object.h"
#include "managers/dialogs/object_info_dialog.h"
#include "managers/dialogs/scene_info_dialog.h"
#include "managers/lists/object_manager_test_support.h"
#include "managers/lists/object_property_edits.h"
#include "objects/bones/bone_object.h"
#include "objects/bones/fix_bones.h"
#include "platform/gui/system_file_requester.h"
#include "platform/os/main_loop.h"
#include "platform/math/matrix.h"
#include "resources/command_ids.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document_file.h"
#include "scene/tags/texture_tag.h"
#include "temp_folder.h"

namespace vorlan::testing {
namespace {
namespace object_manager_commands_test {

// Reads each matrix as 12 floats in a row starting at offset.x. This needs offset to be the first
// member and the axis vectors to follow it without gaps. The tolerance of 1e-4 allows for rounding
// when local matrices are recomputed.
void ExpectSameMatrix(const Matrix& a, const Matrix& b, const char* what) {
  const float* x = &a.offset.x;
  const float* y = &b.offset.x;
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(x[i], y[i], 1e-4f) << what << " component " << i;
}

// Returns the matrix by value, so a test can keep the state from before an edit and compare it
// later.
Matrix Global(SceneObject* object) {
  Matrix m;
  object->GetGlobalMatrix(m);
  return m;
}

// The commands' edits are called without the window where nothing is asked
// or hit-tested first; the rest run through the window's command slot.
class ObjectManagerCommandTest : public ObjectManagerTest {
 protected:
  // Two numbers give a rotation about two axes and an uneven scale, so a wrongly combined matrix
  // shows up. With h = 0.5 and s = 2 the rotation is (0.5, 0.15, 0) and the scale (2, 1, 4).
  void Place(SceneObject* o, float x, float y, float z, float h, float s) {
    o->SetPosition(x, y, z);
    o->SetRotation(h, 0.3f * h, 0);
    o->SetScale(s, 1, 2 * s);
  }
  // Starts a fresh event list first, so that Posted afterwards speaks of this command's events and
  // not of the set-up's.
  int32_t Run(int32_t id) {
    InitEventList();
    return window->Command(id);
  }
  // Finds the item by the command id kept in the action's data. A missing item records a failure
  // of its own, because the returned false alone would satisfy an EXPECT_FALSE.
  bool Enabled(int32_t id) {
    for (QAction* action : window->GetHwnd()->findChildren<QAction*>()) {
      if (action->data().toInt() == id) return action->isEnabled();
    }
    ADD_FAILURE() << "no menu item " << id;
    return false;
  }
  // Walks the object's tag chain; the comparison adds 1 for a tag of the type and 0 for another.
  int32_t CountType(SceneObject* object, int32_t type) {
    int32_t n = 0;
    for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) n += tag->GetType() == type;
    return n;
  }
  PromptRecorder prompts;
};

// Covers both outcomes: an object without children brings the message and leaves the tree alone,
// while a real group hands its children to the group's own place in the tree.
TEST_F(ObjectManagerCommandTest, ExpandObjectGroup) {
  SceneObject* lone = Add("Lone");
  document->SetActiveObject(lone);
  Run(command_ids::kExpandObjectGroup);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Please select an object group");
  EXPECT_EQ(Tree(), "Lone");

  SceneObject* group = Add("Group");
  Add("After");
  // The group is moved, turned and scaled, so its children can keep their global matrices only if
  // the command rewrites their local ones.
  Place(group, 10, 20, 30, 0.5f, 2);
  SceneObject* kids[3];
  Matrix before[3];
  for (int i = 0; i < 3; ++i) {
    kids[i] = Add(("K" + std::to_string(i)).c_str(), group);
    Place(kids[i], float(i), -float(i), 1, 0.2f * float(i), 1.5f);
    // Taken while the child is still below the group; the same values must come back after
    // expanding and again after undo.
    before[i] = Global(kids[i]);
  }
  document->SetActiveObject(group);
  Run(command_ids::kExpandObjectGroup);
  // The children stand where the group stood, between Lone and After, and in their old order.
  EXPECT_EQ(Tree(), "Lone K0 K1 K2 After");
  for (int i = 0; i < 3; ++i) ExpectSameMatrix(Global(kids[i]), before[i], kids[i]->GetName());
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_KILL);
  // One undo gives the group back with its children in their places.
  ASSERT_TRUE(document->GetUndoBuffer()->Undo());
  EXPECT_EQ(Tree(), "Lone Group(K0 K1 K2) After");
  for (int i = 0; i < 3; ++i) ExpectSameMatrix(Global(kids[i]), before[i], kids[i]->GetName());
  // Nothing is left to undo after one step, which shows that the expansion was a single step and
  // that the refused attempt on Lone recorded none.
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
  ASSERT_TRUE(document->GetUndoBuffer()->Redo());
  EXPECT_EQ(Tree(), "Lone K0 K1 K2 After");
}

// The band covers a parent and its child as separate rows. The child must travel inside its parent
// and not be moved a second time, and the three global matrices must survive the regrouping.
TEST_F(ObjectManagerCommandTest, GroupObjectsTakesSubtreesOnceAndKeepsTheWorld) {
  SceneObject* parent = Add("Parent");
  SceneObject* child = Add("Child", parent);
  SceneObject* other = Add("Other");
  Add("Outside");
  // The parent has to be open for Child to have a row of its own; closed, row 2 would be Outside
  // and the band below would take in the wrong objects.
  Open(parent);
  Place(parent, 4, 0, 0, 0.4f, 2);
  Place(child, 1, 2, 3, 0.1f, 1);
  Place(other, 0, 8, 0, 0.0f, 1);
  OpenWindow();
  const Matrix parentBefore = Global(parent), childBefore = Global(child),
               otherBefore = Global(other);

  // A band over no row makes nothing.
  window->band[0] = 5;
  // Only four rows exist, so a band starting ten row heights down lies below the last one.
  window->band[1] = Rh() * 10;
  window->band[3] = Rh();
  Run(command_ids::kGroupObjects);
  EXPECT_EQ(Tree(), "Parent(Child) Other Outside");
  EXPECT_FALSE(Posted(DOCUMENT_CHANGED));

  // Rows 0 to 2: Parent, Child, Other.
  window->band[1] = RowMid(0);
  // From the middle of row 0 to the middle of row 2 is two row heights, which touches three rows
  // and stops short of Outside in row 3.
  window->band[3] = RowMid(2) - RowMid(0);
  Run(command_ids::kGroupObjects);
  EXPECT_EQ(Tree(), "Object group(Parent(Child) Other) Outside");
  SceneObject* group = document->GetFirstObject();
  EXPECT_EQ(document->GetActiveObject(), group);
  // The group shows what went into it.
  EXPECT_TRUE(window->IsOpen(group));
  window->Refresh();
  // After the refresh the group holds row 0, and its first child can follow in row 1 only because
  // the group is open.
  EXPECT_EQ(window->RowAt(RowMid(1), nullptr, nullptr), parent);
  // The group sits midway between the objects moved directly: Parent at x = 4 and Other at x = 0
  // give 2, and y = 0 and 8 give 4. Child does not count towards the middle, as it comes along
  // inside Parent.
  EXPECT_NEAR(group->GetPosition().x, (parentBefore.offset.x + otherBefore.offset.x) / 2, 1e-4f);
  EXPECT_NEAR(group->GetPosition().y, (parentBefore.offset.y + otherBefore.offset.y) / 2, 1e-4f);
  ExpectSameMatrix(Global(parent), parentBefore, "parent");
  ExpectSameMatrix(Global(child), childBefore, "child");
  ExpectSameMatrix(Global(other), otherBefore, "other");
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
  EXPECT_TRUE(document->IsChanged());
}

// The band drawn by hand: the button's release over rows 0 to 2 groups them;
// a band that the quit request ends with the button still down groups
// nothing.
TEST_F(ObjectManagerCommandTest, GroupObjectsTakesABandOnlyOnTheButtonsRelease) {
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  OpenWindow();
  // Makes the window run the real drag instead of answering with the values in band.
  window->realBand = true;
  QWidget* client = ClientOf(*window);
  // The quit first: it leaves the rows as they were for the release.
  for (const bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "quit" : "release");
    const QPoint from(10, RowMid(0)), to(40, RowMid(2));
    auto mouse = [client](QEvent::Type type, QPoint at) {
      // The cursor is moved along with the event, so a drag that reads the cursor position and one
      // that reads the event see the same point.
      QCursor::setPos(client->mapToGlobal(at));
      SendMouse(client, type, at);
    };
    // Context object for the timers below. It dies at the end of each round, and Qt then drops any
    // shot still pending, so none can fire into the next round.
    QObject timers;
    // The mouse steps are queued before the command starts, because Run does not return until the
    // band has ended. Press, move and end are chained 50 ms apart to keep their order.
    QTimer::singleShot(10, &timers, [&] {
      mouse(QEvent::MouseButtonPress, from);
      QTimer::singleShot(50, &timers, [&] {
        mouse(QEvent::MouseMove, to);
        QTimer::singleShot(50, &timers, [&] {
          if (quit) PostQuitMessage();
          else mouse(QEvent::MouseButtonRelease, to);
        });
      });
    });
    Run(command_ids::kGroupObjects);
    EXPECT_EQ(Tree(), quit ? "A B C D" : "Object group(A B C) D");
    Settle();
    // Lets go of the button that the quit round left down. Together with clearing QuitFlag this
    // gives the release round a normal start; a flag still set could end its drag at once.
    mouse(QEvent::MouseButtonRelease, to);
    QuitFlag = 0;
    Settle();
  }
}

// A band over many rows finds them in one walk, each row once, and the group
// takes them in row order.
TEST_F(ObjectManagerCommandTest, ABandOverManyRowsGroupsThemInWorkGrowingWithThem) {
  OpenWindow();
  // Builds a flat list of count rows, groups all of them with one band and returns how many row
  // visits that took.
  auto work = [&](int32_t count) {
    // Empties the document, so the second measurement does not also walk the group left by the
    // first.
    document->FreeContents();
    SceneObject* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
      SceneObject* object = AllocObject(OBJECT_POLYGON);
      object->SetName(("R" + std::to_string(i)).c_str());
      document->InsertObject(object, nullptr, last, 0);
      last = object;
    }
    window->Refresh();
    window->band[0] = 5;
    window->band[1] = RowMid(0);
    window->band[3] = RowMid(count - 1) - RowMid(0);
    // The counter keeps running, so the cost of the command is the difference around it; the
    // refresh before it is left out.
    const int64_t before = window->GetRowWalkVisits();
    Run(command_ids::kGroupObjects);
    const int64_t visits = window->GetRowWalkVisits() - before;
    SceneObject* group = document->GetFirstObject();
    int32_t i = 0;
    // The names R0, R1 and so on show the order, and the count after the loop shows that no row
    // was lost or taken twice.
    for (SceneObject* o = group->GetDown(); o; o = o->GetNext(), ++i) EXPECT_EQ(o->GetName(), "R" + std::to_string(i));
    EXPECT_EQ(i, count);
    return visits;
  };
  // Two sizes are measured because one number cannot show how the work grows.
  const int64_t small = work(1000), large = work(2000);
  // Allows eight visits a row, 16,000 in all. Searching from the top for each of 2000 rows would
  // need about two million.
  EXPECT_LE(large, 8 * 2000);
  // Twice the rows may cost twice the visits plus a small fixed part; quadratic work would come to
  // about four times as much and fail.
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

// Answers the dialog first with command 2, which must leave the tags and the undo buffer
// untouched, and then with command 1, which must replace the old display tag and not add a second
// one.
TEST_F(ObjectManagerCommandTest, NewDisplayPropertyReplacesOnlyWhenConfirmed) {
  SceneObject* object = Add("Cube");
  Tag* old = AddTag(object, TAG_DISPLAY);
  AddTag(object, TAG_PROTECTION);
  const Stamp oldStamp = old->GetStamp();
  document->SetActiveObject(object);
  const std::string tags = Tags(object);

  // The answer has to be set up before the call, since NewProperty does not return until its
  // dialog has closed.
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  InitEventList();
  NewProperty(document, TAG_DISPLAY, nullptr);
  EXPECT_EQ(Tags(object), tags);
  EXPECT_EQ(object->GetTag(TAG_DISPLAY), old);
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());

  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(1); });
  InitEventList();
  NewProperty(document, TAG_DISPLAY, nullptr);
  ASSERT_EQ(CountType(object, TAG_DISPLAY), 1);
  Tag* made = object->GetTag(TAG_DISPLAY);
  // A different stamp proves that a new tag took the old one's place, rather than the old one
  // being edited.
  EXPECT_NE(made->GetStamp().Value(), oldStamp.Value());
  EXPECT_EQ(document->GetActiveTag(), made);
  EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED));
  UndoBuffer* undo = document->GetUndoBuffer();
  EXPECT_EQ(LastUndoKind(), UNDO_TAG_NEW);
  // The function is called directly, without the UndoStepScope of Command, so adding and removing
  // are two steps. The first undo takes the new tag away, the second brings the old one back with
  // its stamp.
  ASSERT_TRUE(undo->Undo());
  EXPECT_EQ(CountType(object, TAG_DISPLAY), 0);
  ASSERT_TRUE(undo->Undo());
  ASSERT_EQ(CountType(object, TAG_DISPLAY), 1);
  EXPECT_EQ(object->GetTag(TAG_DISPLAY)->GetStamp().Value(), oldStamp.Value());
}

// The property goes from the active object as well as from the levels below it, and a tag of
// another type must stay.
TEST_F(ObjectManagerCommandTest, DeleteChildPropertyReachesTheObjectAndUndoesInOneStep) {
  SceneObject* top = Add("Top");
  SceneObject* a = Add("A", top);
  SceneObject* b = Add("B", a);
  for (SceneObject* o : {top, a, b}) AddTag(o, TAG_PROTECTION);
  AddTag(b, TAG_ANCHOR);
  document->SetActiveTag(top, top->GetTag(TAG_PROTECTION));
  DeleteChildProperty(document);
  for (SceneObject* o : {top, a, b}) EXPECT_EQ(CountType(o, TAG_PROTECTION), 0) << o->GetName();
  EXPECT_EQ(CountType(b, TAG_ANCHOR), 1);
  ASSERT_TRUE(document->GetUndoBuffer()->Undo());
  // The object is fetched again after the undo, as an undo may put other objects in place of the
  // ones the old pointers name. Following GetDown is enough here because each level has a single
  // child.
  top = document->GetFirstObject();
  for (SceneObject* o = top; o; o = o->GetDown())
    EXPECT_EQ(CountType(o, TAG_PROTECTION), 1) << o->GetName();
}

// The children have transforms of their own, so copying the tag's values unchanged would shift the
// texture. The copy must instead satisfy Global(child) x projection = Global(top) x original
// projection.
TEST_F(ObjectManagerCommandTest, CopiedTextureProjectionStaysPutInTheWorld) {
  SceneObject* top = Add("Top");
  SceneObject* a = Add("A", top);
  SceneObject* b = Add("B", a);
  Place(top, 1, 2, 3, 0.3f, 2);
  Place(a, -4, 1, 0, 0.7f, 0.5f);
  Place(b, 0, 0, 9, -0.2f, 3);
  TextureTagData* data = top->AddTextureTag();
  ASSERT_NE(data, nullptr);
  data->SetPosition(5, 6, 7);
  data->SetScale(2, 3, 4);
  data->SetRotation(0.4f, 0.1f, -0.3f);
  document->SetActiveTag(top, top->GetTag(TAG_TEXTURE));
  CopyPropertyToChildren(document);
  Matrix parentProjection, expected;
  data->GetMatrix(parentProjection);
  // The wanted world projection, worked out from the original tag; both children are measured
  // against this one matrix.
  MatrixMul(expected, Global(top), parentProjection);
  for (SceneObject* o : {a, b}) {
    Tag* tag = o->GetTag(TAG_TEXTURE);
    ASSERT_NE(tag, nullptr) << o->GetName();
    // The copies must not carry the active mark over, or several tags would claim to be the active
    // one.
    EXPECT_FALSE(tag->GetFlags() & NODE_ACTIVE_TAG);
    Matrix projection, world;
    static_cast<TextureTag*>(tag)->data.GetMatrix(projection);
    MatrixMul(world, Global(o), projection);
    ExpectSameMatrix(world, expected, o->GetName());
  }
}

// Calls ResetBones directly, first for the root alone and then with its children, and checks that
// position, scale, rotation and length return to the values stored by FixBone.
TEST_F(ObjectManagerCommandTest, ResetBonesRestoresTheFixedState) {
  auto bone = [&](const char* name, SceneObject* parent) {
    SceneObject* o = AllocObject(OBJECT_BONE);
    EXPECT_NE(o, nullptr);
    o->SetName(name);
    // A first child is inserted by naming its parent, a later one by naming the last sibling with
    // a null parent. Root starts the document's chain and Leaf becomes Root's first child.
    SceneObject* first = parent ? parent->GetDown() : document->GetFirstObject();
    document->InsertObject(o, first ? nullptr : parent, first ? LastOfChain(first) : nullptr, 0);
    return static_cast<BoneObject*>(o);
  };
  BoneObject* root = bone("Root", nullptr);
  BoneObject* leaf = bone("Leaf", root);
  // Each bone is fixed in one pose and then moved to another, so the old numbers can come back
  // only from the stored fix fields: length 120 is fixed, then changed to 50.
  for (BoneObject* b : {root, leaf}) {
    Place(b, 1, 2, 3, 0.25f, 1.5f);
    b->info.bonelen = 120;
    FixBone(b);
    Place(b, 7, 7, 7, 1.0f, 0.5f);
    b->info.bonelen = 50;
  }
  // A copy, so that the expected values cannot change along with the bone when it is reset.
  const BoneInfo fixed = root->info;
  ResetBones(root, 0);
  EXPECT_EQ(root->GetPosition().x, fixed.pos_fix.x);
  EXPECT_EQ(root->GetScale().z, fixed.scal_fix.z);
  EXPECT_EQ(root->GetRotation().x, fixed.rot_fix.x);
  EXPECT_EQ(root->info.bonelen, fixed.len_fix);
  EXPECT_EQ(root->GetTag(TAG_ACTIVATION), nullptr);
  // With 0 the leaf keeps its activation tag and its moved position of 7; the later call with 1
  // reaches it.
  EXPECT_NE(leaf->GetTag(TAG_ACTIVATION), nullptr);
  EXPECT_EQ(leaf->GetPosition().x, 7.0f);
  ResetBones(root, 1);
  EXPECT_EQ(leaf->GetTag(TAG_ACTIVATION), nullptr);
  EXPECT_EQ(leaf->GetPosition().x, leaf->info.pos_fix.x);
  EXPECT_EQ(leaf->info.bonelen, 120.0f);
}

TEST_F(ObjectManagerCommandTest, ActivationReachesTheSubObjectsWhenAsked) {
  SceneObject* top = Add("Top");
  SceneObject* kid = Add("Kid", top);
  document->SetActiveObject(top);
  // No comes first, so that the child is still without the tag when its absence is checked; Yes
  // then adds it.
  for (int32_t answer : {ANSWER_NO, ANSWER_YES}) {
    void* oldUser = nullptr;
    // The answerer is a plain function pointer, so the lambda can capture nothing and gets the
    // answer through the user pointer. It is put back before the checks.
    const PromptAnswerer old = SetPromptAnswerer(
        [](const PromptRequest&, void* user) { return *static_cast<int32_t*>(user); }, &answer,
        &oldUser);
    Run(command_ids::kActivation);
    SetPromptAnswerer(old, oldUser);
    EXPECT_NE(top->GetTag(TAG_ACTIVATION), nullptr) << answer;
    EXPECT_EQ(kid->GetTag(TAG_ACTIVATION) != nullptr, answer == ANSWER_YES) << answer;
    // The undo record matches the reach of the edit: the object alone after No, the object with
    // its subtree after Yes.
    EXPECT_EQ(LastUndoKind(), answer == ANSWER_YES ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL);
    EXPECT_TRUE(Posted(answer == ANSWER_YES ? DOCUMENT_CHANGED : ACTIVE_OBJECT_CHANGED));
  }
  // One undo takes back the Yes round only, which leaves the state after No: the tag on Top and
  // none on Kid.
  ASSERT_TRUE(document->GetUndoBuffer()->Undo());
  top = document->GetFirstObject();
  EXPECT_EQ(top->GetDown()->GetTag(TAG_ACTIVATION), nullptr);
  EXPECT_NE(top->GetTag(TAG_ACTIVATION), nullptr);
}

// Goes through three states: an empty document, an object that is not active, and an active
// object.
TEST_F(ObjectManagerCommandTest, MenuFollowsTheActiveObject) {
  // Written out again because the command file's own list is not visible here. An id added to that
  // list has to be added here too, or it goes untested.
  const int32_t needObject[] = {command_ids::kCut, command_ids::kCopy, command_ids::kDelete, command_ids::kSaveObjectAs, command_ids::kRenameObject, command_ids::kNewPropertyInverseKinematics, command_ids::kSmoothing, command_ids::kNewPropertyTexture, command_ids::kAnchor,
                                command_ids::kDisplay, command_ids::kInformationObject, command_ids::kEditProperty, command_ids::kCopyPropertyToChildObjects, command_ids::kDeleteChildObjectProperty, command_ids::kEditObject, command_ids::kCameraObject, command_ids::kSearchActiveObject, command_ids::kUvwCoordinates,
                                command_ids::kUrlAddress, command_ids::kActivation, command_ids::kFixBones, command_ids::kResetBones, command_ids::kMotionBlur, command_ids::kProtection, command_ids::kShadow, command_ids::kExpandObjectGroup};
  OpenWindow();
  Application* application = GetApplication();
  Clipboard* saved = application->clipboard;
  Clipboard clipboard;
  // A local clipboard stands in, so that the state of Paste depends on this test alone. The
  // application's own pointer must be restored before the local one goes out of scope.
  application->clipboard = &clipboard;
  window->MenuLoop();
  for (int32_t id : needObject) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(command_ids::kInformationScene));
  EXPECT_FALSE(Enabled(command_ids::kPaste));
  EXPECT_FALSE(Enabled(command_ids::kGroupObjects));

  // Adding an object does not make it active, so Paste and Group Objects come on while the items
  // that need an active object stay off.
  SceneObject* object = Add("Cube");
  clipboard.CopyObject(object);
  window->MenuLoop();
  for (int32_t id : needObject) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(command_ids::kPaste));
  EXPECT_TRUE(Enabled(command_ids::kGroupObjects));
  document->SetActiveObject(object);
  window->MenuLoop();
  for (int32_t id : needObject) EXPECT_TRUE(Enabled(id)) << id;
  clipboard.Free();
  application->clipboard = saved;
}

// The first delete finds an active tag and must not reach the host. With that tag gone, the second
// finds none and passes the delete on with tool mode 1.
TEST_F(ObjectManagerCommandTest, DeleteTakesTheActiveTagElseTheSelection) {
  SceneObject* object = Add("Cube");
  AddTag(object, TAG_ANCHOR);
  document->SetActiveTag(object, object->GetTag(TAG_ANCHOR));
  Run(command_ids::kDelete);
  EXPECT_EQ(object->GetTag(TAG_ANCHOR), nullptr);
  EXPECT_EQ(LastUndoKind(), UNDO_TAG_KILL);
  EXPECT_TRUE(host.deletes.empty());
  Run(command_ids::kDelete);
  EXPECT_EQ(host.deletes, std::vector<int32_t>{1});
  // Ids of the main window go there.
  Run(command_ids::kUndo);
  EXPECT_EQ(host.forwarded, std::vector<int32_t>{command_ids::kUndo});
}

TEST_F(ObjectManagerCommandTest, SavedObjectsLoadBackWithTheirMaterials) {
  // Save Object As looks the file hook up in the type registry and gives up without one, so the
  // type is registered first.
  RegisterDocumentFileType();
  const test::TempFolder temp("omsave");
  ASSERT_TRUE(temp.Made());
  std::string path = temp.Path("part.vlx");
  // Answers both the save and the load requester with the same path. The path is handed over as
  // the user pointer and has to live until the old answerer is back.
  const FileDialogAnswerer old = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        dialog->selectFile(QString::fromStdString(*static_cast<std::string*>(user)));
        return int32_t(1);
      },
      &path);
  SceneObject* part = Add("Part");
  Add("Kid", part);
  // Stands beside the saved object and must not appear in the file; the tree after loading shows
  // only Part and its child.
  Add("Other");
  Material* stone = AllocMaterial(MATERIAL_STANDARD);
  ASSERT_NE(stone, nullptr);
  stone->InitNew();
  stone->SetName("Stone");
  document->InsertMaterial(stone, nullptr, 0);
  ASSERT_EQ(part->SetTextureMaterial(stone), 1);
  document->SetActiveObject(part);
  Run(command_ids::kSaveObjectAs);
  ASSERT_TRUE(std::filesystem::exists(path));

  // Loaded into an empty scene: the part, its child and its material.
  while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
  // The material is taken out of the document's list before it is deleted, so the next turn of the
  // loop fetches a different one.
  while (Material* m = document->GetFirstMaterial()) {
    Material::Remove(m);
    m->Delete(1);
  }
  Run(command_ids::kLoadObject);
  EXPECT_EQ(Tree(), "Part(Kid)");
  SceneObject* loaded = document->GetFirstObject();
  ASSERT_NE(loaded, nullptr);
  Material* material = loaded->GetTextureMaterial(0);
  ASSERT_NE(material, nullptr);
  EXPECT_STREQ(material->GetName(), "Stone");
  // The loaded object must point at the material that came into this document with the file, not
  // at one left behind elsewhere.
  EXPECT_EQ(document->GetFirstMaterial(), material);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
  SetFileDialogAnswerer(old, nullptr);
}

// --- Information ---

std::string Field(ValueDialog* d, int32_t item) {
  char text[kFieldTextSize];
  d->DialogWindow::GetText(item, text, sizeof text);
  return text;
}

TEST_F(ObjectManagerCommandTest, InformationCountsAndTexts) {
  // An empty scene.
  std::vector<std::string> shown;
  // The fields are read while the dialog is up, as they are gone once Run returns. shown is
  // captured by reference and outlives the call.
  WhenValueDialogShown([&](ValueDialog* d) {
    for (int32_t item : {1090, 1008, 1007, 1093, 1094, 1095}) shown.push_back(Field(d, item));
  });
  Run(command_ids::kInformationScene);
  // An empty scene reads 1 KBytes and not 0, and counts of nothing read None.
  EXPECT_EQ(shown, (std::vector<std::string>{"1 KBytes", "None", "None", "None", "None", "None"}));

  RegisterSplineTypes();
  SplineObject* spline = CreateSplineObject("Path", 5);
  ASSERT_NE(spline, nullptr);
  document->InsertObject(spline, nullptr, nullptr, 0);
  document->SetActiveObject(spline);
  // The next callback appends to the same vector, so the scene's texts have to go first.
  shown.clear();
  WhenValueDialogShown([&](ValueDialog* d) {
    for (int32_t item : {1006, 1008, 1007, 1093, 1094, 1095}) shown.push_back(Field(d, item));
  });
  Run(command_ids::kInformationObject);
  EXPECT_EQ(shown, (std::vector<std::string>{"Path", "5", "None", "None", "None", "None"}));

  // Memory: count x element size + 36 for every tag, in whole kilobytes.
  SceneObject* big = Add("Big", spline);
  // 300 points in the child and 5 in the spline give the 305 expected below.
  AddTag(big, TAG_POINT, 300);
  int64_t bytes = 0;
  for (SceneObject* o : {static_cast<SceneObject*>(spline), big}) {
    // The count is widened to 64 bits before it is multiplied, so a large tag cannot overflow the
    // product.
    for (Tag* tag = o->GetFirstTag(); tag; tag = tag->GetNext())
      bytes += int64_t(tag->GetCount()) * tag->GetElementSize() + 36;
  }
  const InfoCounts counts = ObjectInfoDialog::Count(spline);
  EXPECT_EQ(counts.memory, bytes);
  // The object asked about is not counted itself, only the one below it, although its points and
  // memory are. The scene count takes in both and gives 2.
  EXPECT_EQ(counts.objects, 1);
  EXPECT_EQ(counts.points, 305);
  EXPECT_EQ(SceneInfoDialog::Count(document).objects, 2);
  char text[64];
  InfoMemoryText(bytes, text);
  // Whole division drops the remainder: 3000 bytes, for example, would read 2 KBytes.
  EXPECT_EQ(std::string(text), std::to_string(bytes / 1024) + " KBytes");
}

}  // namespace object_manager_commands_test
}  // namespace
}  // namespace vorlan::testing
