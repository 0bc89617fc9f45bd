#pragma once
// What a drag tells the Coordinates Manager: its fields follow every step, and
// rotations of the element tools show their angles. The manager installs itself;
// until then the calls do nothing.
#include "platform/math/vector.h"

namespace vorlan {

class CoordinatesFields {
 public:
  virtual ~CoordinatesFields() = default;
  // Refills the fields from the active object, camera or selected points.
  virtual void Refresh() = 0;
  // Three angles in radians, shown in degrees.
  virtual void SetAngleFields(const Vector& angles) = 0;
};

// The previous one is answered.
CoordinatesFields* SetCoordinatesFields(CoordinatesFields* fields);
void RefreshCoordinates();
void ShowCoordinateAngles(const Vector& angles);

}  // namespace vorlan
