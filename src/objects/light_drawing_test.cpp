// The light in a view: star, cone and falloff circles; its handles, drags and
// scaling; the visibility factor; its create command and sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "objects/light_sheet_hook.h"
#include "objects/object_test_support.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace light_drawing_test {

// Compares each axis on its own, so the tolerance bounds a cube and not a sphere. A component that
// is not a number fails the comparison and makes the points count as apart.
bool Near(const Vector& a, const Vector& b, float tolerance = 1e-2f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

// Records stars too, and places every point apart in the window.
class LightView : public testing::RecordingView {
 public:
  // Position and size of each star, in drawing order.
  std::vector<std::pair<Vector, float>> stars;
  void DrawStar(Vector p, float size) override { stars.emplace_back(p, size); }
  // Depth is sheared into both window axes, so points that differ only in z get different pixels:
  // the origin lands on (100, 100) and (0, 0, 500) on (285, 405). With a plain front view the
  // direction handle would sit on the light's origin, and a press could not tell the two apart.
  Vector* WorldToScreen(Vector* out, float x, float y, float z) override {
    *out = Vector(100.0f + x + 0.37f * z, 100.0f - y + 0.61f * z, z);
    return out;
  }
};

// Centre and radius of a recorded circle whose two axes are perpendicular and
// of the same length.
struct CircleShape {
  Vector centre;
  float radius;
  bool round;
};

// Takes v1 and v2 as the circle's axes. Round means that their lengths differ by less than about
// 1% and that the cosine between them is below 0.01. The strict comparisons make a circle of zero
// radius count as not round.
CircleShape ShapeOf(const Matrix& m) {
  const float a = Vector::Length(m.v1), b = Vector::Length(m.v2);
  const float dot = m.v1.x * m.v2.x + m.v1.y * m.v2.y + m.v1.z * m.v2.z;
  return CircleShape{m.offset, a, std::fabs(a - b) < 1e-2f * std::max(a, 1.0f) && std::fabs(dot) < 1e-2f * a * b};
}

// The cases below are written in degrees, while LightData keeps its angle in radians.
float ToRadians(float degrees) {
  return degrees * 3.14159265f / 180.0f;
}

class LightTest : public ::testing::Test {
 protected:
  // The types must be registered before AllocObject can make a light by its id. Once inserted, the
  // light is left to the document, so no test here deletes it.
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    light = static_cast<LightObject*>(AllocObject(OBJECT_LIGHT));
    ASSERT_NE(light, nullptr);
    document.InsertObject(light, nullptr, nullptr, 0);
  }

  // Uses a fresh view for each call, so the counts of one drawing never include those of an
  // earlier one. Draw has to answer 1 whatever the light's settings are.
  LightView Draw() {
    LightView view;
    EXPECT_EQ(light->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
    return view;
  }

  // Leaves parallel, distance and radius alone, so a test that runs several cases must set or
  // reset those itself.
  void MakeSpot(float degrees, int32_t decrease) {
    light->data.spot = 1;
    light->data.angle = ToRadians(degrees);
    light->data.decrease = decrease;
  }

  // Mouse-down on the handle's window position; the mode it leaves.
  int32_t Press(int32_t handle, int32_t qualifier = 0) {
    // The handle goes from light coordinates through the global matrix to a window pixel, the
    // reverse of what MouseDown has to resolve. The same pane must do the mapping and receive the
    // press, or the pixel would not match. MouseDown answers 0 for a hit as well, so the mode is
    // what tells a hit (kHandleDragMode) from a miss (0).
    Matrix global;
    light->GetGlobalMatrix(global);
    Vector local, world;
    light->GetHandlePosition(&local, handle);
    MatrixMulVector(world, global, local);
    int32_t x = 0, y = 0, mode = 0;
    pane.ToWindow(world, &x, &y);
    EXPECT_EQ(light->MouseDown(&pane, x, y, qualifier, &mode), 0);
    return mode;
  }

  // A drag that brings the pressed handle to a place in light coordinates.
  void DragTo(int32_t handle, const Vector& to) {
    // The move is the difference between the target and the handle's present place, so the handle
    // ends exactly on the target. ApplyTransform is not told which handle is meant: it uses the
    // one the last press caught, so Press must come first and with the same handle.
    Vector start;
    light->GetHandlePosition(&start, handle);
    Matrix move;
    move.offset = Vector(to.x - start.x, to.y - start.y, to.z - start.z);
    light->ApplyTransform(light, move, 0, 0, kHandleDragMode);
  }

  Document document;
  LightObject* light = nullptr;
  LightView pane;
};

// The radius of 8000 is the default falloff distance, drawn as three great circles round the
// light.
TEST_F(LightTest, AnOmniLightDrawsItsStarAndFalloffSphere) {
  LightView view = Draw();
  ASSERT_EQ(view.stars.size(), 1u);
  EXPECT_TRUE(Near(view.stars[0].first, Vector()));
  EXPECT_EQ(view.stars[0].second, 20.0f);
  ASSERT_EQ(view.circles.size(), 3u);
  Vector normals[3];
  for (size_t i = 0; i < 3; ++i) {
    const CircleShape c = ShapeOf(view.circles[i]);
    EXPECT_TRUE(c.round) << i;
    EXPECT_NEAR(c.radius, 8000.0f, 0.01f) << i;
    EXPECT_TRUE(Near(c.centre, Vector())) << i;
    const Vector& a = view.circles[i].v1;
    const Vector& b = view.circles[i].v2;
    // The cross product of a circle's two axes is the normal of its plane.
    normals[i] = Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  // In three planes at right angles.
  for (size_t i = 0; i < 3; ++i) {
    // Pairs 0-1, 1-2 and 2-0 cover the three combinations. The normals are about 8000 * 8000 long,
    // so the dot product is measured against their lengths and not against a fixed limit.
    const Vector& n = normals[i];
    const Vector& m = normals[(i + 1) % 3];
    EXPECT_LT(std::fabs(n.x * m.x + n.y * m.y + n.z * m.z), 1e-3f * Vector::Length(n) * Vector::Length(m)) << i;
  }
  EXPECT_TRUE(view.lines.empty());
  EXPECT_TRUE(view.pointsDrawn.empty());

  // Without falloff only the star; the active light adds its axis and handle.
  light->data.decrease = 0;
  // Being active is what brings out the axis line and the direction handle, both ending at the
  // default display length of 500 along +z.
  document.SetActiveObject(light);
  view = Draw();
  EXPECT_TRUE(view.circles.empty());
  ASSERT_EQ(view.lines.size(), 1u);
  EXPECT_TRUE(Near(view.lines[0].second, Vector(0.0f, 0.0f, 500.0f)));
  ASSERT_EQ(view.pointsDrawn.size(), 1u);
  EXPECT_TRUE(Near(view.pointsDrawn[0], Vector(0.0f, 0.0f, 500.0f)));
}

// The angle is the full opening, so 30 degrees means 15 to each side. The plain cone is 500 long
// with a rim of 500 * tan 15 = 133.97. With falloff the rim lies on the sphere of radius 1000, at
// z = 1000 * cos 15 = 965.93 with radius 1000 * sin 15 = 258.82. A parallel light is a cylinder
// with the default radius of 100. The line counts are 4 edges, plus 2 * 20 for the arcs.
TEST_F(LightTest, SpotConesEndWhereTheirGeometrySays) {
  struct Case {
    const char* what;
    int32_t decrease, parallel;
    float rimZ, rimRadius;
    size_t circles, lines;
  } cases[] = {
      {"plain", 0, 0, 500.0f, 133.97f, 1, 4},
      // 20 lines for each of the two arcs on the falloff sphere.
      {"decreasing", 1, 0, 965.93f, 258.82f, 1, 44},
      {"parallel", 0, 1, 500.0f, 100.0f, 2, 4},
  };
  for (const Case& c : cases) {
    MakeSpot(30.0f, c.decrease);
    light->data.parallel = c.parallel;
    light->data.distance = 1000.0f;
    const LightView view = Draw();
    ASSERT_EQ(view.circles.size(), c.circles) << c.what;
    // The rim is expected to be the first circle drawn; the parallel light's second circle is only
    // counted.
    const CircleShape rim = ShapeOf(view.circles[0]);
    EXPECT_TRUE(rim.round) << c.what;
    EXPECT_NEAR(rim.radius, c.rimRadius, 0.01f) << c.what;
    EXPECT_TRUE(Near(rim.centre, Vector(0.0f, 0.0f, c.rimZ))) << c.what;
    EXPECT_EQ(view.lines.size(), c.lines) << c.what;
    // Every line ends on the rim or the sphere; the cone's four edges end at its handles.
    for (int32_t handle = LIGHT_HANDLE_TOP; handle <= LIGHT_HANDLE_LEFT; ++handle) {
      Vector p;
      light->GetHandlePosition(&p, handle);
      // Only the second end of a line is compared, so the edges have to be drawn towards the rim.
      EXPECT_TRUE(std::any_of(view.lines.begin(), view.lines.end(),
                              [&](const auto& line) { return Near(line.second, p); }))
          << c.what << " " << handle;
    }
    if (c.decrease) {
      const Vector top(0.0f, 0.0f, 1000.0f);
      size_t through = 0;
      // The top of the sphere is a joint between two segments of an arc, so each arc touches it
      // twice: as the end of one line and the start of the next. Two arcs make four.
      for (const auto& [a, b] : view.lines) {
        EXPECT_LE(Vector::Length(b), 1000.01f);
        through += Near(a, top) || Near(b, top);
      }
      EXPECT_EQ(through, 4u);  // both arcs pass through the top of the sphere
    }
  }

  // The active spot shows its four cone handles and the direction handle.
  MakeSpot(30.0f, 0);
  // The last case left the light parallel, which would change what is drawn here.
  light->data.parallel = 0;
  document.SetActiveObject(light);
  EXPECT_EQ(Draw().pointsDrawn.size(), 5u);
}

// The fixed seed gives the same ten angles on each run with a given library. The upper bound of
// 3.1 stays below pi, where the tangent of the half angle has its pole. Near it the rim grows to
// about 24000, so the tolerance is a share of the expected radius.
TEST_F(LightTest, TheRimRadiusIsTheHalfAngleTangentTimesTheLength) {
  std::mt19937 generator(5102);
  std::uniform_real_distribution<double> angles(0.01, 3.1);
  light->data.decrease = 0;
  for (int32_t i = 0; i < 10; ++i) {
    const double angle = angles(generator);
    light->data.angle = float(angle);
    float l = 0.0f, r = 0.0f;
    light->GetConeSize(&l, &r);
    EXPECT_EQ(l, 500.0f);
    EXPECT_NEAR(r, std::tan(angle / 2.0) * 500.0, 1e-4 * std::tan(angle / 2.0) * 500.0) << angle;
  }
}

TEST_F(LightTest, HandleDragsShapeTheCone) {
  // Off the origin, a press hits only if the light's global matrix is taken into account.
  light->SetPosition(30.0f, -20.0f, 10.0f);
  // Without falloff the angle follows from the drag's slope: (0, 500, 500) gives a half angle of
  // 45 degrees, so 90 in full. With falloff the sideways distance is measured against the sphere:
  // 4000 of 8000 is a sine of 0.5, so 60 degrees, and the z of 100 plays no part. At 9000 the sine
  // is held at 1, which gives 180. A parallel light takes the sideways distance as its radius,
  // here 250, and keeps its angle.
  struct Case {
    const char* what;
    float degrees;
    // A qualifier at the press makes a cone handle set the falloff distance instead of the angle.
    // In a 60 degree cone z = 866.03 gives 866.03 / cos 30 = 1000, while a parallel light takes z
    // itself, 700. A target behind the light (z = -5) changes nothing.
    int32_t decrease, parallel, handle, qualifier;
    Vector to;
    // The expected record after the drag; 8000 and 100 are the defaults, so they mean that the
    // value was left alone.
    float angle, distance, radius;  // degrees
  } cases[] = {
      {"top widens", 30, 0, 0, LIGHT_HANDLE_TOP, 0, Vector(0, 500, 500), 90, 8000, 100},
      {"left widens", 30, 0, 0, LIGHT_HANDLE_LEFT, 0, Vector(-500, 0, 500), 90, 8000, 100},
      {"qualifier sets falloff", 60, 0, 0, LIGHT_HANDLE_RIGHT, 1, Vector(10, 0, 866.03f), 60, 1000, 100},
      {"qualifier parallel", 60, 0, 1, LIGHT_HANDLE_TOP, 1, Vector(0, 10, 700), 60, 700, 100},
      {"qualifier behind", 60, 0, 0, LIGHT_HANDLE_TOP, 1, Vector(0, 10, -5), 60, 8000, 100},
      {"on the sphere", 30, 1, 0, LIGHT_HANDLE_BOTTOM, 0, Vector(0, -4000, 100), 60, 8000, 100},
      {"beyond the sphere", 30, 1, 0, LIGHT_HANDLE_TOP, 0, Vector(0, 9000, 100), 180, 8000, 100},
      {"parallel radius", 30, 0, 1, LIGHT_HANDLE_RIGHT, 0, Vector(250, 0, 400), 30, 8000, 250},
      {"past the axis", 30, 0, 0, LIGHT_HANDLE_TOP, 0, Vector(0, -300, 500), 0.0572958f, 8000, 100},  // raised to 0.001
      {"onto the origin plane", 30, 0, 0, LIGHT_HANDLE_TOP, 0, Vector(0, 300, 0), 30, 8000, 100},
  };
  for (const Case& c : cases) {
    // Each drag changes the record, so each case starts from the defaults. The reset also clears
    // spot, which is why MakeSpot has to follow it.
    light->data = LightData();
    MakeSpot(c.degrees, c.decrease);
    light->data.parallel = c.parallel;
    ASSERT_EQ(Press(c.handle, c.qualifier), kHandleDragMode) << c.what;
    EXPECT_EQ(light->GetDraggedHandle(), c.handle) << c.what;
    // DragTo passes a qualifier of 0, so the one given at the press has to be remembered by the
    // light for the whole drag.
    DragTo(c.handle, c.to);
    EXPECT_NEAR(light->data.angle, ToRadians(c.angle), 2e-5f) << c.what;
    EXPECT_NEAR(light->data.distance, c.distance, 0.05f) << c.what;
    EXPECT_NEAR(light->data.radius, c.radius, 1e-3f) << c.what;
  }

  // Cone handles are no handles of an omni light.
  light->data = LightData();
  Vector rim;
  light->GetHandlePosition(&rim, LIGHT_HANDLE_TOP);
  light->data.decrease = 0;
  // The press is aimed at the place where the handle would be, yet it leaves the mode at 0 and no
  // handle held.
  EXPECT_EQ(Press(LIGHT_HANDLE_TOP), 0);
  EXPECT_EQ(light->GetDraggedHandle(), -1);
}

// The light starts unrotated at the origin, so light and world coordinates agree here. A drag to
// (0, 1000, 1000) gives a length of 1000 * sqrt 2, about 1414.21, and turns the z axis to (0,
// 0.7071, 0.7071).
TEST_F(LightTest, TheDirectionHandleSetsTheAxisLengthAndTurnsTheLight) {
  ASSERT_EQ(Press(LIGHT_HANDLE_DIRECTION), kHandleDragMode);
  DragTo(LIGHT_HANDLE_DIRECTION, Vector(0.0f, 1000.0f, 1000.0f));
  EXPECT_NEAR(light->data.display_length, 1000.0f * std::sqrt(2.0f), 0.01f);
  const Vector& axis = light->GetRotationMatrix().v3;
  EXPECT_TRUE(Near(axis, Vector(0.0f, float(M_SQRT1_2), float(M_SQRT1_2)), 1e-4f))
      << axis.x << " " << axis.y << " " << axis.z;
}

// Mode 0 stands for a tool other than the handle drag. A factor of 2 doubles the falloff distance,
// the parallel radius and each component of rad, but the display length stays at exactly 500.
TEST_F(LightTest, ScalingScalesDistancesButNotTheAxis) {
  light->data.rad = Vector(10.0f, 20.0f, 30.0f);
  Matrix scale;
  MatrixScaling(scale, Vector(2.0f, 2.0f, 2.0f));
  light->ApplyTransform(light, scale, 0, 0, 0);
  EXPECT_FLOAT_EQ(light->data.distance, 16000.0f);
  EXPECT_FLOAT_EQ(light->data.radius, 200.0f);
  EXPECT_TRUE(Near(light->data.rad, Vector(20.0f, 40.0f, 60.0f)));
  EXPECT_EQ(light->data.display_length, 500.0f);
}

// Dust is set by hand so that its scaling shows whatever its default is. Halving is exact in
// binary floating point, so plain equality is enough. The distance is checked because it is no
// intensity and must not fade.
TEST_F(LightTest, VisibilityScalesEveryIntensity) {
  light->data.dust = 0.5f;
  light->SetVisibility(0.5f);
  const LightData& d = light->data;
  EXPECT_EQ(d.strength, 0.5f);
  EXPECT_EQ(d.glow_strength, 0.5f);
  EXPECT_EQ(d.reflex_strength, 0.5f);
  EXPECT_EQ(d.brightness, 0.25f);
  EXPECT_EQ(d.dust, 0.25f);
  EXPECT_EQ(d.distance, 8000.0f);
}

// Runs the four combinations of spot and falloff, since each takes its angle and lengths from the
// record in its own way. The light is active so that the axis and the handles are worked out too.
TEST_F(LightTest, ValuesThatAreNoNumbersStillDraw) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  document.SetActiveObject(light);
  for (const int32_t spot : {0, 1}) {
    for (const int32_t decrease : {0, 1}) {
      light->data = LightData();
      light->data.spot = spot;
      light->data.decrease = decrease;
      light->data.angle = nan;
      light->data.distance = nan;
      light->data.display_length = nan;
      const LightView view = Draw();
      EXPECT_EQ(view.stars.size(), 1u);
      int32_t mode = 0;
      // The pixel (100, 100) is where this view puts the light's origin. The resulting mode is not
      // checked; it is enough that the call returns.
      light->MouseDown(&pane, 100, 100, 0, &mode);
    }
  }
}

// The stand-in sheet: counts calls, answers as told and renames on OK.
struct LightSheetStub {
  // Static because the hook is a plain function pointer and cannot carry state of its own. SetUp
  // resets both values for each test.
  static inline int32_t calls = 0;
  static inline int32_t answer = 1;
  static int32_t Run(Document*, DialogWindow*, char* name, LightData* data) {
    ++calls;
    // A cancelled sheet must leave the name and the record untouched.
    if (!answer) return 0;
    std::strcpy(name, "Lamp");
    data->spot = 1;
    return 1;
  }
};

class LightCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    // The defaults are global and the stub writes "Lamp" and spot = 1 into them, so without a
    // refill one test would leak into the next.
    FillLightDefaults();
    oldSheet = SetLightSheetHook(&LightSheetStub::Run);
    LightSheetStub::calls = 0;
    LightSheetStub::answer = 1;
  }
  void TearDown() override {
    // Puts back whatever sheet was installed before, so other tests in the same program don't meet
    // the stub.
    SetLightSheetHook(oldSheet);
    FreeApplication();
  }

  Application* application = nullptr;
  Document document;
  LightSheetHook oldSheet = nullptr;
};

TEST_F(LightCommandTest, WithoutDialogsALightWithTheDefaultsIsCreated) {
  // With the dialogs off RunLightSheet answers 1 before it reaches the hook, so the stub's count
  // stays at 0 and the defaults are used as they stand.
  application->optionDialogs = 0;
  ASSERT_EQ(CmdLight(&document, nullptr), 1);
  EXPECT_EQ(LightSheetStub::calls, 0);
  SceneObject* made = document.GetActiveObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), OBJECT_LIGHT);
  EXPECT_STREQ(made->GetName(), "Light");
  auto* light = static_cast<LightObject*>(made);
  EXPECT_EQ(light->data.reflex_count, 14);
  EXPECT_EQ(light->data.distance, 8000.0f);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 1);
}

// Relies on a new application having its option dialogs on. After a cancel there must be neither
// an active object nor an undo step.
TEST_F(LightCommandTest, TheSheetNamesTheNewLightAndCancelCreatesNothing) {
  LightSheetStub::answer = 0;
  EXPECT_EQ(CmdLight(&document, nullptr), 0);
  EXPECT_EQ(document.GetActiveObject(), nullptr);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);

  LightSheetStub::answer = 1;
  ASSERT_EQ(CmdLight(&document, nullptr), 1);
  auto* light = static_cast<LightObject*>(document.GetActiveObject());
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->GetName(), "Lamp");
  EXPECT_EQ(light->data.spot, 1);

  // Edit renames only on OK.
  light->data.spot = 0;
  // The spot flag is cleared first, and the name is changed below, so that what the accepted sheet
  // writes can be told from what CmdLight left behind.
  LightSheetStub::answer = 0;
  EXPECT_EQ(light->Edit(nullptr), 0);
  LightSheetStub::answer = 1;
  light->SetName("Other");
  EXPECT_EQ(light->Edit(nullptr), 1);
  EXPECT_STREQ(light->GetName(), "Lamp");
  EXPECT_EQ(light->data.spot, 1);
}

}  // namespace light_drawing_test
}  // namespace
}  // namespace vorlan
