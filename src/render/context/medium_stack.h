#pragma once
// The media (volumes, fog) a ray travels through, innermost last. Each worker
// owns one; its entries come from the frame pool.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class RenderMaterial;
struct RenderObject;
struct TextureLayer;

struct MediumEntry {
  RenderMaterial* material;  // the texture layer's material
  TextureLayer* layer;
  RenderObject* owner;  // the object that owns the hit's textures
  Vector colour;
  Vector transmission;
  float visibility;  // of the object that was entered
};

struct MediumStack {
  // Room at the start of every picture.
  static constexpr int32_t kStartCapacity = 40;

  MediumEntry* entries = nullptr;
  int32_t depth = 0;
  int32_t capacity = 0;
};

}  // namespace vorlan
