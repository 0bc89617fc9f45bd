// The camera in a view: body, frame and focus planes; its handles and drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "objects/camera_object.h"
#include "objects/object_test_support.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/settings/render_settings.h"

namespace vorlan {
namespace {
namespace camera_drawing_test {

bool Near(const Vector& a, const Vector& b, float tolerance = 1e-3f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

// Accepts the line in either direction, so the tests do not depend on which end is drawn first.
bool HasLine(const testing::RecordingView& view, const Vector& a, const Vector& b) {
  return std::any_of(view.lines.begin(), view.lines.end(), [&](const auto& line) {
    return (Near(line.first, a) && Near(line.second, b)) || (Near(line.first, b) && Near(line.second, a));
  });
}

bool HasPoint(const testing::RecordingView& view, const Vector& p) {
  return std::any_of(view.pointsDrawn.begin(), view.pointsDrawn.end(), [&](const Vector& q) { return Near(p, q); });
}

class CameraDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    camera = static_cast<CameraObject*>(AllocObject(OBJECT_CAMERA));
    ASSERT_NE(camera, nullptr);
    document.InsertObject(camera, nullptr, nullptr, 0);
    // A square picture.
    document.GetRenderSettings()->width = 240;
    document.GetRenderSettings()->height = 240;
  }

  // A new recorder for each call keeps the counts to one drawing. The identity matrix makes the
  // recorded points camera coordinates, and the null object makes the camera draw itself.
  testing::RecordingView Draw() {
    testing::RecordingView view;
    EXPECT_EQ(camera->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
    return view;
  }

  Document document;
  CameraObject* camera = nullptr;
};

TEST_F(CameraDrawingTest, AnInactiveCameraDrawsOnlyItsBodyAndOrigin) {
  const testing::RecordingView view = Draw();
  // Two reels of 12 chords and a mark, the box and the lens of 12 edges each.
  EXPECT_EQ(view.lines.size(), 50u);
  ASSERT_EQ(view.pointsDrawn.size(), 1u);
  EXPECT_TRUE(Near(view.pointsDrawn[0], Vector()));
  // Scale 1 draws the body at a quarter: the box's back face at z = -62.5.
  EXPECT_TRUE(HasLine(view, Vector(-12.5f, -12.5f, -62.5f), Vector(12.5f, -12.5f, -62.5f)));
  // No end point lies farther than 62.5 from z = 0, so neither the frame nor the axis line at
  // distance 1000 can have been drawn.
  for (const auto& [a, b] : view.lines) EXPECT_LE(std::max(std::fabs(a.z), std::fabs(b.z)), 62.5f);
}

TEST_F(CameraDrawingTest, TheActiveCameraDrawsItsFrameAtTheSharpnessDistance) {
  document.SetActiveObject(camera);
  struct Case {
    int32_t projection;
    float half;
  };
  // Half widths at focal length 50 and sharpness distance 1000: 1000 * 25 / 50 = 500 for the
  // central frame and 512 / 50 = 10.24 for the parallel one.
  for (const Case& c : {Case{PROJECTION_CENTRAL, 500.0f}, Case{PROJECTION_PARALLEL, 10.24f}}) {
    camera->info.pro = c.projection;
    const testing::RecordingView view = Draw();
    const float h = c.half;
    for (const float sx : {-h, h}) {
      for (const float sy : {-h, h}) {
        const Vector corner(sx, sy, 1000.0f);
        // The central frame hangs on lines from the origin; the parallel one has edges that run
        // straight back to z = 0.
        if (c.projection == PROJECTION_CENTRAL) {
          EXPECT_TRUE(HasLine(view, Vector(), corner)) << sx << " " << sy;
        } else {
          EXPECT_TRUE(HasLine(view, Vector(sx, sy, 0.0f), corner)) << sx << " " << sy;
        }
      }
    }
    EXPECT_TRUE(HasLine(view, Vector(-h, h, 1000.0f), Vector(h, h, 1000.0f)));
    EXPECT_TRUE(HasLine(view, Vector(), Vector(0.0f, 0.0f, 1000.0f)));
    for (const Vector& handle : {Vector(0, h, 1000), Vector(0, -h, 1000), Vector(h, 0, 1000), Vector(-h, 0, 1000),
                                 Vector(0, 0, 1000)}) {
      EXPECT_TRUE(HasPoint(view, handle)) << handle.x << " " << handle.y;
    }
    // No depth of field: origin, four frame handles, the sharpness handle.
    EXPECT_EQ(view.pointsDrawn.size(), 6u);
  }
  // Other projections show no frame and no frame handles.
  camera->info.pro = PROJECTION_TOP;
  const testing::RecordingView view = Draw();
  // The 50 lines of the body and the axis line; the two points are the origin and the sharpness
  // handle.
  EXPECT_EQ(view.lines.size(), 51u);
  EXPECT_EQ(view.pointsDrawn.size(), 2u);
}

TEST_F(CameraDrawingTest, DepthOfFieldPlanesFollowTheMode) {
  document.SetActiveObject(camera);
  camera->info.f_focus = 500.0f;
  camera->info.r_focus = 2000.0f;
  struct Case {
    int32_t dof;
    bool front, rear;
    float from, to;  // the axis segment
  };
  // The frame's half width of 500 at distance 1000 becomes 250 at the front plane (500) and 1000
  // at the rear plane (2000).
  for (const Case& c : {Case{1, true, true, 500, 2000}, Case{2, true, false, 500, 1000},
                        Case{3, false, true, 1000, 2000}}) {
    camera->info.dof = c.dof;
    const testing::RecordingView view = Draw();
    EXPECT_EQ(HasLine(view, Vector(-250, 250, 500), Vector(250, 250, 500)), c.front) << c.dof;
    EXPECT_EQ(HasPoint(view, Vector(0, 0, 500)), c.front) << c.dof;
    EXPECT_EQ(HasLine(view, Vector(-1000, 1000, 2000), Vector(1000, 1000, 2000)), c.rear) << c.dof;
    // The rear plane is tied to the frame corner by corner; this checks one of those four lines.
    EXPECT_EQ(HasLine(view, Vector(1000, 1000, 2000), Vector(500, 500, 1000)), c.rear) << c.dof;
    EXPECT_EQ(HasPoint(view, Vector(0, 0, 2000)), c.rear) << c.dof;
    EXPECT_TRUE(HasLine(view, Vector(0, 0, c.from), Vector(0, 0, c.to))) << c.dof;
  }
}

// An oblique projection, so that every handle has a place of its own in the pane.
class ObliqueView : public testing::RecordingView {
 public:
  // The z terms pull apart handles that lie on one axis: (0, 0, 200) lands at (174, 222) and (0,
  // 0, 1000) at (470, 710). Without them both would fall on (100, 100), and MouseDown would take
  // the first in its order.
  Vector* WorldToScreen(Vector* out, float x, float y, float z) override {
    *out = Vector(100.0f + x + 0.37f * z, 100.0f - y + 0.61f * z, z);
    return out;
  }
};

class CameraHandleTest : public CameraDrawingTest {
 protected:
  void SetUp() override {
    CameraDrawingTest::SetUp();
    // A position away from the origin makes the presses depend on the camera's global matrix.
    camera->SetPosition(30.0f, -20.0f, 10.0f);
    camera->info.f_focus = 200.0f;
    camera->info.r_focus = 2000.0f;
  }

  // Mouse-down on the handle's window position; the mode it leaves.
  int32_t Press(int32_t handle, int32_t qualifier = 0) {
    Matrix global;
    camera->GetGlobalMatrix(global);
    Vector local, world;
    camera->GetHandlePosition(&local, handle);
    MatrixMulVector(world, global, local);
    int32_t x = 0, y = 0, mode = 0;
    view.ToWindow(world, &x, &y);
    EXPECT_EQ(camera->MouseDown(&view, x, y, qualifier, &mode), 0);
    return mode;
  }

  // A drag that moves the pressed handle by the offset in camera coordinates.
  void Drag(const Vector& by) {
    Matrix move;
    move.offset = by;
    camera->ApplyTransform(camera, move, 0, 0, kHandleDragMode);
  }

  ObliqueView view;
};

TEST_F(CameraHandleTest, FocusHandlesStayInOrder) {
  ASSERT_EQ(Press(CAMERA_HANDLE_FRONT), kHandleDragMode);
  EXPECT_EQ(camera->GetDraggedHandle(), CAMERA_HANDLE_FRONT);
  // 200 + 5000 lies beyond the sharpness plane at 1000, so the front plane stops 0.001 before it.
  Drag(Vector(0.0f, 0.0f, 5000.0f));
  EXPECT_FLOAT_EQ(camera->info.f_focus, 1000.0f - 0.001f);
  // Counted from the press at 200 this gives -700, held at 0.001. Counted from the last result it
  // would have been about 100.
  Drag(Vector(0.0f, 0.0f, -900.0f));
  EXPECT_FLOAT_EQ(camera->info.f_focus, 0.001f);

  ASSERT_EQ(Press(CAMERA_HANDLE_REAR), kHandleDragMode);
  // 2000 - 1500 = 500 would be in front of the sharpness plane, so the rear plane stops 0.001
  // behind it.
  Drag(Vector(0.0f, 0.0f, -1500.0f));
  EXPECT_FLOAT_EQ(camera->info.r_focus, 1000.001f);

  // The sharpness handle with a qualifier moves the whole range along the axis.
  camera->info.f_focus = 200.0f;
  camera->info.r_focus = 2000.0f;
  ASSERT_EQ(Press(CAMERA_HANDLE_SHARPNESS, 1), kHandleDragMode);
  // Sharpness goes from 1000 to 1500, and the gaps of 800 in front and 1000 behind are kept.
  Drag(Vector(0.0f, 0.0f, 500.0f));
  EXPECT_FLOAT_EQ(camera->info.s_focus, 1500.0f);
  EXPECT_FLOAT_EQ(camera->info.f_focus, 700.0f);
  EXPECT_FLOAT_EQ(camera->info.r_focus, 2500.0f);
  // 1000 - 5000 is negative and is held at 0.001; the gap of 800 would then put the front plane
  // below 0, where it is cut off.
  Drag(Vector(0.0f, 0.0f, -5000.0f));
  EXPECT_FLOAT_EQ(camera->info.s_focus, 0.001f);
  EXPECT_FLOAT_EQ(camera->info.f_focus, 0.0f);

  // A press beside every handle starts no drag.
  int32_t mode = 0;
  camera->MouseDown(&view, 5000, 5000, 0, &mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(camera->GetDraggedHandle(), -1);
}

TEST_F(CameraHandleTest, TheSharpnessHandleTurnsTheCameraTowardsIt) {
  camera->info.f_focus = 0.0f;
  ASSERT_EQ(Press(CAMERA_HANDLE_SHARPNESS), kHandleDragMode);
  // The handle moves from (0, 0, 1000) to (0, 1000, 1000): the new distance is the length 1000 *
  // sqrt(2), and the camera's z axis has to point halfway between y and z.
  Drag(Vector(0.0f, 1000.0f, 0.0f));
  EXPECT_NEAR(camera->info.s_focus, 1000.0f * std::sqrt(2.0f), 0.01f);
  const Vector& axis = camera->GetRotationMatrix().v3;
  EXPECT_TRUE(Near(axis, Vector(0.0f, float(M_SQRT1_2), float(M_SQRT1_2)), 1e-4f))
      << axis.x << " " << axis.y << " " << axis.z;
}

TEST_F(CameraHandleTest, FrameHandlesSetTheFocalLength) {
  document.GetRenderSettings()->height = 120;  // aspect 0.5
  struct Case {
    int32_t projection, handle;
    Vector to;  // the handle's new place in camera coordinates
    float focal;
  };
  // For the first case the height 125 over the aspect 0.5 gives a width of 250, the slope is 250 /
  // 1000, and 25 / 0.25 = 100. For the last, 128 / 0.5 = 256 and 512 / 256 = 2.
  const Case cases[] = {
      {PROJECTION_CENTRAL, CAMERA_HANDLE_TOP, Vector(0, 125, 1000), 100.0f},
      {PROJECTION_CENTRAL, CAMERA_HANDLE_BOTTOM, Vector(0, -125, 500), 50.0f},
      {PROJECTION_CENTRAL, CAMERA_HANDLE_RIGHT, Vector(250, 0, 1000), 100.0f},
      {PROJECTION_CENTRAL, CAMERA_HANDLE_LEFT, Vector(-1000, 0, 1000), 25.0f},
      // Onto the axis plane: nothing.
      {PROJECTION_CENTRAL, CAMERA_HANDLE_TOP, Vector(0, 125, 0), 50.0f},
      // Past the axis: held at 0.001 on its own side, the focal at its top.
      {PROJECTION_CENTRAL, CAMERA_HANDLE_RIGHT, Vector(-50, 0, 1000), 10000.0f},
      {PROJECTION_PARALLEL, CAMERA_HANDLE_RIGHT, Vector(512, 0, 1000), 1.0f},
      {PROJECTION_PARALLEL, CAMERA_HANDLE_TOP, Vector(0, 128, 1000), 2.0f},
  };
  for (const Case& c : cases) {
    camera->info.pro = c.projection;
    // Set before the press, because the place of a frame handle depends on the projection and the
    // focal length.
    camera->info.focal = 50.0f;
    ASSERT_EQ(Press(c.handle), kHandleDragMode) << c.handle;
    Vector start;
    camera->GetHandlePosition(&start, c.handle);
    // The difference from the starting place makes the dragged point land exactly on the place
    // named in the case.
    Drag(Vector(c.to.x - start.x, c.to.y - start.y, c.to.z - start.z));
    EXPECT_NEAR(camera->info.focal, c.focal, 1e-3f) << c.projection << " " << c.handle;
  }
}

TEST_F(CameraHandleTest, ScalingToolsScaleTheFocusDistances) {
  camera->info.dof = 2;
  Matrix scale;
  // The axis lengths 1, 2 and 3 have the mean 2, so the three distances double. Mode 0 is not a
  // handle drag, so no press is needed.
  MatrixScaling(scale, Vector(1.0f, 2.0f, 3.0f));
  camera->ApplyTransform(camera, scale, 0, 0, 0);
  EXPECT_FLOAT_EQ(camera->info.f_focus, 400.0f);
  EXPECT_FLOAT_EQ(camera->info.s_focus, 2000.0f);
  EXPECT_FLOAT_EQ(camera->info.r_focus, 4000.0f);
  EXPECT_EQ(camera->info.dof, 2);
}

}  // namespace camera_drawing_test
}  // namespace
}  // namespace vorlan
