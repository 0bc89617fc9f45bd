/*
 * Lets the relief map code read a picture through a material channel. ChannelReliefTexture owns
 * the channel and passes size and colour queries on to it; BindReliefTexture fills one and hands
 * it to the caller, who deletes it, and InstallReliefTexture registers that function with the
 * relief map services.
 */
#include "materials/relief_texture.h"

#include <new>

#include "geometry/primitives/relief_map.h"
#include "materials/bitmap_resource.h"
#include "materials/material_channel.h"
#include "materials/resource_cache.h"
#include "materials/texture_binding.h"
#include "platform/os/text.h"

namespace vorlan {

namespace {

class ChannelReliefTexture : public ReliefTexture {
 public:
  ~ChannelReliefTexture() override { channel.FreeTexture(); }

  int32_t GetPictureSize(int32_t* width, int32_t* height) override {
    // The type is checked before the cast, since only a bitmap resource has the width and height
    // read here.
    if (!channel.resource || channel.resource->GetType() != RESOURCE_BITMAP) return 0;
    const auto* picture = static_cast<const BitmapResource*>(channel.resource);
    *width = picture->width;
    *height = picture->height;
    return 1;
  }

  Vector Sample(float u, float v) override {
    Vector colour, uvw(u, v, 0.0f), footprint, further;
    if (!channel.Sample(&colour, &uvw, &footprint, &further, 0.0f, 0)) return Vector();
    return colour;
  }

  MaterialChannel channel;
};

}  // namespace

int32_t BindReliefTexture(const char* documentPath, const char* path, ReliefTexture** out) {
  *out = nullptr;
  auto* texture = new (std::nothrow) ChannelReliefTexture;
  if (!texture) return TEXTURE_NO_MEMORY;
  StrCopyBounded(texture->channel.tex, path, kTextureNameLength);
  const int32_t error = texture->channel.InitTexture(documentPath, nullptr);
  // A bound result without a resource counts as not found, so success always comes with something
  // to sample.
  if (error != TEXTURE_BOUND || !texture->channel.resource) {
    delete texture;
    return error != TEXTURE_BOUND ? error : TEXTURE_NOT_FOUND;
  }
  *out = texture;
  return TEXTURE_BOUND;
}

void InstallReliefTexture() {
  GetReliefMapServices().bindTexture.Set(&BindReliefTexture);
}

}  // namespace vorlan
