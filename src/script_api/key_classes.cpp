/*
 * Gives scripts access to the data of animation keys. Table rows name the methods of the key
 * classes, and RegisterKeyClasses registers those classes first and the record classes after them.
 * Single values, names and spline points are read or written directly in the key, plain records go
 * through a member table and the shared Get and Set templates, and camera and light records go
 * through the functions their object classes use. TextureInfo differs: its instance owns a native
 * record in member 0, which holds the placement, while its script members hold the other values
 * and the material's name.
 */
#include "script_api/key_classes.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "animation/boole_track.h"
#include "animation/effect_tracks.h"
#include "animation/formula_track.h"
#include "animation/parameter_tracks.h"
#include "animation/path_tracks.h"
#include "animation/plugin_track.h"
#include "animation/visibility_track.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/material.h"
#include "scene/tracks/key_edits.h"
#include "script/script_interface.h"
#include "script_api/api_call.h"
#include "script_api/camera_light_info.h"
#include "script_api/info_records.h"
#include "script_api/key_data_class.h"
#include "script_api/matrix_class.h"
#include "script_api/text_member.h"

namespace vorlan {

namespace {

constexpr int32_t kTextureInfoMemoryTag = 1141;

// --- Info classes ---

constexpr InfoMember kTaperMembers[] = {
    {"strength", InfoField::kReal, offsetof(TaperInfo, strength)},
    {"curvature", InfoField::kReal, offsetof(TaperInfo, curvature)},
};
// Row order is the order of the instance's members: with first left at 0, speed is member 0 and
// random is member 3. Moving a row moves the script member with it.
constexpr InfoMember kExplosionMembers[] = {
    {"speed", InfoField::kReal, offsetof(ExplosionInfo, speed)},
    {"angle", InfoField::kReal, offsetof(ExplosionInfo, angle)},
    {"size", InfoField::kReal, offsetof(ExplosionInfo, size)},
    {"random", InfoField::kReal, offsetof(ExplosionInfo, random)},
};
// flag gives no range, so low stays 1 and high 0, which means that any long is accepted.
constexpr InfoMember kWindMembers[] = {
    {"amp", InfoField::kReal, offsetof(WindInfo, amp)},   {"freq", InfoField::kReal, offsetof(WindInfo, freq)},
    {"turb", InfoField::kReal, offsetof(WindInfo, turb)}, {"fx", InfoField::kReal, offsetof(WindInfo, fx)},
    {"fy", InfoField::kReal, offsetof(WindInfo, fy)},     {"flag", InfoField::kLong, offsetof(WindInfo, flag)},
};
constexpr InfoMember kPulsateMembers[] = {
    {"pos_amp", InfoField::kVector, offsetof(PulsateInfo, pos_amp)},
    {"scal_amp", InfoField::kVector, offsetof(PulsateInfo, scal_amp)},
    {"rot_amp", InfoField::kVector, offsetof(PulsateInfo, rot_amp)},
    {"pos_freq", InfoField::kReal, offsetof(PulsateInfo, pos_freq)},
    {"scal_freq", InfoField::kReal, offsetof(PulsateInfo, scal_freq)},
    {"rot_freq", InfoField::kReal, offsetof(PulsateInfo, rot_freq)},
};
constexpr InfoMember kVibrateMembers[] = {
    {"pos", InfoField::kVector, offsetof(VibrateInfo, pos)},
    {"scal", InfoField::kVector, offsetof(VibrateInfo, scal)},
    {"rot", InfoField::kVector, offsetof(VibrateInfo, rot)},
    {"random", InfoField::kReal, offsetof(VibrateInfo, random)},
};
constexpr InfoMember kMeltMembers[] = {
    {"radius", InfoField::kReal, offsetof(MeltInfo, radius)},
    {"thickness", InfoField::kReal, offsetof(MeltInfo, thickness)},
    {"random", InfoField::kReal, offsetof(MeltInfo, random)},
};
constexpr InfoMember kShatterMembers[] = {
    {"angle", InfoField::kReal, offsetof(ShatterInfo, angle)},
    {"size", InfoField::kReal, offsetof(ShatterInfo, size)},
    {"random", InfoField::kReal, offsetof(ShatterInfo, random)},
};
// Source and destination pick the formula track's tables.
constexpr InfoMember kFormulaMembers[] = {
    {"source", InfoField::kLong, offsetof(FormulaInfo, source), 0, FORMULA_POSITION, FORMULA_POINTS},
    {"dest", InfoField::kLong, offsetof(FormulaInfo, dest), 0, FORMULA_POSITION, FORMULA_POINTS},
    {"formula_x", InfoField::kText, offsetof(FormulaInfo, formula_x), kFormulaLength},
    {"formula_y", InfoField::kText, offsetof(FormulaInfo, formula_y), kFormulaLength},
    {"formula_z", InfoField::kText, offsetof(FormulaInfo, formula_z), kFormulaLength},
};
// The four Boolean operations, "A Plus B" .. "A Without B".
constexpr InfoMember kBooleMembers[] = {
    {"name_a", InfoField::kText, offsetof(BooleanSettings, object_a), kBooleanNameLength},
    {"name_b", InfoField::kText, offsetof(BooleanSettings, object_b), kBooleanNameLength},
    {"type", InfoField::kLong, offsetof(BooleanSettings, mode), 0, 0, 3},
};
// After the private record; the material name follows them.
constexpr InfoMember kTextureMembers[] = {
    {"off_x", InfoField::kReal, offsetof(TextureTagData, off_x)},
    {"off_y", InfoField::kReal, offsetof(TextureTagData, off_y)},
    {"len_x", InfoField::kReal, offsetof(TextureTagData, len_x)},
    {"len_y", InfoField::kReal, offsetof(TextureTagData, len_y)},
    {"tile", InfoField::kLong, offsetof(TextureTagData, tile)},
    {"seamless", InfoField::kLong, offsetof(TextureTagData, seamless)},
    {"mix", InfoField::kLong, offsetof(TextureTagData, mix)},
    {"projection", InfoField::kLong, offsetof(TextureTagData, projection), 0, PROJECTION_SPHERICAL,
     PROJECTION_SHRINK_WRAP},
};

// MakeInfoClass stops the build if a record is not trivially copyable, not of standard layout or
// larger than kMaxInfoRecord. No defaults function is given here, so the constructors fill the
// members from a static record built by the native type's own constructor.
constexpr InfoClass kTaperInfo = MakeInfoClass<TaperInfo>("TaperInfo", kTaperMembers);
constexpr InfoClass kExplosionInfo =
    MakeInfoClass<ExplosionInfo>("ExplosionInfo", kExplosionMembers);
constexpr InfoClass kWindInfo = MakeInfoClass<WindInfo>("WindInfo", kWindMembers);
constexpr InfoClass kPulsateInfo = MakeInfoClass<PulsateInfo>("PulsateInfo", kPulsateMembers);
constexpr InfoClass kVibrateInfo = MakeInfoClass<VibrateInfo>("VibrateInfo", kVibrateMembers);
constexpr InfoClass kMeltInfo = MakeInfoClass<MeltInfo>("MeltInfo", kMeltMembers);
constexpr InfoClass kShatterInfo = MakeInfoClass<ShatterInfo>("ShatterInfo", kShatterMembers);
constexpr InfoClass kFormulaInfo = MakeInfoClass<FormulaInfo>("FormulaInfo", kFormulaMembers);
// The script's names differ from the record's: name_a, name_b and type stand for object_a,
// object_b and mode of BooleanSettings.
constexpr InfoClass kBooleInfo = MakeInfoClass<BooleanSettings>("BooleInfo", kBooleMembers);
// Mapping starts at 1 because member 0 holds the native record. The eight rows take members 1 to
// 8, which puts the material name at 9. A row added to kTextureMembers shifts that index, so
// kTextureMaterialMember has to change with it.
constexpr InfoClass kTextureInfo = MakeInfoClass<TextureTagData>("TextureInfo", kTextureMembers, 1);
// Member of TextureInfo after the mapped ones.
constexpr int32_t kTextureMaterialMember = 9;

// --- Keys ---

float& Visibility(VisibilityKey& k) { return k.visibility; }
// These accessors return references, so one function serves both the getter and the setter. They
// also hide where the number lies: directly in the key for visibility, inside data for the others.
float& PathAngleOf(AlignToPathKey& k) { return k.data.angle; }
float& Twist(TwistKey& k) { return k.data.twist; }
float& Bend(BendKey& k) { return k.data.bend; }

// A missing key answers nil, which a script can tell from a stored 0.0. The accessor is a template
// argument, so each one yields a separate function with the plain handler signature. The count
// passed to ApiObjectOf includes the key itself as argument 0: 1 for a getter, 2 for a setter with
// one value.
template <class K, float& (*Field)(K&)>
void GetReal(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  K* key = ApiObjectOf<K>(c, 1);
  if (key == nullptr) return c.ReturnNil();
  c.ReturnFloat(Field(*key));
}

// The argument is read before the key is tested, so it goes through ApiCall even when the key is
// gone. The number is stored as given, with no range applied here.
template <class K, float& (*Field)(K&)>
void SetReal(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  K* key = ApiObjectOf<K>(c, 2);
  const float value = c.Real(1);
  if (key == nullptr) return c.ReturnLong(0);
  Field(*key) = value;
  c.ReturnLong(1);
}

// Needs a key type whose data.name has at least kObjectNameLength bytes, since that many are
// copied whatever the length of the text.
template <class K>
void GetName(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  K* key = ApiObjectOf<K>(c, 1);
  if (key == nullptr) return c.ReturnNil();
  char name[kObjectNameLength];
  std::memcpy(name, key->data.name, sizeof name);
  // Ends the copy even when the name fills its field without a terminator; the text is then one
  // character shorter.
  name[kObjectNameLength - 1] = 0;
  c.ReturnText(name);
}

// Uses the same kObjectNameLength as GetName, so the limit and the name fields of the key types
// that use these two must change together.
template <class K>
void SetName(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  K* key = ApiObjectOf<K>(c, 2);
  c.Type(1, SV_STRING);
  if (key == nullptr) return c.ReturnLong(0);
  CopyScriptText(key->data.name, kObjectNameLength, c.Arg(1));
  c.ReturnLong(1);
}

// Members of a SplinePoint.
enum { kP, kVl, kVr };

// Looks up the three cells before writing to one of them, so a SplinePoint that lacks a member is
// left as it was and the script gets 0.
void GetSplinePoint(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  PSRKey* key = ApiObjectOf<PSRKey>(c, 2);
  c.Instance(1, "SplinePoint");
  // The cells are listed in the order of the enum, so kP, kVl and kVr serve both as member numbers
  // and as indices into this array.
  ScriptValue* cells[] = {c.Arg(1).GetMember(kP), c.Arg(1).GetMember(kVl), c.Arg(1).GetMember(kVr)};
  if (key == nullptr || !cells[kP] || !cells[kVl] || !cells[kVr]) return c.ReturnLong(0);
  cells[kP]->SetVector(key->data.value);
  cells[kVl]->SetVector(key->data.left);
  cells[kVr]->SetVector(key->data.right);
  c.ReturnLong(1);
}

void SetSplinePoint(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  PSRKey* key = ApiObjectOf<PSRKey>(c, 2);
  c.Instance(1, "SplinePoint");
  const ScriptValue* cells[] = {c.Arg(1).GetMember(kP), c.Arg(1).GetMember(kVl), c.Arg(1).GetMember(kVr)};
  if (key == nullptr || !cells[kP] || !cells[kVl] || !cells[kVr]) return c.ReturnLong(0);
  int32_t error = 0;
  // Comes after the tests and before the first write: a refused call notes no edit, and an
  // accepted one notes it before the key's data changes.
  NoteKeyEdit();
  cells[kP]->GetVector(&key->data.value, &error);
  cells[kVl]->GetVector(&key->data.left, &error);
  cells[kVr]->GetVector(&key->data.right, &error);
  c.ReturnLong(1);
}

// Camera and light keys share the object classes' records and their checks.
template <class K, class Record, bool (*Fill)(const Record&, const ScriptValue&)>
void GetObjectInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  K* key = ApiObjectOf<K>(c, 2);
  // The record type settles the class name at compile time. Anything other than CameraInfo takes
  // the light class, so a third record type would need a branch here and in SetObjectInfo.
  c.Instance(1, std::is_same_v<Record, CameraInfo> ? kCameraInfoClass : kLightInfoClass);
  // The key is tested first, so Fill is not called without one. A failed Fill and a missing key
  // both answer 0.
  c.ReturnLong(key && Fill(key->data, c.Arg(1)) ? 1 : 0);
}

// Mirrors GetObjectInfo, but Store gets the address of the key's data and decides itself whether
// the instance's values are accepted.
template <class K, class Record, bool (*Store)(const ScriptValue&, Record*)>
void SetObjectInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  K* key = ApiObjectOf<K>(c, 2);
  c.Instance(1, std::is_same_v<Record, CameraInfo> ? kCameraInfoClass : kLightInfoClass);
  c.ReturnLong(key && Store(c.Arg(1), &key->data) ? 1 : 0);
}

// --- TextureInfo and texture keys ---

TextureTagData* OwnTexture(const ScriptValue& instance) {
  // The cast relies on member 0 holding what TextureInfoConstructor puts there. Null means that
  // the instance has no record, and the callers test for it.
  return static_cast<TextureTagData*>(GetNativeMember(instance));
}

// The record was built by placement new in separately allocated memory, so it is taken down in two
// steps, destructor and then MemFree. A plain delete would not match that allocation.
void ReleaseTexture(void* record) {
  static_cast<TextureTagData*>(record)->~TextureTagData();
  MemFree(record);
}

// No material is stored as an empty name. The limit of kObjectNameLength - 1 leaves room for the
// terminator when the name is later copied into a buffer of kObjectNameLength.
void SetMaterialMember(ScriptEngine* e, const ScriptValue& instance, const Material* material) {
  if (SetTextMember(e, instance, kTextureMaterialMember, material ? material->GetName() : "", kObjectNameLength - 1)) {
    return;
  }
  // When the string cannot be made the member becomes nil, so it does not keep the name of an
  // earlier material.
  if (ScriptValue* cell = instance.GetMember(kTextureMaterialMember)) cell->SetNil();
}

// Not tested against its class: any instance with member 0 gets a record.
void TextureInfoConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  const ScriptValue& self = c.Arg(0);
  // Tests the two members that the table does not cover, the record's and the material name's;
  // ReadInfo below finds out whether the ones between them exist.
  if (self.GetMember(0) == nullptr || self.GetMember(kTextureMaterialMember) == nullptr) return c.ReturnNil();
  // A script can call the constructor again on the same instance, so an earlier record is released
  // first. The member is cleared before the new allocation; if that fails, member 0 does not point
  // at freed memory.
  if (void* old = OwnTexture(self)) ReleaseTexture(old);
  ClearNativeMember(self);
  void* memory = NewOwnedMember(self, sizeof(TextureTagData), kTextureInfoMemoryTag);
  if (memory == nullptr) return c.ReturnNil();
  // Builds the record in the raw memory first, because ReadInfo copies the native defaults out of
  // it into the script members.
  TextureTagData* data = new (memory) TextureTagData();
  // On failure the record stays in member 0, where finalize or another constructor call finds it
  // and releases it.
  if (!ReadInfo(e, self, kTextureInfo, data)) return c.ReturnNil();
  SetMaterialMember(e, self, nullptr);
  c.Return(self);
}

// Hands over ReleaseTexture so that the record's destructor runs here too, as it does when an
// instance is constructed again.
void TextureInfoFinalize(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  FinalizeOwned(e, sp, argc, ReleaseTexture);
}

// The count includes the instance, so a method with one argument passes 2. The result can be null,
// and the handlers test it after reading their arguments.
TextureTagData* ThisTexture(const ApiCall& c, int32_t count) {
  c.Count(count);
  return OwnTexture(c.Arg(0));
}

// Scripts see size as scale and angles as direction; the method table in RegisterTextureInfo makes
// that link.
Vector& Position(TextureTagData& d) { return d.position; }
Vector& Size(TextureTagData& d) { return d.size; }
Vector& Angles(TextureTagData& d) { return d.angles; }

// Reads the instance's own record, not a key. The placement seen here is the one from the last
// GetTextureInfo, or the default, plus what the script has set since.
template <Vector& (*Field)(TextureTagData&)>
void GetTextureVector(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  TextureTagData* data = ThisTexture(c, 1);
  if (data == nullptr) return c.ReturnNil();
  c.ReturnVector(Field(*data));
}

// Reads take the fields by reference, but writes go through the record's own setters, so whatever
// those do besides storing three numbers is kept.
void SetPosition(TextureTagData& d, const Vector& v) { d.SetPosition(v.x, v.y, v.z); }
void SetScale(TextureTagData& d, const Vector& v) { d.SetScale(v.x, v.y, v.z); }
void SetDirection(TextureTagData& d, const Vector& v) { d.SetRotation(v.x, v.y, v.z); }

// Changes the instance's record alone; a key takes the new placement when SetTextureInfo is called
// with this instance.
template <void (*Store)(TextureTagData&, const Vector&)>
void SetTextureVector(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  TextureTagData* data = ThisTexture(c, 2);
  const Vector v = c.Vec(1);
  if (data == nullptr) return c.ReturnLong(0);
  Store(*data, v);
  c.ReturnLong(1);
}

// Give the record's two matrix methods one signature, so that either can be the Read argument of
// GetTextureMatrix.
Matrix& Full(Matrix& out, const TextureTagData& d) { return d.GetMatrix(out); }
Matrix& Rotation(Matrix& out, const TextureTagData& d) { return d.GetRotationMatrix(out); }

// Fills the Matrix instance that the script passes in, which leaves the return value free to
// report 1 or 0.
template <Matrix& (*Read)(Matrix&, const TextureTagData&)>
void GetTextureMatrix(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  TextureTagData* data = ThisTexture(c, 2);
  c.Instance(1, "Matrix");
  Matrix* m = GetScriptMatrix(c.Arg(1));
  if (data == nullptr || m == nullptr) return c.ReturnLong(0);
  Read(*m, *data);
  c.ReturnLong(1);
}

// Takes the whole matrix as the record's new placement. The rotation matrix has a getter but no
// counterpart here.
void SetTextureMatrix(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  TextureTagData* data = ThisTexture(c, 2);
  c.Instance(1, "Matrix");
  const Matrix* m = GetScriptMatrix(c.Arg(1));
  if (data == nullptr || m == nullptr) return c.ReturnLong(0);
  data->SetMatrix(*m);
  c.ReturnLong(1);
}

// The generic GetInfoMethod would fill the mapped members alone; FillTextureInfo also copies the
// placement into member 0 and sets the material name.
void GetTextureInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  TextureKey* key = ApiObjectOf<TextureKey>(c, 2);
  c.Instance(1, kTextureInfo.name);
  c.ReturnLong(key ? FillTextureInfo(e, key->data, c.Arg(1)) : 0);
}

// The key's document goes along because the material arrives as a name and is looked up there.
// Without a document the call answers 0.
void SetTextureInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  TextureKey* key = ApiObjectOf<TextureKey>(c, 2);
  c.Instance(1, kTextureInfo.name);
  c.ReturnLong(key ? StoreTextureInfo(key->GetDocument(), c.Arg(1), &key->data) : 0);
}

// --- Registration ---

template <class K, const InfoClass& Record>
constexpr ScriptHandler GetInfo = GetInfoMethod<K, &K::data, Record>;
// Binds the handler to the key's data member, so a method row names just the key type and the info
// class. The compiler does not compare the two: Record must have been made for the type of
// K::data, or its offsets would point at other fields.
template <class K, const InfoClass& Record>
constexpr ScriptHandler SetInfo = SetInfoMethod<K, &K::data, Record>;

// One key class and its methods. methods may be null when count is 0, as in the PluginKey row,
// since the registration loop then does not touch it.
struct KeyClassRow {
  const char* name;
  const ScriptMethodRow* methods;
  int32_t count;
};

// Takes the count from the array itself, so the two cannot drift apart. The row keeps a pointer,
// so the array must outlive it, as the constants at namespace scope do.
template <size_t N>
constexpr KeyClassRow Row(const char* name, const ScriptMethodRow (&methods)[N]) {
  return {name, methods, int32_t(N)};
}

// Instantiated once for each key type whose data carries a name, so those classes share the code
// but have handlers of their own.
template <class K>
constexpr ScriptMethodRow kNameMethods[] = {{"GetName", GetName<K>}, {"SetName", SetName<K>}};

// Position, scale and direction keys are one script class, so this single pair of methods serves
// the three of them.
constexpr ScriptMethodRow kPSRMethods[] = {{"GetSplinePoint", GetSplinePoint}, {"SetSplinePoint", SetSplinePoint}};
constexpr ScriptMethodRow kAngleMethods[] = {{"GetAngle", GetReal<AlignToPathKey, PathAngleOf>},
                                             {"SetAngle", SetReal<AlignToPathKey, PathAngleOf>}};
constexpr ScriptMethodRow kVisibilityMethods[] = {{"GetVisibility", GetReal<VisibilityKey, Visibility>},
                                                  {"SetVisibility", SetReal<VisibilityKey, Visibility>}};
constexpr ScriptMethodRow kTwistMethods[] = {{"GetTwist", GetReal<TwistKey, Twist>},
                                             {"SetTwist", SetReal<TwistKey, Twist>}};
constexpr ScriptMethodRow kBendMethods[] = {{"GetBend", GetReal<BendKey, Bend>}, {"SetBend", SetReal<BendKey, Bend>}};
constexpr ScriptMethodRow kTaperMethods[] = {{"GetTaperInfo", GetInfo<TaperKey, kTaperInfo>},
                                             {"SetTaperInfo", SetInfo<TaperKey, kTaperInfo>}};
constexpr ScriptMethodRow kEnviromentMethods[] = {{"GetEnviromentInfo", GetInfo<EnviromentKey, kEnviromentInfoClass>},
                                                  {"SetEnviromentInfo", SetInfo<EnviromentKey, kEnviromentInfoClass>}};
constexpr ScriptMethodRow kExplosionMethods[] = {{"GetExplosionInfo", GetInfo<ExplosionKey, kExplosionInfo>},
                                                 {"SetExplosionInfo", SetInfo<ExplosionKey, kExplosionInfo>}};
constexpr ScriptMethodRow kWindMethods[] = {{"GetWindInfo", GetInfo<WindKey, kWindInfo>},
                                            {"SetWindInfo", SetInfo<WindKey, kWindInfo>}};
constexpr ScriptMethodRow kPulsateMethods[] = {{"GetPulsateInfo", GetInfo<PulsateKey, kPulsateInfo>},
                                               {"SetPulsateInfo", SetInfo<PulsateKey, kPulsateInfo>}};
constexpr ScriptMethodRow kVibrateMethods[] = {{"GetVibrateInfo", GetInfo<VibrateKey, kVibrateInfo>},
                                               {"SetVibrateInfo", SetInfo<VibrateKey, kVibrateInfo>}};
constexpr ScriptMethodRow kMeltMethods[] = {{"GetMeltInfo", GetInfo<MeltKey, kMeltInfo>},
                                            {"SetMeltInfo", SetInfo<MeltKey, kMeltInfo>}};
constexpr ScriptMethodRow kShatterMethods[] = {{"GetShatterInfo", GetInfo<ShatterKey, kShatterInfo>},
                                               {"SetShatterInfo", SetInfo<ShatterKey, kShatterInfo>}};
constexpr ScriptMethodRow kFormulaMethods[] = {{"GetFormulaInfo", GetInfo<FormulaKey, kFormulaInfo>},
                                               {"SetFormulaInfo", SetInfo<FormulaKey, kFormulaInfo>}};
constexpr ScriptMethodRow kBooleMethods[] = {{"GetBooleInfo", GetInfo<BooleKey, kBooleInfo>},
                                             {"SetBooleInfo", SetInfo<BooleKey, kBooleInfo>}};
// These pass through GetObjectInfo and SetObjectInfo instead of GetInfo and SetInfo, so that a
// camera key accepts and refuses the same values as a camera object. The light rows below follow
// the same pattern.
constexpr ScriptMethodRow kCameraMethods[] = {
    {"GetCameraInfo", GetObjectInfo<CameraKey, CameraInfo, FillCameraInfo>},
    {"SetCameraInfo", SetObjectInfo<CameraKey, CameraInfo, StoreCameraInfo>}};
constexpr ScriptMethodRow kLightMethods[] = {{"GetLightInfo", GetObjectInfo<LightKey, LightData, FillLightInfo>},
                                             {"SetLightInfo", SetObjectInfo<LightKey, LightData, StoreLightInfo>}};
constexpr ScriptMethodRow kTextureKeyMethods[] = {{"GetTextureInfo", GetTextureInfo},
                                                  {"SetTextureInfo", SetTextureInfo}};

// The key classes in registration order; PluginKey's methods are KeyData's.
constexpr KeyClassRow kKeyClasses[] = {
    Row("PSRKey", kPSRMethods),
    Row("CameraKey", kCameraMethods),
    Row("LightKey", kLightMethods),
    Row("SplineKey", kNameMethods<SplineKey>),
    Row("SplineTangentialKey", kNameMethods<SplineTangentialKey>),
    Row("AlignToPathKey", kAngleMethods),
    Row("AlignToObjectKey", kNameMethods<AlignToObjectKey>),
    Row("KinematicKey", kNameMethods<KinematicKey>),
    Row("MorphKey", kNameMethods<MorphKey>),
    Row("VisibilityKey", kVisibilityMethods),
    Row("TwistKey", kTwistMethods),
    Row("BendKey", kBendMethods),
    Row("TaperKey", kTaperMethods),
    Row("EnviromentKey", kEnviromentMethods),
    Row("ExplosionKey", kExplosionMethods),
    Row("WindKey", kWindMethods),
    Row("PulsateKey", kPulsateMethods),
    Row("VibrateKey", kVibrateMethods),
    Row("MeltKey", kMeltMethods),
    Row("ShatterKey", kShatterMethods),
    Row("FormulaKey", kFormulaMethods),
    Row("BooleKey", kBooleMethods),
    {"PluginKey", nullptr, 0},
    Row("TextureKey", kTextureKeyMethods),
};

// Stops at the first class or method that cannot be registered and answers 0; what was registered
// before it is not undone here.
int32_t RegisterKeyClass(ScriptEngine* engine, const KeyClassRow& row) {
  ScriptClass* cls = RegisterScriptClass(engine, row.name, "BaseKey");
  if (cls == nullptr) return 0;
  for (int32_t i = 0; i < row.count; ++i)
    if (!RegisterScriptMethod(engine, row.methods[i].name, cls, SE_METHOD_PUBLIC, row.methods[i].handler)) return 0;
  // The row for PluginKey is empty, so its methods are added here and their result becomes the
  // answer. The test goes by the class name, so renaming the row without changing this string
  // would leave the class without them.
  if (std::strcmp(row.name, "PluginKey") == 0) return RegisterPluginDataMethods(engine, cls);
  return 1;
}

int32_t RegisterTextureInfo(ScriptEngine* engine) {
  // Order fixes the member numbers: the private "data" becomes member 0, the mapped members follow
  // from 1 to 8, and "material", added below, becomes 9, as kTextureMaterialMember expects.
  if (!RegisterInfoClass(engine, kTextureInfo, TextureInfoConstructor, "data")) return 0;
  // RegisterInfoClass answers just 1 or 0, so the class is fetched by name to add the rest to it.
  ScriptValue* classValue = FindScriptClass(engine, kTextureInfo.name);
  ScriptClass* cls = classValue ? classValue->GetClass() : nullptr;
  const ScriptMethodRow methods[] = {
      {"finalize", TextureInfoFinalize},
      {"GetPosition", GetTextureVector<Position>},
      {"GetScale", GetTextureVector<Size>},
      {"GetDirection", GetTextureVector<Angles>},
      {"GetMl", GetTextureMatrix<Full>},
      {"GetMln", GetTextureMatrix<Rotation>},
      {"SetPosition", SetTextureVector<SetPosition>},
      {"SetScale", SetTextureVector<SetScale>},
      {"SetDirection", SetTextureVector<SetDirection>},
      {"SetMl", SetTextureMatrix},
  };
  // The class is tested first, so neither registration call runs with a null class.
  return cls && RegisterScriptMember(engine, "material", cls, SE_MEMBER_PUBLIC) &&
         RegisterScriptMethods(engine, cls, methods);
}

}  // namespace

// The one entry point for these classes. A failure ends it at once with 0, and the record classes
// are not tried unless the whole key table went through.
int32_t RegisterKeyClasses(ScriptEngine* engine) {
  for (const KeyClassRow& row : kKeyClasses)
    if (!RegisterKeyClass(engine, row)) return 0;
  // The && chain keeps the order and skips what follows a failure. TextureInfo has its own
  // function because it needs more than a member table.
  return RegisterInfoClass(engine, kTaperInfo, InfoConstructor<kTaperInfo>) &&
         RegisterInfoClass(engine, kEnviromentInfoClass, InfoConstructor<kEnviromentInfoClass>) &&
         RegisterInfoClass(engine, kExplosionInfo, InfoConstructor<kExplosionInfo>) &&
         RegisterInfoClass(engine, kWindInfo, InfoConstructor<kWindInfo>) &&
         RegisterInfoClass(engine, kPulsateInfo, InfoConstructor<kPulsateInfo>) &&
         RegisterInfoClass(engine, kVibrateInfo, InfoConstructor<kVibrateInfo>) &&
         RegisterInfoClass(engine, kMeltInfo, InfoConstructor<kMeltInfo>) &&
         RegisterInfoClass(engine, kShatterInfo, InfoConstructor<kShatterInfo>) &&
         RegisterInfoClass(engine, kFormulaInfo, InfoConstructor<kFormulaInfo>) &&
         RegisterInfoClass(engine, kBooleInfo, InfoConstructor<kBooleInfo>) && RegisterTextureInfo(engine);
}

// Copies a native record into a TextureInfo instance in two parts: the whole record into member 0,
// for the placement, and the mapped fields and the material's name into the script members. An
// instance without a record of its own gives 0 before anything changes.
int32_t FillTextureInfo(ScriptEngine* e, const TextureTagData& data, const ScriptValue& info) {
  TextureTagData* own = OwnTexture(info);
  if (own == nullptr) return 0;
  data.CopyTo(own, nullptr);
  // The instance's copy never follows its material: the name stands for it.
  own->material = nullptr;
  own->next_material = nullptr;
  // Reads from data, not from own, whose material pointer has just been cleared; the name below
  // comes from data for the same reason.
  if (!ReadInfo(e, info, kTextureInfo, &data)) return 0;
  SetMaterialMember(e, info, data.material);
  return 1;
}

// The reverse of FillTextureInfo: mapped members, then placement, then material. The tests and
// WriteInfo come first, so a missing member or a projection outside its range answers 0 with the
// target record unchanged.
int32_t StoreTextureInfo(Document* document, const ScriptValue& info, TextureTagData* data) {
  const TextureTagData* own = OwnTexture(info);
  const ScriptValue* materialCell = info.GetMember(kTextureMaterialMember);
  if (document == nullptr || own == nullptr || materialCell == nullptr) return 0;
  if (!WriteInfo(info, kTextureInfo, data)) return 0;
  Matrix m;
  // The placement is not among the script members, so it is carried over as a matrix from the
  // instance's own record, where SetPosition, SetScale, SetDirection and SetMl left it.
  data->SetMatrix(own->GetMatrix(m));
  char name[kObjectNameLength];
  CopyScriptText(name, sizeof name, *materialCell);
  // The name is resolved on each store, so the record gets the material that bears it in this
  // document now, whichever material the instance was filled from.
  data->material = document->FindMaterial(name);
  return 1;
}

}  // namespace vorlan
