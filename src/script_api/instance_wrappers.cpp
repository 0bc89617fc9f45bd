/*
 * Makes the script instances that stand for scene elements. The Make functions choose a class
 * name, fixed for materials, documents, tracks and sequences and looked up by type for keys,
 * objects and tags, and pass it to Wrap. Wrap creates the instance, enters the element as live and
 * stores its address and stamp in member 0. The look-up asks the engine as well as the tables, so
 * the same type can give another class once more classes are registered.
 */
#include "script_api/instance_wrappers.h"

#include "scene/documents/document.h"
#include "scene/live_elements.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/tag.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track_type_ids.h"
#include "scene/tracks/track.h"
#include "script/script_interface.h"
#include "script_api/api_call.h"

namespace vorlan {

namespace {

// Pairs an element type with a script class name. Types may share a name, as the position, scale
// and direction keys share PSRKey.
struct ClassRow {
  int32_t type;
  const char* name;
};

// A key type is its track type + 200.
constexpr ClassRow kKeyClasses[] = {
    {TRACK_VISIBILITY + 200, "VisibilityKey"},
    {TRACK_POSITION + 200, "PSRKey"},
    {TRACK_SCALE + 200, "PSRKey"},
    {TRACK_DIRECTION + 200, "PSRKey"},
    {TRACK_SPLINE + 200, "SplineKey"},
    {TRACK_TANGENTIAL_SPLINE + 200, "SplineTangentialKey"},
    {TRACK_KINEMATIC + 200, "KinematicKey"},
    {TRACK_ALIGN_TO_PATH + 200, "AlignToPathKey"},
    {TRACK_ALIGN_TO_OBJECT + 200, "AlignToObjectKey"},
    {TRACK_TEXTURE + 200, "TextureKey"},
    {TRACK_CAMERA + 200, "CameraKey"},
    {TRACK_ENVIROMENT + 200, "EnviromentKey"},
    {TRACK_LIGHT + 200, "LightKey"},
    {TRACK_MORPH + 200, "MorphKey"},
    {TRACK_EXPLOSION + 200, "ExplosionKey"},
    {TRACK_WIND + 200, "WindKey"},
    {TRACK_PULSATE + 200, "PulsateKey"},
    {TRACK_VIBRATE + 200, "VibrateKey"},
    {TRACK_MELT + 200, "MeltKey"},
    {TRACK_TAPER + 200, "TaperKey"},
    {TRACK_TWIST + 200, "TwistKey"},
    {TRACK_BEND + 200, "BendKey"},
    {TRACK_SHATTER + 200, "ShatterKey"},
    {TRACK_BOOLE + 200, "BooleKey"},
    {TRACK_FORMULA + 200, "FormulaKey"},
    {TRACK_PLUGIN + 200, "PluginKey"},
};

// An object type without a row here is no error: ClassFor answers "BaseObject" for it.
constexpr ClassRow kObjectClasses[] = {
    {OBJECT_POLYGON, "PolygonObject"},    {OBJECT_SPLINE, "SplineObject"},     {OBJECT_LIGHT, "LightObject"},
    {OBJECT_CAMERA, "CameraObject"},     {OBJECT_FLOOR, "FloorObject"},      {OBJECT_SKY, "SkyObject"},
    {OBJECT_SPHERE, "SphereObject"},     {OBJECT_ENVIROMENT, "EnviromentObject"}, {OBJECT_LOFT_NURBS, "LoftObject"},
    {OBJECT_FFD, "FFDObject"},        {OBJECT_EMITTER, "EmitterObject"},    {OBJECT_DEFLECTOR, "DeflectorObject"},
    {OBJECT_GRAVITY, "GravityObject"},    {OBJECT_ROTATION, "RotationObject"},   {OBJECT_WIND, "WindObject"},
    {OBJECT_FRICTION, "FrictionObject"},   {OBJECT_TURBULENCE, "TurbulenceObject"}, {OBJECT_EXTRUDE_NURBS, "ExtrudeObject"},
    {OBJECT_LATHE_NURBS, "LatheObject"},      {OBJECT_SWEEP_NURBS, "SweepObject"},      {OBJECT_ATTRACTOR, "AttractorObject"},
    {OBJECT_BEZIER_NURBS, "BezierObject"},     {OBJECT_FOREGROUND, "ForegroundObject"}, {OBJECT_BACKGROUND, "BackgroundObject"},
    {OBJECT_BONE, "BoneObject"},       {OBJECT_DESTRUCTOR, "DestructorObject"},
};

// Tag types without a row become "BaseTag" in the same way.
constexpr ClassRow kTagClasses[] = {
    {TAG_ANCHOR, "AnchorTag"},
    {TAG_SMOOTHING, "SmoothingTag"},
    {TAG_DISPLAY, "DisplayTag"},
    {TAG_KINEMATIC, "KinematicTag"},
    {TAG_TEXTURE, "TextureTag"},
    {TAG_PROTECTION, "ProtectionTag"},
    {TAG_MOTIONBLUR, "MotionblurTag"},
    {TAG_SHADOW, "ShadowTag"},
    {TAG_URL, "URLTag"},
    {TAG_ACTIVATION, "ActivationTag"},
};

// Until a type's class is registered its instances use the family's base class.
template <size_t N>
const char* ClassFor(ScriptEngine* engine, const ClassRow (&rows)[N], int32_t type, const char* base) {
  // The type is compared first, so the engine is asked about a name only for a matching row. A
  // light object gives "LightObject" when that class is registered; otherwise the loop runs out
  // and the base name is used.
  for (const ClassRow& row : rows)
    if (row.type == type && FindScriptClass(engine, row.name) != nullptr) return row.name;
  return base;
}

// Member 0 is filled last, after the steps that can fail, so an instance that is handed out names
// its element. On failure the caller gets null and the new block is not filled in.
ScriptObjectBlock* Wrap(ScriptEngine* engine, NodeHeader* element, const char* className) {
  if (element == nullptr || className == nullptr) return nullptr;
  ScriptObjectBlock* block = NewScriptObject(engine, className);
  if (block == nullptr || !EnterLiveElement(element)) return nullptr;
  ScriptValue instance{};
  instance.SetObject(block);
  // SetNativeMember needs a cell to write to, and a class registered without members has none.
  if (instance.GetMember(0) == nullptr) return nullptr;
  // An address can be reused once an element is deleted, so the low part of the stamp is kept
  // beside it.
  SetNativeMember(instance, element, element->GetStamp().low);
  return block;
}

}  // namespace

const char* ScriptKeyClassName(ScriptEngine* engine, int32_t type) {
  return ClassFor(engine, kKeyClasses, type, "BaseKey");
}

const char* ScriptObjectClassName(ScriptEngine* engine, int32_t type) {
  return ClassFor(engine, kObjectClasses, type, "BaseObject");
}

const char* ScriptTagClassName(ScriptEngine* engine, int32_t type) {
  return ClassFor(engine, kTagClasses, type, "BaseTag");
}

// Null needs no test here: it stays null when converted to NodeHeader*, and Wrap refuses it.
ScriptObjectBlock* MakeScriptMaterial(ScriptEngine* engine, Material* material) {
  return Wrap(engine, material, "Material");
}

ScriptObjectBlock* MakeScriptDocument(ScriptEngine* engine, Document* document) {
  return Wrap(engine, document, "Document");
}

ScriptObjectBlock* MakeScriptTrack(ScriptEngine* engine, Track* track) {
  return Wrap(engine, track, "BaseTrack");
}

ScriptObjectBlock* MakeScriptSequence(ScriptEngine* engine, Sequence* sequence) {
  return Wrap(engine, sequence, "BaseSequence");
}

// Unlike the fixed-name functions, this one must test for null itself, because GetType is called
// on the key before Wrap sees it. The object and tag versions do the same.
ScriptObjectBlock* MakeScriptKey(ScriptEngine* engine, Key* key) {
  return key ? Wrap(engine, key, ScriptKeyClassName(engine, key->GetType())) : nullptr;
}

ScriptObjectBlock* MakeScriptObject(ScriptEngine* engine, SceneObject* object) {
  return object ? Wrap(engine, object, ScriptObjectClassName(engine, object->GetType())) : nullptr;
}

ScriptObjectBlock* MakeScriptTag(ScriptEngine* engine, Tag* tag) {
  return tag ? Wrap(engine, tag, ScriptTagClassName(engine, tag->GetType())) : nullptr;
}

}  // namespace vorlan
