/*
 * Runs the coordinates window against small scenes and compares what it displays with what the
 * scene holds. A test sets up objects, picks a tool mode and writes the coordinate and size modes
 * into the shared layout, then opens or refreshes the window and reads its fields back as text.
 * Nothing reaches the fields by itself: after a direct change to an object, the view or the
 * layout, a test must refresh or send an event before reading. The later tests cover the commands,
 * the bytes of the stored layout and the placement of the window.
 */
#include "managers/coordinates/coordinates_manager.h"

#include "managers/coordinates/coordinates_test_support.h"
#include "objects/sphere_object.h"
#include "platform/os/display.h"
#include "resources/command_ids.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace coordinates_manager_test {

using testing::CoordinatesTest;
using CM = CoordinatesManager;

// The order within each column matters, because Column puts the three items into x, y and z in
// turn.
constexpr int32_t kColumn1[] = {CM::ITEM_POSITION_X, CM::ITEM_POSITION_Y, CM::ITEM_POSITION_Z};
constexpr int32_t kColumn2[] = {CM::ITEM_SIZE_X, CM::ITEM_SIZE_Y, CM::ITEM_SIZE_Z};
// Heading, pitch and bank take the places of x, y and z, so an angle column compares directly with
// a rotation vector.
constexpr int32_t kColumn3[] = {CM::ITEM_HEADING, CM::ITEM_PITCH, CM::ITEM_BANK};

// Adds readers that go through the displayed text rather than through the manager's own state, so
// a test also catches a value that is right internally but never written to its field. The window
// has to be open before they are used.
class CoordinatesWindowTest : public CoordinatesTest {
 protected:
  // Parses the field as a number. The odd start value is returned if parsing writes nothing, so a
  // later comparison fails visibly too. EXPECT is needed here because the ASSERT macros only work
  // in functions that return void.
  float Value(int32_t item) {
    float v = -12345.0f;
    EXPECT_EQ(ParseFieldReal(Text(item).c_str(), 2, true, &v), 1) << item << " " << Text(item);
    return v;
  }
  // Expects a pointer to three items, as in the kColumn arrays.
  Vector Column(const int32_t* items) {
    return Vector(Value(items[0]), Value(items[1]), Value(items[2]));
  }
  // "--" and disabled for every field and caption of a column.
  void ExpectUnused(int32_t caption, const int32_t* items) {
    EXPECT_EQ(Text(caption), "--");
    EXPECT_FALSE(window->IsItemEnabled(caption));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Text(items[i]), "--") << items[i];
      EXPECT_FALSE(window->IsItemEnabled(items[i])) << items[i];
    }
  }
};

// Each row starts in World, so a mode whose coordinate box is disabled has to change the setting
// itself. For kTexture, World goes in and Object must come out, while kPoints keeps World.
TEST_F(CoordinatesWindowTest, ModeBoxesAndCaptionsFollowTheToolMode) {
  SceneObject* box = AddCube("Box", 200);
  // Without a tag the two texture rows would show dashes in place of their captions, as the next
  // test checks.
  TextureTagData* texture = box->AddTextureTag();
  ASSERT_NE(texture, nullptr);
  struct Row {
    int32_t tool;
    bool coordinateBox, sizeBox;
    const char *caption1, *caption2, *caption3;
  };
  // Size mode "Size" throughout: Texture Axis still captions "Scale".
  const Row rows[] = {
      {CoordinatesTool::kObject, true, true, "Position", "Size", "Direction"},
      {CoordinatesTool::kObjectAxis, true, true, "Position", "Size", "Direction"},
      {CoordinatesTool::kModel, true, true, "Position", "Size", "Direction"},
      {CoordinatesTool::kTexture, false, false, "Offset", "Scale", "--"},
      {CoordinatesTool::kTextureAxis, true, false, "Position", "Scale", "Direction"},
      {CoordinatesTool::kPoints, true, false, "Position", "Size", "Direction"},
      {8, true, false, "Position", "Size", "Direction"},
      {CoordinatesTool::kMagnet, false, false, "Position", "Size", "Direction"},
      {CoordinatesTool::kAnimationPath, false, false, "Position", "Size", "Direction"},
      {CoordinatesTool::kInverseKinematics, false, false, "--", "--", "--"},
  };
  OpenWindow();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tool);
    // Both modes are set again for each row, because a row with a disabled coordinate box leaves
    // Object behind for the next one.
    layout.coordinateMode = COORDINATES_WORLD;
    layout.sizeMode = SIZE_MODE_SIZE;
    Activate(box, row.tool);
    window->Refresh();
    EXPECT_EQ(window->IsItemEnabled(CM::ITEM_COORDINATE_MODE), row.coordinateBox);
    EXPECT_EQ(window->IsItemEnabled(CM::ITEM_SIZE_MODE), row.sizeBox);
    // A disabled coordinate box was set to "Object".
    EXPECT_EQ(window->GetCoordinateMode(),
              row.coordinateBox ? COORDINATES_WORLD : COORDINATES_OBJECT);
    // The base class's GetSelection is named explicitly to read the control itself, so the box and
    // the mode the window reports are checked against each other.
    EXPECT_EQ(window->DialogWindow::GetSelection(CM::ITEM_COORDINATE_MODE),
              window->GetCoordinateMode());
    EXPECT_EQ(Text(CM::ITEM_CAPTION_1), row.caption1);
    EXPECT_EQ(Text(CM::ITEM_CAPTION_2), row.caption2);
    EXPECT_EQ(Text(CM::ITEM_CAPTION_3), row.caption3);
  }
}

// Two kinds of missing subject give the same display: no active object at all, and for tools 3 and
// 4 an active object that lacks the tag they edit. Captions are included, so a column without a
// subject has no heading either.
TEST_F(CoordinatesWindowTest, WithoutItsObjectOrTagEveryFieldShowsDashesDisabled) {
  SceneObject* box = AddCube("Box", 200);
  OpenWindow();
  for (int32_t tool : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
    SCOPED_TRACE(tool);
    // The texture modes need a texture tag too; the box has none.
    Activate(tool == 3 || tool == 4 ? box : nullptr, tool);
    window->Refresh();
    ExpectUnused(CM::ITEM_CAPTION_1, kColumn1);
    ExpectUnused(CM::ITEM_CAPTION_2, kColumn2);
    ExpectUnused(CM::ITEM_CAPTION_3, kColumn3);
  }
}

// The column values come from the bounding box of the selected points, not from the object. Here
// the box runs from (100, -100, -100) to (100, -100, 100), which gives the centre (100, -100, 0)
// and the size (0, 0, 200).
TEST_F(CoordinatesWindowTest, PointModesShowTheSelectionBoxAndNoAngles) {
  SceneObject* box = AddCube("Box", 200);
  // Position, turn and scale are all different from the defaults so that Object and World give
  // different positions; the scale of 2 must not show in the Object values.
  box->SetPosition(10, 20, 30);
  box->SetRotation(0.5f, 0.2f, 0.1f);
  box->SetScale(2, 1, 1);
  Activate(box, CoordinatesTool::kPoints);
  // Points 1, 2 at x = +100: the selection is the face's two points at z -100 and +100.
  ASSERT_NE(box->GetElementSelections(), nullptr);
  // Points are selected after Activate, since activating an object clears its point selection.
  box->GetElementSelections()->points.Select(1);
  box->GetElementSelections()->points.Select(2);
  OpenWindow();
  ExpectNear(Column(kColumn1), Vector(100, -100, 0), 1e-3);
  ExpectNear(Column(kColumn2), Vector(0, 0, 200), 1e-3);
  // The tolerance is zero: the angles must be exactly 0 although the object itself is turned,
  // because a set of points has no direction of its own.
  ExpectNear(Column(kColumn3), Vector(), 0);
  layout.coordinateMode = COORDINATES_WORLD;
  window->Refresh();
  ExpectNear(Column(kColumn1), World(box, Vector(100, -100, 0)), 1e-2);
  ExpectNear(Column(kColumn3), Vector(), 0);
}

// The pane layout decides what the same tool edits. With 1 the fields show the view's offset and
// zoom, with 3 the active camera's position, focal length and direction.
TEST_F(CoordinatesWindowTest, CameraModeEditsTheViewOrTheCameraByThePanes) {
  ASSERT_EQ(document->CreateDefaultCamera(), 1);
  document->SetToolMode(CoordinatesTool::kCamera);
  document->GetViewState()->paneLayout = 1;
  document->GetViewState()->SetViewOffset(5, 6, 7);
  document->GetViewState()->SetZoom(2.5f);
  OpenWindow();
  EXPECT_EQ(Text(CM::ITEM_CAPTION_1), "Position");
  EXPECT_EQ(Text(CM::ITEM_CAPTION_2), "Zoom");
  ExpectNear(Column(kColumn1), Vector(5, 6, 7), 1e-4);
  // Zoom is a single number, so it uses the X field and the other two size fields show dashes.
  EXPECT_FLOAT_EQ(Value(CM::ITEM_SIZE_X), 2.5f);
  EXPECT_EQ(Text(CM::ITEM_SIZE_Y), "--");
  EXPECT_EQ(Text(CM::ITEM_SIZE_Z), "--");
  // The view has no direction to edit, so the third column is unused until the camera takes over.
  ExpectUnused(CM::ITEM_CAPTION_3, kColumn3);

  document->GetViewState()->paneLayout = 3;
  SceneObject* camera = document->GetActiveCamera();
  ASSERT_NE(camera, nullptr);
  camera->SetPosition(1, 2, 3);
  SetCameraFocalLength(camera, 35.0f);
  window->Refresh();
  EXPECT_EQ(Text(CM::ITEM_CAPTION_2), "Focus");
  // The field is compared with what the camera reports rather than with the 35 passed in, so this
  // checks only that window and camera agree.
  EXPECT_FLOAT_EQ(Value(CM::ITEM_SIZE_X), GetCameraFocalLength(camera));
  ExpectNear(Column(kColumn1), Vector(1, 2, 3), 1e-4);
  EXPECT_EQ(Text(CM::ITEM_CAPTION_3), "Direction");
}

// A top-level object turned in either frame shows the angles typed in World,
// to the field's last digit, whatever its kind and turn; the camera also in
// the camera mode.
TEST_F(CoordinatesWindowTest, TopLevelObjectsShowTheirOwnAnglesInWorld) {
  // Several kinds are tried because the angles must not depend on what the object is; the polygon
  // entry is a cube from the helper, the others are allocated and inserted below.
  const int32_t kinds[] = {OBJECT_CAMERA,  OBJECT_LIGHT,   OBJECT_SPHERE,
                           OBJECT_POLYGON, OBJECT_EMITTER, OBJECT_BONE};
  // The turns include the awkward places: pitch close to plus or minus 90, where heading and bank
  // turn about nearly the same axis and are hard to tell apart, and angles just under a full
  // circle, where a small error wraps round to 0.
  const Vector turns[] = {{25, -25, 0},    {90, 0, 0},       {0, 0, 0},        {180, 45, 30},
                          {300, -60, 170}, {10, 89.9f, 0},   {270, -89.9f, 5}, {45, -30, 0.01f},
                          {0, 0, 359.99f}, {359.99f, 10, 90}};
  // With this pane layout the camera tool edits the active camera; with layout 1 it would edit the
  // view and the object's angles would not be shown.
  document->GetViewState()->paneLayout = 3;
  OpenWindow();
  for (const int32_t kind : kinds) {
    SceneObject* object = kind == OBJECT_POLYGON ? AddCube("Cube", 100) : AllocObject(kind);
    ASSERT_NE(object, nullptr) << kind;
    if (kind != OBJECT_POLYGON) document->InsertObject(object, nullptr, nullptr, 0);
    if (kind == OBJECT_CAMERA) document->SetActiveCamera(object);
    for (const int32_t tool : {CoordinatesTool::kObject, CoordinatesTool::kCamera}) {
      // The camera tool works on a camera, so the other kinds run with the object tool only.
      if (tool == CoordinatesTool::kCamera && kind != OBJECT_CAMERA) continue;
      for (const int32_t typedIn : {COORDINATES_OBJECT, COORDINATES_WORLD}) {
        for (const Vector& turn : turns) {
          Activate(object, tool);
          layout.coordinateMode = typedIn;
          window->Refresh();
          char angles[3][32];
          // Nine significant digits are enough for a float to be read back as exactly the same
          // value, so printing adds no error of its own.
          std::snprintf(angles[0], sizeof angles[0], "%.9g", turn.x);
          std::snprintf(angles[1], sizeof angles[1], "%.9g", turn.y);
          std::snprintf(angles[2], sizeof angles[2], "%.9g", turn.z);
          TypeAndApply({{CM::ITEM_HEADING, angles[0]},
                        {CM::ITEM_PITCH, angles[1]},
                        {CM::ITEM_BANK, angles[2]}});
          // Refreshing once in the frame the angles were typed in and again in World makes both
          // displays come from the stored object, not from the text just typed.
          window->Refresh();
          layout.coordinateMode = COORDINATES_WORLD;
          window->Refresh();
          const Vector world = Column(kColumn3);
          const float typed[3] = {turn.x, turn.y, turn.z}, shown[3] = {world.x, world.y, world.z};
          // Angles are compared round the circle. Typed 359.99 and shown -0.01 give -360 + 540 =
          // 180, the remainder by 360 is 180, and taking 180 away leaves 0. Adding 540 keeps the
          // argument of fmod positive for any difference above -540, which matters because fmod
          // keeps the sign of its argument.
          for (int i = 0; i < 3; ++i) {
            // The same angle to the field's two decimals.
            const double apart = std::fmod(double(shown[i]) - typed[i] + 540.0, 360.0) - 180.0;
            // Rounding to two decimals can be off by 0.005, so the limit leaves just a little more
            // than that.
            EXPECT_LT(std::fabs(apart), 0.006)
                << "kind " << kind << " tool " << tool << " typed in " << typedIn << " turn "
                << turn.x << " " << turn.y << " " << turn.z << " shows " << Text(kColumn3[i]);
          }
        }
      }
    }
  }
}

// The cube spans -100 to 100 in x and the child, moved by 300, spans 200 to 400. Size+ therefore
// shows -100 to 400, which is 500, while y stays at 200 because both have the same height.
TEST_F(CoordinatesWindowTest, SizesIncludeChildrenOnlyWithSizePlusAndFollowAScaledParent) {
  SceneObject* cube = AddCube("Cube", 200);
  SceneObject* child = AddCube("Child", 200, cube);
  child->SetPosition(300, 0, 0);
  Activate(cube, CoordinatesTool::kObject);
  OpenWindow();
  EXPECT_FLOAT_EQ(Value(CM::ITEM_SIZE_X), 200);
  // Setting the selection and then sending the item's own command imitates a user's choice in the
  // box; the fields must follow without a separate Refresh.
  window->SetSelection(CM::ITEM_SIZE_MODE, SIZE_MODE_SIZE_PLUS);
  window->SendCommand(CM::ITEM_SIZE_MODE);
  EXPECT_EQ(window->GetSizeMode(), SIZE_MODE_SIZE_PLUS);
  EXPECT_FLOAT_EQ(Value(CM::ITEM_SIZE_X), 500);
  EXPECT_FLOAT_EQ(Value(CM::ITEM_SIZE_Y), 200);

  // A scaled, turned parent multiplies the size by G's axis lengths in both systems.
  SceneObject* parent = AddCube("Parent", 10);
  // Three different side lengths make a swapped axis show up in the result.
  SceneObject* inner = AddBox("Inner", 100, 40, 20, parent);
  parent->SetScale(3, 2, 0.5f);
  inner->SetRotation(0.7f, 0, 0);
  Activate(inner, CoordinatesTool::kObject);
  layout.sizeMode = SIZE_MODE_SIZE;
  // The lengths are taken from the whole product, because the turn between parent and child mixes
  // the parent's unequal scales and they can no longer be read off one by one.
  const DVec3 axes = AxisLengths(GlobalMatrix(inner));
  for (int32_t mode : {COORDINATES_OBJECT, COORDINATES_WORLD}) {
    layout.coordinateMode = mode;
    window->Refresh();
    ExpectNear(Column(kColumn2),
               Vector(float(100 * axes.x), float(40 * axes.y), float(20 * axes.z)), 1e-3);
  }
}

// The size is asked for directly, without the window. A sphere of radius 40 has no points to
// measure, yet both calls must give its diameter of 80.
TEST_F(CoordinatesWindowTest, AnObjectWithoutPointsUsesItsOwnBox) {
  SceneObject* sphere = AllocObject(OBJECT_SPHERE);
  ASSERT_NE(sphere, nullptr);
  static_cast<SphereObject*>(sphere)->data.radius = 40.0f;
  document->InsertObject(sphere, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(GetObjectSize(sphere, 0).x, 80.0f);
  EXPECT_FLOAT_EQ(GetObjectSize(sphere, 1).z, 80.0f);
}

// An event the window does not know returns 0 and leaves the old values standing, so X still reads
// 0 after the box has moved to 40. Each id from REDRAW_ALL to ALL_CHANGED returns 1 and rereads
// the object.
TEST_F(CoordinatesWindowTest, EventsRefreshTheOpenWindowAndBeginEventStopsTheViews) {
  SceneObject* box = AddCube("Box", 200);
  Activate(box, CoordinatesTool::kObject);
  OpenWindow();
  box->SetPosition(40, 0, 0);
  EXPECT_EQ(window->EventHook(9999, 0, 0), 0);
  EXPECT_FLOAT_EQ(Value(CM::ITEM_POSITION_X), 0);
  for (int32_t level = REDRAW_ALL; level <= ALL_CHANGED; ++level) {
    // The id itself serves as the position, so each pass expects a new number and a skipped
    // refresh cannot go unnoticed.
    box->SetPosition(float(level), 0, 0);
    EXPECT_EQ(window->EventHook(level, 0, 0), 1);
    EXPECT_FLOAT_EQ(Value(CM::ITEM_POSITION_X), float(level));
  }
  EXPECT_EQ(window->BeginEvent(), 1);
  EXPECT_EQ(host.stops, 1);
  // SetAngleFields takes radians while the fields show degrees, so a quarter turn must read 90 and
  // the negative angle must keep its sign.
  window->SetAngleFields(Vector(float(kRadiansPerDegree * 90), 0, float(-kRadiansPerDegree * 45)));
  EXPECT_NEAR(Value(CM::ITEM_HEADING), 90, 1e-3);
  EXPECT_NEAR(Value(CM::ITEM_BANK), -45, 1e-3);
}

TEST_F(CoordinatesWindowTest, ApplyKeepsItOpenCommandsItLacksGoToTheMainWindowAnd40004Closes) {
  SceneObject* box = AddCube("Box", 200);
  Activate(box, CoordinatesTool::kObject);
  OpenWindow();
  Press();
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(window->GetResult(), kCheckFailed);
  window->SendCommand(command_ids::kUndo);
  // The whole list is compared, so the command must arrive exactly once and nothing before it may
  // have been forwarded.
  EXPECT_EQ(host.forwarded, std::vector<int32_t>{command_ids::kUndo});
  window->SendCommand(command_ids::kClose);
  Settle();
  EXPECT_FALSE(window->IsOpen());
  // Closing by command also clears the valid flag, the same value with which ApplyLayout closes an
  // open window.
  EXPECT_EQ(layout.placement.valid, 0);
  OpenWindow();
  // Command 2 closes the window just as kClose does.
  window->SendCommand(2);
  Settle();
  EXPECT_FALSE(window->IsOpen());
}

// --- The layout record ---

TEST_F(CoordinatesWindowTest, LayoutRecordIsTwoLongsAndThePlacement) {
  // Every value differs from those of a fresh layout or is unusual in sign, so a field that was
  // not read shows up; the negative y checks that the sign survives.
  layout.coordinateMode = 1;
  layout.sizeMode = 2;
  layout.placement = WindowPlacement();
  layout.placement.valid = 1;
  layout.placement.x = 12;
  layout.placement.y = -7;
  layout.placement.width = 300;
  layout.placement.height = 90;
  const testing::Bytes written =
      testing::WrittenBytes([&](DataStream* s) { window->WriteLayout(s); });
  // Two longs for the modes make 8 bytes, the valid flag takes 1 and the four placement longs take
  // 16, together 25.
  EXPECT_EQ(written.size(), 25u);
  CoordinatesLayout read;
  // The second manager has a layout of its own, so the values checked below can only have come
  // from the bytes.
  CoordinatesManager other(&host, &read);
  EXPECT_EQ(testing::ReadFromBytes(written, [&](DataStream* s) { other.ReadLayout(s); }),
            FILE_RESULT_OK);
  EXPECT_EQ(read.coordinateMode, 1);
  EXPECT_EQ(read.sizeMode, 2);
  EXPECT_EQ(read.placement.valid, 1);
  EXPECT_EQ(read.placement.x, 12);
  EXPECT_EQ(read.placement.y, -7);
  EXPECT_EQ(read.placement.width, 300);
  EXPECT_EQ(read.placement.height, 90);
}

// Coordinate mode may be 0 or 1 and size mode 0 to 2. Anything else is replaced by 0 and 1, and
// reading still succeeds, so an odd record does not stop the rest from loading.
TEST_F(CoordinatesWindowTest, StoredModesOutsideTheirRangesReadAsObjectAndSize) {
  struct Case {
    int32_t coordinate, size, readCoordinate, readSize;
  };
  // The third case holds allowed values and must come through unchanged; the last one, 2 and 3,
  // lies just past the upper ends.
  for (const Case& c : {Case{7, -1, 0, 1}, Case{-1, 7, 0, 1}, Case{1, 0, 1, 0}, Case{2, 3, 0, 1}}) {
    testing::Bytes bytes;
    testing::PutLong(bytes, uint32_t(c.coordinate));
    testing::PutLong(bytes, uint32_t(c.size));
    // The valid flag is one byte, followed by four longs to fill the record to its 25 bytes.
    bytes.push_back(0);
    for (int i = 0; i < 4; ++i) testing::PutLong(bytes, 100);
    CoordinatesLayout read;
    EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { read.Read(s); }), FILE_RESULT_OK);
    EXPECT_EQ(read.coordinateMode, c.readCoordinate) << c.coordinate;
    EXPECT_EQ(read.sizeMode, c.readSize) << c.size;
  }
}

// A default layout is already marked valid on a wide screen, so the window opens at the first
// start; otherwise the flag is 0 and the position is not checked.
TEST_F(CoordinatesWindowTest, TheFirstStartOpensAtTheLowerRightOfAWideScreen) {
  const CoordinatesLayout fresh;
  EXPECT_EQ(fresh.coordinateMode, 0);
  EXPECT_EQ(fresh.sizeMode, 1);
  EXPECT_EQ(fresh.placement.valid, IsScreenWide());
  if (IsScreenWide()) {
    EXPECT_EQ(fresh.placement.x, 547);
    EXPECT_EQ(fresh.placement.y, 437);
  }
}

TEST_F(CoordinatesWindowTest, ApplyLayoutMovesTheWindowKeepingItsSize) {
  OpenWindow();
  int32_t x, y, width, height;
  window->GetRect(&x, &y, &width, &height);
  layout.placement.valid = 1;
  layout.placement.x = 60;
  layout.placement.y = 70;
  // The stored size is made deliberately different from the real one, so the check below would
  // fail if ApplyLayout took it over.
  layout.placement.width = width + 100;
  layout.placement.height = height + 100;
  window->ApplyLayout();
  int32_t x2, y2, width2, height2;
  window->GetRect(&x2, &y2, &width2, &height2);
  EXPECT_EQ(width2, width);
  EXPECT_EQ(height2, height);
  window->StoreLayout();
  EXPECT_EQ(layout.placement.x, 60);
  EXPECT_EQ(layout.placement.y, 70);
  // A layout without a valid placement means a closed window, so applying it closes the one that
  // is open.
  layout.placement.valid = 0;
  window->ApplyLayout();
  Settle();
  EXPECT_FALSE(window->IsOpen());
}

}  // namespace coordinates_manager_test
}  // namespace
}  // namespace vorlan
