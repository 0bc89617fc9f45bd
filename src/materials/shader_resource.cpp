#include "materials/shader_resource.h"


#include "materials/shaders/script_shader_hooks.h"
#include "materials/shaders/shader_factory.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/gui_call.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "scene/files/file_type.h"
#include "script/script_engine.h"
#include "script/script_names.h"

namespace vorlan {
namespace {

constexpr int32_t kNoMemory = -100;
constexpr int32_t kNotAShader = -102;
constexpr int32_t kWrongKind = -105;
constexpr int32_t kNotStarted = -106;
constexpr int32_t kHoldsVolumeShader = -107;
constexpr int32_t kHoldsChannelShader = -108;
constexpr int32_t kMaxShaderValues = 1 << 24;

int32_t ParseDigit(uint8_t c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Gives the parameter block the shader's size and defaults unless it already is
// this shader's: the key alone is not enough, since a block read from a file may
// carry the key with any count. The size is asked with an empty block of this
// shader, as the shader sees it once the old values are gone.
template <typename Table>
int32_t FitShaderData(ShaderData* data, int32_t id, Table& table, ShaderCallRecord* call) {
  ShaderData empty;
  empty.key = id;
  const int32_t size = table.DataSize ? table.DataSize(&empty, call) : 0;
  if (data->values && data->key == id && data->count == size) return 1;
  MemFree(data->values);
  data->values = nullptr;
  data->key = id;
  data->count = 0;
  if (size <= 0) return 1;
  // A script may answer any number; the block's bytes must fit a long.
  if (size > kMaxShaderValues) return 0;
  data->values = static_cast<float*>(MemAlloc(size * 4, kTagShaderValues));
  if (!data->values) return 0;
  data->count = size;
  if (table.Defaults) table.Defaults(data, call);
  return 1;
}

// Removes the registry entry only when it is this table's: a resource whose
// registration was refused must not remove the live shader of that id.
void UnregisterTable(int32_t id, int32_t kind, const void* table) {
  TypeEntry* entry = nullptr;
  if (id != 0 && TypeRegistry::Find(id, &entry, kind) && entry->pointer == table) {
    TypeRegistry::Remove(id);
  }
}

void FreeEngine(ScriptEngine** engine) {
  if (!*engine) return;
  (*engine)->Free();
  delete *engine;
  *engine = nullptr;
}

// A script's main may open dialogs and run long; it runs on the GUI thread, where
// the console and file access are not stalled behind a render worker. A worker
// hands the work over and waits; the GUI thread keeps its events flowing while it
// waits for workers. A caller holding the global lock runs the work itself, since
// the GUI thread would wait for that lock.
template <typename Work>
int32_t RunOnGuiThread(Work work) {
  if (GlobalLockHeldHere()) return work();
  int32_t result = kNoMemory;
  WaitOnGuiThread([&] { result = work(); });
  return result;
}

// The steps both script shaders share: load the script with main run in an engine
// of the kind, then read and register what main registered, all under the global
// lock since the registration passes through the bindings' process-wide state.
// A script that registers the other kind of shader answers otherKind.
template <typename Register>
int32_t LoadScriptShader(const char* path, const FileTypeHook* hook, int32_t engineKind,
                         int32_t otherKind, ScriptEngine** engine, Register registerShader) {
  return RunOnGuiThread([&]() -> int32_t {
    GlobalLockGuard lock;
    const ScriptShaderHooks& hooks = GetScriptShaderHooks();
    if (hook->LoadScript) *engine = hook->LoadScript(path, engineKind, 0);
    if (*engine && registerShader(hooks)) return 0;
    const bool other = *engine && hooks.AskedOtherKind.CallOr(0) != 0;
    FreeEngine(engine);
    return other ? otherKind : kNotStarted;
  });
}

// Not cached under its path after all: another thread may have cached the same
// file meanwhile (its registration wins the id); then that entry serves.
template <typename Resource>
Resource* FindCachedInstead(const char* path, int32_t kind, int32_t* error) {
  CachedResource* entry = FindAndLockResource(path, 0, -1);
  if (!entry) return nullptr;
  if (entry->GetType() != kind) {
    UnlockResource(&entry);
    *error = kWrongKind;
    return nullptr;
  }
  *error = 0;
  return static_cast<Resource*>(entry);
}

// The cached entry of a built-in shader of that id, which another reference
// file of the shader shares: a built-in id is registered once, and its module
// keeps one set of tables.
template <typename Resource>
Resource* SharedBuiltin(int32_t id, int32_t kind) {
  CachedResource* entry = FindAndLockShaderResource(kind, id);
  if (!entry) return nullptr;
  auto* resource = static_cast<Resource*>(entry);
  if (resource->engine || !resource->initialised) {
    UnlockResource(&entry);
    return nullptr;
  }
  return resource;
}

template <typename Resource>
Resource* LoadShaderResource(const char* path, int32_t* error, const FileTypeHook* hook,
                             int32_t channel, int32_t kind) {
  int32_t ignored;
  if (!error) error = &ignored;
  *error = 0;
  char key[kResourceNameBytes];
  if (!path || StrLen(path) >= kResourcePathBytes || !ResourceKey(path, key)) {
    *error = kNotAShader;
    return nullptr;
  }
  const bool script = hook && hook->kind == FILE_KIND_SCRIPT;
  int32_t shaderId = 0;
  if (!script && !ReadShaderReference(path, &shaderId, channel)) {
    // A reference file of the other kind is named for what it holds.
    const bool other = ReadShaderReference(path, &shaderId, !channel);
    *error = !other ? kNotAShader : channel ? kHoldsVolumeShader : kHoldsChannelShader;
    return nullptr;
  }
  if (!script) {
    if (Resource* shared = SharedBuiltin<Resource>(shaderId, kind)) return shared;
  }
  Resource* resource = new (kTagCachedResource) Resource();
  if (!resource) {
    *error = kNoMemory;
    return nullptr;
  }
  const int32_t result = script ? resource->InitScript(path, hook) : resource->InitBuiltin(shaderId);
  if (result == 0) {
    StrCopy(resource->path, path);
    if (AddResource(resource)) return resource;
  }
  resource->Delete(1);
  const int32_t failure = result ? result : kNoMemory;
  *error = failure;
  if (failure != kNoMemory && failure != kNotStarted) return nullptr;
  // Another thread may have cached this file meanwhile, or another file of
  // this built-in shader.
  if (Resource* cached = FindCachedInstead<Resource>(path, kind, error)) return cached;
  if (*error == kWrongKind) return nullptr;
  Resource* shared = script ? nullptr : SharedBuiltin<Resource>(shaderId, kind);
  *error = shared ? 0 : failure;
  return shared;
}

template <typename Resource, typename Factory>
int32_t InitBuiltinShader(Resource* resource, int32_t shaderId, Factory factory) {
  resource->call.resource = resource;
  const int32_t error = factory(shaderId, &resource->table);
  // An id that a script shader or another type holds refuses the
  // registration: that is no shortage of memory.
  TypeEntry* taken = nullptr;
  if (error == kNoMemory && TypeRegistry::Find(shaderId, &taken, 0)) return kNotStarted;
  if (error) return error;
  resource->lockCount = 1;
  resource->frame = -1;
  resource->id = shaderId;
  resource->initialised = 1;
  if (resource->table.Init && !resource->table.Init(&resource->call)) return kNoMemory;
  return 0;
}

template <typename Resource>
void DestroyShader(Resource* resource, int32_t kind) {
  UnregisterTable(resource->id, kind, &resource->table);
  if (resource->initialised && resource->table.Free) resource->table.Free(&resource->call);
  FreeEngine(&resource->engine);
  resource->id = 0;
}

}  // namespace

int32_t ParseShaderReference(const uint8_t* bytes, int32_t count, int32_t* id, int32_t channel) {
  if (!bytes || count < kShaderReferenceBytes) return 0;
  const char* kind = channel ? "SHADER2D" : "SHADER3D";
  for (int32_t i = 0; i < 8; ++i) {
    uint8_t c = bytes[i];
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    if (c != uint8_t(kind[i])) return 0;
  }
  int32_t value = 0;
  for (int32_t i = 9; i < kShaderReferenceBytes; ++i) {
    const int32_t digit = ParseDigit(bytes[i]);
    if (digit < 0) return 0;
    value = value * 10 + digit;
  }
  *id = value;
  return 1;
}

int32_t ReadShaderReference(const char* path, int32_t* id, int32_t channel) {
  uint8_t head[kFileHeadSize];
  int32_t count = 0;
  if (!path || !ReadFileHead(path, head, &count)) return 0;
  return ParseShaderReference(head, count, id, channel);
}

ChannelShaderResource::~ChannelShaderResource() {
  DestroyShader(this, TYPE_CHANNELSHADER);
}

VolumeShaderResource::~VolumeShaderResource() {
  DestroyShader(this, TYPE_VOLUMESHADER);
}

int32_t ChannelShaderResource::InitData(ShaderData* data) {
  return FitShaderData(data, id, table, &call);
}

int32_t VolumeShaderResource::InitData(ShaderData* data) {
  return FitShaderData(data, id, table, &call);
}

Vector* ChannelShaderResource::Sample(Vector* out, ShaderData* data, int32_t, float, float,
                                      Vector* uvw, Vector* footprint, Vector* further,
                                      float time, int32_t wrapFlags) {
  ChannelSample sample;
  sample.u = uvw->x;
  sample.v = uvw->y;
  sample.w = uvw->z;
  if (further) sample.extra = *further;
  if (footprint) {
    sample.du = footprint->x;
    sample.dv = footprint->y;
    sample.dw = footprint->z;
  }
  sample.time = time;
  sample.flags = wrapFlags;
  if (table.Sample) table.Sample(data, &sample, &call);
  *out = sample.color;
  return out;
}

Vector* ChannelShaderResource::MeanColor(Vector* out, ShaderData* data) {
  Vector sum, color, further(0.0f, 1.0f, 0.0f), footprint;
  for (int32_t i = 0; i < 5; ++i) {
    for (int32_t j = 0; j < 5; ++j) {
      Vector uvw(0.2f * float(i), 0.2f * float(j), 0.0f);
      sum.Add(*Sample(&color, data, 0, 0.0f, 0.0f, &uvw, &footprint, &further, 0.0f, 0));
    }
  }
  sum.Scale(0.04f);
  *out = sum;
  return out;
}

int32_t ChannelShaderResource::InitBuiltin(int32_t shaderId) {
  return InitBuiltinShader(this, shaderId, BuiltinChannelShaderFactory);
}

int32_t VolumeShaderResource::InitBuiltin(int32_t shaderId) {
  return InitBuiltinShader(this, shaderId, BuiltinVolumeShaderFactory);
}

int32_t ChannelShaderResource::InitScript(const char* path, const FileTypeHook* hook) {
  call.resource = this;
  return LoadScriptShader(path, hook, 2, kHoldsVolumeShader, &engine,
                          [this](const ScriptShaderHooks& hooks) {
    int32_t shaderId = 0;
    const auto getRegistration = hooks.GetChannelShaderRegistration.Get();
    const auto registerCallbacks = hooks.RegisterChannelShaderCallbacks.Get();
    if (!getRegistration || !registerCallbacks) return 0;
    getRegistration(&shaderId, &registrationValue, scriptFunctions);
    dataClass = InternScriptName("ChannelData");
    if (!registerCallbacks(&table, shaderId)) return 0;
    lockCount = 1;
    frame = -1;
    id = shaderId;
    return 1;
  });
}

int32_t VolumeShaderResource::InitScript(const char* path, const FileTypeHook* hook) {
  call.resource = this;
  return LoadScriptShader(path, hook, 3, kHoldsChannelShader, &engine,
                          [this](const ScriptShaderHooks& hooks) {
    int32_t shaderId = 0;
    const auto getRegistration = hooks.GetVolumeShaderRegistration.Get();
    const auto registerCallbacks = hooks.RegisterVolumeShaderCallbacks.Get();
    if (!getRegistration || !registerCallbacks) return 0;
    getRegistration(&shaderId, &registrationValue, &flags, scriptFunctions, scriptFunctions + 4);
    dataClass = InternScriptName("VolumeData");
    shaderClass = InternScriptName("VolumeShader");
    if (!registerCallbacks(&table, shaderId, flags, scriptFunctions[7] != -1)) {
      return 0;
    }
    lockCount = 1;
    frame = -1;
    id = shaderId;
    return 1;
  });
}

ChannelShaderResource* LoadChannelShaderResource(const char* path, int32_t* error,
                                                 const FileTypeHook* hook) {
  return LoadShaderResource<ChannelShaderResource>(path, error, hook, 1, RESOURCE_CHANNEL_SHADER);
}

VolumeShaderResource* LoadVolumeShaderResource(const char* path, int32_t* error,
                                               const FileTypeHook* hook) {
  return LoadShaderResource<VolumeShaderResource>(path, error, hook, 0, RESOURCE_VOLUME_SHADER);
}

}  // namespace vorlan
