#include <algorithm>
#include <cmath>

#include "platform/math/rotation.h"
#include "platform/os/res_string.h"
#include "scene/element_factories.h"
#include "scene/enviroment_info.h"
#include "scene/light_data.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kSunName = 6042;
constexpr double kSkyRadius = 10000.0;
constexpr double kHalfPi = 1.5707963;
// Days of the months before each month, no leap year.
constexpr int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// 21 September, when the sun crosses the equator southwards.
constexpr int32_t kEquinoxDay = 264;
constexpr double kDayAngle = 0.017214206321041096;  // 2 pi / 365
constexpr double kAxialTilt = 23.5 * 0.017453292519943295;
constexpr double kHourAngle = -0.26179938779916667;  // -pi / 12
constexpr double kMaxAirMass = 1000.0;
constexpr double kStrengthScale = 1.4084507042253522;

// Light left after the air mass, per channel, normalised so that a sun in the
// zenith shines nearly white.
double Extinction(double airMass, float perAirMass, float scale) {
  return std::exp(-double(perAirMass) * airMass) * double(scale);
}

}  // namespace

SceneObject* CreateSunLight(const SunData& sun) {
  if (!std::isfinite(sun.latitude)) return nullptr;
  SceneObject* object = AllocObject(OBJECT_LIGHT);
  if (!object) return nullptr;
  LightData* light = object->GetType() == OBJECT_LIGHT ? static_cast<LightData*>(object->GetData()) : nullptr;
  if (!light) {
    object->Delete(1);
    return nullptr;
  }
  char name[kResStringSize];
  LoadResString(kSunName, name);
  object->SetName(name);

  // Position of the sun on a sphere around the observer, in the equator's frame.
  const int32_t month = std::clamp(sun.month, 1, 12);
  const double days = double(kDaysBefore[month - 1]) + double(sun.day) - kEquinoxDay;
  const double declination = -std::sin(days * kDayAngle) * kAxialTilt;
  const double hourAngle = (double(sun.hour) - 12.0 + double(sun.minutes) / 60.0) * kHourAngle;
  const double r = kSkyRadius * std::cos(declination);
  const double x0 = r * std::cos(hourAngle);
  const double y0 = r * std::sin(hourAngle);
  const double z0 = kSkyRadius * std::sin(declination);

  // Tilted by the colatitude into the observer's horizon frame.
  const double c = kHalfPi - double(sun.latitude);
  const double x = x0 * std::cos(c) - z0 * std::sin(c);
  const double z = x0 * std::sin(c) + z0 * std::cos(c);
  const double y = y0;
  const double horizontal = std::sqrt(x * x + y * y);
  const double elevation = horizontal == 0.0 ? kHalfPi : std::atan(z / horizontal);
  if (!(elevation > 0.0)) {
    object->Delete(1);
    return nullptr;
  }

  const double airMass = std::min(4.0 / std::sin(elevation), kMaxAirMass);
  const double red = Extinction(airMass, 0.026041666f, 1.1764706f);
  const double green = Extinction(airMass, 0.08547009f, 1.7241379f);
  const double blue = Extinction(airMass, 0.1388889f, 2.4390244f);
  const double brightest = std::max({red, green, blue});
  if (brightest != 0.0) {
    light->color = Vector(float(red / brightest), float(green / brightest), float(blue / brightest));
    light->strength = float(brightest * kStrengthScale);
  } else {
    light->color = Vector(1.0f, 0.0f, 0.0f);
    light->strength = 0.1f;
  }
  light->distance = float(kSkyRadius);
  light->parallel = 1;
  light->shadowmap = sun.shadow ? SHD_HARD : SHD_NONE;

  // The world's second axis points up; the light looks at the origin.
  object->SetPosition(float(x), float(z), float(y));
  Vector hpb;
  VectorToHpb(hpb, float(-x), float(-z), float(-y));
  object->SetRotation(hpb.x, hpb.y, hpb.z);
  return object;
}

}  // namespace vorlan
