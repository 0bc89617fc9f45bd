/*
 * Connects type ids to the classes that implement them through one table and hands that table to
 * the type system in one of two ways. BindObjectTypes binds it and then the camera and light
 * tracks, while RegisterObjectTypes registers the table alone. Both first install the camera and
 * bone hooks and set up the sphere's circle table, so these are in place before the types are
 * handed over.
 */
#include "objects/object_types.h"

#include <iterator>

#include "objects/bones/bone_deform.h"
#include "objects/bones/bone_object.h"
#include "objects/camera_object.h"
#include "objects/deformers/ffd_object.h"
#include "objects/deformers/implicit_surface_object.h"
#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "objects/scene_objects.h"
#include "objects/sphere_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "scene/builtin_types.h"

namespace vorlan {

namespace {

// A row gives the base class, the implementing class, the kind of element and its id. The base and
// the kind have to agree: the particle tag is the one row built on Tag with TYPE_TAG. A new object
// type needs a row here to be bound or registered.
const BuiltinBinding kObjectBindings[] = {
    BindingOf<SceneObject, LightObject, TYPE_OBJECT, OBJECT_LIGHT>(),
    BindingOf<SceneObject, CameraObject, TYPE_OBJECT, OBJECT_CAMERA>(),
    BindingOf<SceneObject, FloorObject, TYPE_OBJECT, OBJECT_FLOOR>(),
    BindingOf<SceneObject, SkyObject, TYPE_OBJECT, OBJECT_SKY>(),
    BindingOf<SceneObject, SphereObject, TYPE_OBJECT, OBJECT_SPHERE>(),
    BindingOf<SceneObject, EnviromentObject, TYPE_OBJECT, OBJECT_ENVIROMENT>(),
    BindingOf<SceneObject, ForegroundObject, TYPE_OBJECT, OBJECT_FOREGROUND>(),
    BindingOf<SceneObject, BackgroundObject, TYPE_OBJECT, OBJECT_BACKGROUND>(),
    BindingOf<SceneObject, EmitterObject, TYPE_OBJECT, OBJECT_EMITTER>(),
    BindingOf<Tag, ParticleTag, TYPE_TAG, TAG_PARTICLE>(),
    BindingOf<SceneObject, AttractorObject, TYPE_OBJECT, OBJECT_ATTRACTOR>(),
    BindingOf<SceneObject, GravityObject, TYPE_OBJECT, OBJECT_GRAVITY>(),
    BindingOf<SceneObject, DeflectorObject, TYPE_OBJECT, OBJECT_DEFLECTOR>(),
    BindingOf<SceneObject, FrictionObject, TYPE_OBJECT, OBJECT_FRICTION>(),
    BindingOf<SceneObject, RotationObject, TYPE_OBJECT, OBJECT_ROTATION>(),
    BindingOf<SceneObject, TurbulenceObject, TYPE_OBJECT, OBJECT_TURBULENCE>(),
    BindingOf<SceneObject, DestructorObject, TYPE_OBJECT, OBJECT_DESTRUCTOR>(),
    BindingOf<SceneObject, WindObject, TYPE_OBJECT, OBJECT_WIND>(),
    BindingOf<SceneObject, BoneObject, TYPE_OBJECT, OBJECT_BONE>(),
    BindingOf<SceneObject, FFDObject, TYPE_OBJECT, OBJECT_FFD>(),
    BindingOf<SceneObject, SecondFFDObject, TYPE_OBJECT, OBJECT_SECOND_FFD>(),
    BindingOf<SceneObject, ExtrudeObject, TYPE_OBJECT, OBJECT_EXTRUDE_NURBS>(),
    BindingOf<SceneObject, LatheObject, TYPE_OBJECT, OBJECT_LATHE_NURBS>(),
    BindingOf<SceneObject, LoftObject, TYPE_OBJECT, OBJECT_LOFT_NURBS>(),
    BindingOf<SceneObject, SweepObject, TYPE_OBJECT, OBJECT_SWEEP_NURBS>(),
    BindingOf<SceneObject, BezierObject, TYPE_OBJECT, OBJECT_BEZIER_NURBS>(),
};
// Taken from the array, so adding a row needs no second change.
constexpr int32_t kObjectBindingCount = int32_t(std::size(kObjectBindings));

}  // namespace

int32_t BindObjectTypes() {
  InstallCameraFocalHooks();
  InitSphereCircleTable();
  InstallBoneHooks();
  // The tracks are bound only once the table has been bound successfully, and the result is 1 only
  // when both succeed.
  return BindBuiltinTypes(kObjectBindings, kObjectBindingCount) && BindCameraLightTracks();
}

// Passes on the result of RegisterBoundTypes unchanged; the object tests compare it with 1 and
// call this once per process.
int32_t RegisterObjectTypes() {
  InstallCameraFocalHooks();
  InitSphereCircleTable();
  InstallBoneHooks();
  return RegisterBoundTypes(kObjectBindings, kObjectBindingCount);
}

}  // namespace vorlan
