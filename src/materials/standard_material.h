#pragma once
// The material a user makes with "New Material" (type 5703): twelve channels,
// each switched on or off, and a 64 x 64 preview picture. Stored as a chunk
// holding the material record and one chunk per channel.
#include <cstdint>

#include "materials/material_channel.h"
#include "scene/material.h"

namespace vorlan {

class Bitmap;

enum : int32_t {
  CHANNEL_COLOR = 0,
  CHANNEL_LUMINANCE = 1,
  CHANNEL_TRANSPARENCY = 2,
  CHANNEL_REFLECTION = 3,
  CHANNEL_ENVIRONMENT = 4,
  CHANNEL_FOG = 5,
  CHANNEL_BUMP = 6,
  CHANNEL_GENLOCK = 7,
  CHANNEL_HIGHLIGHT = 8,
  CHANNEL_HIGHLIGHT_COLOR = 9,
  CHANNEL_GLOW = 10,
  CHANNEL_DISPLACEMENT = 11,
};

class StandardMaterial : public Material {
 public:
  static constexpr int32_t kChannelCount = 12;
  static constexpr int32_t kPreviewSize = 64;

  StandardMaterial();
  ~StandardMaterial() override;

  // The name "New" and the 24-bit preview; 0 when the preview cannot be made.
  int32_t InitNew() override;
  int32_t GetType() override;
  // Name, channels, used flags and, without keepPreview, the preview picture; 0
  // when a channel's parameters cannot be copied.
  int32_t CopyTo(Material* destination, int32_t keepPreview) override;
  // The same type, used flags and channels (used or not); names do not count.
  int32_t Compare(Material* other) override;
  // The colour channel's colour apart, the channels' other reals as one
  // weighted sum.
  int32_t GetMatchKey(MaterialMatchKey* key) override;
  int32_t IsRealMaterial() override;
  // Name, used flags, the preview as a picture block; level 1 adds the blur
  // values of every channel.
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t GetLevel() override;
  int32_t GetChannelCount() override;
  ChannelRecord* GetChannel(int32_t index) override;

  // Every channel's values in index order (113 in all).
  int32_t GetValueCount() override;
  void GetValues(float* out) override;
  void SetValues(const float* values) override;

  // Texture names of the used channels, each name once.
  int32_t CollectTextureNames(MissingTextureList* list) override;
  // Binds every used channel and sets the glow radius of the time. Channels that
  // bound stay bound after another failed; the result is the last failure.
  int32_t InitTextures(const char* documentPath, FrameTime* time, MissingTextureList* errors) override;
  void FreeTextures() override;
  int32_t HasChannel(int32_t index) override;
  Vector* GetChannelColor(Vector* out, int32_t index) override;
  int32_t GetRenderFlags() override;
  void GetMeanColors(float* out) override;
  void GetGlow(GlowParams* out) override;
  void GetFog(Vector* color, float* distance) override;
  // Shading of a hit (standard_material_shading.cpp); the textures are bound.
  void Displace(ShadingRecord* record) override;
  void Bump(ShadingRecord* record) override;
  // Colour, luminance, environment, lighting with the highlight, reflection,
  // transparency with refraction and Fresnel. color is left unclamped.
  void Shade(ShadingRecord* record) override;
  void GetTransparency(ShadingRecord* record) override;
  void GetGenlock(ShadingRecord* record) override;
  // Without the mean-colour stand-in of missing textures.
  void EvaluateChannels(Vector* texturePoint, Vector* footprint, Vector* sampleVector, float time,
                        int32_t wrapFlags, int32_t wantTransparency, int32_t wantColors,
                        Vector* color, Vector* luminance, Vector* transparency,
                        Vector* reflection) override;
  // The latest end of the used channels' picture sequences timed by area.
  void GetTextureAnimationEnd(Time* out) override;
  // Runs the material editor that the managers install; 0 without it.
  int32_t Edit(Document* document, void* window) override;
  // Color and Luminance without animation, in 24 bits; nothing when either
  // channel cannot be bound.
  Bitmap* BuildEditorTexture(int32_t width, int32_t height, const char* documentPath) override;

  Bitmap* GetPreview() const override { return preview_; }

  ColorChannel color;
  LuminanceChannel luminance;
  TransparencyChannel transparency;
  ReflectionChannel reflection;
  EnvironmentChannel environment;
  FogChannel fog;
  BumpChannel bumpChannel;
  GenlockChannel genlock;
  HighlightChannel highlight;
  HighlightColorChannel highlightColor;
  GlowChannel glow;
  DisplacementChannel displacement;
  // Whether each channel takes part; a new material uses only the colour.
  int32_t used[kChannelCount] = {};
  // The channels by index.
  MaterialChannel* channels[kChannelCount];
  // The glow radius of the frame being rendered; not stored.
  float glowRadiusNow = 0.0f;

 private:
  Bitmap* preview_ = nullptr;
};

// Binds the standard material to its id; 1, or 0 when the id is taken.
int32_t RegisterStandardMaterialType();
// A picture as a JPEG block (kept as read while its pixels are unchanged), or an
// empty block for none.
void WritePictureBlock(DataStream* stream, Bitmap* picture);
// Hands the material allocators to the built-in type table.
int32_t BindMaterialTypes();

// The material editor: (document, parent window, material) -> 1 when confirmed.
using MaterialSheetRunner = int32_t (*)(Document* document, void* window, Material* material);
// Installed by the managers with their material editor; null removes it. Answers
// the runner installed before.
MaterialSheetRunner SetMaterialSheetRunner(MaterialSheetRunner runner);

}  // namespace vorlan
