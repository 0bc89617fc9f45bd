/*
 * Publishes the class Document and its constants to the script engine and supplies the native
 * functions behind its methods. Each native function wraps its raw arguments in an ApiCall, where
 * argument 0 is the Document instance and the script's own arguments start at 1. It checks the
 * count, resolves what it needs and answers nil or 0 when the document or a required element is
 * gone. The creating methods share one path: CreateArgs reads name and placement, a factory makes
 * the object, and InsertNew wraps it and hangs it into the tree. Methods that change the tree stop
 * view drawing first. RegisterDocumentClass ties it together and has to succeed before scripts can
 * use the class.
 */
#include "script_api/document_class.h"

#include <cmath>

#include "animation/timeline/timeline_selection.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/material_preview_thread.h"
#include "objects/nurbs/bezier_object.h"
#include "platform/os/event_list.h"
#include "platform/os/path.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "script_api/api_call.h"
#include "script_api/instance_wrappers.h"

namespace vorlan {

namespace {

// The values are the kinds that UndoElementClass sorts and InitUndo hands to the undo buffer, so
// table and switch must change together. Rows follow registration order, not value:
// UNDO_OBJECT_DATA_R (4) stands before UNDO_OBJECT_DATA (3). The value 16 has no name.
constexpr ScriptConstantRow kUndoConstants[] = {
    {"UNDO_OBJECT_FULL_R", 1},   {"UNDO_OBJECT_FULL", 2},    {"UNDO_OBJECT_DATA_R", 4},
    {"UNDO_OBJECT_DATA", 3},     {"UNDO_TAG_DATA", 6},       {"UNDO_KEY_DATA", 7},
    {"UNDO_SEQUENCE_DATA", 8},   {"UNDO_TRACK_DATA", 9},     {"UNDO_MATERIAL_DATA", 5},
    {"UNDO_OBJECT_NEW", 10},     {"UNDO_TAG_NEW", 11},       {"UNDO_KEY_NEW", 12},
    {"UNDO_SEQUENCE_NEW", 13},   {"UNDO_TRACK_NEW", 14},     {"UNDO_MATERIAL_NEW", 15},
    {"UNDO_OBJECT_KILL", 17},    {"UNDO_TAG_KILL", 18},      {"UNDO_KEY_KILL", 19},
    {"UNDO_SEQUENCE_KILL", 20},  {"UNDO_TRACK_KILL", 21},    {"UNDO_MATERIAL_KILL", 22},
    {"UNDO_OBJECT_ACTIVE", 23},
};

// These are the types a script can pass to NewObject. The last five script names drop the NURBS
// ending of the C++ constants, so OBJECT_LOFT in a script is OBJECT_LOFT_NURBS here.
constexpr ScriptConstantRow kObjectConstants[] = {
    {"OBJECT_POLYGON", OBJECT_POLYGON},    {"OBJECT_SPLINE", OBJECT_SPLINE},     {"OBJECT_SPHERE", OBJECT_SPHERE},
    {"OBJECT_LIGHT", OBJECT_LIGHT},      {"OBJECT_CAMERA", OBJECT_CAMERA},     {"OBJECT_FLOOR", OBJECT_FLOOR},
    {"OBJECT_SKY", OBJECT_SKY},        {"OBJECT_ENVIROMENT", OBJECT_ENVIROMENT}, {"OBJECT_FOREGROUND", OBJECT_FOREGROUND},
    {"OBJECT_BACKGROUND", OBJECT_BACKGROUND}, {"OBJECT_FFD", OBJECT_FFD},        {"OBJECT_BONE", OBJECT_BONE},
    {"OBJECT_EMITTER", OBJECT_EMITTER},    {"OBJECT_DEFLECTOR", OBJECT_DEFLECTOR},  {"OBJECT_GRAVITY", OBJECT_GRAVITY},
    {"OBJECT_ROTATION", OBJECT_ROTATION},   {"OBJECT_WIND", OBJECT_WIND},       {"OBJECT_FRICTION", OBJECT_FRICTION},
    {"OBJECT_TURBULENCE", OBJECT_TURBULENCE}, {"OBJECT_ATTRACTOR", OBJECT_ATTRACTOR},  {"OBJECT_DESTRUCTOR", OBJECT_DESTRUCTOR},
    {"OBJECT_EXTRUDE", OBJECT_EXTRUDE_NURBS},    {"OBJECT_LOFT", OBJECT_LOFT_NURBS},       {"OBJECT_LATHE", OBJECT_LATHE_NURBS},
    {"OBJECT_SWEEP", OBJECT_SWEEP_NURBS},      {"OBJECT_BEZIER", OBJECT_BEZIER_NURBS},
};

// Format 8 (AVI with the system's compressor) has no name but can be set.
constexpr ScriptConstantRow kOtherConstants[] = {
    {"FO_TIFF", 0},          {"FO_TGA", 1},
    {"FO_BMP", 2},           {"FO_IFF", 3},
    {"FO_JPEG1", 4},         {"FO_JPEG2", 5},
    {"FO_MOVIE0", 6},        {"FO_MOVIE1", 7},
    {"COPY_NO_TRACKS", 4},   {"COPY_NO_HIERARCHY", 8},
    {"DOCUMENT_CHANGED", 3}, {"NEW_ACTIVE_OBJECT", 2},
    {"ACTIVE_OBJECT_CHANGED", 1}, {"REDRAW_ALL", 0},
};

// Highest format SetRenderSave accepts, one above FO_MOVIE1, so that the unnamed format 8 gets
// through.
constexpr int32_t kLastPictureFormat = 8;
constexpr int32_t kStandardMaterial = 5703;
constexpr int32_t kNewMaterialName = 6026;
// CopyObject strips this bit from the script's flags, whatever the script asks for.
constexpr int32_t kCopyKeepStamps = 0x10;
// Same value as the script's COPY_NO_HIERARCHY. CopyObject turns it into the first argument of
// Clone instead of passing it on as a flag.
constexpr int32_t kCopyNoHierarchy = 8;

// The document of the instance, after the count check; null when it is gone.
Document* This(const ApiCall& c, int32_t count) {
  // The count includes the instance itself, so a method without script arguments passes 1. It is
  // checked before argument 0 is touched.
  c.Count(count);
  return c.Element<Document>(0);
}

int32_t ClampLong(int32_t v, int32_t low, int32_t high) {
  return v <= low ? low : v >= high ? high : v;
}

// NaN takes the low end.
float ClampReal(float v, float low, float high) {
  // The comparison is negated on purpose: NaN compares false with everything, so a plain v <= low
  // would let it through both tests and return it.
  if (!(v > low)) return low;
  return v >= high ? high : v;
}

// Outside every tree stand only the documents' default cameras, which their
// documents free themselves: such an object is neither killed nor moved.
bool OutsideEveryTree(SceneObject* object) {
  return object->GetDocument() == nullptr;
}

// Climbs from candidate to the top of its tree. An object counts as part of its own subtree, and a
// null candidate gives false, so an absent parent or after never blocks a move.
bool InSubtree(const SceneObject* candidate, const SceneObject* root) {
  for (const SceneObject* o = candidate; o; o = o->GetUp())
    if (o == root) return true;
  return false;
}

// Argument i as a parent or after: none for anything but a script object, and
// for an instance whose pointer was cleared. False when the value names an
// object that is gone or that lies outside doc's tree (inserting there would
// hang the object outside the document).
bool OptionalObject(const ApiCall& c, int32_t i, Document* doc, SceneObject** out) {
  *out = nullptr;
  // Everything that is not an object, nil included, means no placement and is no error.
  if (c.Arg(i).type != SV_OBJECT) return true;
  c.Instance(i, "BaseObject");
  // The order of these tests matters: an instance without the member fails, one whose pointer was
  // cleared by KillObject counts as none, and only then is the element resolved, which gives null
  // if it died through another instance.
  if (c.Arg(i).GetMember(0) == nullptr) return false;
  if (c.Native(i) == nullptr) return true;
  *out = c.Element<SceneObject>(i);
  return *out != nullptr && (*out)->GetDocument() == doc;
}

// Either pointer may be null. With both null the object goes to the front of the top level; with
// both set, after decides the position.
struct Placement {
  SceneObject* parent;
  SceneObject* after;
};

// Parent and after of arguments i and i + 1.
bool ReadPlacement(const ApiCall& c, int32_t i, Document* doc, Placement* p) {
  // Both arguments are read before the results are joined, so after is checked and p->after is set
  // even when parent fails. doc may still be null at this point, which is why the callers test it
  // as well.
  const bool parent = OptionalObject(c, i, doc, &p->parent);
  const bool after = OptionalObject(c, i + 1, doc, &p->after);
  return parent && after;
}

// Wraps the new object and inserts it; without an instance the object is
// destroyed and the answer is nil.
void InsertNew(const ApiCall& c, Document* doc, SceneObject* object, const Placement& p,
               const char* name = nullptr) {
  // From here on this function owns the object: it either ends up in doc's tree or is deleted. A
  // factory that refused its input, for example a point count of -1, arrives as null and becomes
  // nil.
  if (object == nullptr) return c.ReturnNil();
  // The instance is made before the insertion, so that a failure can be undone by deleting an
  // object no tree refers to yet.
  ScriptObjectBlock* instance = MakeScriptObject(c.engine, object);
  if (instance == nullptr) {
    object->Delete(1);
    return c.ReturnNil();
  }
  // Without a name the object keeps the one it got from its factory or from Clone.
  if (name) object->SetName(name);
  StopViewDrawing();
  doc->InsertObject(object, p.parent, p.after, 0);
  c.ReturnInstance(instance);
}

// Name, parent and after, and the document: the common head of the creating
// methods. False when any of them fails.
bool CreateArgs(const ApiCall& c, int32_t count, Document** doc, char* name, Placement* p) {
  *doc = This(c, count);
  c.Type(1, SV_STRING);
  // The text is cut to the buffer, so an overlong name is shortened here and not refused.
  // FindObject treats such a name differently.
  CopyScriptText(name, kObjectNameLength, c.Arg(1));
  if (!ReadPlacement(c, 2, *doc, p)) return false;
  return *doc != nullptr;
}

// Methods that take no values and answer what doc holds; nil without doc.
template <void (*Answer)(const ApiCall&, Document*)>
void Getter(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  // The answering function is a template argument, so each one yields a separate native function
  // with the signature the method table needs, while count check and nil answer stand here once.
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 1);
  if (doc == nullptr) return c.ReturnNil();
  Answer(c, doc);
}

void FirstObject(const ApiCall& c, Document* doc) {
  c.ReturnInstance(MakeScriptObject(c.engine, doc->GetFirstObject()));
}

void ActiveObject(const ApiCall& c, Document* doc) {
  c.ReturnInstance(MakeScriptObject(c.engine, doc->GetActiveObject()));
}

// The document's own camera, not the scene camera in use.
void DefaultCamera(const ApiCall& c, Document* doc) {
  c.ReturnInstance(MakeScriptObject(c.engine, doc->GetDefaultCamera()));
}

void FirstMaterial(const ApiCall& c, Document* doc) {
  c.ReturnInstance(MakeScriptMaterial(c.engine, doc->GetFirstMaterial()));
}

void CurrentTime(const ApiCall& c, Document* doc) {
  // Scripts see times as seconds in a float, the same unit SetTime takes.
  c.ReturnFloat(doc->GetTime().Get());
}

void MaxTime(const ApiCall& c, Document* doc) {
  Time max;
  c.ReturnFloat(doc->GetMaxTime(max, 0).Get());
}

void Fps(const ApiCall& c, Document* doc) {
  c.ReturnLong(doc->GetFps());
}

void Name(const ApiCall& c, Document* doc) {
  c.ReturnText(doc->GetName());
}

void NewPolygonObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc;
  char name[kObjectNameLength];
  Placement p;
  const bool ok = CreateArgs(c, 8, &doc, name, &p);
  // The counts are read before ok is judged, so reading the arguments does not depend on whether
  // document and placement hold up.
  const int32_t points = c.Number(4), edges = c.Number(5), triangles = c.Number(6), quadrangles = c.Number(7);
  if (!ok) return c.ReturnNil();
  // The factory already sets the name, so InsertNew is called without one.
  InsertNew(c, doc, CreatePolygonObject(name, points, edges, triangles, quadrangles), p);
}

void NewSplineObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc;
  char name[kObjectNameLength];
  Placement p;
  const bool ok = CreateArgs(c, 5, &doc, name, &p);
  const int32_t points = c.Number(4);
  if (!ok) return c.ReturnNil();
  InsertNew(c, doc, CreateSplineObject(name, points), p);
}

// Shared by the methods with a fixed type and by NewObject. With typeArgument the type comes from
// argument 4 and the count is 5: instance, name, parent, after, type. Without it the count is 4
// and the given type stands.
void NewTypedObject(const ApiCall& c, int32_t type, bool typeArgument) {
  Document* doc;
  char name[kObjectNameLength];
  Placement p;
  const bool ok = CreateArgs(c, typeArgument ? 5 : 4, &doc, name, &p);
  if (typeArgument) type = c.Number(4);
  if (!ok) return c.ReturnNil();
  // A type AllocObject cannot make gives null, which InsertNew answers with nil.
  InsertNew(c, doc, AllocObject(type), p, name);
}

// Binds the type at compile time, because the method table has no room for a parameter beside the
// function pointer.
template <int32_t Type>
void NewObjectOfType(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NewTypedObject(ApiCall(e, sp, argc), Type, false);
}

void NewObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NewTypedObject(ApiCall(e, sp, argc), 0, true);
}

// Inserted only once its default grid is built.
void NewBezierObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc;
  char name[kObjectNameLength];
  Placement p;
  if (!CreateArgs(c, 4, &doc, name, &p)) return c.ReturnNil();
  SceneObject* object = AllocObject(OBJECT_BEZIER_NURBS);
  // A cast of null gives null, so the test below covers a failed allocation as well as an object
  // of another class. The object is in no tree yet and has to be deleted here when it cannot be
  // used.
  auto* bezier = dynamic_cast<BezierObject*>(object);
  if (bezier == nullptr || !bezier->BuildGrid()) {
    if (object) object->Delete(1);
    return c.ReturnNil();
  }
  InsertNew(c, doc, object, p, name);
}

void FindObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  c.Type(1, SV_STRING);
  // No object bears a longer name; cut, it would find another.
  if (doc == nullptr || c.Arg(1).GetLength() >= kObjectNameLength) return c.ReturnNil();
  char name[kObjectNameLength];
  CopyScriptText(name, sizeof name, c.Arg(1));
  // An empty name is answered with nil without searching the tree.
  if (name[0] == 0) return c.ReturnNil();
  // When nothing matches, the null passes through the wrapper and comes out as nil.
  c.ReturnInstance(MakeScriptObject(e, doc->FindObject(name)));
}

// The element of argument 1 for the killing and activating methods: 1 with
// the element (null for a cleared instance), 0 when the instance has no member
// or its element is gone.
template <class T>
int32_t ElementArgument(const ApiCall& c, const char* className, T** element) {
  c.Instance(1, className);
  *element = nullptr;
  if (c.Arg(1).GetMember(0) == nullptr) return 0;
  if (c.Native(1) == nullptr) return 1;
  *element = c.Element<T>(1);
  return *element != nullptr;
}

void KillObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  SceneObject* object;
  // ElementArgument stands first so that the class of argument 1 is checked even when the document
  // is gone.
  if (!ElementArgument(c, "BaseObject", &object) || doc == nullptr) return c.ReturnLong(0);
  // This instance was cleared before, so the object counts as killed already: calling KillObject
  // twice with one instance answers 1 both times.
  if (object == nullptr) return c.ReturnLong(1);
  if (OutsideEveryTree(object)) return c.ReturnLong(0);
  StopViewDrawing();
  object->Delete(1);
  // Only the instance passed in is cleared. Other instances of the object keep their member, but
  // their element no longer resolves, so KillObject answers 0 for them.
  ClearNativeMember(c.Arg(1));
  c.ReturnLong(1);
}

void ActivateObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  SceneObject* object;
  if (!ElementArgument(c, "BaseObject", &object) || doc == nullptr) return c.ReturnLong(0);
  // For a cleared instance object is null here, and SetActiveObject is called with it all the
  // same.
  doc->SetActiveObject(object);
  c.ReturnLong(1);
}

void MoveObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 4);
  c.Instance(1, "BaseObject");
  SceneObject* object = c.Element<SceneObject>(1);
  Placement p;
  // ReadPlacement comes first in the condition so that p is filled and both target arguments are
  // checked before anything else can end the call. A cleared instance as argument 1 also ends here
  // with 0.
  if (!ReadPlacement(c, 2, doc, &p) || doc == nullptr || object == nullptr) return c.ReturnLong(0);
  // A target inside the moved subtree would close a cycle.
  if (InSubtree(p.parent, object) || InSubtree(p.after, object) || OutsideEveryTree(object))
    return c.ReturnLong(0);
  StopViewDrawing();
  // Every refusal lies above this line, since an object that was unlinked and then not inserted
  // would belong to no tree. The children stay attached and move along.
  object->Unlink();
  doc->InsertObject(object, p.parent, p.after, 0);
  c.ReturnLong(1);
}

void CopyObject(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 5);
  c.Instance(1, "BaseObject");
  SceneObject* source = c.Element<SceneObject>(1);
  Placement p;
  const bool placed = ReadPlacement(c, 2, doc, &p);
  const int32_t flags = c.Arg(4).GetLong();
  if (!placed || doc == nullptr || source == nullptr) return c.ReturnNil();
  // Kept stamps would make copy and original one element for undo.
  const int32_t cloneFlags = (flags & ~(kCopyKeepStamps | kCopyNoHierarchy)) | COPY_NO_FLAGS;
  InsertNew(c, doc, source->Clone((flags & kCopyNoHierarchy) ? 0 : 1, nullptr, cloneFlags), p);
}

// Find takes no document, so the instance only counts towards the argument check and the answer
// does not depend on which document the method is called on.
template <class T, T* (*Find)(), ScriptObjectBlock* (*Wrap)(ScriptEngine*, T*)>
void FindTimeLineSelection(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  c.ReturnInstance(Wrap(e, Find()));
}

void SetTime(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 3);
  float seconds = c.Real(1);
  const int32_t quantize = c.Number(2);
  if (doc == nullptr) return c.ReturnLong(0);
  // Negative times become 0 anyway; NaN and infinity would poison every frame.
  if (!std::isfinite(seconds)) seconds = 0.0f;
  Time time;
  time.SetSeconds(seconds);
  // With quantize set the time falls back to the start of its frame: at 25 frames per second, 1.03
  // seconds is frame 25.75, which becomes frame 25 and is stored as 1.0.
  doc->SetTime(time, quantize != 0, 0, 0, 0);
  c.ReturnLong(1);
}

void SetFps(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  const int32_t fps = c.Number(1);
  if (doc == nullptr) return c.ReturnLong(0);
  // SetFps of the document keeps the rate in range itself: 0 is stored as 1. The script gets 1 as
  // answer even then, and has to call GetFps to see the rate in force.
  doc->SetFps(fps);
  c.ReturnLong(1);
}

// Directory and name stay changed even when the writing fails.
void Save(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  char path[kScriptPathLength];
  // A path that does not fit its buffer is refused here, before directory and name are touched,
  // because a shortened path would name another file.
  if (!c.FilePath(1, path) || doc == nullptr) return c.ReturnLong(0);
  char directory[kMaxPath];
  char name[kMaxPath];
  SplitPath(path, directory, name);
  StrCopyBounded(doc->GetDirectory(), directory, kDocumentPathLength);
  StrCopyBounded(doc->GetName(), name, kDocumentPathLength);
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) || entry == nullptr) return c.ReturnLong(0);
  char full[kMaxPath];
  // The path is put together again from the strings the document now holds, so the file written is
  // the one the document names, even if the bounded copies above cut something.
  JoinPath(full, doc->GetDirectory(), doc->GetName());
  Application* application = GetApplication();
  DialogWindow* window = application ? application->mainWindow : nullptr;
  c.ReturnLong(SaveThroughHook(full, static_cast<FileTypeHook*>(entry->pointer), window, doc, 0));
}

void SetName(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  c.Type(1, SV_STRING);
  if (doc == nullptr) return c.ReturnLong(0);
  // Writes straight into the document's own name buffer, so the bound must be that buffer's size.
  // Only the name changes; the directory stays.
  CopyScriptText(doc->GetName(), kDocumentPathLength, c.Arg(1));
  c.ReturnLong(1);
}

void SendMessage(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(2);
  const int32_t code = c.Number(1);
  // The codes 0 to 3 are offsets from REDRAW_ALL, up to DOCUMENT_CHANGED. Others, such as 4 or -1,
  // post nothing, yet the script still gets 1.
  if (code >= 0 && code <= 3) PostEvent(REDRAW_ALL + code, 0, 0);
  c.ReturnLong(1);
}

// Views are windows: only the GUI thread redraws them.
void RedrawAll(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(4);
  const int32_t background = c.Number(1), b = c.Number(2), third = c.Number(3);
  Application* application = GetApplication();
  // The answer 0 means the wrong thread. Without an application nothing is drawn, but the answer
  // is 1.
  if (!IsGuiThread()) return c.ReturnLong(0);
  if (application) application->redrawViews.Call(background != 0, b != 0, third != 0);
  c.ReturnLong(1);
}

// The preview is rendered in the calling thread before the material joins doc.
void NewMaterial(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 1);
  if (doc == nullptr) return c.ReturnNil();
  Material* material = AllocMaterial(kStandardMaterial);
  if (material == nullptr) return c.ReturnNil();
  material->SetName(GetResString(kNewMaterialName));
  // As in InsertNew, the instance comes before the insertion, so a failure only has to delete a
  // material the document does not know.
  ScriptObjectBlock* instance = MakeScriptMaterial(e, material);
  if (instance == nullptr) {
    material->Delete(1);
    return c.ReturnNil();
  }
  // A material without a preview bitmap is inserted without this step.
  if (Bitmap* preview = material->GetPreview()) {
    MaterialPreviewThread thread;
    thread.Init(0, doc, material, preview);
    thread.Start(false, 0);
  }
  // With no predecessor given, the material becomes the first of the list. If its name is taken,
  // it gets another one with the same beginning.
  doc->InsertMaterial(material, nullptr, 1);
  c.ReturnInstance(instance);
}

void KillMaterial(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  Material* material;
  if (!ElementArgument(c, "Material", &material) || doc == nullptr) return c.ReturnLong(0);
  if (material == nullptr) return c.ReturnLong(1);
  StopViewDrawing();
  material->Delete(1);
  // A second call with this instance finds the cleared pointer and answers 1, as in KillObject.
  ClearNativeMember(c.Arg(1));
  c.ReturnLong(1);
}

void SetRenderGeneral(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 7);
  int32_t v[6];
  // All six values are read before the document is judged. v[i] holds argument i + 1, since
  // argument 0 is the instance.
  for (int32_t i = 0; i < 6; ++i) v[i] = c.Number(i + 1);
  if (doc == nullptr) return c.ReturnLong(0);
  RenderSettings* r = doc->GetRenderSettings();
  r->cancelIfTextureError = v[0] != 0;
  // Values out of range are pulled to the nearest limit, not refused: the script values 6, 9, -1,
  // 3, 2 are stored as 3, 5, 0, 2, 2.
  r->antialiasing = ClampLong(v[1], 0, 3);
  r->oversampling = ClampLong(v[2], 0, 5);
  r->transparency = ClampLong(v[3], 0, 2);
  r->reflection = ClampLong(v[4], 0, 2);
  r->shadow = ClampLong(v[5], 0, 2);
  c.ReturnLong(1);
}

void SetRenderOutput(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 8);
  const int32_t width = c.Number(1), height = c.Number(2);
  const float film = c.Real(3), pixel = c.Real(4), from = c.Real(5), to = c.Real(6);
  const int32_t fps = c.Number(7);
  if (doc == nullptr) return c.ReturnLong(0);
  RenderSettings* r = doc->GetRenderSettings();
  r->width = ClampLong(width, 40, 16384);
  r->height = ClampLong(height, 40, 16384);
  // Both aspects are stored as X against a Y fixed at 1. The lower limit keeps the ratio above
  // zero, and an argument of 0 becomes 0.001.
  r->filmAspectX = ClampReal(film, 0.001f, 1000.0f);
  r->filmAspectY = 1.0f;
  r->pixelAspectX = ClampReal(pixel, 0.001f, 1000.0f);
  r->pixelAspectY = 1.0f;
  // The clamp also catches NaN and infinity before they reach Time: NaN and -5 become 0, 1e9
  // becomes 1e7.
  r->from.SetSeconds(ClampReal(from, 0.0f, 1e7f));
  r->to.SetSeconds(ClampReal(to, 0.0f, 1e7f));
  r->frameRate = ClampLong(fps, 1, 99);
  r->filmFormat = 1;
  r->resolutionPreset = 1;
  r->frameRange = 0;
  c.ReturnLong(1);
}

// A format outside the table would index past it later.
void SetRenderSave(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 5);
  c.Type(1, SV_STRING);
  const int32_t format = c.Number(2), alpha = c.Number(3), depth = c.Number(4);
  // The format is refused rather than clamped, and this happens before the first write, so a
  // refused call leaves path, format and channels as they were.
  if (doc == nullptr || format < 0 || format > kLastPictureFormat) return c.ReturnLong(0);
  RenderSettings* r = doc->GetRenderSettings();
  CopyScriptText(r->picturePath, kRenderPathLength, c.Arg(1));
  r->format = format;
  r->alphaChannel = ClampLong(alpha, 0, 2);
  r->depthChannel = ClampLong(depth, 0, 2);
  c.ReturnLong(1);
}

void SetRenderOptions(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 6);
  int32_t v[5];
  // Any value other than 0 is stored as 1, so -1 and 2 both switch an option on.
  for (int32_t i = 0; i < 5; ++i) v[i] = c.Number(i + 1) != 0;
  if (doc == nullptr) return c.ReturnLong(0);
  RenderSettings* r = doc->GetRenderSettings();
  r->textures = v[0];
  r->lensEffects = v[1];
  r->glow = v[2];
  r->depthOfField = v[3];
  r->activeObjectOnly = v[4];
  c.ReturnLong(1);
}

// The picture window is the main window's: only the GUI thread starts it.
void StartRaytracer(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  const int32_t background = c.Number(1);
  Application* application = GetApplication();
  // startRender is a callback that may be unset, hence the test with Get before it is called.
  if (doc == nullptr || !IsGuiThread() || !application || !application->startRender.Get()) return c.ReturnLong(0);
  // The callback gets a pointer to this local copy, not to the document's own settings. The copy
  // ends with this method, so the pointer must not be kept beyond the call.
  const RenderSettings copy = *doc->GetRenderSettings();
  c.ReturnLong(application->startRender.Call(&copy, background != 0) ? 1 : 0);
}

void SetUndoDepth(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 2);
  const int32_t depth = c.Number(1);
  if (doc == nullptr) return c.ReturnLong(0);
  // At least one step is kept: 0 is raised to 1, and values above kMaxDepth are lowered to it.
  c.ReturnLong(doc->GetUndoBuffer()->SetDepth(ClampLong(depth, 1, UndoBuffer::kMaxDepth)));
}

// The class an undo kind's element must be of; null for kinds that record nothing.
const char* UndoElementClass(int32_t kind) {
  // The cases group kinds by the element they concern, not by the action. For materials, 5, 15 and
  // 22 are UNDO_MATERIAL_DATA, UNDO_MATERIAL_NEW and UNDO_MATERIAL_KILL. A new kind needs a row in
  // kUndoConstants and a case here; otherwise InitUndo answers 1 and records nothing.
  switch (kind) {
    case 5: case 15: case 22: return "Material";
    case 6: case 11: case 18: return "BaseTag";
    case 7: case 12: case 19: return "BaseKey";
    case 8: case 13: case 20: return "BaseSequence";
    case 9: case 14: case 21: return "BaseTrack";
    case 1: case 2: case 3: case 4: case 10: case 17: case 23: return "BaseObject";
    default: return nullptr;
  }
}

void InitUndo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 3);
  const int32_t kind = c.Number(1);
  const char* className = UndoElementClass(kind);
  // Kinds that record nothing succeed before argument 2 is looked at, so even nil is accepted as
  // their element.
  if (className == nullptr) return c.ReturnLong(1);
  // AddUndo receives a plain NodeHeader, from which the class is no longer visible in its
  // signature, so this check is what ties the kind to the element. An object passed with
  // UNDO_MATERIAL_DATA raises a script exception.
  c.Instance(2, className);
  NodeHeader* element = GetLiveMember(c.Arg(2));
  if (doc == nullptr || element == nullptr) return c.ReturnLong(0);
  c.ReturnLong(doc->GetUndoBuffer()->AddUndo(kind, element));
}

// Undo and Redo differ only in the member function called. Its result is dropped, so the answer 1
// says that the document exists, not that a step was taken back.
template <int32_t (UndoBuffer::*Step)()>
void UndoStep(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Document* doc = This(c, 1);
  if (doc == nullptr) return c.ReturnLong(0);
  StopViewDrawing();
  (doc->GetUndoBuffer()->*Step)();
  c.ReturnLong(1);
}

}  // namespace

int32_t RegisterDocumentClass(ScriptEngine* engine) {
  // Tables are registered in this order and rows in theirs, which fixes the order of the globals.
  // The first failure ends the registration with 0.
  if (!RegisterScriptConstants(engine, kUndoConstants) || !RegisterScriptConstants(engine, kObjectConstants) ||
      !RegisterScriptConstants(engine, kOtherConstants))
    return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "Document", nullptr);
  if (cls == nullptr || !RegisterScriptMember(engine, "dok", cls, SE_MEMBER_PRIVATE)) return 0;
  // Pairs the script's names with the native functions. Some names differ from what is called:
  // GetActiveCamera answers the document's default camera, and FindFirstActiveObject answers
  // GetActiveObject.
  const ScriptMethodRow methods[] = {
      {"NewPolygonObject", NewPolygonObject},
      {"NewSplineObject", NewSplineObject},
      {"NewCameraObject", NewObjectOfType<OBJECT_CAMERA>},
      {"NewLightObject", NewObjectOfType<OBJECT_LIGHT>},
      {"NewExtrudeObject", NewObjectOfType<OBJECT_EXTRUDE_NURBS>},
      {"NewLatheObject", NewObjectOfType<OBJECT_LATHE_NURBS>},
      {"NewLoftObject", NewObjectOfType<OBJECT_LOFT_NURBS>},
      {"NewSweepObject", NewObjectOfType<OBJECT_SWEEP_NURBS>},
      {"NewBezierObject", NewBezierObject},
      {"NewBoneObject", NewObjectOfType<OBJECT_BONE>},
      {"NewObject", NewObject},
      {"GetFirstObject", Getter<FirstObject>},
      {"FindObject", FindObject},
      {"KillObject", KillObject},
      {"ActivateObject", ActivateObject},
      {"FindFirstActiveObject", Getter<ActiveObject>},
      {"GetTime", Getter<CurrentTime>},
      {"GetMaxTime", Getter<MaxTime>},
      {"GetFps", Getter<Fps>},
      {"GetActiveCamera", Getter<DefaultCamera>},
      {"SetTime", SetTime},
      {"SetFps", SetFps},
      {"Save", Save},
      {"SetName", SetName},
      {"GetName", Getter<Name>},
      {"SendMessage", SendMessage},
      {"RedrawAll", RedrawAll},
      {"NewMaterial", NewMaterial},
      {"GetFirstMaterial", Getter<FirstMaterial>},
      {"KillMaterial", KillMaterial},
      {"SetRenderGeneral", SetRenderGeneral},
      {"SetRenderOutput", SetRenderOutput},
      {"SetRenderSave", SetRenderSave},
      {"SetRenderOptions", SetRenderOptions},
      {"StartRaytracer", StartRaytracer},
      {"SetUndoDepth", SetUndoDepth},
      {"InitUndo", InitUndo},
      {"Undo", UndoStep<&UndoBuffer::Undo>},
      {"Redo", UndoStep<&UndoBuffer::Redo>},
      {"FindFirstActiveAObject", FindTimeLineSelection<SceneObject, FindActiveAnimObject, MakeScriptObject>},
      {"FindFirstActiveATrack", FindTimeLineSelection<Track, FindActiveAnimTrack, MakeScriptTrack>},
      {"FindFirstActiveASequence", FindTimeLineSelection<Sequence, FindActiveAnimSequence, MakeScriptSequence>},
      {"FindFirstActiveAKey", FindTimeLineSelection<Key, FindActiveAnimKey, MakeScriptKey>},
      {"MoveObject", MoveObject},
      {"CopyObject", CopyObject},
  };
  // Catches a row lost or added by accident; the number has to be changed together with the table.
  static_assert(sizeof methods / sizeof methods[0] == 45);
  return RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
