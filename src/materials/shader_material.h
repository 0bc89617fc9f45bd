#pragma once
// The material that hands the whole surface to one volume shader (type 5705): a
// built-in one named by a shader reference file, or a script. It keeps the file
// name, the shader's parameter values and the mean colours the shader last
// reported, so that it still renders, plainly, when the shader cannot be found.
#include <cstdint>

#include "materials/shaders/shader_interface.h"
#include "scene/material.h"

namespace vorlan {

class VolumeShaderResource;

// Binding results of a shader material besides those of the texture binding.
inline constexpr int32_t kShaderOtherParameters = -104;

class ShaderMaterial : public Material {
 public:
  static constexpr int32_t kFileNameLength = 256;
  static constexpr int32_t kPreviewSize = 64;

  ShaderMaterial() = default;
  // Frees the parameter values and the preview; a bound shader is given back.
  ~ShaderMaterial() override;

  // The name "New" and the 24-bit preview; 0 when the preview cannot be made.
  int32_t InitNew() override;
  int32_t GetType() override;
  int32_t IsRealMaterial() override;
  // Name, file, mean colours, a copy of the values and, without keepPreview, the
  // preview; 0 when the values cannot be copied.
  int32_t CopyTo(Material* destination, int32_t keepPreview) override;
  // The same file and the same parameters: both keys below 1, or both 1 or more
  // with equal counts and exactly equal values.
  int32_t Compare(Material* other) override;
  int32_t GetMatchKey(MaterialMatchKey* key) override;
  // Name, file, key, count, values, the preview as a picture block; level 1 adds
  // mean colour, mean reflection and mean transparency, in that order.
  void Write(DataStream* stream, RemapTable* table) override;
  // 0 when the values cannot be allocated; a count the chunk cannot hold sets
  // the stream error and leaves no values.
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t GetLevel() override;

  // The file under the material's name, at the front, unless it is listed.
  int32_t CollectTextureNames(MissingTextureList* list) override;
  // 0 bound (or nothing to bind), else -100, -101, -104, -105 or the loader's code.
  int32_t InitTextures(const char* documentPath, FrameTime* time, MissingTextureList* errors) override;
  void FreeTextures() override;

  // Forwarded to the bound shader; without one, or without the word, the plain
  // answers: mean colour lit by diffuse light, shadows, the mean transparency.
  int32_t GetRenderFlags() override;
  void GetMeanColors(float* out) override;
  void Displace(ShadingRecord* record) override;
  void Bump(ShadingRecord* record) override;
  void Shade(ShadingRecord* record) override;
  void GetTransparency(ShadingRecord* record) override;
  void GetGenlock(ShadingRecord* record) override;
  void GetGlow(GlowParams* out) override;
  // The shader's Auxiliary word; 0 without it.
  int32_t ReservedQuery(int32_t value) override;
  int32_t HasChannel(int32_t index) override;
  Vector* GetChannelColor(Vector* out, int32_t index) override;

  // Binds the shader and runs its parameter dialog; 1 when the user confirmed.
  // Message 6485 when the shader cannot be bound or has no dialog; values are
  // restored when the dialog answers 0.
  int32_t Edit(Document* document, void* window) override;

  Bitmap* GetPreview() const override { return preview_; }
  // Frees the values: count 0, key -1.
  void ClearData();

  char shaderFile[kFileNameLength] = {};
  ShaderData data;
  VolumeShaderResource* resource = nullptr;
  // Mean colour, mean transparency, mean reflection.
  float meanColors[9] = {};

 private:
  Bitmap* preview_ = nullptr;
};

// Hands the shader material's allocator to the built-in type table; 1, or 0
// when the id is taken.
int32_t BindShaderMaterialType();
// Registers it at once (tests and tools that start no program).
int32_t RegisterShaderMaterialType();

}  // namespace vorlan
