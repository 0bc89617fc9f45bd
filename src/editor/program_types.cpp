/*
 * Fills the built-in type table library by library, adds the VRML hooks, then registers the table
 * in a last call that needs all of them in place.
 */
#include "editor/program_types.h"

#include "animation/animation_types.h"
#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/shader_material.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "scene/builtin_types.h"
#include "scene/scene_types.h"
#include "script_api/script_api.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml2/vrml2_load.h"

namespace vorlan {

int32_t RegisterProgramTypes() {
  BindScriptApi();
  int32_t ok = BindSceneTypes();
  ok &= BindGeometryTypes();
  ok &= BindPolygonTypes();
  ok &= BindAnimationTypes();
  ok &= BindObjectTypes();
  ok &= BindMaterialTypes();
  ok &= BindShaderMaterialType();
  ok &= BindFilterTypes();
  InstallVrml2Hook();
  InstallVrml1Hook();
  // Registration stands left of && so that it still runs when a bind has left ok at 0.
  return RegisterBuiltinTypes() && ok;
}

}  // namespace vorlan
