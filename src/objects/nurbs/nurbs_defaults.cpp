#include "objects/nurbs/nurbs_defaults.h"

#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {

void FillNurbsDefaults() {
  StrCopyBounded(extrudeNurbsDefaults.name, GetResString(6373), kCommandNameLength);
  InitExtrudeData(&extrudeNurbsDefaults.data);
  StrCopyBounded(latheNurbsDefaults.name, GetResString(6374), kCommandNameLength);
  InitLatheData(&latheNurbsDefaults.data);
}

}  // namespace vorlan
