/*
 * Implements a material as twelve channel objects reached through one index-ordered array, with a
 * parallel array of used flags. Copying, comparing, storing and the flat value list all walk that
 * array, so its order is part of the stored and exchanged formats. For rendering, InitTextures
 * binds the used channels and fixes the frame's glow radius; the queries then derive flags, mean
 * colours, glow and fog from the channel values. Previews travel as JPEG blocks that are kept
 * beside their pixels, so an untouched picture is saved without another lossy pass. The editor
 * texture is a cached picture that value changes must discard.
 */
#include "materials/standard_material.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "materials/glow_params.h"
#include "materials/noise/fractal_noise.h"
#include "materials/relief_texture.h"
#include "materials/resource_cache.h"
#include "materials/texture_binding.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/hook.h"
#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "platform/pictures/jpeg_memory.h"
#include "scene/builtin_types.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_reader.h"
#include "scene/frame_time.h"
#include "scene/missing_texture_list.h"

namespace vorlan {

namespace {

constexpr int32_t kMaterialMemoryTag = BuiltinMemoryTag<TYPE_MATERIAL, MATERIAL_STANDARD>();
constexpr int32_t kPreviewDepth = 24;
constexpr char kPictureBlock = 1;
// The glow flickers at this many noise cells per second and unit of randomness.
constexpr float kGlowFlicker = 9.34f;

Hook<MaterialSheetRunner> g_materialSheet;

bool IsLit(const MaterialChannel& c) {
  return (c.col.x != 0.0f || c.col.y != 0.0f || c.col.z != 0.0f) && c.col_s != 0.0f;
}

// Goes by the texture name and strength, not by whether the texture is bound, so the answer is the
// same before and after InitTextures.
bool IsTextured(const MaterialChannel& c) {
  return c.tex[0] && c.tex_s != 0.0f;
}

bool IsFilteredMode(int32_t mode) {
  return mode == TEXTURE_MIP || mode == TEXTURE_SAT;
}

Vector Scaled(const Vector& v, float s) {
  return Vector(v.x * s, v.y * s, v.z * s);
}

Material* AllocateStandardMaterial() {
  return new (kMaterialMemoryTag) StandardMaterial();
}

const BuiltinBinding kStandardMaterialBinding = {
    TYPE_MATERIAL, MATERIAL_STANDARD, reinterpret_cast<void*>(&AllocateStandardMaterial)};

// FNV-1a with 16-bit components in place of bytes, row by row. It serves only to notice changed
// pixels within one session and is never stored.
uint64_t PixelHash(Bitmap* picture) {
  uint64_t hash = 14695981039346656037ull;
  for (int32_t y = 0; y < picture->height; ++y) {
    for (int32_t x = 0; x < picture->width; ++x) {
      int16_t rgb[3] = {};
      picture->GetRgb(x, y, &rgb[0], &rgb[1], &rgb[2]);
      for (int16_t c : rgb) hash = (hash ^ uint64_t(uint16_t(c))) * 1099511628211ull;
    }
  }
  return hash;
}

// A picture read from a block keeps the block: JPEG is lossy, so encoding the
// decoded picture again would change a file at every save. While its pixels
// are the ones decoded, the block is written as it was read.
class StoredPicture : public Bitmap {
 public:
  ~StoredPicture() override { MemFree(block_); }
  // Call once, after the pixels are in place: the hash taken here is what Unchanged compares with.
  // On failure block_ stays null, so Unchanged answers false.
  bool Keep(const void* bytes, int32_t count) {
    block_ = static_cast<uint8_t*>(MemAlloc(count, kTagJpegMemory));
    if (!block_) return false;
    std::memcpy(block_, bytes, size_t(count));
    size_ = count;
    hash_ = PixelHash(this);
    return true;
  }
  bool Unchanged() { return block_ && PixelHash(this) == hash_; }
  const uint8_t* GetBlock() const { return block_; }
  int32_t GetBlockSize() const { return size_; }

 private:
  uint8_t* block_ = nullptr;
  int32_t size_ = 0;
  uint64_t hash_ = 0;
};

// The caller owns the result. When the block cannot be kept, the plain decoded bitmap is still a
// valid answer; it is merely encoded anew at the next save.
Bitmap* DecodePictureBlock(const void* bytes, int32_t count) {
  Bitmap* decoded = LoadJpegBitmap(static_cast<const uint8_t*>(bytes), count);
  if (!decoded) return nullptr;
  auto* stored = new (std::nothrow) StoredPicture();
  // The order matters: Keep hashes the pixels that CopyTo has just written.
  if (!stored || decoded->CopyTo(stored) != 1 || !stored->Keep(bytes, count)) {
    delete stored;
    return decoded;
  }
  delete decoded;
  return stored;
}

}  // namespace

// Tells a kept picture by its dynamic type, so a null preview or an ordinary bitmap falls through
// to encoding. A null preview and a failed encoding both end as the empty block, which keeps the
// stream layout intact for the reader.
void WritePictureBlock(DataStream* stream, Bitmap* preview) {
  auto* stored = dynamic_cast<StoredPicture*>(preview);
  if (stored && stored->Unchanged()) {
    stream->WriteBlock(kPictureBlock, stored->GetBlock(), stored->GetBlockSize());
    return;
  }
  int32_t size = 0;
  uint8_t* block = preview ? SaveJpegToMemory(preview, &size) : nullptr;
  if (block)
    stream->WriteBlock(kPictureBlock, block, size);
  else
    stream->WriteBlock(0, nullptr, 0);
  MemFree(block);
}

// The array order must match the CHANNEL_ constants, since used flags and channels are paired by
// index everywhere. Each channel also points back to this material.
StandardMaterial::StandardMaterial()
    : channels{&color,   &luminance, &transparency,   &reflection, &environment, &fog, &bumpChannel,
               &genlock, &highlight, &highlightColor, &glow,       &displacement} {
  for (MaterialChannel* channel : channels) channel->owner = this;
  used[CHANNEL_COLOR] = 1;
}

StandardMaterial::~StandardMaterial() {
  delete preview_;
}

int32_t StandardMaterial::InitNew() {
  Material::InitNew();
  if (!preview_) preview_ = new (std::nothrow) Bitmap();
  if (!preview_) return 0;
  return preview_->Init(kPreviewSize, kPreviewSize, kPreviewDepth) == 1 ? 1 : 0;
}

int32_t StandardMaterial::GetType() {
  return MATERIAL_STANDARD;
}

// A destination of another type receives only the base part, and that counts as success. The
// target's editor texture goes first because it was drawn from the values about to be replaced. A
// failing channel leaves the earlier ones already copied, so after 0 the target is a mixture.
int32_t StandardMaterial::CopyTo(Material* destination, int32_t keepPreview) {
  Material::CopyTo(destination, keepPreview);
  if (!destination || destination->GetType() != MATERIAL_STANDARD) return 1;
  StandardMaterial* target = static_cast<StandardMaterial*>(destination);
  target->FreeEditorTexture();
  for (int32_t i = 0; i < kChannelCount; ++i) {
    if (!channels[i]->CopyTo(target->channels[i])) return 0;
    target->used[i] = used[i];
  }
  if (!keepPreview && preview_ && target->preview_) preview_->CopyTo(target->preview_);
  return 1;
}

int32_t StandardMaterial::Compare(Material* other) {
  if (!other || other->GetType() != MATERIAL_STANDARD) return 0;
  StandardMaterial* o = static_cast<StandardMaterial*>(other);
  for (int32_t i = 0; i < kChannelCount; ++i) {
    if (used[i] != o->used[i] || !channels[i]->Equals(o->channels[i])) return 0;
  }
  return 1;
}

// Builds a key for finding candidates for Compare: equal materials must agree in exact and lie
// within width of each other in all four near values. The reverse need not hold, because different
// reals can give the same sum, so a key match still needs the full comparison.
int32_t StandardMaterial::GetMatchKey(MaterialMatchKey* key) {
  // Reals further out than this are taken as this: two within the tolerance
  // stay within it, and the sum keeps its precision.
  constexpr double kLimit = 1e6;
  // A little above the tolerance, for the rounding of the float test.
  constexpr double kWidth = double(kChannelTolerance) * 1.001;
  uint64_t exact = MixMatchHash(0, MATERIAL_STANDARD);
  double sum = 0.0, sumWidth = 0.0;
  int32_t count = 0;
  bool finite = true;
  *key = MaterialMatchKey();
  for (int32_t i = 0; i < kChannelCount; ++i) {
    exact = MixMatchHash(exact, used[i] ? 1 : 0);
    channels[i]->AddMatchParts(&exact, [&](float value, int32_t part) {
      finite = finite && std::isfinite(value);
      const double v = std::clamp(double(value), -kLimit, kLimit);
      // The colour channel's parts 1 to 3 get a near value each and stay out of the sum.
      if (i == CHANNEL_COLOR && part >= 1 && part <= 3) {
        key->near[part - 1] = v;
        return;
      }
      // Weights between 1 and 2 that repeat no pattern of the values.
      const double weight = 1.0 + std::fmod(++count * 0.6180339887498949, 1.0);
      sum += weight * v;
      sumWidth += weight;
    });
  }
  key->exact = exact;
  key->near[3] = sum;
  for (int32_t i = 0; i < 3; ++i) key->width[i] = kWidth;
  // Every summed value may be off by the tolerance, so the sum may be off by the tolerance times
  // all weights. With two values the weights are about 1.618 and 1.236, giving a width of 2.854
  // tolerances. The small constant covers rounding in the sum itself.
  key->width[3] = sumWidth * kWidth + 1e-6;
  key->nearCount = 4;
  // Clamping would make an infinity look like the limit, so any non-finite value marks the key
  // with NaN, which compares equal to nothing.
  if (!finite) key->near[0] = std::numeric_limits<double>::quiet_NaN();
  return 1;
}

int32_t StandardMaterial::IsRealMaterial() {
  return 1;
}

// Read takes the fields back in exactly this order. The blur values come last because they belong
// to level 1, and a level 0 record ends before them.
void StandardMaterial::Write(DataStream* stream, RemapTable*) {
  stream->WriteString(GetName(), kMaterialNameLength);
  for (int32_t flag : used) stream->WriteBool(flag);
  WritePictureBlock(stream, preview_);
  for (MaterialChannel* channel : channels) {
    stream->WriteReal(channel->blurOffset);
    stream->WriteReal(channel->blurScale);
  }
}

int32_t StandardMaterial::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  char name[kMaterialNameLength + 1] = {};
  stream->ReadString(name, kMaterialNameLength);
  SetName(name);
  for (int32_t& flag : used) stream->ReadBool(&flag);
  Bitmap* picture = nullptr;
  stream->ReadBlock(&picture);
  // Takes ownership of the picture read; an empty block leaves the present preview in place.
  if (picture) {
    delete preview_;
    preview_ = picture;
  }
  // For a level 0 record the channels keep the blur values they already have.
  if (level > 0) {
    for (MaterialChannel* channel : channels) {
      stream->ReadReal(&channel->blurOffset);
      stream->ReadReal(&channel->blurScale);
    }
  }
  return 1;
}

int32_t StandardMaterial::GetLevel() {
  return 1;
}

int32_t StandardMaterial::GetChannelCount() {
  return kChannelCount;
}

ChannelRecord* StandardMaterial::GetChannel(int32_t index) {
  return index >= 0 && index < kChannelCount ? channels[index] : nullptr;
}

int32_t StandardMaterial::GetValueCount() {
  int32_t count = 0;
  for (MaterialChannel* channel : channels) count += channel->GetValueCount();
  return count;
}

// Writes the channels back to back, so out must have room for GetValueCount floats. SetValues
// expects the same layout.
void StandardMaterial::GetValues(float* out) {
  for (MaterialChannel* channel : channels) {
    channel->GetValues(out);
    out += channel->GetValueCount();
  }
}

void StandardMaterial::SetValues(const float* values) {
  NoteMaterialEdit(this);
  // The cached editor texture shows the old colours; dropping it makes the next BuildEditorTexture
  // draw again.
  FreeEditorTexture();
  for (MaterialChannel* channel : channels) {
    channel->SetValues(values);
    values += channel->GetValueCount();
  }
}

int32_t StandardMaterial::CollectTextureNames(MissingTextureList* list) {
  if (!list) return 0;
  for (int32_t i = 0; i < kChannelCount; ++i) {
    if (used[i] && channels[i]->tex[0] && !list->AddTexture(channels[i]->tex, GetName())) return 0;
  }
  return 1;
}

// An ordinary failure is noted and the loop goes on, so one missing picture does not cost the
// others. Running out of memory, in a channel or in the error list, returns at once and leaves the
// glow radius as it was. Without an error list, failures show only in the result.
int32_t StandardMaterial::InitTextures(const char* documentPath, FrameTime* time, MissingTextureList* errors) {
  int32_t failure = TEXTURE_BOUND;
  for (int32_t i = 0; i < kChannelCount; ++i) {
    if (!used[i]) continue;
    const int32_t result = channels[i]->InitTexture(documentPath, time);
    if (result == TEXTURE_BOUND) continue;
    if (errors && !errors->Add(channels[i]->tex, GetName())) return TEXTURE_NO_MEMORY;
    if (result == TEXTURE_NO_MEMORY) return result;
    failure = result;
  }
  glowRadiusNow = glow.radius;
  // The flicker follows the frame time, with 0 seconds when none is given. For random 0.5 the
  // noise moves 9.34 cells a second; a noise value of 0.4 with radius 10 gives (1 - 0.4 * 0.5) *
  // 10 = 8.
  if (glow.random > 0.0f) {
    const float seconds = time ? time->time.Get() : 0.0f;
    const float t = seconds * (glow.random + 0.5f) * kGlowFlicker;
    const float n = FractalNoise(t, 0.0f, 0.0f, 4.0f, 1);
    glowRadiusNow = (1.0f - n * glow.random) * glow.radius;
  }
  return failure;
}

void StandardMaterial::FreeTextures() {
  for (MaterialChannel* channel : channels) channel->FreeTexture();
}

int32_t StandardMaterial::HasChannel(int32_t index) {
  if (index < 0 || index >= kChannelCount) return 0;
  // Fresnel transparency with an index other than 1 reflects by itself, so reflection counts as
  // present even when its own channel is switched off. The inner call asks for another index and
  // goes no deeper.
  if (index == CHANNEL_REFLECTION && HasChannel(CHANNEL_TRANSPARENCY) && transparency.fresnel &&
      transparency.n != 1.0f) {
    return 1;
  }
  if (!used[index]) return 0;
  const MaterialChannel& c = *channels[index];
  if (index == CHANNEL_GLOW) return 1;
  // The environment multiplies colour and texture, so it needs both; for the remaining channels,
  // which add them, either is enough.
  if (index == CHANNEL_ENVIRONMENT) return IsLit(c) && IsTextured(c) ? 1 : 0;
  return IsLit(c) || IsTextured(c) ? 1 : 0;
}

// Mean colour of a channel, unclamped, and black for an unused or invalid index. With own colour
// 0.5 and texture 0.4 the environment gives the product 0.2, other channels the sum 0.9. An
// environment without a texture stays black.
Vector* StandardMaterial::GetChannelColor(Vector* out, int32_t index) {
  if (!out) return out;
  out->Fill(0.0f);
  if (index < 0 || index >= kChannelCount || !used[index]) return out;
  const MaterialChannel& c = *channels[index];
  const Vector own = Scaled(c.col, c.col_s);
  const Vector texture = Scaled(c.meanColor, c.tex_s);
  if (!c.tex[0]) {
    if (index != CHANNEL_ENVIRONMENT) *out = own;
  } else if (index == CHANNEL_ENVIRONMENT) {
    *out = Vector(texture.x * own.x, texture.y * own.y, texture.z * own.z);
  } else {
    *out = Vector(own.x + texture.x, own.y + texture.y, own.z + texture.z);
  }
  return out;
}

int32_t StandardMaterial::GetRenderFlags() {
  int32_t flags = VOL_SURFACE;
  for (int32_t i = 0; i < kChannelCount; ++i) {
    const MaterialChannel& c = *channels[i];
    if (!used[i] || !c.tex[0] || !(c.tex_s > 0.0f)) continue;
    flags |= VOL_TEXTURED;
    if (IsFilteredMode(c.inter)) flags |= VOL_FILTERED;
  }
  if (HasChannel(CHANNEL_ENVIRONMENT) && IsFilteredMode(environment.inter)) flags |= VOL_ENVIRONMENT_FILTERED;
  if (HasChannel(CHANNEL_COLOR) || HasChannel(CHANNEL_LUMINANCE) || HasChannel(CHANNEL_ENVIRONMENT)) {
    flags |= VOL_COLOR;
  }
  const struct {
    int32_t channel;
    int32_t flags;
  } kChannelFlags[] = {
      {CHANNEL_TRANSPARENCY, VOL_TRANSPARENCY}, {CHANNEL_REFLECTION, VOL_REFLECTANCE},
      {CHANNEL_GENLOCK, VOL_GENLOCK},           {CHANNEL_BUMP, VOL_BUMP | VOL_DUDV},
      {CHANNEL_DISPLACEMENT, VOL_DISPLACEMENT}, {CHANNEL_FOG, VOL_FOG},
      {CHANNEL_GLOW, VOL_GLOW},
  };
  for (const auto& entry : kChannelFlags) {
    if (HasChannel(entry.channel)) flags |= entry.flags;
  }
  // A transparency that brightens what is behind it casts no shadow.
  Vector t;
  GetChannelColor(&t, CHANNEL_TRANSPARENCY);
  // Colour and texture add up, so 1.0 + 0.8 = 1.8 in one component is enough to drop the shadow.
  // Exactly 1.5 counts only when all three components have it: (1.5, 1.5, 1.0) still casts one.
  const bool clear = HasChannel(CHANNEL_TRANSPARENCY) &&
                     (t.x > 1.5f || t.y > 1.5f || t.z > 1.5f || (t.x == 1.5f && t.y == 1.5f && t.z == 1.5f));
  if (!clear) flags |= VOL_SHADOW;
  return flags;
}

// Fills nine floats: colour, transparency and reflection, three each. Unused channels give zeros.
void StandardMaterial::GetMeanColors(float* out) {
  if (!out) return;
  const int32_t kMeanChannels[3] = {CHANNEL_COLOR, CHANNEL_TRANSPARENCY, CHANNEL_REFLECTION};
  for (int32_t i = 0; i < 3; ++i) {
    Vector c;
    GetChannelColor(&c, kMeanChannels[i]);
    out[3 * i] = c.x;
    out[3 * i + 1] = c.y;
    out[3 * i + 2] = c.z;
  }
}

void StandardMaterial::GetGlow(GlowParams* out) {
  if (!out) return;
  out->plainColor = glow.usematcol ? 0 : 1;
  out->color = Scaled(glow.col, glow.col_s);
  out->inner = glow.inner;
  out->outer = glow.outer;
  // The flickering radius from InitTextures, not the channel's setting; it is 0 until InitTextures
  // has run.
  out->radius = glowRadiusNow;
}

void StandardMaterial::GetFog(Vector* color, float* distance) {
  if (color) *color = Scaled(fog.col, fog.col_s);
  if (distance) *distance = fog.distance;
}

// Leaves the starting time in place when no used channel qualifies.
void StandardMaterial::GetTextureAnimationEnd(Time* out) {
  if (!out) return;
  out->Set(0, 1);
  for (int32_t i = 0; i < kChannelCount; ++i) {
    const MaterialChannel& c = *channels[i];
    const TextureAnimation& a = c.animation;
    if (!used[i] || !c.tex[0] || c.data.key >= 1 || a.from == a.to || a.mode != 2) continue;
    if (Time::Greater(a.end, *out)) *out = a.end;
  }
}

int32_t StandardMaterial::Edit(Document* document, void* window) {
  return g_materialSheet.CallOr(0, document, window, this);
}

// The cached picture is returned whatever size is asked for; only FreeEditorTexture makes room for
// a new one. Both channels must bind even if one is unused.
Bitmap* StandardMaterial::BuildEditorTexture(int32_t width, int32_t height, const char* documentPath) {
  if (editorTexture) return editorTexture;
  MaterialChannel* sources[2] = {&color, &luminance};
  bool bound = width > 0 && height > 0;
  for (MaterialChannel* channel : sources) {
    if (bound && channel->InitTexture(documentPath, nullptr) != TEXTURE_BOUND) bound = false;
  }
  if (bound) {
    editorTexture = new (std::nothrow) Bitmap();
    if (editorTexture && editorTexture->Init(width, height, kPreviewDepth) != 1) FreeEditorTexture();
  }
  for (int32_t y = 0; editorTexture && y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      Vector uvw(float(x) / float(width), float(y) / float(height), 0.0f);
      Vector sum;
      for (int32_t i = 0; i < 2; ++i) {
        MaterialChannel& c = *sources[i];
        // The index works for used as well because sources lists colour and luminance in the order
        // of channels 0 and 1.
        if (!used[i]) continue;
        sum = Vector(sum.x + c.col.x * c.col_s, sum.y + c.col.y * c.col_s, sum.z + c.col.z * c.col_s);
        if (!(c.tex_s > 0.0f) || !c.tex[0]) continue;
        // The mean colour stands when the channel has no resource to sample.
        Vector texel = c.meanColor;
        if (c.resource) {
          Vector footprint, further(0.0f, 0.0f, 1.0f);
          c.resource->Sample(&texel, &c.data, TEXTURE_SQUARE, 0.0f, 1.0f, &uvw, &footprint, &further, 0.0f, 0);
        }
        sum = Vector(sum.x + c.tex_s * texel.x, sum.y + c.tex_s * texel.y, sum.z + c.tex_s * texel.z);
      }
      // The factor just below 256 maps 1.0 to 255 without overflow, and 0.5 to 127.
      auto byte = [](float v) { return int32_t(ClampChannelValue(v, 0.0f, 1.0f) * 255.99f); };
      editorTexture->SetPixel(x, y, byte(sum.x), byte(sum.y), byte(sum.z));
    }
  }
  // Runs on the failure path too, where one of the two channels may have been bound.
  for (MaterialChannel* channel : sources) channel->FreeTexture();
  return editorTexture;
}

MaterialSheetRunner SetMaterialSheetRunner(MaterialSheetRunner runner) {
  return g_materialSheet.Set(runner);
}

int32_t RegisterStandardMaterialType() {
  // Previews are stored as JPEG picture blocks.
  SetBlockPictureDecoder(&DecodePictureBlock);
  return RegisterBoundTypes(&kStandardMaterialBinding, 1);
}

int32_t BindMaterialTypes() {
  SetBlockPictureDecoder(&DecodePictureBlock);
  InstallReliefTexture();
  return BindBuiltinTypes(&kStandardMaterialBinding, 1);
}

}  // namespace vorlan
