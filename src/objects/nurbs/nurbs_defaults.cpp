/*
 * Resets the five create-command records in place, overwriting whatever a confirmed dialog left in
 * them.
 */
#include "objects/nurbs/nurbs_defaults.h"

#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {

void FillNurbsDefaults() {
  // The bound is the same length the dialogs pass when they check a name.
  StrCopyBounded(extrudeNurbsDefaults.name, GetResString(6373), kCommandNameLength);
  InitExtrudeData(&extrudeNurbsDefaults.data);
  StrCopyBounded(latheNurbsDefaults.name, GetResString(6374), kCommandNameLength);
  InitLatheData(&latheNurbsDefaults.data);
  StrCopyBounded(loftNurbsDefaults.name, GetResString(6348), kCommandNameLength);
  InitLoftData(&loftNurbsDefaults.data);
  StrCopyBounded(sweepNurbsDefaults.name, GetResString(6375), kCommandNameLength);
  InitSweepData(&sweepNurbsDefaults.data);
  StrCopyBounded(bezierNurbsDefaults.name, GetResString(6413), kCommandNameLength);
  // The other four have an Init function; this record takes what a fresh BezierInfo holds.
  bezierNurbsDefaults.data = BezierInfo();
}

}  // namespace vorlan
