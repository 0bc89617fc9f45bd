/*
 * Holds the defaults records of several object create commands and resets them, taking names from
 * the string table and parameters from freshly constructed records. FillAllCommandDefaults does
 * this together with the fill functions of the other command groups, so one call prepares them
 * all.
 */
#include "objects/object_defaults.h"

#include "geometry/boolean/boolean_command.h"
#include "geometry/functions/modelling_settings.h"
#include "geometry/generators/generator_settings.h"
#include "geometry/spline/spline_point_commands.h"
#include "objects/bones/bone_object.h"
#include "objects/deformers/ffd_object.h"
#include "objects/light_object.h"
#include "objects/nurbs/nurbs_defaults.h"
#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {

CommandDefaults floorDefaults;
CommandDefaults skyDefaults;
CommandDefaults backgroundDefaults;
CommandDefaults foregroundDefaults;
EnvironmentDefaults environmentDefaults;
CameraDefaults cameraDefaults;
PerfectSphereDefaults perfectSphereDefaults;

namespace {

// The bound keeps the copy within the record's name field, however long the string resource is.
void FillName(CommandDefaults* record, int32_t stringId) {
  StrCopyBounded(record->name, GetResString(stringId), kCommandNameLength);
}

}  // namespace

void FillObjectDefaults() {
  FillName(&floorDefaults, 6096);
  FillName(&skyDefaults, 6097);
  FillName(&backgroundDefaults, 6415);
  FillName(&foregroundDefaults, 6414);
  FillName(&environmentDefaults, 6128);
  // Assigning a whole new record resets its parameters together, so running the fill again
  // discards values confirmed in a dialog since.
  environmentDefaults.info = EnviromentInfo();
  FillName(&cameraDefaults, 6098);
  cameraDefaults.info = CameraInfo();
  FillName(&perfectSphereDefaults, 4246);
  perfectSphereDefaults.data = SphereData();
}

void FillAllCommandDefaults() {
  FillCommandDefaults();
  FillObjectDefaults();
  FillLightDefaults();
  FillEmitterDefaults();
  FillModifierDefaults();
  FillBoneDefaults();
  FillGeneratorDefaults();
  FillFfdDefaults();
  InitBooleanSettings();
  FillNurbsDefaults();
  FillModellingDefaults();
  FillSplinePointDefaults();
}

}  // namespace vorlan
