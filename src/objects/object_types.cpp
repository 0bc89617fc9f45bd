#include "objects/object_types.h"

#include "objects/camera_object.h"
#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "objects/sphere_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "scene/builtin_types.h"

namespace vorlan {

int32_t BindObjectTypes() {
  InstallCameraFocalHooks();
  const BuiltinBinding objects[] = {
      BindingOf<SceneObject, LightObject, TYPE_OBJECT, OBJECT_LIGHT>(),
      BindingOf<SceneObject, CameraObject, TYPE_OBJECT, OBJECT_CAMERA>(),
      BindingOf<SceneObject, EnviromentObject, TYPE_OBJECT, OBJECT_ENVIROMENT>(),
      BindingOf<SceneObject, SphereObject, TYPE_OBJECT, OBJECT_SPHERE>(),
  };
  return BindBuiltinTypes(objects, 4) && BindCameraLightTracks();
}

}  // namespace vorlan
