/*
 * Checks what pressing Apply does to the document for the object, axis, model, point, animation
 * path, camera, texture and texture axis tools. A test builds a small scene, makes an object
 * active or sets the tool mode, sets the modes in the shared layout, and then either opens the
 * window and types text or hands over values through a helper. It then compares matrices, points,
 * keys or tag data with numbers worked out by hand, and often the kind of undo entry as well. The
 * layout must be set before the window opens, because opening fills the fields from it. The last
 * tests turn to input that must change nothing: text that does not parse, no active object,
 * singular matrices and empty selections.
 */
#include "managers/coordinates/coordinates_apply.h"

#include "managers/coordinates/coordinates_test_support.h"
#include "platform/math/rotation.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace coordinates_apply_test {

using testing::CoordinatesTest;
using CM = CoordinatesManager;

// Rotations are kept in radians while the fields take degrees, so expected angles are written as
// degrees times this.
constexpr double kDegree = kRadiansPerDegree;

// Adds snapshots of points and hand-made position tracks to the shared window fixture.
class CoordinatesApplyTest : public CoordinatesTest {
 protected:
  // Copies the points in the object's own coordinates. It has to be a copy: a pointer into the
  // object would show the changed points and make every before and after comparison pass.
  std::vector<Vector> Points(SceneObject* object) {
    return std::vector<Vector>(object->GetPoints(), object->GetPoints() + object->GetPointCount());
  }
  // The same points in world coordinates, so a change of the object's matrix shows up here even
  // when the stored points stay the same.
  std::vector<Vector> WorldPoints(SceneObject* object) {
    std::vector<Vector> out;
    for (const Vector& p : Points(object)) out.push_back(World(object, p));
    return out;
  }
  // The size check has to be the fatal kind, since the loop indexes both lists by the length of
  // the first. A fatal check leaves only this helper; the calling test goes on.
  void ExpectAllNear(const std::vector<Vector>& a, const std::vector<Vector>& b, double tolerance) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
      ExpectNear(a[i], b[i], tolerance, "point " + std::to_string(i));
  }
  // Gives the object a position track with one empty sequence. AddKey puts its keys into the first
  // sequence of a track, so it needs a track prepared like this one.
  Track* AddPositionTrack(SceneObject* object) {
    Track* track = AllocTrack(TRACK_POSITION);
    EXPECT_NE(track, nullptr);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    return track;
  }
  // Adds a key at the frame, counted at 25 frames per second, with its value and its left and
  // right tangents. The returned data still belongs to the key, so a test can read through it what
  // Apply did to the key later.
  PSRKeyData* AddKey(Track* track, int32_t frame, const Vector& value, const Vector& left,
                     const Vector& right) {
    Sequence* sequence = track->GetFirstSequence();
    Key* key = AllocKey(track);
    PSRKeyData* data = PSRKeyData::Of(key);
    data->value = value;
    data->left = left;
    data->right = right;
    Time time;
    time.Set(frame, 25);
    key->SetTime(time);
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return data;
  }
};

// The typed position is a world position, so it has to be carried back through the parent's
// rotation and uneven scale before it is stored in the box. The check therefore reads the global
// matrix and not the box's own position, which holds quite different numbers.
TEST_F(CoordinatesApplyTest, ObjectWorldPositionLandsUnderARotatedScaledParent) {
  SceneObject* parent = AddCube("Parent", 10);
  parent->SetPosition(-40, 15, 90);
  parent->SetRotation(0.6f, -0.3f, 1.2f);
  parent->SetScale(2.0f, 0.5f, 3.0f);
  SceneObject* box = AddCube("Box", 100, parent);
  box->SetPosition(5, 6, 7);
  Activate(box, CoordinatesTool::kObject);
  layout.coordinateMode = COORDINATES_WORLD;
  layout.sizeMode = SIZE_MODE_SCALE;
  OpenWindow();
  TypeAndApply(
      {{CM::ITEM_POSITION_X, "10"}, {CM::ITEM_POSITION_Y, "20"}, {CM::ITEM_POSITION_Z, "30"}});
  ExpectNear(ToF(GlobalMatrix(box).offset), Vector(10, 20, 30), 1e-4);
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_DATA);
}

// The box measures 100 by 50 by 0. Typing 300 and 25 gives the scales 300 / 100 = 3 and 25 / 50 =
// 0.5. In z no scale can turn a size of 0 into 80, so the old scale 4 must survive.
TEST_F(CoordinatesApplyTest, SizeOfAFlatObjectKeepsTheFlatAxisScale) {
  SceneObject* flat = AddBox("Flat", 100, 50, 0);
  flat->SetScale(1.0f, 1.0f, 4.0f);
  Activate(flat, CoordinatesTool::kObject);
  layout.sizeMode = SIZE_MODE_SIZE;
  OpenWindow();
  TypeAndApply({{CM::ITEM_SIZE_X, "300"}, {CM::ITEM_SIZE_Y, "25"}, {CM::ITEM_SIZE_Z, "80"}});
  ExpectNear(flat->GetScale(), Vector(3.0f, 0.5f, 4.0f), 1e-5);
}

// Moving the axis changes the object's matrix, so its points and its child must be corrected the
// other way to stay where they are in the world. The parent is turned and unevenly scaled, which
// makes a correction that ignores it visible.
TEST_F(CoordinatesApplyTest, ObjectAxisMovesOnlyTheAxis) {
  SceneObject* parent = AddCube("Parent", 10);
  parent->SetRotation(0.4f, 0.1f, 0);
  parent->SetScale(1.5f, 1.5f, 0.5f);
  SceneObject* box = AddBox("Box", 100, 60, 40, parent);
  box->SetPosition(20, -10, 5);
  SceneObject* child = AddCube("Child", 30, box);
  child->SetPosition(80, 0, 0);
  const std::vector<Vector> before = WorldPoints(box), childBefore = WorldPoints(child);
  Activate(box, CoordinatesTool::kObjectAxis);
  layout.sizeMode = SIZE_MODE_SCALE;
  // Both modes run one after the other on the same box without a reset, and both are held against
  // the points from before the first, so an error of the first pass would show in the second too.
  for (int32_t mode : {COORDINATES_OBJECT, COORDINATES_WORLD}) {
    SCOPED_TRACE(mode);
    layout.coordinateMode = mode;
    ApplyValues(Vector(33, 44, -55), Vector(2, 0.5f, 1.25f), Vector(30, -20, 10));
    ExpectAllNear(WorldPoints(box), before, 1e-3);
    ExpectAllNear(WorldPoints(child), childBefore, 1e-3);
    EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL_R);
  }
  // Only the world mode, which ran last, puts the axis at the typed numbers in world space; in
  // object mode they are relative to the parent.
  ExpectNear(ToF(GlobalMatrix(box).offset), Vector(33, 44, -55), 1e-3);
}

// With the model tool the typed scale goes into the points, and the object's own scale stays 1.
// The box sits at the origin, so scaling by 2 about its axis is the same as doubling each world
// coordinate: a point at x = 50 lands at x = 100. The child follows, including its distance from
// the box.
TEST_F(CoordinatesApplyTest, ModelScaleDoublesThePointsOfTheObjectAndItsChildren) {
  SceneObject* box = AddCube("Box", 100);
  SceneObject* child = AddCube("Child", 20, box);
  child->SetPosition(100, 0, 0);
  const std::vector<Vector> before = WorldPoints(box), childBefore = WorldPoints(child);
  Activate(box, CoordinatesTool::kModel);
  layout.sizeMode = SIZE_MODE_SCALE;
  OpenWindow();
  TypeAndApply({{CM::ITEM_SIZE_X, "2"}, {CM::ITEM_SIZE_Y, "2"}, {CM::ITEM_SIZE_Z, "2"}});
  ExpectNear(box->GetScale(), Vector(1, 1, 1), 0);
  auto doubled = [](std::vector<Vector> points) {
    for (Vector& p : points) p = Vector(2 * p.x, 2 * p.y, 2 * p.z);
    return points;
  };
  ExpectAllNear(WorldPoints(box), doubled(before), 1e-3);
  ExpectAllNear(WorldPoints(child), doubled(childBefore), 1e-3);
}

// Presses Apply without typing, so the values computed for display go straight back in. Showing
// and applying must be exact opposites here; if just one of them counted the parent's scale, the
// points would move on a press that asks for nothing.
TEST_F(CoordinatesApplyTest, ModelValuesAsShownChangeNothingUnderAScaledParent) {
  SceneObject* parent = AddCube("Parent", 10);
  parent->SetScale(2, 3, 0.5f);
  SceneObject* box = AddCube("Box", 100, parent);
  box->SetScale(1.5f, 1, 1);
  const std::vector<Vector> before = WorldPoints(box);
  Activate(box, CoordinatesTool::kModel);
  layout.sizeMode = SIZE_MODE_SCALE;
  for (int32_t mode : {COORDINATES_OBJECT, COORDINATES_WORLD}) {
    layout.coordinateMode = mode;
    OpenWindow();
    Press();
    ExpectAllNear(WorldPoints(box), before, 1e-3);
  }
}

// One point is selected, so the typed position is where that point itself goes. The target (0,
// 500, 0) lies on the y axis, which the box's heading does not turn. The other points must keep
// their places, and the undo entry must be one that covers points.
TEST_F(CoordinatesApplyTest, PointModesMoveOnlyTheSelectedPoints) {
  SceneObject* box = AddCube("Box", 100);
  box->SetRotation(0.3f, 0, 0);
  Activate(box, CoordinatesTool::kPoints);
  box->GetElementSelections()->points.Select(6);
  const std::vector<Vector> before = Points(box);
  OpenWindow();
  TypeAndApply(
      {{CM::ITEM_POSITION_X, "0"}, {CM::ITEM_POSITION_Y, "500"}, {CM::ITEM_POSITION_Z, "0"}});
  const std::vector<Vector> after = Points(box);
  for (size_t i = 0; i < after.size(); ++i) {
    ExpectNear(after[i], i == 6 ? Vector(0, 500, 0) : before[i], 1e-3, std::to_string(i));
  }
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);
}

// The tool moves all keys of the path by an offset along the object's axes, multiplied by its
// scale. The heading of 90 degrees and the unequal scales 2, 3, 1 would expose a mixed-up axis or
// a missing scale.
TEST_F(CoordinatesApplyTest, AnimationPathMovesTheKeysInTheObjectsOwnAxes) {
  SceneObject* box = AddCube("Box", 100);
  box->SetRotation(float(90 * kDegree), 0, 0);
  box->SetScale(2, 3, 1);
  Track* track = AddPositionTrack(box);
  PSRKeyData* first = AddKey(track, 0, Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 0, 1));
  PSRKeyData* second = AddKey(track, 10, Vector(-5, 0, 7), Vector(0, 1, 0), Vector(0, 0, 0));
  EXPECT_EQ(box->FindTrack(TRACK_POSITION), track);
  Activate(box, CoordinatesTool::kAnimationPath);
  layout.coordinateMode = COORDINATES_WORLD;
  OpenWindow();
  // World was asked for above, but this tool works in object coordinates only; the window writes
  // the mode it really uses back into the layout.
  EXPECT_EQ(window->GetCoordinateMode(), COORDINATES_OBJECT);
  // The refreshed relative values (0, 1, 0) change nothing.
  Press();
  ExpectNear(first->value, Vector(1, 2, 3), 1e-4);
  ExpectNear(second->value, Vector(-5, 0, 7), 1e-4);
  TypeAndApply({{CM::ITEM_POSITION_Y, "100"}});
  // Along the object's own y axis (unturned by the heading) times its scale 3.
  ExpectNear(first->value, Vector(1, 302, 3), 1e-3);
  // The second key gets the same offset: 0 + 100 * 3 = 300.
  ExpectNear(second->value, Vector(-5, 300, 7), 1e-3);
  // Tangents are relative to their key, so a pure move leaves them as they were.
  ExpectNear(first->left, Vector(1, 0, 0), 1e-5);
  ExpectNear(first->right, Vector(0, 0, 1), 1e-5);
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);
}

// With this pane layout the fields stand for the view's offset and zoom and not for the camera,
// whose position must stay (1, 2, 3).
TEST_F(CoordinatesApplyTest, CameraWithOneParallelPaneChangesOnlyTheViewAndUndoRestoresIt) {
  ASSERT_EQ(document->CreateDefaultCamera(), 1);
  SceneObject* camera = document->GetActiveCamera();
  camera->SetPosition(1, 2, 3);
  document->SetToolMode(CoordinatesTool::kCamera);
  EditorViewState* view = document->GetViewState();
  view->paneLayout = 0;
  view->SetViewOffset(4, 5, 6);
  view->SetZoom(1.5f);
  OpenWindow();
  // Zoom is a single number, so column 2 uses its first field and shows dashes in the other two.
  EXPECT_EQ(Text(CM::ITEM_SIZE_Y), "--");
  EXPECT_EQ(Text(CM::ITEM_SIZE_Z), "--");
  TypeAndApply({{CM::ITEM_POSITION_X, "100"}, {CM::ITEM_SIZE_X, "3"}});
  Vector offset;
  EXPECT_EQ(view->GetViewOffset(offset).x, 100.0f);
  EXPECT_EQ(view->GetZoom(), 3.0f);
  ExpectNear(camera->GetPosition(), Vector(1, 2, 3), 0);
  EXPECT_EQ(LastUndoKind(), kUndoView);
  document->GetUndoBuffer()->Undo();
  ExpectNear(view->GetViewOffset(offset), Vector(4, 5, 6), 0);
  EXPECT_EQ(view->GetZoom(), 1.5f);
  // One undo restored both offset and zoom and nothing is left, so a press records a single entry
  // for the two changes.
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
}

// In this pane layout the same fields edit the active camera: position in column 1, focal length
// in the first field of column 2, and angles typed in degrees but stored in radians.
TEST_F(CoordinatesApplyTest, CameraPaneSetsTheCameraAndItsFocus) {
  ASSERT_EQ(document->CreateDefaultCamera(), 1);
  SceneObject* camera = document->GetActiveCamera();
  document->SetToolMode(CoordinatesTool::kCamera);
  document->GetViewState()->paneLayout = 3;
  OpenWindow();
  TypeAndApply({{CM::ITEM_POSITION_X, "0"},
                {CM::ITEM_POSITION_Y, "0"},
                {CM::ITEM_POSITION_Z, "-300"},
                {CM::ITEM_SIZE_X, "35"},
                {CM::ITEM_HEADING, "90"}});
  ExpectNear(camera->GetPosition(), Vector(0, 0, -300), 1e-4);
  EXPECT_NEAR(camera->GetRotation().x, 90 * kDegree, 1e-5);
  EXPECT_FLOAT_EQ(GetCameraFocalLength(camera), 35.0f);
}

// The tag stores fractions, so 50 typed becomes 0.5 and 200 becomes 2.0. A texture has only two
// offsets, which leaves the third field showing dashes.
TEST_F(CoordinatesApplyTest, TextureOffsetsAndLengthsArePercentages) {
  SceneObject* box = AddCube("Box", 100);
  TextureTagData* data = box->AddTextureTag();
  ASSERT_NE(data, nullptr);
  data->projection = PROJECTION_FLAT;
  Activate(box, CoordinatesTool::kTexture);
  OpenWindow();
  EXPECT_EQ(Text(CM::ITEM_POSITION_Z), "--");
  TypeAndApply({{CM::ITEM_POSITION_X, "50"}, {CM::ITEM_SIZE_X, "200"}});
  EXPECT_FLOAT_EQ(data->off_x, 0.5f);
  EXPECT_FLOAT_EQ(data->len_x, 2.0f);
  EXPECT_EQ(LastUndoKind(), UNDO_TAG_DATA);
}

// The typed numbers describe the projection in the world, while the tag stores its matrix relative
// to the object. With the box at x = 10 and scale 2, the stored offset has to be (20, 30, 35), as
// 10 + 2 * 20 = 50, and the stored axis lengths 20, 40 and 60. Multiplying by the global matrix
// must bring the typed values back.
TEST_F(CoordinatesApplyTest, TextureAxisInWorldCoordinatesPlacesTheProjectionInTheWorld) {
  SceneObject* box = AddCube("Box", 100);
  box->SetPosition(10, 0, 0);
  box->SetScale(2, 2, 2);
  TextureTagData* data = box->AddTextureTag();
  Activate(box, CoordinatesTool::kTextureAxis);
  layout.coordinateMode = COORDINATES_WORLD;
  ApplyValues(Vector(50, 60, 70), Vector(40, 80, 120), Vector(0, 0, 0));
  Matrix m;
  const DMatrix world = Mul(GlobalMatrix(box), DMatrix(data->GetMatrix(m)));
  ExpectNear(ToF(world.offset), Vector(50, 60, 70), 1e-3);
  ExpectNear(ToF(AxisLengths(world)), Vector(40, 80, 120), 1e-3);
}

// The x field is valid and is read before the bad y field, so this also shows that one bad field
// stops the whole press: 50 must not reach the box. The inputs cover text that is no number, a
// value that is not finite, overflow both ways and a number just past the limit.
TEST_F(CoordinatesApplyTest, AFieldThatDoesNotParseChangesNothing) {
  SceneObject* box = AddCube("Box", 100);
  box->SetPosition(1, 2, 3);
  Activate(box, CoordinatesTool::kObject);
  OpenWindow();
  for (const char* typed : {"abc", "nan", "1e999", "-1e999", "10000001"}) {
    SCOPED_TRACE(typed);
    // A fresh recorder for each input, so the count of one message below belongs to this press
    // alone.
    PromptRecorder prompts;
    // Puts the document's values back into the fields, clearing the bad text of the round before.
    window->Refresh();
    TypeAndApply({{CM::ITEM_POSITION_X, "50"}, {CM::ITEM_POSITION_Y, typed}});
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
    ExpectNear(box->GetPosition(), Vector(1, 2, 3), 0);
    EXPECT_TRUE(window->IsOpen());
  }
  // The limits themselves are accepted.
  PromptRecorder prompts;
  TypeAndApply({{CM::ITEM_POSITION_X, "10000000"}, {CM::ITEM_POSITION_Y, "-10000000"}});
  EXPECT_TRUE(prompts.shown.empty());
  // Ten million is below 2^24, so a float holds it exactly and the tolerance can be 0.
  ExpectNear(box->GetPosition(), Vector(1e7f, -1e7f, 3), 0);
}

// The scene does hold an object, but it is not active. Apply must then skip reading the fields
// altogether; parsing their contents could raise a range message for a press that has nothing to
// work on.
TEST_F(CoordinatesApplyTest, WithoutAnActiveObjectApplyAsksNothingAndChangesNothing) {
  AddCube("Box", 100);
  PromptRecorder prompts;
  for (int32_t tool : {1, 2, 3, 4, 5, 10, 11, 12}) {
    Activate(nullptr, tool);
    OpenWindow();
    Press();
  }
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
}

// Degenerate scenes: each case leaves the scene as it was (or finite), never NaN.
TEST_F(CoordinatesApplyTest, SingularMatricesAndEmptySelectionsLeaveTheSceneFinite) {
  // A zero in parentScale or objectScale flattens the scene before Apply, so its matrix has no
  // inverse; a zero in typedScale asks Apply to flatten it. Position and angles are the same in
  // all cases.
  struct Case {
    const char* name;
    int32_t tool, coordinateMode;
    Vector parentScale, objectScale, typedScale;
  };
  // clang-format off
  const Case cases[] = {
      {"object under a flat parent, world", CoordinatesTool::kObject, COORDINATES_WORLD,
       {0, 1, 1}, {1, 1, 1}, {2, 2, 2}},
      {"object typed to scale 0, world", CoordinatesTool::kObject, COORDINATES_WORLD,
       {1, 1, 1}, {1, 1, 1}, {0, 1, 1}},
      {"axis typed to scale 0", CoordinatesTool::kObjectAxis, COORDINATES_OBJECT,
       {1, 1, 1}, {1, 1, 1}, {0, 1, 1}},
      {"axis under a flat parent, world", CoordinatesTool::kObjectAxis, COORDINATES_WORLD,
       {1, 0, 1}, {1, 1, 1}, {1, 1, 1}},
      {"model of a flat object", CoordinatesTool::kModel, COORDINATES_OBJECT,
       {1, 1, 1}, {0, 1, 1}, {2, 2, 2}},
      {"model under a flat parent, world", CoordinatesTool::kModel, COORDINATES_WORLD,
       {1, 1, 0}, {1, 1, 1}, {2, 2, 2}},
      {"points of a flat object, world", CoordinatesTool::kPoints, COORDINATES_WORLD,
       {1, 1, 1}, {1, 0, 1}, {5, 5, 5}},
      {"path of a flat object", CoordinatesTool::kAnimationPath, COORDINATES_OBJECT,
       {1, 1, 1}, {0, 0, 1}, {1, 1, 1}},
      {"path under a flat parent, forced to object", CoordinatesTool::kAnimationPath,
       COORDINATES_WORLD,
       {0, 0, 0}, {1, 1, 1}, {1, 1, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* parent = AddCube("Parent", 10);
    parent->SetScale(c.parentScale.x, c.parentScale.y, c.parentScale.z);
    SceneObject* box = AddCube("Box", 100, parent);
    box->SetScale(c.objectScale.x, c.objectScale.y, c.objectScale.z);
    // Every case gets the track, though only the path cases edit it, so that the checks below can
    // be the same for all.
    Track* track = AddPositionTrack(box);
    PSRKeyData* key = AddKey(track, 0, Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0));
    Activate(box, c.tool);
    // Without a selected point the points case would end as an empty selection and never meet the
    // singular matrix.
    if (c.tool == CoordinatesTool::kPoints) box->GetElementSelections()->points.Select(0);
    layout.coordinateMode = c.coordinateMode;
    layout.sizeMode = SIZE_MODE_SCALE;
    const std::vector<Vector> before = Points(box);
    PromptRecorder prompts;
    ApplyValues(Vector(10, 20, 30), c.typedScale, Vector(10, 20, 30));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(Finite(box->GetPosition()) && Finite(box->GetScale()) &&
                Finite(box->GetRotation()));
    for (const Vector& p : Points(box)) EXPECT_TRUE(Finite(p));
    EXPECT_TRUE(Finite(key->value) && Finite(key->left) && Finite(key->right));
    // No undo entry means the case declined the change, so the points must be identical to the
    // last bit. When there is an entry, a change is allowed and only has to be finite.
    if (document->GetUndoBuffer()->CanUndo() == 0) ExpectAllNear(Points(box), before, 0);
    document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
  }
  // An empty selection moves nothing.
  SceneObject* box = AddCube("Lone", 100);
  // No point is selected here, so even a scale of 3 and a turn have nothing to act on.
  Activate(box, CoordinatesTool::kPoints);
  const std::vector<Vector> before = Points(box);
  ApplyValues(Vector(10, 20, 30), Vector(3, 3, 3), Vector(45, 0, 0));
  ExpectAllNear(Points(box), before, 0);
}

}  // namespace coordinates_apply_test
}  // namespace
}  // namespace vorlan
