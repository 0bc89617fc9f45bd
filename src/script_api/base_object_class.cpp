/*
 * Gives scripts the BaseObject class, whose methods read and change one scene object through the
 * handle in member 0. A handler checks the argument count, fetches the live object, checks the
 * other arguments, and only then answers for an object that is gone, so wrong arguments raise
 * their error even on a dead handle. Handlers that differ only in the scene method they call are
 * templates, instantiated in the method table. New tracks and tags get their script instance
 * before they are linked into the scene, so a failure leaves the scene unchanged.
 */
#include "script_api/base_object_class.h"

#include "animation/plugin_track.h"
#include "platform/math/matrix.h"
#include "scene/deformer_list.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"
#include "scene/script_hook.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"
#include "script/script_blocks.h"
#include "script_api/api_call.h"
#include "script_api/instance_wrappers.h"
#include "script_api/matrix_class.h"

namespace vorlan {

namespace {

// Type numbers for NewTag. That method does not limit its argument to this list; a number for
// which AllocTag makes no tag answers nil.
constexpr ScriptConstantRow kTagConstants[] = {
    {"TAG_TEXTURE", TAG_TEXTURE},
    {"TAG_ANCHOR", TAG_ANCHOR},
    {"TAG_SMOOTHING", TAG_SMOOTHING},
    {"TAG_DISPLAY", TAG_DISPLAY},
    {"TAG_KINEMATIC", TAG_KINEMATIC},
    {"TAG_PROTECTION", TAG_PROTECTION},
    {"TAG_MOTIONBLUR", TAG_MOTIONBLUR},
    {"TAG_SHADOW", TAG_SHADOW},
    {"TAG_URL", TAG_URL},
    {"TAG_ACTIVATION", TAG_ACTIVATION},
};

// The object of the instance (argument 1), after the count check; null when
// the instance names none or the object is gone.
SceneObject* This(const ApiCall& c, int32_t count) {
  c.Count(count);
  return c.Element<SceneObject>(0);
}

// Rotation matrix with the position as offset: the normalised local frame.
Matrix& PlacedRotation(Matrix& out, const SceneObject* object) {
  return object->GetLocalMatrixUnscaled(out);
}

// Builds the object's global rotation without any scale by multiplying the unscaled frames from
// the object up to the root, each parent on the left. MatrixMul gets out as both target and
// operand, so it has to allow that.
Matrix& NormalisedGlobal(Matrix& out, const SceneObject* object) {
  PlacedRotation(out, object);
  Matrix frame;
  for (const SceneObject* parent = object->GetUp(); parent; parent = parent->GetUp())
    MatrixMul(out, PlacedRotation(frame, parent), out);
  Matrix global;
  // The offsets gathered in the loop ignore the parents' scale, so the true global position
  // replaces them. For a child at x = 10 under an unrotated parent at the origin with scale 2, the
  // loop gives 10 while the global matrix gives 20.
  out.offset = object->GetGlobalMatrix(global).offset;
  return out;
}

// An object at the top level has no parent, so its parent frame is the identity and the script
// still gets a usable matrix.
Matrix& ParentGlobal(Matrix& out, const SceneObject* object) {
  if (const SceneObject* parent = object->GetUp()) return parent->GetGlobalMatrix(out);
  out.SetIdentity();
  return out;
}

void GetName(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnText(obj->GetName());
}

void SetName(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 2);
  c.Type(1, SV_STRING);
  if (obj == nullptr) return c.ReturnLong(0);
  char name[kObjectNameLength];
  // The buffer size bounds the copy, so a longer name is cut to fit and the answer is still 1.
  CopyScriptText(name, sizeof name, c.Arg(1));
  obj->SetName(name);
  c.ReturnLong(1);
}

// One handler serves all four directions; the link to follow is fixed at compile time. A missing
// neighbour is not tested here but handed to MakeScriptObject, and a null instance becomes nil.
template <SceneObject* (SceneObject::*Link)() const>
void Neighbour(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptObject(e, (obj->*Link)()));
}

void GetPolygonObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  DeformerList deformers;
  if (!deformers.Init(nullptr)) return c.ReturnNil();
  SceneObject* obj = This(c, 2);
  const int32_t n = c.Number(1);
  Document* document = obj ? obj->GetDocument() : nullptr;
  // The result has to be inserted into a document, so an object that belongs to none answers nil
  // before any polygons are made.
  if (document == nullptr || n < 0) return c.ReturnNil();
  SceneObject* polygons = obj->MakePolygonObject(obj->GetCacheOrSelf(), n, &deformers);
  if (polygons == nullptr) return c.ReturnNil();
  StopViewDrawing();
  // The new object joins the document before it is wrapped, so unlike a new track it stays in the
  // scene even when no instance can be made for it.
  document->InsertObject(polygons, nullptr, obj, 0);
  c.ReturnInstance(MakeScriptObject(e, polygons));
}

template <const Vector& (SceneObject::*Field)() const>
void GetVector(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnVector((obj->*Field)());
}

template <void (SceneObject::*Setter)(float, float, float)>
void SetVector(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 2);
  const Vector v = c.Vec(1);
  if (obj == nullptr) return c.ReturnLong(0);
  // A protection tag makes the scene refuse quietly; the answer stays 1.
  (obj->*Setter)(v.x, v.y, v.z);
  c.ReturnLong(1);
}

// The caller supplies the Matrix instance and Read fills it in place; the return value only says
// whether that happened. With a dead object the script's matrix keeps its old content.
template <Matrix& (*Read)(Matrix&, const SceneObject*)>
void GetMatrix(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 2);
  c.Instance(1, "Matrix");
  Matrix* m = GetScriptMatrix(c.Arg(1));
  if (obj == nullptr || m == nullptr) return c.ReturnLong(0);
  Read(*m, obj);
  c.ReturnLong(1);
}

Matrix& Local(Matrix& out, const SceneObject* o) { return o->GetLocalMatrix(out); }
Matrix& Global(Matrix& out, const SceneObject* o) { return o->GetGlobalMatrix(out); }

// The reverse of GetMatrix: argument 1 is only read, and Write receives the native matrix behind
// it.
template <void (SceneObject::*Write)(const Matrix&)>
void SetMatrix(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 2);
  c.Instance(1, "Matrix");
  const Matrix* m = GetScriptMatrix(c.Arg(1));
  if (obj == nullptr || m == nullptr) return c.ReturnLong(0);
  (obj->*Write)(*m);
  c.ReturnLong(1);
}

// Returns one corner of the bounding box, the low one or, with High, the high one. GetBoxSize is
// used as half the extent: with centre 1 and half size 2 on an axis, the low corner is 1 - 2 = -1
// and the high corner 1 + 2 = 3.
template <bool High>
void GetBox(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  Vector centre;
  Vector half;
  obj->GetBoxCenter(centre);
  obj->GetBoxSize(half);
  if (!High) Vector::Negated(half, half);
  c.ReturnVector(VectorAdd(centre, centre, half));
}

void GetType(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnLong(obj->GetType());
}

// The arguments of NewTrack, NewPluginTrack and NewTag: the object, a number
// and the element after which the new one goes (argument 3 when it is an
// instance of the class, else none; other script objects raise the type
// error). False when the object is gone or argument 3 names nothing alive.
template <class T>
bool NewElementArgs(const ApiCall& c, const char* className, SceneObject** obj, int32_t* number, T** after) {
  *obj = This(c, 3);
  *number = c.Number(1);
  *after = nullptr;
  // Any value that is not an object, nil or a number for instance, means "no predecessor" and
  // raises nothing.
  if (c.Arg(2).type == SV_OBJECT) {
    c.Instance(2, className);
    *after = c.Element<T>(2);
    // An element that is in no list cannot serve as a position, so it is refused like a dead one.
    if (*after == nullptr || (*after)->IsUnlinked()) return false;
  }
  return *obj != nullptr;
}

// Wraps the new track and links it behind after, or last on the object.
void AddTrack(const ApiCall& c, SceneObject* obj, Track* track, Track* after) {
  // Wrapping comes first because it can fail: the track is still in no list then, and deleting it
  // is all the clean-up needed.
  ScriptObjectBlock* instance = MakeScriptTrack(c.engine, track);
  if (instance == nullptr) {
    track->Delete(1);
    return c.ReturnNil();
  }
  // Called only once nothing else can fail, right before the object's track list changes.
  StopViewDrawing();
  if (after)
    track->InsertAfter(after);
  else
    obj->InsertTrack(track, 0);
  c.ReturnInstance(instance);
}

void NewTrack(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t type;
  Track* after;
  if (!NewElementArgs(c, "BaseTrack", &obj, &type, &after)) return c.ReturnNil();
  Track* track = AllocTrack(type);
  if (track == nullptr) return c.ReturnNil();
  AddTrack(c, obj, track, after);
}

void NewPluginTrack(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t id;
  Track* after;
  if (!NewElementArgs(c, "BaseTrack", &obj, &id, &after)) return c.ReturnNil();
  Track* track = AllocTrack(TRACK_PLUGIN);
  auto* plugin = dynamic_cast<PluginTrack*>(track);
  // The cast is null both when no track was made and when it is of another class; only the second
  // case leaves something to delete.
  if (plugin == nullptr) {
    if (track) track->Delete(1);
    return c.ReturnNil();
  }
  // The track first gets just the id, with a zero stamp and an empty name, because
  // FindRegistration takes a track and not an id. Once the hook is found, the second SetPlugin
  // call fills in its stamp and name. An id without a registration deletes the track and answers
  // nil.
  plugin->SetPlugin(0, 0, id, "");
  const ScriptTrackHook* hook = PluginTrack::FindRegistration(plugin);
  if (hook == nullptr) {
    track->Delete(1);
    return c.ReturnNil();
  }
  plugin->SetPlugin(hook->GetStamp().low, hook->GetStamp().high, id, hook->name);
  AddTrack(c, obj, track, after);
}

void GetFirstTrack(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptTrack(e, obj->GetFirstTrack()));
}

// Deletes the element of argument 2 wherever it is linked.
template <class T>
void KillElement(ScriptEngine* e, ScriptValue** sp, int32_t argc, const char* className) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 2);
  c.Instance(1, className);
  // The calling object only has to be alive: with a dead one nothing is deleted and the answer is
  // 0. Whether the element hangs on this very object is not checked.
  c.ReturnLong(obj ? KillArgumentElement<T>(c, 1) : 0);
}

void KillTrack(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  KillElement<Track>(e, sp, argc, "BaseTrack");
}

void NewTag(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t type;
  Tag* after;
  if (!NewElementArgs(c, "BaseTag", &obj, &type, &after)) return c.ReturnNil();
  Tag* tag = AllocTag(type, 0);
  if (tag == nullptr) return c.ReturnNil();
  // Same order as in AddTrack: the instance is made while the tag is still unlinked, so a failure
  // needs only the Delete.
  ScriptObjectBlock* instance = MakeScriptTag(e, tag);
  if (instance == nullptr) {
    tag->Delete(1);
    return c.ReturnNil();
  }
  StopViewDrawing();
  // Here after may be null and is passed on as it is, whereas AddTrack has to choose between two
  // insert calls.
  obj->InsertTag(tag, after);
  c.ReturnInstance(instance);
}

void GetFirstTag(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = This(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptTag(e, obj->GetFirstTag()));
}

void KillTag(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  KillElement<Tag>(e, sp, argc, "BaseTag");
}

}  // namespace

// Registers the constants first, then the class, its member and its methods. The first failure
// returns 0 and leaves what was registered before it in place.
int32_t RegisterBaseObjectClass(ScriptEngine* engine) {
  if (!RegisterScriptConstants(engine, kTagConstants)) return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "BaseObject", nullptr);
  // op is the first member of a class without a parent, which makes it member 0, the cell where
  // handlers look for the native object. A member registered ahead of it would move it and break
  // every method.
  if (cls == nullptr || !RegisterScriptMember(engine, "op", cls, SE_MEMBER_PRIVATE)) return 0;
  const ScriptMethodRow methods[] = {
      {"GetName", GetName},
      {"SetName", SetName},
      {"GetNext", Neighbour<&SceneObject::GetNext>},
      {"GetPrev", Neighbour<&SceneObject::GetPrev>},
      {"GetUp", Neighbour<&SceneObject::GetUp>},
      {"GetDown", Neighbour<&SceneObject::GetDown>},
      {"GetPolygonObject", GetPolygonObject},
      {"GetPosition", GetVector<&SceneObject::GetPosition>},
      {"GetScale", GetVector<&SceneObject::GetScale>},
      {"GetDirection", GetVector<&SceneObject::GetRotation>},
      {"GetRotation", GetVector<&SceneObject::GetRotation>},
      {"GetMl", GetMatrix<Local>},
      {"GetMln", GetMatrix<PlacedRotation>},
      {"GetMg", GetMatrix<Global>},
      {"GetMgn", GetMatrix<NormalisedGlobal>},
      {"GetUpMg", GetMatrix<ParentGlobal>},
      {"GetBox1", GetBox<false>},
      {"GetBox2", GetBox<true>},
      {"GetType", GetType},
      {"SetPosition", SetVector<&SceneObject::SetPosition>},
      {"SetScale", SetVector<&SceneObject::SetScale>},
      {"SetDirection", SetVector<&SceneObject::SetRotation>},
      {"SetRotation", SetVector<&SceneObject::SetRotation>},
      {"SetMl", SetMatrix<&SceneObject::SetMl>},
      {"SetMg", SetMatrix<&SceneObject::SetMg>},
      {"NewTrack", NewTrack},
      {"NewPluginTrack", NewPluginTrack},
      {"GetFirstTrack", GetFirstTrack},
      {"KillTrack", KillTrack},
      {"NewTag", NewTag},
      {"GetFirstTag", GetFirstTag},
      {"KillTag", KillTag},
  };
  // GetDirection and GetRotation share one handler, as do SetDirection and SetRotation, so a
  // change to either handler shows under both names.
  return RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
