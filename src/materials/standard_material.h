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
  // Name, channels, used flags and the preview picture.
  void CopyData(Material* destination, RemapTable* table) override;
  // The same type, used flags and channels (used or not); names do not count.
  int32_t IsEqual(Material* other) override;
  // Name, used flags, the preview as a picture block; level 1 adds the blur
  // values of every channel.
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t GetLevel() override;
  int32_t GetChannelCount() override;
  ChannelRecord* GetChannel(int32_t index) override;

  // Every channel's values in index order (113 in all).
  int32_t GetValueCount();
  void GetValues(float* out);
  void SetValues(const float* values);

  Bitmap* GetPreview() const { return preview_; }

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

}  // namespace vorlan
