// Select Area, Align To Object and Point, and Animation Object run through
// the main window's command levels.
#include <cmath>

#include "editor/window/edit_commands.h"
#include "editor/window/editor_commands.h"
#include "editor/window/main_window_commands_test_support.h"
#include "platform/gui/value_fields.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/element_factories.h"
#include "scene/index_selection.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan::testing {
namespace {
namespace edit_commands_test {

constexpr float kPi = 3.14159265f;

// The object's Z axis in world space. Normalising removes the length that the object's and its
// parents' scale give to v3.
Vector GlobalZ(SceneObject* object) {
  Matrix m;
  object->GetGlobalMatrix(m);
  Vector z;
  return Vector::Normalized(z, m.v3);
}

// The unit direction in world space from the object's origin to target, for comparison with
// GlobalZ.
Vector Towards(SceneObject* from, const Vector& target) {
  Matrix m;
  from->GetGlobalMatrix(m);
  Vector d, n;
  VectorSub(d, target, m.offset);
  return Vector::Normalized(n, d);
}

// Gives each test one cube named "Cube" at the top level of the document. Each test sets the
// active object it needs itself.
class EditCommandsTest : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    // The released cube belongs to the document once it is inserted; the fixture keeps only a
    // plain pointer, which must not be used after a test has deleted the object.
    cube = MakeCube(100).release();
    ASSERT_NE(cube, nullptr);
    cube->SetName("Cube");
    document->InsertObject(cube, nullptr, nullptr, 1);
  }
  SceneObject* cube = nullptr;
};

// The target differs from the cube's position in y alone, by 520 - 20 = 500, so there is no
// horizontal part to take a heading from. The starting rotation of (1, 1, 1) shows that all three
// angles are overwritten, not just the pitch.
TEST_F(EditCommandsTest, AlignToPointStraightAboveLooksUp) {
  cube->SetPosition(10, 20, 30);
  cube->SetRotation(1, 1, 1);
  document->SetActiveObject(cube);
  // Empties the list, so that the event found below can only come from this command.
  InitEventList();
  WhenDialogOpens([](ValueDialog* d) {
    d->SetString(1029, "10");
    d->SetString(106, "520");
    d->SetString(1134, "30");
    d->SendCommand(1);
  });
  EXPECT_EQ(window.Command(command_ids::kAlignToPoint), 1);
  EXPECT_NEAR(std::fabs(cube->GetRotation().y), kPi / 2, 1e-5f);
  EXPECT_EQ(cube->GetRotation().x, 0.0f);
  EXPECT_EQ(cube->GetRotation().z, 0.0f);
  // AlignToPoint records nothing itself; this step is the one made around it by the command's
  // dispatch.
  EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_DATA);
  EXPECT_TRUE(EventPending(ACTIVE_OBJECT_CHANGED));

  // Cancel: no change and no undo step.
  const UndoEntry* before = document->GetUndoBuffer()->GetLastEntry();
  const Vector rotation = cube->GetRotation();
  WhenDialogOpens([](ValueDialog* d) {
    d->SetString(106, "-999");
    d->SendCommand(2);
  });
  // A cancelled dialog still answers 1 here, so the unchanged rotation and the same last undo
  // entry are what prove that nothing happened.
  EXPECT_EQ(window.Command(command_ids::kAlignToPoint), 1);
  EXPECT_EQ(cube->GetRotation().y, rotation.y);
  EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry(), before);
}

// The dialog's loop delivers events that ask for draws; the command edits after
// it, so those draws wait until the command has ended.
TEST_F(EditCommandsTest, ADrawAskedForDuringACommandStartsWhenItEnds) {
  SceneObject* target = MakeCube(5).release();
  ASSERT_NE(target, nullptr);
  target->SetName("Target");
  target->SetPosition(200, -50, 80);
  document->InsertObject(target, nullptr, nullptr, 1);
  document->SetActiveObject(cube);
  // Starts with no draw running and no document handed to the thread, so that either one seen
  // later was caused within this test.
  window.StopDrawing();
  window.drawThread.document = nullptr;
  // Stays -1 if the dialog never opens, which fails the check for 0 below.
  int32_t drewInside = -1;
  WhenDialogOpens([this, &drewInside](ValueDialog* d) {
    window.RedrawViews(1, 0, 0);
    drewInside = window.drawThread.IsRunning() || window.drawThread.document ? 1 : 0;
    d->SetString(dialog_ids::ObjectDialogs::kSearchItem, "Targ");
    d->EditChanged(dialog_ids::ObjectDialogs::kSearchItem);
    d->SendCommand(1);
  });
  EXPECT_EQ(window.Command(command_ids::kToolsAlignToObject), 1);
  EXPECT_EQ(drewInside, 0);
  // The request was put off and not dropped: after the command the thread holds the document.
  EXPECT_EQ(window.drawThread.document, document);
  window.StopDrawing();
}

// The child sits under a parent that is moved, rotated and unequally scaled, so a turn worked out
// in world space would give other angles than one worked out in the parent's frame.
TEST_F(EditCommandsTest, AlignToObjectWorksInTheParentsFrame) {
  SceneObject* child = MakeCube(5).release();
  SceneObject* target = MakeCube(5).release();
  ASSERT_TRUE(child && target);
  child->SetName("Child");
  target->SetName("Target");
  cube->SetPosition(-40, 60, 15);
  cube->SetRotation(0.7f, 0.3f, 0.2f);
  cube->SetScale(2, 1, 0.5f);
  child->SetPosition(30, 0, 10);
  target->SetPosition(200, -50, 80);
  document->InsertObject(child, cube, nullptr, 1);
  document->InsertObject(target, nullptr, nullptr, 1);
  document->SetActiveObject(child);
  WhenDialogOpens([](ValueDialog* d) {
    d->SetString(dialog_ids::ObjectDialogs::kSearchItem, "Targ");
    d->EditChanged(dialog_ids::ObjectDialogs::kSearchItem);
    d->SendCommand(1);
  });
  EXPECT_EQ(window.Command(command_ids::kToolsAlignToObject), 1);
  // The child's Z axis, in the world, points at the target; bank stays 0.
  const Vector z = GlobalZ(child);
  Matrix m;
  const Vector want = Towards(child, target->GetGlobalMatrix(m).offset);
  // Under the skewed parent only the side is tested here: a positive dot product means that the
  // axis is less than a quarter turn away from the target.
  EXPECT_GT(VectorDot(z, want), 0.0f);
  // Scaled parent axes skew the world direction; in the parent's frame it is exact.
  Matrix parent, toParent;
  MatrixInvert(toParent, cube->GetGlobalMatrix(parent));
  Vector local, d, n;
  // Repeats the steps of AlignObjectTo from outside: the target goes into the parent's frame, the
  // child's position is taken off, and the rest is brought to unit length.
  Vector::MulMatrixTo(local, target->GetGlobalMatrix(m).offset, toParent);
  VectorSub(d, local, child->GetPosition());
  Vector::Normalized(n, d);
  Vector ownZ;
  // The child's own rotation without its parent's, and so in the same frame as n.
  Vector::Normalized(ownZ, child->GetRotationMatrix().v3);
  EXPECT_NEAR(ownZ.x, n.x, 1e-5f);
  EXPECT_NEAR(ownZ.y, n.y, 1e-5f);
  EXPECT_NEAR(ownZ.z, n.z, 1e-5f);
  EXPECT_EQ(child->GetRotation().z, 0.0f);

  // No name is refused in the dialog (the best match takes any other text);
  // Cancel then changes nothing.
  ScriptedPrompts prompts({ANSWER_OK});
  const Vector rotation = child->GetRotation();
  const UndoEntry* before = document->GetUndoBuffer()->GetLastEntry();
  WhenDialogOpens([](ValueDialog* d) {
    d->SetString(dialog_ids::ObjectDialogs::kSearchItem, "");
    d->EditChanged(dialog_ids::ObjectDialogs::kSearchItem);
    d->SendCommand(1);
    // OK with an empty search text must leave the dialog open instead of ending it without a name.
    EXPECT_TRUE(d->IsOpen());
  });
  EXPECT_EQ(window.Command(command_ids::kToolsAlignToObject), 1);
  EXPECT_EQ(child->GetRotation().x, rotation.x);
  EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry(), before);
}

// Keys at frames 0 and 24 hold x = 0 and x = 240, and the document stands at frame 12 between
// them. The copy is compared with the position the cube is drawn at, so the test does not depend
// on the interpolation.
TEST_F(EditCommandsTest, AnimationObjectFreezesTheCurrentStateWithChildren) {
  document->SetFps(25);
  for (const char* name : {"Left", "Right"}) {
    SceneObject* c = MakeCube(10).release();
    c->SetName(name);
    document->InsertObject(c, cube, nullptr, 1);
  }
  Track* track = AllocTrack(TRACK_POSITION);
  Sequence* sequence = AllocSequence(track);
  Time end;
  end.Set(24, 25);
  // The sequence ends at frame 24, which leaves room for the later of the two keys.
  sequence->SetEnd(end);
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  for (int32_t frame : {0, 24}) {
    Key* key = AllocKey(track);
    Time t;
    t.Set(frame, 25);
    key->SetTime(t);
    PSRKeyData::Of(key)->value = Vector(float(frame) * 10, 0, 0);
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
  cube->InsertTrack(track, 0);
  Time twelve;
  twelve.Set(12, 25);
  document->SetTime(twelve, 1, 1, 0, 0);
  // Read before the command runs, while the cube is still the active object and its animated state
  // is the only one in the scene.
  const Vector animated = cube->GetDrawObject()->GetPosition();
  document->SetActiveObject(cube);
  InitEventList();

  EXPECT_EQ(window.Command(command_ids::kAnimationObject), 1);
  SceneObject* copy = document->GetActiveObject();
  ASSERT_NE(copy, cube);
  char time[kFieldTextSize];
  // Formatted with the same rate, units and time as the command uses, so a change of the time
  // display preference cannot break the name check.
  FormatTime(25, GetApplication()->preferences.units, twelve.Get(), time);
  EXPECT_EQ(std::string(copy->GetName()), std::string("Cube ") + time);
  EXPECT_EQ(copy->GetUp(), nullptr);
  EXPECT_EQ(copy->GetFirstTrack(), nullptr);
  EXPECT_EQ(copy->GetPosition().x, animated.x);
  ASSERT_NE(copy->GetDown(), nullptr);
  EXPECT_STREQ(copy->GetDown()->GetName(), cube->GetDown()->GetName());
  // Exactly two children are expected: a second one exists and nothing follows it.
  ASSERT_NE(copy->GetDown()->GetNext(), nullptr);
  EXPECT_EQ(copy->GetDown()->GetNext()->GetNext(), nullptr);
  EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);
  EXPECT_TRUE(EventPending(DOCUMENT_CHANGED));
}

TEST_F(EditCommandsTest, SelectAreaSelectsPointsOrPicks) {
  document->GetViewState()->paneLayout = 0;
  window.RedrawViews(0, 0, 0);
  ViewDrawPane& pane = Pane(0);
  // The band covers the pane from its left edge to the middle at full height, so the screen x
  // alone decides whether a point is inside.
  const int32_t middle = (pane.left + pane.right) / 2;

  // Points mode: the points whose projection lies in the band.
  document->SetActiveObject(cube);
  document->SetToolMode(5);
  window.bandX = pane.left;
  window.bandY = pane.top;
  window.bandWidth = middle - pane.left;
  window.bandHeight = pane.bottom - pane.top;
  InitEventList();
  EXPECT_EQ(window.Command(command_ids::kSelectArea), 1);
  EXPECT_TRUE(EventPending(ACTIVE_OBJECT_CHANGED));
  const IndexSelection& points = cube->GetElementSelections()->points;
  int32_t inside = 0;
  for (int32_t i = 0; i < cube->GetPointCount(); ++i) {
    Vector screen;
    // The cube is not moved in this test, so its points serve directly as world coordinates.
    const Vector& p = cube->GetPoints()[i];
    pane.WorldToScreen(&screen, p.x, p.y, p.z);
    const bool in = screen.x <= float(middle);
    inside += in;
    EXPECT_EQ(points.IsSelected(i) != 0, in) << i;
  }
  // Some points have to be inside and some outside, or a selection of nothing or of everything
  // would pass the loop above.
  EXPECT_GT(inside, 0);
  EXPECT_LT(inside, cube->GetPointCount());

  // Object mode without an active object: a click picks.
  document->ClearActive(1, 0, 0, nullptr);
  document->SetToolMode(1);
  Vector centre;
  pane.WorldToScreen(&centre, 0, 0, 0);
  // The click goes to where the world's origin appears on screen, which is where the cube lies.
  // Width and height of 0 turn the band into a click.
  window.bandX = int32_t(centre.x);
  window.bandY = int32_t(centre.y);
  window.bandWidth = window.bandHeight = 0;
  InitEventList();
  EXPECT_EQ(window.Command(command_ids::kSelectArea), 1);
  EXPECT_EQ(document->GetActiveObject(), cube);
  EXPECT_TRUE(EventPending(NEW_ACTIVE_OBJECT));

  // Escape: nothing.
  window.bandButton = 0;
  // Emptied once more, so that an empty list afterwards shows that SelectArea returned before
  // posting.
  InitEventList();
  EXPECT_EQ(window.Command(command_ids::kSelectArea), 1);
  EXPECT_TRUE(PendingEventLevels().empty());
}

// Covers both modes that look for a picked key first, 1 and 10, and then the case where none is
// picked and the object goes instead.
TEST_F(EditCommandsTest, DeleteInThePathModesTakesAPickedKeyBeforeTheObject) {
  Track* track = AllocTrack(TRACK_POSITION);
  Sequence* sequence = AllocSequence(track);
  Time end;
  end.Set(1, 1);
  sequence->SetEnd(end);
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  Key* keys[2] = {AllocKey(track), AllocKey(track)};
  // The first key keeps the time it was made with and the second goes to the end, which makes it
  // the last key of the sequence.
  keys[1]->SetTime(end);
  for (Key* key : keys) ASSERT_EQ(sequence->InsertKey(key), 1);
  cube->InsertTrack(track, 0);
  document->SetActiveObject(cube);

  for (int32_t mode : {1, 10}) {
    keys[1]->SetFlags(keys[1]->GetFlags() | NODE_PICKED_PATH_KEY);
    InitEventList();
    EXPECT_EQ(DeleteSelection(document, mode), 1);
    EXPECT_EQ(document->GetActiveObject(), cube);
    EXPECT_EQ(sequence->GetKeyCount(), 1);
    EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry()->kind, UNDO_KEY_KILL);
    ASSERT_TRUE(EventPending(REDRAW_ALL));
    // The value 2 is the one CmdRedraw posts with the same event.
    EXPECT_EQ(GetEventList().Pending(0).p1, 2);
    // Undo brings the key back for the next mode.
    ASSERT_EQ(document->GetUndoBuffer()->Undo(), 1);
    ASSERT_EQ(sequence->GetKeyCount(), 2);
    // The old pointer refers to the key that was deleted, so the one undo put back is fetched for
    // the next round.
    keys[1] = sequence->GetLastKey();
  }
  // Without a picked key the object itself goes.
  keys[1]->SetFlags(keys[1]->GetFlags() & ~NODE_PICKED_PATH_KEY);
  EXPECT_EQ(DeleteSelection(document, 10), 1);
  // Looked up by name because the cube pointer is no longer valid.
  EXPECT_EQ(document->FindObject("Cube"), nullptr);
}

}  // namespace edit_commands_test
}  // namespace
}  // namespace vorlan::testing
