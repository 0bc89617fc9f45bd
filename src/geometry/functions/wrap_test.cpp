/*
 * Runs the wrap command on turned, moved and scaled objects and compares the points with places
 * worked out by hand. The fixture switches dialogs off, so CmdWrap takes what the tests put into
 * wrapSettings; one test switches them back on and drives the value dialog. Results are read in
 * the box's unit axes, which keeps the object's own placement out of the expected numbers.
 */
#include "geometry/functions/wrap.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>

#include "geometry/functions/functions_test_support.h"
#include "geometry/functions/modelling_commands.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace wrap_test {

using namespace dialog_ids::ModellingDialogs;

constexpr float kDegree = 0.017453292f;

class WrapTest : public testing::ModellingCommandTest {
 protected:
  void SetUp() override {
    ModellingCommandTest::SetUp();
    GetApplication()->optionDialogs = 0;
  }
  // A turned, moved and widened object of these points; the box's centre is
  // the object's origin when the points are symmetric.
  SceneObject* Turned(const std::vector<Vector>& points) {
    SceneObject* object = Insert(testing::MakeMesh(points, {}));
    object->SetPosition(10, 20, 30);
    object->SetRotation(0.4f, 0.2f, -0.3f);
    object->SetScale(2, 1, 1);
    return object;
  }
};

// Points along the left edge, the middle and the right edge of a flat plane at
// the box's depth centre, bottom and top; results in the box's unit axes.
TEST_F(WrapTest, CylinderAndSphereSendTheEdgesWhereTheAnglesSay) {
  const std::vector<Vector> plane = {{-100, -50, 0}, {0, -50, 0}, {100, -50, 0}, {-100, 50, 0}, {0, 50, 0}, {100, 50, 0}};
  // 200 * cos 45 degrees, about 141.4: at latitude 45 both the height and the distance from the
  // axis get this share of the radius.
  const float h = 200 * std::sqrt(0.5f);
  struct Case {
    const char* what;
    WrapSettings settings;
    std::vector<Vector> points;
    std::vector<Vector> want;
  };
  // The settings are filled by position: latitudes, longitudes, radius, movement, mode. In the
  // half cylinder the left edge has f = 0 and longitude 0 + 180 degrees, hence x = -200; the
  // middle has 90 + 180 = 270 degrees, hence z = -200. The spiral adds f * 100 to y, so the middle
  // rises by 50 and the right edge by 100.
  const Case cases[] = {
      {"half cylinder of radius 200",
       {0, 0, 0, 180 * kDegree, 200, Vector(), WRAP_CYLINDRICAL},
       plane,
       {{-200, -50, 0}, {0, -50, -200}, {200, -50, 0}, {-200, 50, 0}, {0, 50, -200}, {200, 50, 0}}},
      {"a spiral step of 100",
       {0, 0, 0, 180 * kDegree, 200, Vector(0, 100, 0), WRAP_CYLINDRICAL},
       plane,
       {{-200, -50, 0}, {0, 0, -200}, {200, 50, 0}, {-200, 50, 0}, {0, 100, -200}, {200, 150, 0}}},
      {"sphere from -45 to 45 degrees",
       {-45 * kDegree, 45 * kDegree, 0, 180 * kDegree, 200, Vector(), WRAP_SPHERICAL},
       plane,
       {{-h, -h, 0}, {0, -h, -h}, {h, -h, 0}, {-h, h, 0}, {0, h, -h}, {h, h, 0}}},
      {"in front of the centre outside the radius, behind it inside",
       {0, 0, 0, 180 * kDegree, 200, Vector(), WRAP_CYLINDRICAL},
       {{-100, 0, -30}, {100, 0, 30}, {0, 0, -30}, {0, 0, 30}},
       {{-230, 0, 0}, {170, 0, 0}, {0, 0, -230}, {0, 0, -170}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* object = Turned(c.points);
    wrapSettings = c.settings;
    ASSERT_EQ(CmdWrap(&document, nullptr), 1);
    for (size_t i = 0; i < c.want.size(); ++i) {
      testing::ExpectVectorNear(testing::InUnitAxes(object, testing::GlobalPoint(object, int32_t(i))), c.want[i], 2e-3,
                                std::to_string(i));
    }
  }
}

// The box's bottom lands on the start latitude and its top on the end, for
// any radius.
TEST_F(WrapTest, LatitudesOfTheBoxBottomAndTop) {
  // The first and third point span the box, which is symmetric about the origin; the other two lie
  // on its bottom and top planes.
  SceneObject* object = Turned({{-100, -50, -20}, {30, -50, 0}, {100, 50, 20}, {-30, 50, 0}});
  wrapSettings = {-45 * kDegree, 45 * kDegree, 0, 180 * kDegree, 500, Vector(), WRAP_SPHERICAL};
  ASSERT_EQ(CmdWrap(&document, nullptr), 1);
  for (int32_t i = 0; i < 4; ++i) {
    const Vector q = testing::InUnitAxes(object, testing::GlobalPoint(object, i));
    // The y of a wrapped point is r * sin(latitude) and its length is r, so r cancels out and the
    // differing depths do not matter.
    const double latitude = std::asin(q.y / Vector::Length(q)) / kDegree;
    EXPECT_NEAR(latitude, i == 0 || i == 1 ? -45.0 : 45.0, 1e-3) << i;
  }
}

TEST_F(WrapTest, TheDialogRefusesEqualAnglesAlsoForTheCylinder) {
  GetApplication()->optionDialogs = 1;
  Insert(testing::GridPlane(2, 2, 10, 10));
  wrapSettings.mode = WRAP_CYLINDRICAL;
  // The cylinder does not read the latitudes and their fields are disabled, yet equal ones still
  // keep the dialog open.
  wrapSettings.latitudeStart = wrapSettings.latitudeEnd;
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_FALSE(d->IsItemEnabled(kLatitudeStart));
    EXPECT_FALSE(d->IsItemEnabled(kLatitudeEnd));
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    // Typing a latitude goes back to the sphere, where 91 degrees is refused.
    auto* end = static_cast<QLineEdit*>(d->GetControl(kLatitudeEnd));
    end->selectAll();
    end->insert("91");
    EXPECT_EQ(d->DialogWindow::GetSelection(kWrapMode), WRAP_SPHERICAL);
    EXPECT_TRUE(d->IsItemEnabled(kLatitudeStart));
    d->SendCommand(1);
    d->SetText(kLatitudeEnd, "30");
    d->SetText(kLongitudeStart, "90");
    d->SetText(kLongitudeEnd, "90");
    d->SendCommand(1);
    // The longitudes now differ, so the refusal that follows comes from the radius.
    d->SetText(kLongitudeEnd, "270");
    d->SetText(kRadius, "0");
    d->SendCommand(1);
    d->SetText(kRadius, "150");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdWrap(&document, nullptr), 1);
  // Equal latitudes, 91 degrees, equal longitudes, radius 0.
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], "Please make start and end angle differ");
  EXPECT_EQ(messages[2], "Please make start and end angle differ");
  // The texts of the other two refusals are not pinned, just told apart from the one for equal
  // angles.
  EXPECT_NE(messages[1], messages[0]);
  EXPECT_NE(messages[3], messages[0]);
  EXPECT_EQ(wrapSettings.mode, WRAP_SPHERICAL);
  // The dialog takes degrees, the settings keep radians.
  EXPECT_NEAR(wrapSettings.latitudeEnd, 30 * kDegree, 1e-6);
  EXPECT_NEAR(wrapSettings.longitudeEnd, 270 * kDegree, 1e-5);
  EXPECT_FLOAT_EQ(wrapSettings.radius, 150.0f);
}

}  // namespace wrap_test
}  // namespace
}  // namespace vorlan
