/*
 * Relays drag feedback through one global pointer to whichever receiver is installed.
 */
#include "editor/tools/coordinates_fields.h"

namespace vorlan {

namespace {
CoordinatesFields* g_fields = nullptr;
}  // namespace

CoordinatesFields* SetCoordinatesFields(CoordinatesFields* fields) {
  // Handing back the old pointer lets a caller reinstall it later; null uninstalls.
  CoordinatesFields* previous = g_fields;
  g_fields = fields;
  return previous;
}

void RefreshCoordinates() {
  if (g_fields) g_fields->Refresh();
}

void ShowCoordinateAngles(const Vector& angles) {
  if (g_fields) g_fields->SetAngleFields(angles);
}

}  // namespace vorlan
