/*
 * Implements a material that leaves shading to a volume shader found by file name, and falls back
 * to stored mean colours when none is bound. InitTextures finds or loads the shader, lets it check
 * the parameter block and keeps the locked cache entry in resource, which FreeTextures gives back.
 * In between, the render methods pass the parameter block and the shader's call record to the
 * entries of its function table. The block's key ties the values to one shader id, and copying,
 * comparing, reading and editing all keep key, count and values in step.
 */
#include "materials/shader_material.h"

#include <cstring>
#include <new>

#include "materials/resource_cache.h"
#include "materials/script_shader_check.h"
#include "materials/shader_resource.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "materials/standard_material.h"
#include "materials/texture_binding.h"
#include "materials/texture_file_search.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/math/vector.h"
#include "platform/gui/message_box.h"
#include "platform/os/debug_trace.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/prompt.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/builtin_types.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"
#include "scene/files/file_type.h"
#include "scene/frame_time.h"
#include "scene/missing_texture_list.h"

namespace vorlan {

namespace {

constexpr int32_t kMaterialMemoryTag = BuiltinMemoryTag<TYPE_MATERIAL, MATERIAL_SHADER>();
constexpr int32_t kPreviewDepth = 24;
constexpr int32_t kNotInMemoryMessage = 6485;
// What a material without its shader still does: colour and shadows.
constexpr int32_t kPlainFlags = VOL_COLOR | VOL_SHADOW;

Material* AllocateShaderMaterial() {
  return new (kMaterialMemoryTag) ShaderMaterial();
}

// The allocator is stored as an untyped pointer, so the compiler will not notice if its signature
// stops matching what the type table's users call.
const BuiltinBinding kShaderMaterialBinding = {
    TYPE_MATERIAL, MATERIAL_SHADER, reinterpret_cast<void*>(&AllocateShaderMaterial)};

// A copy of the values, or null for none; *failed when memory ran out.
float* CopyValues(const ShaderData& data, bool* failed) {
  *failed = false;
  // Null with *failed false means there was nothing to copy, so callers must test the flag and not
  // the pointer.
  if (!data.values || data.count <= 0) return nullptr;
  auto* copy = static_cast<float*>(MemAlloc(data.count * 4, kTagShaderValues));
  if (!copy) {
    *failed = true;
    return nullptr;
  }
  std::memcpy(copy, data.values, size_t(data.count) * 4);
  return copy;
}

// The nine floats are three colours in a row: which = 2 reads elements 6, 7 and 8.
Vector MeanColor(const float* nine, int32_t which) {
  return Vector(nine[3 * which], nine[3 * which + 1], nine[3 * which + 2]);
}

void WriteMean(DataStream* stream, const float* nine, int32_t which) {
  stream->WriteVector(nine[3 * which], nine[3 * which + 1], nine[3 * which + 2]);
}

void ReadMean(DataStream* stream, float* nine, int32_t which) {
  Vector v;
  stream->ReadVector(&v);
  nine[3 * which] = v.x;
  nine[3 * which + 1] = v.y;
  nine[3 * which + 2] = v.z;
}

// Places of the three mean colours in meanColors.
enum : int32_t { MEAN_COLOR = 0, MEAN_TRANSPARENCY = 1, MEAN_REFLECTION = 2 };

// The file as a script that may run here, or as a shader reference file.
VolumeShaderResource* LoadShaderFile(const char* path, int32_t* error) {
  const FileTypeHook* hook = FindFileType(path, FILE_MASK_SCRIPT);
  // Consent concerns scripts only; a file with any other hook, or with none, goes straight to the
  // loader.
  if (hook && hook->kind == FILE_KIND_SCRIPT && !MayRunScriptShader(path)) {
    *error = TEXTURE_UNKNOWN_FORMAT;
    return nullptr;
  }
  *error = TEXTURE_NO_MEMORY;
  VolumeShaderResource* loaded = LoadVolumeShaderResource(path, error, hook);
  // Code 0 means bound to the caller, so a failed load must not leave it there.
  if (!loaded && *error == 0) *error = TEXTURE_NO_MEMORY;
  return loaded;
}

}  // namespace

ShaderMaterial::~ShaderMaterial() {
  FreeTextures();
  ClearData();
  delete preview_;
}

void ShaderMaterial::ClearData() {
  MemFreePtr(&data.values);
  data.count = 0;
  // Key -1 marks a block that belongs to no shader yet, which InitTextures lets any shader fill.
  data.key = -1;
}

int32_t ShaderMaterial::InitNew() {
  Material::InitNew();
  // A preview from an earlier call is kept and only initialised again.
  if (!preview_) preview_ = new (std::nothrow) Bitmap();
  if (!preview_) return 0;
  return preview_->Init(kPreviewSize, kPreviewSize, kPreviewDepth) == 1 ? 1 : 0;
}

int32_t ShaderMaterial::GetType() {
  return MATERIAL_SHADER;
}

int32_t ShaderMaterial::IsRealMaterial() {
  return 1;
}

int32_t ShaderMaterial::CopyTo(Material* destination, int32_t keepPreview) {
  Material::CopyTo(destination, keepPreview);
  // The base part has been copied by now, so another material type counts as success. Copying onto
  // itself must stop here, because ClearData below would free the very values to be copied.
  if (!destination || destination == this || destination->GetType() != MATERIAL_SHADER) return 1;
  auto* target = static_cast<ShaderMaterial*>(destination);
  target->FreeEditorTexture();
  std::memcpy(target->shaderFile, shaderFile, sizeof shaderFile);
  std::memcpy(target->meanColors, meanColors, sizeof meanColors);
  target->ClearData();
  bool failed = false;
  target->data.values = CopyValues(data, &failed);
  // ClearData has already set count 0 and key -1, so the target is left with a consistent empty
  // block, though file name and mean colours are the new ones.
  if (failed) return 0;
  target->data.count = target->data.values ? data.count : 0;
  target->data.key = data.key;
  if (!keepPreview && preview_) {
    if (!target->preview_) target->preview_ = new (std::nothrow) Bitmap();
    if (target->preview_) preview_->CopyTo(target->preview_);
  }
  return 1;
}

int32_t ShaderMaterial::Compare(Material* other) {
  if (!other || other->GetType() != MATERIAL_SHADER) return 0;
  auto* o = static_cast<ShaderMaterial*>(other);
  if (std::strcmp(shaderFile, o->shaderFile) != 0) return 0;
  // Materials are reused by name and Compare (pasting, removing duplicates):
  // other parameters make another material.
  const bool mineKeyed = data.key >= 1;
  if (mineKeyed != (o->data.key >= 1)) return 0;
  if (!mineKeyed) return 1;
  // A count without a block is taken as 0, here as in GetMatchKey and Write.
  const int32_t count = data.values ? data.count : 0;
  if (count != (o->data.values ? o->data.count : 0)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (data.values[i] != o->data.values[i]) return 0;
  }
  return 1;
}

// Mixes exactly what Compare looks at: type, file, whether the key is 1 or more and, if so, count
// and values. The two must change together, or materials that Compare finds equal could get
// different keys. The key's own number is left out because Compare ignores it too.
int32_t ShaderMaterial::GetMatchKey(MaterialMatchKey* key) {
  *key = MaterialMatchKey();
  uint64_t exact = MatchText(MixMatchHash(0, MATERIAL_SHADER), shaderFile);
  const bool keyed = data.key >= 1;
  exact = MixMatchHash(exact, keyed ? 1 : 0);
  if (keyed) {
    const int32_t count = data.values ? data.count : 0;
    exact = MixMatchHash(exact, uint64_t(uint32_t(count)));
    for (int32_t i = 0; i < count; ++i) exact = MixMatchHash(exact, MatchBits(data.values[i]));
  }
  key->exact = exact;
  return 1;
}

// The order of these calls is the file format, and Read must follow it step by step.
void ShaderMaterial::Write(DataStream* stream, RemapTable*) {
  stream->WriteString(GetName(), kMaterialNameLength);
  stream->WriteString(shaderFile, kFileNameLength);
  stream->WriteLong(data.key);
  const int32_t count = data.values ? data.count : 0;
  stream->WriteLong(count);
  for (int32_t i = 0; i < count; ++i) stream->WriteReal(data.values[i]);
  WritePictureBlock(stream, preview_);
  WriteMean(stream, meanColors, MEAN_COLOR);
  // Reflection goes before transparency in the stream, although meanColors holds them the other
  // way round. Read swaps them back through the same constants.
  WriteMean(stream, meanColors, MEAN_REFLECTION);
  WriteMean(stream, meanColors, MEAN_TRANSPARENCY);
}

// A result of 0 is kept for failed memory; damaged data is reported through the stream's error
// while the result stays 1.
int32_t ShaderMaterial::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  char name[kMaterialNameLength + 1] = {};
  stream->ReadString(name, kMaterialNameLength);
  SetName(name);
  char file[kFileNameLength + 1] = {};
  stream->ReadString(file, kFileNameLength);
  StrCopyBounded(shaderFile, file, kFileNameLength);
  int32_t key = -1;
  int32_t count = 0;
  stream->ReadLong(&key);
  stream->ReadLong(&count);
  // The old block goes before the error test, so each early return below leaves count 0 and key
  // -1, not values from the previous state.
  ClearData();
  if (stream->GetError()) return 1;
  // The values must be in the chunk before memory is taken for them.
  if (count < 0 || count > stream->GetBytesLeft() / 4) {
    stream->SetError(FILE_RESULT_READ);
    return 1;
  }
  if (count > 0) {
    data.values = static_cast<float*>(MemAlloc(count * 4, kTagShaderValues));
    if (!data.values) return 0;
    data.count = count;
    for (int32_t i = 0; i < count; ++i) stream->ReadReal(&data.values[i]);
  }
  data.key = key;
  Bitmap* picture = nullptr;
  stream->ReadBlock(&picture);
  // The material takes over the picture and deletes it in its destructor. Without a picture in the
  // stream the present preview stays.
  if (picture) {
    delete preview_;
    preview_ = picture;
  }
  // Level 0 data ends after the picture, so the mean colours keep what they held before.
  if (level > 0) {
    ReadMean(stream, meanColors, MEAN_COLOR);
    ReadMean(stream, meanColors, MEAN_REFLECTION);
    ReadMean(stream, meanColors, MEAN_TRANSPARENCY);
  }
  return 1;
}

int32_t ShaderMaterial::GetLevel() {
  return 1;
}

int32_t ShaderMaterial::CollectTextureNames(MissingTextureList* list) {
  if (!list) return 0;
  // No file name means nothing to list, which is a success; only a missing list or a failed add
  // gives another answer.
  if (!shaderFile[0]) return 1;
  return list->AddTexture(shaderFile, GetName());
}

// Leaves either a locked entry in resource or none at all: each failure after a shader was
// obtained unlocks it again. An empty file name counts as bound with resource still null, so
// callers that need a shader must test resource as well.
int32_t ShaderMaterial::InitTextures(const char* documentPath, FrameTime*, MissingTextureList* errors) {
  if (!shaderFile[0]) return TEXTURE_BOUND;
  if (resource) {
    DebugTrace("Shader is already bound");
    return TEXTURE_BOUND;
  }
  int32_t result = TEXTURE_BOUND;
  VolumeShaderResource* bound = nullptr;
  // Cached by the file the name finds, as channel textures are.
  char path[kMaxPath];
  CachedResource* cached = nullptr;
  if (!FindTextureFile(documentPath, shaderFile, path, kMaxPath, nullptr)) {
    result = TEXTURE_NOT_FOUND;
  } else {
    // A hit comes back locked and needs no load; only a miss reaches LoadShaderFile.
    cached = FindAndLockResource(path, 0, -1);
    if (!cached) bound = LoadShaderFile(path, &result);
  }
  // The cache is searched by path alone, so the entry may hold something other than a volume
  // shader and must be checked before the cast.
  if (cached && cached->GetType() != RESOURCE_VOLUME_SHADER) {
    UnlockResource(&cached);
    result = TEXTURE_WRONG_KIND;
  } else if (cached) {
    bound = static_cast<VolumeShaderResource*>(cached);
  }
  if (bound) {
    // A block read from a file may claim the shader's id with any count, so
    // InitData checks every block that is not another shader's.
    CachedResource* entry = bound;
    // For a shader with id 7, a block with key -1 or 7 goes on to InitData, while key 12 is
    // refused with its values untouched.
    if (data.key != -1 && data.key != bound->id) {
      UnlockResource(&entry);
      result = kShaderOtherParameters;
    } else if (!bound->InitData(&data)) {
      UnlockResource(&entry);
      result = TEXTURE_NO_MEMORY;
    } else {
      // From here on the block belongs to this shader, and binding it to one with another id will
      // fail.
      data.key = bound->id;
      resource = bound;
      // Must follow the assignment of resource, since GetMeanColors reaches the shader through it.
      // The colours fetched here are what the plain answers use after the shader is gone.
      GetMeanColors(meanColors);
      return TEXTURE_BOUND;
    }
  }
  // Every failure above arrives here and is listed by file and material name. If the list cannot
  // take the entry, that memory failure replaces the original code.
  if (errors && !errors->Add(shaderFile, GetName())) return TEXTURE_NO_MEMORY;
  return result;
}

void ShaderMaterial::FreeTextures() {
  if (!resource) return;
  CachedResource* entry = resource;
  // Cleared before unlocking, so the material never points to an entry it no longer holds; a
  // second call then does nothing.
  resource = nullptr;
  UnlockResource(&entry);
}

int32_t ShaderMaterial::GetRenderFlags() {
  if (!resource || !resource->table.Flags) return kPlainFlags;
  return resource->table.Flags(&data, &resource->call);
}

// The shader writes into the member, and out receives a copy. Null for out just refreshes the
// member, and without a shader the last known colours are handed out.
void ShaderMaterial::GetMeanColors(float* out) {
  if (resource && resource->table.MeanColors) {
    resource->table.MeanColors(&data, meanColors, &resource->call);
  }
  // InitTextures passes the member itself, and memcpy must not be given overlapping ranges.
  if (out && out != meanColors) std::memcpy(out, meanColors, sizeof meanColors);
}

void ShaderMaterial::Displace(ShadingRecord* record) {
  if (resource && resource->table.Displace) resource->table.Displace(&data, record, &resource->call);
}

void ShaderMaterial::Bump(ShadingRecord* record) {
  if (resource && resource->table.Bump) resource->table.Bump(&data, record, &resource->call);
}

void ShaderMaterial::Shade(ShadingRecord* record) {
  if (resource && resource->table.VolumeSample) {
    resource->table.VolumeSample(&data, record, &resource->call);
    return;
  }
  // Plain answer: ambient plus diffuse light, times the mean colour, per component. Ambient 0.1,
  // diffuse 0.5 and mean 0.5 give 0.3. The specular part is computed by the call but not used.
  if (!record) return;
  Vector diffuse, specular;
  GetRenderServices().ComputeIllumination.Call(record, &diffuse, &specular, 0.0f);
  const Vector mean = MeanColor(meanColors, MEAN_COLOR);
  const Vector& a = record->ambient;
  record->color = Vector((a.x + diffuse.x) * mean.x, (a.y + diffuse.y) * mean.y, (a.z + diffuse.z) * mean.z);
}

void ShaderMaterial::GetTransparency(ShadingRecord* record) {
  if (resource && resource->table.Transparency) {
    resource->table.Transparency(&data, record, &resource->call);
    return;
  }
  // Uses the colour last reported by a shader or read from a file.
  if (record) record->transparency = MeanColor(meanColors, MEAN_TRANSPARENCY);
}

void ShaderMaterial::GetGenlock(ShadingRecord* record) {
  if (resource && resource->table.Genlock) resource->table.Genlock(&data, record, &resource->call);
}

void ShaderMaterial::GetGlow(GlowParams* out) {
  if (resource && resource->table.Glow) resource->table.Glow(&data, out, &resource->call);
}

int32_t ShaderMaterial::ReservedQuery(int32_t value) {
  if (!resource || !resource->table.Auxiliary) return 0;
  return resource->table.Auxiliary(&data, value, &resource->call);
}

int32_t ShaderMaterial::HasChannel(int32_t index) {
  // Indexed by channel number; 0 marks channels a volume shader cannot report. Index 6 tests
  // VOL_BUMP, index 1 always answers 0, and an unbound material still answers 1 for index 0
  // through kPlainFlags.
  static const int32_t kChannelFlags[12] = {
      VOL_COLOR, 0, VOL_TRANSPARENCY, VOL_REFLECTANCE, 0, 0, VOL_BUMP, VOL_GENLOCK, 0, 0,
      VOL_GLOW, VOL_DISPLACEMENT};
  if (index < 0 || index >= 12 || !kChannelFlags[index]) return 0;
  return (GetRenderFlags() & kChannelFlags[index]) ? 1 : 0;
}

Vector* ShaderMaterial::GetChannelColor(Vector* out, int32_t index) {
  if (!out) return out;
  // Asks a bound shader for its current colours first, so that changed parameters show in the
  // answer.
  GetMeanColors(nullptr);
  switch (index) {
    case CHANNEL_COLOR: *out = MeanColor(meanColors, MEAN_COLOR); break;
    case CHANNEL_TRANSPARENCY: *out = MeanColor(meanColors, MEAN_TRANSPARENCY); break;
    case CHANNEL_REFLECTION: *out = MeanColor(meanColors, MEAN_REFLECTION); break;
    default: out->Fill(0.0f); break;
  }
  return out;
}

// Binds the shader for the length of the dialog and gives it back on every way out, so the
// material is unbound afterwards whatever the user chose.
int32_t ShaderMaterial::Edit(Document* document, void* window) {
  auto* dialogWindow = static_cast<DialogWindow*>(window);
  SetMouseCursor(MOUSE_BUSY);
  FrameTime time;
  if (document) {
    time.time = document->GetTime();
    time.fps = document->GetFps();
  }
  char documentPath[kMaxPath] = "";
  if (document) JoinPath(documentPath, document->GetDirectory(), document->GetName());
  if (InitTextures(document ? documentPath : nullptr, &time, nullptr) != TEXTURE_BOUND || !resource || !resource->table.Edit) {
    // Needed even though binding may have failed: the shader can be bound and merely lack a
    // dialog.
    FreeTextures();
    SetMouseCursor(MOUSE_ARROW);
    MessageBoxId(kNotInMemoryMessage, PROMPT_OK | PROMPT_ICONEXCLAMATION, dialogWindow);
    return 0;
  }
  Application* application = GetApplication();
  resource->call.fps = time.fps;
  resource->call.units = application ? &application->preferences.units : nullptr;
  resource->call.window = window;
  SetMouseCursor(MOUSE_ARROW);
  // Taken after binding, so cancelling returns to the block as InitData left it. This copies only
  // the pointer, count and key; the values need their own copy below, because the dialog may write
  // into the block in place.
  const ShaderData before = data;
  bool failed = false;
  float* saved = CopyValues(data, &failed);
  if (failed) {
    FreeTextures();
    return 0;
  }
  const int32_t result = resource->table.Edit(&data, &resource->call);
  // On confirmation the dialog's block stays in data and only the spare copy is freed.
  if (result) {
    MemFree(saved);
  } else {
    // The dialog may have replaced the block; ours goes back either way.
    if (data.values != before.values) MemFree(data.values);
    else MemFree(before.values);
    data.values = saved;
    // With nothing saved the block was empty, so the count must be 0 to match the null pointer.
    data.count = saved ? before.count : 0;
    data.key = before.key;
  }
  FreeTextures();
  SetMouseCursor(MOUSE_ARROW);
  return result;
}

int32_t RegisterShaderMaterialType() {
  return RegisterBoundTypes(&kShaderMaterialBinding, 1);
}

int32_t BindShaderMaterialType() {
  return BindBuiltinTypes(&kShaderMaterialBinding, 1);
}

}  // namespace vorlan
