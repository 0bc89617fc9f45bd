/*
 * Lets scripts act as channel and volume shaders. In one direction it gives engines the classes
 * and functions a shader script uses; the script's main calls a register function, which leaves
 * its id, data size and function numbers in process-wide records that the loader reads through
 * hooks. In the other, the bridges put into the shader tables turn a shader call into a script
 * call: BridgeCall takes the engine's lock, lends native records to script instances, runs the
 * function and takes the records back. A failed script call sets the resource's scriptFailed flag,
 * and from then on the bridges that run script code return early.
 */
#include "script_api/script_shaders.h"

#include "materials/shader_resource.h"
#include "materials/shaders/script_shader_hooks.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "platform/math/matrix.h"
#include "scene/material.h"
#include "platform/os/type_registry.h"
#include "script/script_engine.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_value.h"
#include "script_api/api_call.h"
#include "script_api/element_methods.h"

namespace vorlan {

namespace {

constexpr const char* kChannelDataClass = "ChannelData";
constexpr const char* kVolumeDataClass = "VolumeData";
constexpr const char* kVolumeShaderClass = "VolumeShader";
constexpr const char* kMeanColClass = "MeanCol";
constexpr const char* kIllumDataClass = "IllumData";

// Engine variables holding the instances the sample bridges reuse.
enum { kChannelDataVariable, kVolumeDataVariable, kVolumeShaderVariable };

// Marks a function slot nobody filled. BridgeCall::Call treats it as a failed call, and the
// optional table entries are left out when they find it.
constexpr int32_t kNoFunction = -1;

// Process-wide, as the loader reads it right after main under the global lock.
struct ChannelRegistration {
  // Stays 0 until a script registers, and RegisterTable refuses 0, so an empty registration cannot
  // enter a table.
  int32_t id = 0;
  int32_t dataSize = 0;
  int32_t functions[3] = {kNoFunction, kNoFunction, kNoFunction};
};
struct VolumeRegistration {
  int32_t id = 0;
  int32_t dataSize = 0;
  int32_t flags = 0;
  int32_t functions[4] = {kNoFunction, kNoFunction, kNoFunction, kNoFunction};
  // Kept apart from the required four here, but the bridges index the resource's scriptFunctions
  // as one row with the optional ones behind: 4 + kF8 is 4 and 4 + kF11 is 7.
  int32_t optional[4] = {kNoFunction, kNoFunction, kNoFunction, kNoFunction};
};
ChannelRegistration channelRegistration;
VolumeRegistration volumeRegistration;
// The script's main tried to register the other kind of shader than its
// engine's, so its file can be named for what it holds.
bool otherKindAsked = false;

// The values follow the order of the name arguments in the register functions, so changing one
// means changing the other.
enum { kDefaults, kEdit, kSample };                  // channel functions
enum { kVolDefaults, kVolEdit, kVolMean, kVolSample };  // volume functions
enum { kF8, kF9, kF10, kF11 };                       // optional volume functions

// Flag bits recorded for the optional functions given.
constexpr int32_t kF8Flag = 0x2000;
constexpr int32_t kF9Flag = 0x4000;
constexpr int32_t kF10Flag = 0x8;

// ChannelData and VolumeData: the floats of the shader's data record.
ShaderData* DataOf(const ApiCall& c, int32_t count) {
  // The count includes the instance itself as argument 0: GetValue(index) arrives with 2 and
  // SetValue(index, value) with 3.
  c.Count(count);
  return static_cast<ShaderData*>(c.Native(0));
}

bool InData(const ShaderData* data, int32_t index) {
  // The pointers are tested before count is read, so a call on an instance that has no record at
  // the moment ends in the caller's nil or 0.
  return data && data->values && IsIndexIn(index, data->count);
}

void GetValue(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShaderData* data = DataOf(c, 2);
  const int32_t index = c.Number(1);
  if (!InData(data, index)) return c.ReturnNil();
  c.ReturnFloat(data->values[index]);
}

void SetValue(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShaderData* data = DataOf(c, 3);
  const int32_t index = c.Number(1);
  const float value = c.Real(2);
  if (!InData(data, index)) return c.ReturnLong(0);
  data->values[index] = value;
  c.ReturnLong(1);
}

constexpr ScriptMethodRow kDataMethods[] = {
    {"GetValue", GetValue},
    {"GetData", GetValue},
    {"SetValue", SetValue},
    {"SetData", SetValue},
};

// A class with the private native member and the methods.
template <size_t N>
ScriptClass* RegisterNativeClass(ScriptEngine* engine, const char* name, const ScriptMethodRow (&methods)[N]) {
  ScriptClass* cls = RegisterScriptClass(engine, name, nullptr);
  // dat is registered first and so becomes member 0, the one BridgeCall lends a record through and
  // clears again. Any further member has to be registered after it.
  if (!cls || !RegisterScriptMember(engine, "dat", cls, SE_MEMBER_PRIVATE) ||
      !RegisterScriptMethods(engine, cls, methods))
    return nullptr;
  return cls;
}

// A new instance of the class in engine variable slot.
bool PutInstance(ScriptEngine* engine, int32_t slot, const char* className) {
  ScriptValue* cell = GetScriptVariable(engine, slot);
  if (cell == nullptr) return false;
  // The class must already be registered in this engine, as the instance is made by class name.
  // The block goes into the variable right after it is made, and the sample bridges find it there
  // on each call.
  ScriptObjectBlock* block = NewScriptObject(engine, className);
  if (block == nullptr) return false;
  *cell = ScriptValue{};
  cell->SetObject(block);
  return true;
}

// Only an engine made for the kind may register; the message names it.
bool MayRegister(const ApiCall& c, int32_t kind, const char* refusal) {
  if (IsEngineKind(c.engine, kind)) return true;
  // The wanted kind has just been ruled out, so being a shader engine at all means being the other
  // kind. In a plain script engine both tests fail and the flag becomes false.
  otherKindAsked = IsEngineKind(c.engine, ENGINE_CHANNEL_SHADER) || IsEngineKind(c.engine, ENGINE_VOLUME_SHADER);
  PrintScriptText(refusal);
  // The result is already set here, so a caller that gets false has to return at once without
  // setting another.
  c.ReturnLong(0);
  return false;
}

int32_t NameNumber(const ApiCall& c, int32_t i) {
  c.Type(i, SV_STRING);
  // A null pointer is replaced by an empty text, so InternScriptName is not handed a null.
  const char* name = c.Arg(i).GetString();
  return InternScriptName(name ? name : "");
}

void RegisterChannelShader(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(5);
  const int32_t id = c.Number(0);
  const int32_t dataSize = c.Number(1);
  int32_t functions[3];
  for (int32_t i = 0; i < 3; ++i) functions[i] = NameNumber(c, 2 + i);
  if (!MayRegister(c, ENGINE_CHANNEL_SHADER, "only channel shaders are allowed here\n")) return;
  // Written in one go after the kind check, so a refused call leaves an earlier registration as it
  // was.
  channelRegistration = ChannelRegistration{id, dataSize, {functions[0], functions[1], functions[2]}};
  c.ReturnLong(1);
}

// Optional functions: a string names one, anything else means none.
void RegisterVolumeShader(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  // Three numbers, four required names at 3 to 6 and four optional ones at 7 to 10. This is a
  // plain function, so no instance takes up argument 0.
  c.Count(11);
  VolumeRegistration r;
  r.id = c.Number(0);
  r.dataSize = c.Number(1);
  r.flags = c.Number(2);
  for (int32_t i = 0; i < 4; ++i) r.functions[i] = NameNumber(c, 3 + i);
  for (int32_t i = 0; i < 4; ++i) {
    const char* name = c.Arg(7 + i).GetString();
    if (name) r.optional[i] = InternScriptName(name);
  }
  if (!MayRegister(c, ENGINE_VOLUME_SHADER, "only volume shaders are allowed here\n")) return;
  // The bits are added to whatever the script passed and none is taken away: flags 0 with the kF8
  // and kF10 functions given becomes 0x2008. The kF11 function sets no bit of its own.
  if (r.optional[kF8] != kNoFunction) r.flags |= kF8Flag;
  if (r.optional[kF9] != kNoFunction) r.flags |= kF9Flag;
  if (r.optional[kF10] != kNoFunction) r.flags |= kF10Flag;
  volumeRegistration = r;
  c.ReturnLong(1);
}

// VolumeShader: the shading record of the current call.
ShadingRecord* HitOf(const ApiCall& c, int32_t count) {
  c.Count(count);
  return static_cast<ShadingRecord*>(c.Native(0));
}

Vector Direction(const Matrix& m, const Vector& v) {
  // Combines only the axes v1, v2 and v3, so a position offset plays no part and (1, 0, 0) comes
  // out as v1 itself. Points go through MatrixMulVector instead.
  return Vector(m.v1.x * v.x + m.v2.x * v.y + m.v3.x * v.z, m.v1.y * v.x + m.v2.y * v.y + m.v3.y * v.z,
                m.v1.z * v.x + m.v2.z * v.y + m.v3.z * v.z);
}

// The layer's matrices; identity without a layer.
const Matrix& ToLocal(const ShadingRecord* hit) {
  // Static because the function returns a reference, which must stay valid after the return.
  static const Matrix identity;
  return hit->objectMatrices ? hit->objectMatrices->globalToLocal : identity;
}
const Matrix& ToGlobal(const ShadingRecord* hit) {
  static const Matrix identity;
  return hit->objectMatrices ? hit->objectMatrices->localToGlobal : identity;
}

Vector LocalPoint(const ShadingRecord* hit, const Vector& p) {
  Vector out;
  return MatrixMulVector(out, ToLocal(hit), p);
}

// One body for the four conversion methods: Local picks the matrix and Point picks between a
// position and a direction. Both are fixed at compile time, so each combination is a plain
// function that fits the method table.
template <bool Local, bool Point>
void Convert(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShadingRecord* hit = HitOf(c, 2);
  const Vector v = c.Vec(1);
  if (hit == nullptr) return c.ReturnNil();
  const Matrix& m = Local ? ToLocal(hit) : ToGlobal(hit);
  Vector out;
  c.ReturnVector(Point ? MatrixMulVector(out, m, v) : Direction(m, v));
}

Vector RayOrigin(const ShadingRecord* hit) {
  // Without a ray the shaded point itself serves as the origin, so GetPB then gives that point in
  // local space. With one, the ray's components are narrowed to float.
  if (hit->ray == nullptr) return hit->point;
  return Vector(float(hit->ray->origin.x), float(hit->ray->origin.y), float(hit->ray->origin.z));
}
Vector RayDirection(const ShadingRecord* hit) {
  if (hit->ray == nullptr) return Vector();
  return Vector(float(hit->ray->direction.x), float(hit->ray->direction.y), float(hit->ray->direction.z));
}

void GetPB(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShadingRecord* hit = HitOf(c, 1);
  if (hit == nullptr) return c.ReturnNil();
  c.ReturnVector(LocalPoint(hit, RayOrigin(hit)));
}

// The field is a template argument, so each getter in the method table is a function of its own
// with the usual signature and no need for extra data.
template <Vector ShadingRecord::*Field>
void GetField(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShadingRecord* hit = HitOf(c, 1);
  if (hit == nullptr) return c.ReturnNil();
  c.ReturnVector(hit->*Field);
}

template <Vector ShadingRecord::*Field>
void SetField(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShadingRecord* hit = HitOf(c, 2);
  const Vector v = c.Vec(1);
  if (hit == nullptr) return c.ReturnLong(0);
  hit->*Field = v;
  c.ReturnLong(1);
}

// diffuse and specular of an IllumData.
bool SetIllumination(const ScriptValue& illum, const Vector& diffuse, const Vector& specular) {
  // Both members are fetched before either is written, so a failure leaves the instance unchanged.
  // Index 0 and 1 follow the order diffuse, specular in which RegisterVolumeShaderApi registers
  // them.
  ScriptValue* d = illum.GetMember(0);
  ScriptValue* s = illum.GetMember(1);
  if (!d || !s) return false;
  d->SetVector(diffuse);
  s->SetVector(specular);
  return true;
}

void GetIlluminance1(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShadingRecord* hit = HitOf(c, 3);
  c.Instance(1, kIllumDataClass);
  const float r = c.Real(2);
  if (hit == nullptr) return c.ReturnLong(0);
  Vector diffuse, specular;
  GetRenderServices().ComputeIllumination.Call(hit, &diffuse, &specular, r);
  // The two colors go back through the IllumData the script passed in; the return value only tells
  // whether they could be stored.
  c.ReturnLong(SetIllumination(c.Arg(1), diffuse, specular) ? 1 : 0);
}

void GetIlluminance2(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShadingRecord* hit = HitOf(c, 7);
  c.Instance(1, kIllumDataClass);
  const float r = c.Real(2);
  const Vector a = c.Vec(3), b = c.Vec(4), d = c.Vec(5);
  const int32_t flag = c.Number(6);
  if (hit == nullptr) return c.ReturnLong(0);
  Vector diffuse, specular;
  // Works at the record's own point with the three vectors taken from the script. They are locals
  // passed by address, so they are valid only until this call returns.
  GetRenderServices().ComputeIlluminationAt.Call(hit, &diffuse, &specular, r, &hit->point, &a, &b, &d,
                                            flag != 0);
  c.ReturnLong(SetIllumination(c.Arg(1), diffuse, specular) ? 1 : 0);
}

void GetIlluminance3(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ShadingRecord* hit = HitOf(c, 3);
  const Vector point = c.Vec(1);
  const int32_t flag = c.Number(2);
  if (hit == nullptr) return c.ReturnNil();
  Vector light;
  // Uses the point the script gives instead of the record's own, and the result is returned
  // directly rather than through an IllumData.
  GetRenderServices().ComputeLightAt.Call(hit, &light, &point, flag != 0);
  c.ReturnVector(light);
}

void IllumConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  c.Instance(0, kIllumDataClass);
  // Sets both members to zero vectors, so a script that reads them before any GetIlluminance call
  // finds vectors.
  if (!SetIllumination(c.Arg(0), Vector(), Vector())) return c.ReturnNil();
  c.Return(c.Arg(0));
}

constexpr ScriptConstantRow kVolumeConstants[] = {
    {"VOL_COLOR", VOL_COLOR},   {"VOL_REFLECTANCE", VOL_REFLECTANCE}, {"VOL_TRANSPARENCY", VOL_TRANSPARENCY},
    {"VOL_SHADOW", VOL_SHADOW}, {"VOL_DUDV", VOL_DUDV},               {"VOL_VOLUMETRIC", VOL_VOLUMETRIC},
};

// ---- The bridges.

// One call of a script function under the engine's lock. The instances given
// hold native records only for the call: their member 0 is cleared after it,
// so a script that keeps one finds nothing.
class BridgeCall {
 public:
  // The lock is taken while the object is built, so the bridges test Failed() with it already
  // held.
  BridgeCall(ScriptEngine* engine, int32_t* failed) : engine_(engine), failed_(failed), lock_(engine) {}
  ~BridgeCall() {
    // The destructor's body runs before the members are destroyed, so the records are taken back
    // while lock_ still holds the engine. This happens on each way out of a bridge, early returns
    // included.
    for (int32_t i = 0; i < loanCount_; ++i) ClearNativeMember(loans_[i]);
  }
  BridgeCall(const BridgeCall&) = delete;
  BridgeCall& operator=(const BridgeCall&) = delete;

  bool Failed() const { return *failed_ != 0; }
  // Slot 0 is kept for the result and arguments start at slot 1. The six slots therefore allow
  // five arguments, which VolumeSampleBridge uses up.
  ScriptValue& Arg(int32_t i) { return values_[1 + i]; }
  const ScriptValue& Result() const { return values_[0]; }

  // Argument i := the instance of variable slot, lent the record.
  bool LendVariable(int32_t i, int32_t slot, void* record) {
    ScriptValue* cell = GetScriptVariable(engine_, slot);
    if (cell == nullptr || cell->GetType() != SV_OBJECT) return false;
    Arg(i) = *cell;
    Lend(Arg(i), record);
    return true;
  }
  // Argument i := a new instance of the class, lent the record.
  bool LendNew(int32_t i, int32_t classNumber, void* record) {
    ScriptObjectBlock* block = NewScriptObjectById(engine_, classNumber);
    if (block == nullptr) return false;
    Arg(i) = ScriptValue{};
    Arg(i).SetObject(block);
    Lend(Arg(i), record);
    return true;
  }
  // Runs the function with count arguments; a failure marks the shader.
  bool Call(int32_t function, int32_t count) {
    // The script engine counts the result slot too, hence count + 1. A missing function is handled
    // like a script error, and since the flag belongs to the resource it outlasts this call.
    if (function == kNoFunction || !CallScriptFunction(engine_, function, count + 1, values_)) {
      *failed_ = 1;
      return false;
    }
    return true;
  }
  void Fail() { *failed_ = 1; }

 private:
  void Lend(const ScriptValue& instance, void* record) {
    SetNativeMember(instance, record, 0);
    // The instance is remembered separately from values_, which the script engine gets to work on.
    // There is room for two loans, as many as LendVolume makes, so a bridge that lends a third
    // record needs a larger array.
    loans_[loanCount_++] = instance;
  }

  ScriptEngine* engine_;
  int32_t* failed_;
  ScriptEngineLockGuard lock_;
  ScriptValue values_[6] = {};
  ScriptValue loans_[2] = {};
  int32_t loanCount_ = 0;
};

ChannelShaderResource* ChannelOf(ShaderCallRecord* call) {
  return static_cast<ChannelShaderResource*>(call->resource);
}
VolumeShaderResource* VolumeOf(ShaderCallRecord* call) {
  return static_cast<VolumeShaderResource*>(call->resource);
}

template <class Resource>
int32_t EditWith(Resource* r, int32_t function, ShaderData* data) {
  BridgeCall b(r->engine, &r->scriptFailed);
  if (b.Failed()) return 0;
  // Makes a fresh instance for each edit instead of using the one in the engine variable. If that
  // fails the answer is 0, but the shader is not marked as failed, unlike in the sample bridges.
  if (!b.LendNew(0, r->dataClass, data)) return 0;
  if (!b.Call(function, 1)) return 0;
  // Only a long equal to 1 counts as success; nil, a float 1.0 or any other number gives 0.
  return b.Result().GetType() == SV_LONG && b.Result().GetLong() == 1 ? 1 : 0;
}

template <class Resource>
void DefaultsWith(Resource* r, int32_t function, ShaderData* data) {
  BridgeCall b(r->engine, &r->scriptFailed);
  if (b.Failed() || !b.LendNew(0, r->dataClass, data)) return;
  b.Call(function, 1);
}

int32_t ChannelEdit(ShaderData* data, ShaderCallRecord* call) {
  ChannelShaderResource* r = ChannelOf(call);
  return EditWith(r, r->scriptFunctions[kEdit], data);
}

void ChannelDefaults(ShaderData* data, ShaderCallRecord* call) {
  ChannelShaderResource* r = ChannelOf(call);
  DefaultsWith(r, r->scriptFunctions[kDefaults], data);
}

int32_t ChannelDataSize(ShaderData*, ShaderCallRecord* call) {
  // Answered from the resource without running the script, so it needs no lock and works for a
  // shader already marked as failed.
  return ChannelOf(call)->registrationValue;
}

void ChannelSampleBridge(ShaderData* data, ChannelSample* sample, ShaderCallRecord* call) {
  ChannelShaderResource* r = ChannelOf(call);
  BridgeCall b(r->engine, &r->scriptFailed);
  if (b.Failed()) return;
  if (!b.LendVariable(0, kChannelDataVariable, data)) return b.Fail();
  b.Arg(1).SetVector(sample->u, sample->v, sample->w);
  b.Arg(2).SetVector(sample->du, sample->dv, sample->dw);
  b.Arg(3).SetFloat(sample->time);
  // The color is touched only after a successful call, so on a script error the sample keeps the
  // one it came with.
  if (b.Call(r->scriptFunctions[kSample], 4)) b.Result().GetVector(&sample->color);
}

int32_t VolumeEdit(ShaderData* data, ShaderCallRecord* call) {
  VolumeShaderResource* r = VolumeOf(call);
  return EditWith(r, r->scriptFunctions[kVolEdit], data);
}

void VolumeDefaults(ShaderData* data, ShaderCallRecord* call) {
  VolumeShaderResource* r = VolumeOf(call);
  DefaultsWith(r, r->scriptFunctions[kVolDefaults], data);
}

int32_t VolumeDataSize(ShaderData*, ShaderCallRecord* call) {
  return VolumeOf(call)->registrationValue;
}

int32_t VolumeFlags(ShaderData*, ShaderCallRecord* call) {
  return VolumeOf(call)->flags;
}

void VolumeMeanColors(ShaderData* data, float* nine, ShaderCallRecord* call) {
  VolumeShaderResource* r = VolumeOf(call);
  BridgeCall b(r->engine, &r->scriptFailed);
  if (b.Failed()) return;
  if (!b.LendVariable(0, kVolumeDataVariable, data)) return b.Fail();
  ScriptObjectBlock* block = NewScriptObject(r->engine, kMeanColClass);
  if (block == nullptr) return b.Fail();
  b.Arg(1).SetObject(block);
  // The three members start as zero vectors, so those the script leaves alone are read back as
  // black.
  for (int32_t i = 0; i < 3; ++i)
    if (ScriptValue* m = b.Arg(1).GetMember(i)) m->SetVector(Vector());
  // A copy of the instance value is kept for reading the colors back, since the call below is
  // handed the argument slots themselves.
  const ScriptValue mean = b.Arg(1);
  if (!b.Call(r->scriptFunctions[kVolMean], 2)) return;
  for (int32_t i = 0; i < 3; ++i) {
    const ScriptValue* m = mean.GetMember(i);
    Vector v;
    if (m) m->GetVector(&v);
    // Member i fills three floats from 3 * i on, in the order col, trans, refl: the y of trans,
    // for example, lands in nine[4].
    nine[3 * i] = v.x;
    nine[3 * i + 1] = v.y;
    nine[3 * i + 2] = v.z;
  }
}

// The data and shader instances of variables 1 and 2, lent the records.
bool LendVolume(BridgeCall& b, ShaderData* data, ShadingRecord* hit) {
  // If the second loan fails the first has already been made; the destructor of BridgeCall takes
  // it back, so the caller only has to report the failure.
  return b.LendVariable(0, kVolumeDataVariable, data) && b.LendVariable(1, kVolumeShaderVariable, hit);
}

void VolumeDisplace(ShaderData* data, ShadingRecord* hit, ShaderCallRecord* call) {
  VolumeShaderResource* r = VolumeOf(call);
  BridgeCall b(r->engine, &r->scriptFailed);
  if (b.Failed()) return;
  if (!LendVolume(b, data, hit)) return b.Fail();
  b.Arg(2).SetFloat(hit->time);
  b.Arg(3).SetVector(hit->displacementDirection);
  // The function's return value is not used. What the script wants to change it has to set through
  // the methods of the VolumeShader instance, which write into hit.
  b.Call(r->scriptFunctions[4 + kF9], 4);
}

// The sample-type functions get the point and direction in the layer's space.
template <int32_t Function>
void VolumeSampleBridge(ShaderData* data, ShadingRecord* hit, ShaderCallRecord* call) {
  // Serves four table entries, told apart by the index into scriptFunctions: 3 for the sample
  // itself, then 4, 6 and 7 for the optional kF8, kF10 and kF11. Results come back through the
  // VolumeShader setters here too.
  VolumeShaderResource* r = VolumeOf(call);
  BridgeCall b(r->engine, &r->scriptFailed);
  if (b.Failed()) return;
  if (!LendVolume(b, data, hit)) return b.Fail();
  b.Arg(2).SetVector(LocalPoint(hit, hit->point));
  // Converted as a direction, so the layer's position does not enter. Without a ray it is the zero
  // vector and stays so.
  b.Arg(3).SetVector(Direction(ToLocal(hit), RayDirection(hit)));
  b.Arg(4).SetFloat(hit->time);
  b.Call(r->scriptFunctions[Function], 5);
}

int32_t RegisterTable(int32_t id, int32_t kind, void* table) {
  // Registry ids are 16 bits wide and signed, so 32767 is the highest that fits; 32768 is refused
  // here instead of turning negative.
  if (id <= 0 || id > 0x7FFF) return 0;
  return TypeRegistry::Register(id, kind, 0, table) ? 1 : 0;
}

}  // namespace

int32_t RegisterChannelShaderApi(ScriptEngine* engine) {
  // A new shader engine starts from an empty registration, so a file whose
  // main registers nothing cannot take over the last file's shader.
  if (IsEngineKind(engine, ENGINE_CHANNEL_SHADER) || IsEngineKind(engine, ENGINE_VOLUME_SHADER)) {
    // The registrar runs for plain script engines as well, and those leave the records alone. Both
    // kinds are cleared together, so a registration has to be read before the next shader engine
    // is made.
    channelRegistration = ChannelRegistration{};
    volumeRegistration = VolumeRegistration{};
    otherKindAsked = false;
  }
  // The instance comes last, as it can be made only once its class exists. Any failing part ends
  // the chain and gives 0, which makes the registrar stop.
  return RegisterNativeClass(engine, kChannelDataClass, kDataMethods) &&
         RegisterScriptFunction(engine, "RegisterChannelShader", RegisterChannelShader) &&
         PutInstance(engine, kChannelDataVariable, kChannelDataClass);
}

int32_t RegisterVolumeShaderApi(ScriptEngine* engine) {
  ScriptClass* mean = RegisterScriptClass(engine, kMeanColClass, nullptr);
  // The order counts: VolumeMeanColors reads these members by index, not by name.
  const char* const meanMembers[] = {"col", "trans", "refl"};
  if (!mean || !RegisterScriptMembers(engine, mean, meanMembers)) return 0;
  ScriptClass* illum = RegisterScriptClass(engine, kIllumDataClass, nullptr);
  const char* const illumMembers[] = {"diffuse", "specular"};
  if (!illum || !RegisterScriptMembers(engine, illum, illumMembers) ||
      !RegisterScriptMethod(engine, "constructor", illum, SE_METHOD_PUBLIC, IllumConstructor))
    return 0;
  const ScriptMethodRow shaderMethods[] = {
      {"GlobalToLocalP", Convert<true, true>},
      {"LocalToGlobalP", Convert<false, true>},
      {"GlobalToLocalV", Convert<true, false>},
      {"LocalToGlobalV", Convert<false, false>},
      {"GetPB", GetPB},
      {"GetBumpN", GetField<&ShadingRecord::bump_n>},
      {"GetBumpDU", GetField<&ShadingRecord::bump_du>},
      {"GetBumpDV", GetField<&ShadingRecord::bump_dv>},
      {"SetBumpN", SetField<&ShadingRecord::bump_n>},
      {"GetAmbient", GetField<&ShadingRecord::ambient>},
      {"SetColor", SetField<&ShadingRecord::color>},
      {"SetTransparency", SetField<&ShadingRecord::transparency>},
      {"SetReflection", SetField<&ShadingRecord::reflection>},
      {"SetGenCol", SetField<&ShadingRecord::gen_col>},
      {"SetGenRange", SetField<&ShadingRecord::gen_range>},
      {"GetIlluminance1", GetIlluminance1},
      {"GetIlluminance2", GetIlluminance2},
      {"GetIlluminance3", GetIlluminance3},
  };
  return RegisterNativeClass(engine, kVolumeDataClass, kDataMethods) &&
         RegisterNativeClass(engine, kVolumeShaderClass, shaderMethods) &&
         RegisterScriptConstants(engine, kVolumeConstants) &&
         RegisterScriptFunction(engine, "RegisterVolumeShader", RegisterVolumeShader) &&
         PutInstance(engine, kVolumeDataVariable, kVolumeDataClass) &&
         PutInstance(engine, kVolumeShaderVariable, kVolumeShaderClass);
}

void GetChannelShaderRegistration(int32_t* id, int32_t* dataSize, int32_t* functions) {
  *id = channelRegistration.id;
  *dataSize = channelRegistration.dataSize;
  // The caller's array must hold three entries; the volume version below needs room for four in
  // each of its two arrays.
  for (int32_t i = 0; i < 3; ++i) functions[i] = channelRegistration.functions[i];
}

void GetVolumeShaderRegistration(int32_t* id, int32_t* dataSize, int32_t* flags, int32_t* functions,
                                 int32_t* optional) {
  *id = volumeRegistration.id;
  *dataSize = volumeRegistration.dataSize;
  *flags = volumeRegistration.flags;
  for (int32_t i = 0; i < 4; ++i) {
    functions[i] = volumeRegistration.functions[i];
    optional[i] = volumeRegistration.optional[i];
  }
}

int32_t RegisterChannelShaderCallbacks(ChannelShaderTable* table, int32_t id) {
  *table = ChannelShaderTable{};
  table->Edit = ChannelEdit;
  table->Defaults = ChannelDefaults;
  table->DataSize = ChannelDataSize;
  table->Sample = ChannelSampleBridge;
  return RegisterTable(id, TYPE_CHANNELSHADER, table);
}

// Each optional slot is filled only when its own function was given: the
// flags a script passes may claim functions it never named.
int32_t RegisterVolumeShaderCallbacks(VolumeShaderTable* table, int32_t id, int32_t,
                                      int32_t hasExtraFunction) {
  // Read from the process-wide registration, not from a resource, so this has to run while the
  // record still belongs to the script being loaded.
  const int32_t* optional = volumeRegistration.optional;
  *table = VolumeShaderTable{};
  table->Edit = VolumeEdit;
  table->Defaults = VolumeDefaults;
  table->DataSize = VolumeDataSize;
  table->Flags = VolumeFlags;
  table->MeanColors = VolumeMeanColors;
  if (optional[kF9] != kNoFunction) table->Displace = VolumeDisplace;
  if (optional[kF8] != kNoFunction) table->Bump = VolumeSampleBridge<4 + kF8>;
  table->VolumeSample = VolumeSampleBridge<kVolSample>;
  // Needs both the caller's word and the script's own function, because the kF11 function leaves
  // no mark in the flags.
  if (hasExtraFunction && optional[kF11] != kNoFunction) table->Transparency = VolumeSampleBridge<4 + kF11>;
  if (optional[kF10] != kNoFunction) table->Genlock = VolumeSampleBridge<4 + kF10>;
  return RegisterTable(id, TYPE_VOLUMESHADER, table);
}

void InstallScriptShaderHooks() {
  ScriptShaderHooks& hooks = GetScriptShaderHooks();
  hooks.GetChannelShaderRegistration.Set(GetChannelShaderRegistration);
  // Reads the variable at each call, so the loader sees what the latest shader engine left there.
  hooks.AskedOtherKind.Set([]() -> int32_t { return otherKindAsked ? 1 : 0; });
  hooks.GetVolumeShaderRegistration.Set(GetVolumeShaderRegistration);
  hooks.RegisterChannelShaderCallbacks.Set(RegisterChannelShaderCallbacks);
  hooks.RegisterVolumeShaderCallbacks.Set(RegisterVolumeShaderCallbacks);
}

}  // namespace vorlan
