#pragma once
// One of the twelve channels of a standard material: a colour with a brightness,
// an optional texture with a strength and a filter mode, parameters of a channel
// shader, a texture animation, and for some channels values of their own (the
// extra record). Each channel is stored as a chunk whose id is its type.
#include <cstdint>

#include "materials/shaders/shader_interface.h"
#include "materials/texture_sampling.h"
#include "platform/math/vector.h"
#include "scene/channel_record.h"
#include "scene/material.h"
#include "scene/time.h"

namespace vorlan {

class CachedResource;
class Material;
struct FrameTime;
struct UnitSettings;

inline constexpr int32_t kTextureNameLength = 256;
// Reals of a channel closer than this compare equal.
inline constexpr float kChannelTolerance = 0.0005f;

// Frames of a picture sequence or movie texture.
struct TextureAnimation {
  TextureAnimation();
  int32_t from = 0;
  int32_t to = 0;  // equal to from: no animation
  int32_t fps = 30;
  int32_t loops = 0;
  int32_t mode = 1;    // 0 exact frame, 1 exact second, 2 area
  int32_t timing = 0;  // 0 simple, 1 cyclic, 2 ping-pong
  Time start;
  Time end;
};

// The frame of the animation's picture sequence or movie at the time, within
// from..to; -1 without animation (from equal to to) or without a time.
int32_t TextureAnimationFrame(const FrameTime* time, const TextureAnimation* animation);

// Where a channel class keeps its extra values: the reals in value order with
// their clamps, and one flag stored before or after them.
struct ExtraReal {
  float* value;
  float low;
  float high;
};
struct ExtraLayout {
  static constexpr int32_t kMaxReals = 5;
  ExtraReal reals[kMaxReals] = {};
  int32_t realCount = 0;
  int32_t* flag = nullptr;
  int32_t flagIsLong = 0;  // else a bool
  int32_t flagFirst = 0;   // stored before the reals
};

class MaterialChannel : public ChannelRecord {
 public:
  MaterialChannel() = default;
  virtual ~MaterialChannel();
  MaterialChannel(const MaterialChannel&) = delete;
  MaterialChannel& operator=(const MaterialChannel&) = delete;

  int32_t GetType() const override;
  virtual int32_t IsChannel();
  virtual int32_t ReadExtra(DataStream* stream, int32_t level);
  virtual void GetExtraValues(float* out);
  virtual void SetExtraValues(const float* values);
  virtual int32_t GetExtraCount();
  virtual void WriteExtra(DataStream* stream) const;
  virtual int32_t CopyExtra(MaterialChannel* destination);
  virtual int32_t EqualExtra(MaterialChannel* other);

  // The stored record; level 1 adds the animation's rate and range.
  int32_t GetLevel() const override;
  int32_t Read(DataStream* stream, int32_t level) override;
  void Write(DataStream* stream) const override;

  // 8 plus the extra values: colour, brightness, texture strength, mean colour.
  int32_t GetValueCount();
  void GetValues(float* out);
  // Each value clamped: the common ones to 0..1, the extra ones to their ranges.
  void SetValues(const float* values);
  // Everything but the owner; 0 when the parameter values cannot be copied.
  int32_t CopyTo(MaterialChannel* destination);
  int32_t Equals(MaterialChannel* other);
  // For finding equal channels by hash: mixes what Equals compares exactly
  // into *exact and hands each value it compares within kChannelTolerance to
  // near (value, part: 0 an extra real, 1 to 3 the colour, 4 the texture
  // strength).
  template <class Near>
  void AddMatchParts(uint64_t* exact, Near&& near);
  // Frees the shader parameters: count 0, key -1.
  void ClearShaderData();

  // Binds the texture picture or channel shader for the time (null: no
  // animation) through the cache: 0, also with nothing to bind, or a binding code
  // (-100 no memory, -101 not found, -103 parameters of another shader, -105
  // neither a picture nor a channel shader, or the loader's own). Unbound after a
  // failure; a bound channel stays as it is.
  int32_t InitTexture(const char* documentPath, FrameTime* time);
  void FreeTexture();
  // Edits the parameters of a bound channel shader; 1 when accepted. A refused
  // edit leaves the parameters as they were.
  int32_t EditShader(int32_t fps, UnitSettings* units, void* window);
  // The bound texture's colour at uvw with the channel's filter; null when
  // nothing is bound.
  Vector* Sample(Vector* out, Vector* uvw, Vector* footprint, Vector* further, float time,
                 int32_t wrapFlags);

  ShaderData data;
  Vector col{1.0f, 1.0f, 1.0f};
  float col_s = 1.0f;
  char tex[kTextureNameLength] = {};
  float tex_s = 1.0f;
  float blurOffset = 0.0f;
  float blurScale = 1.0f;
  int32_t inter = TEXTURE_MIP;
  Vector meanColor{0.5f, 0.5f, 0.5f};
  TextureAnimation animation;
  Material* owner = nullptr;
  // Between InitTexture and FreeTexture; holds one lock on the cache entry.
  CachedResource* resource = nullptr;

 protected:
  // The base has no extra values.
  virtual ExtraLayout GetExtraLayout();
};

template <class Near>
void MaterialChannel::AddMatchParts(uint64_t* exact, Near&& near) {
  const bool keyed = data.key >= 1;
  uint64_t h = MixMatchHash(*exact, keyed ? 1 : 0);
  if (keyed) {
    h = MixMatchHash(h, uint64_t(uint32_t(data.count)));
    for (int32_t i = 0; data.values && i < data.count; ++i) h = MixMatchHash(h, MatchBits(data.values[i]));
  }
  const ExtraLayout extra = GetExtraLayout();
  h = MixMatchHash(h, uint64_t(extra.realCount));
  h = MixMatchHash(h, extra.flag ? 2 + uint64_t(uint32_t(*extra.flag)) : 0);
  for (int32_t i = 0; i < extra.realCount; ++i) near(*extra.reals[i].value, 0);
  near(col_s * col.x, 1);
  near(col_s * col.y, 2);
  near(col_s * col.z, 3);
  h = MatchText(h, tex);
  near(tex_s, 4);
  *exact = MixMatchHash(h, uint64_t(uint32_t(inter)));
}

// Clamps to low..high; a value not above low (NaN too) becomes low.
float ClampChannelValue(float value, float low, float high);

class ColorChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5900; }
};

class LuminanceChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5901; }
};

class TransparencyChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5902; }
  int32_t fresnel = 0;
  float n = 1.0f;  // refraction index

 protected:
  ExtraLayout GetExtraLayout() override;
};

class ReflectionChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5903; }
};

class EnvironmentChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5904; }
  float x_tiles = 1.0f;
  float y_tiles = 1.0f;

 protected:
  ExtraLayout GetExtraLayout() override;
};

class FogChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5905; }
  float distance = 1000.0f;

 protected:
  ExtraLayout GetExtraLayout() override;
};

class BumpChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5906; }
  float bump = 20.0f;

 protected:
  ExtraLayout GetExtraLayout() override;
};

class GenlockChannel : public MaterialChannel {
 public:
  GenlockChannel() { inter = TEXTURE_SQUARE; }
  int32_t GetType() const override { return 5907; }
  Vector delta{0.1f, 0.1f, 0.1f};  // dr, dg, db

 protected:
  ExtraLayout GetExtraLayout() override;
};

class HighlightChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5908; }
  float width = 0.3f;
  float height = 1.0f;
  int32_t shader = 0;  // 0 plastic, 1 metal

 protected:
  ExtraLayout GetExtraLayout() override;
};

class HighlightColorChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5909; }
};

class GlowChannel : public MaterialChannel {
 public:
  int32_t GetType() const override { return 5912; }
  float inner = 1.0f;
  float outer = 5.0f;
  float radius = 10.0f;
  float random = 0.0f;
  float frequency = 1.0f;
  int32_t usematcol = 1;

 protected:
  ExtraLayout GetExtraLayout() override;
};

class DisplacementChannel : public MaterialChannel {
 public:
  DisplacementChannel() { inter = TEXTURE_SQUARE; }
  int32_t GetType() const override { return 5911; }
  float strength = 1.0f;
  float height = 5.0f;  // the greatest height

 protected:
  ExtraLayout GetExtraLayout() override;
};

}  // namespace vorlan
