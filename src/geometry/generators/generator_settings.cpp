/*
 * Keeps the one global parameter record per generator command and puts the records back to their
 * start values. FillGeneratorDefaults runs Reset on a record before writing its fields, because
 * Reset overwrites the whole record, name included.
 */
#include "geometry/generators/generator_settings.h"

#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {

ExtrudeSettings extrudeSettings;
LatheSettings latheSettings;
LoftSettings loftSettings;
SkinSettings skinSettings;
PathSettings pathSettings;
PipeSettings pipeSettings;

CapsSettings::CapsSettings()
    : closeStart(0),
      closeEnd(0),
      roundStart(0),
      roundEnd(0),
      hullInwards(1),
      holeInwards(0),
      stepsStart(1),
      stepsEnd(1),
      contour(CONTOUR_BLOW_OUT),
      form(ROUND_CONVEX),
      radiusStart(2.0f),
      radiusEnd(2.0f) {}

namespace {

template <typename T>
void Reset(T* record, int32_t titleId) {
  *record = T();
  // The name must follow the wipe, which would erase it.
  StrCopyBounded(record->name, GetResString(titleId), kCommandNameLength);
}

}  // namespace

void FillGeneratorDefaults() {
  Reset(&extrudeSettings, 4035);
  extrudeSettings.steps = 1;
  extrudeSettings.path = Vector(0.0f, 0.0f, 20.0f);

  Reset(&latheSettings, 4034);
  latheSettings.subdivisions = 24;
  latheSettings.movement = 0.0f;
  latheSettings.rotation = 6.2831855f;
  latheSettings.scaling = 1.0f;

  Reset(&loftSettings, 4031);
  loftSettings.subdivisions = 10;
  loftSettings.interpolation = 4;

  Reset(&skinSettings, 4033);

  Reset(&pathSettings, 4032);
  pathSettings.scaling = 1.0f;
  pathSettings.rotation = 0.0f;
  pathSettings.parallelMovement = 0;

  Reset(&pipeSettings, 6223);
  pipeSettings.subdivisions = 24;
  pipeSettings.endScaling = 1.0f;
  pipeSettings.radius = 50.0f;
}

}  // namespace vorlan
