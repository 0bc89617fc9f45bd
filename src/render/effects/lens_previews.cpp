/*
 * Builds a stand-alone LensLight, turns its flare elements and beam glows into sprites and draws
 * them into the bitmap with the same sprite calls as the rendered picture. The whole-flare path
 * counts the elements, allocates room for them, fills them and places them along the square's
 * diagonal. The single path centres one reflex or glow at a fixed size. Both paths use the
 * bitmap's smaller side as their unit of length and free their sprites before returning.
 */
#include "render/effects/lens_previews.h"

#include <algorithm>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "render/convert/render_light.h"
#include "render/effects/lens_sprites.h"
#include "scene/light_data.h"

namespace vorlan {
namespace {

// Where the light sits and how far its flare runs, in squares of side a.
constexpr float kLightPlace = 0.2f;
// A position p lands at 0.2 + 0.6 * p of the side: 0.2 for 0, 0.5 for 0.5 and 0.8 for 1.
constexpr float kFlareSpan = 0.6f;
constexpr float kSingleHalfSize = 0.4f;

// Null means either a count of zero or a failed allocation, so the caller has to look at the count
// to tell them apart.
template <class T>
T* AllocateCleared(int32_t count) {
  if (count <= 0) return nullptr;
  return static_cast<T*>(MemAllocArray(count, int32_t(sizeof(T)), kLensSpriteTag));
}

int32_t Side(const Bitmap* picture) { return std::min(picture->width, picture->height); }

// Unit axes and zeros elsewhere: the light needs an orientation but no place in a scene.
LensLight PreviewLight() {
  LensLight light{};
  light.matrix.v1 = Vector(1.0f, 0.0f, 0.0f);
  light.matrix.v2 = Vector(0.0f, 1.0f, 0.0f);
  light.matrix.v3 = Vector(0.0f, 0.0f, 1.0f);
  return light;
}

int32_t AddFlareSprites(const LensLight& light, const Vector& tint, float a, LensSprite* sprites, int32_t* count) {
  // Last pixel inside the square, passed as the right and bottom limit of each sprite.
  const int32_t edge = int32_t(a) - 1;
  for (int32_t i = 0; i < light.elementCount; ++i) {
    const LensElement& e = light.elements[i];
    const float place = kLightPlace * a + kFlareSpan * a * e.position;
    if (!AddLensSprite(&sprites[*count], count, place, place, a * e.size, a * e.size * e.ratio, 0, 0, edge, edge,
                       e.kind, tint.x * e.colour.x, tint.y * e.colour.y, tint.z * e.colour.z, nullptr)) {
      return 0;
    }
  }
  for (int32_t i = 0; i < light.glowCount; ++i) {
    const render::LensGlow& g = light.glows[i];
    if (!AddLensSprite(&sprites[*count], count, kLightPlace * a, kLightPlace * a, a * g.size, a * g.size * g.ratio, 0,
                       0, edge, edge, kBeamGlowKind, tint.x * g.colour.x, tint.y * g.colour.y, tint.z * g.colour.z,
                       &g)) {
      return 0;
    }
  }
  return 1;
}

}  // namespace

int32_t RenderFlarePreview(Thread* thread, Bitmap* picture, int32_t flag, const LightData* data) {
  if (!picture || !data) return 1;
  const int32_t a = Side(picture);
  LensLight light = PreviewLight();
  // Sets only the numbers needed for the allocations; FillLensElements writes the entries once the
  // arrays exist.
  CountLensElements(data, &light);
  // Cleared before the early returns below, so a light without flare leaves a black picture and
  // not the previous one.
  picture->Clear(0, 0, 0);
  const int32_t total = light.elementCount + light.glowCount;
  if (total <= 0 || a <= 0) return 1;
  auto* sprites = static_cast<LensSprite*>(MemAllocRaw(total * int32_t(sizeof(LensSprite)), kLensSpriteTag));
  if (!sprites) return 1;
  Vector tint(1.0f, 1.0f, 1.0f);
  if (data->use_light_parameters && flag == 0) {
    tint = Vector(data->color.x * data->strength, data->color.y * data->strength, data->color.z * data->strength);
  }
  light.elements = AllocateCleared<LensElement>(light.elementCount);
  light.glows = AllocateCleared<render::LensGlow>(light.glowCount);
  int32_t result = 1;
  int32_t count = 0;
  // A null array is a failure only where its count is above zero. Control still runs on to the
  // releases below, and the result stays 1.
  if ((light.elementCount > 0 && !light.elements) || (light.glowCount > 0 && !light.glows)) {
    // Too little memory: nothing drawn.
  } else {
    FillLensElements(data, &light);
    if (AddFlareSprites(light, tint, float(a), sprites, &count)) {
      DrawLensSprites(picture, 0, sprites, count, thread, 0, 0, a, a, 0);
    } else {
      result = 0;
    }
  }
  FreeLensSprites(&sprites, count);
  MemFreePtr(&light.elements);
  MemFreePtr(&light.glows);
  return result;
}

int32_t RenderLensPreview(Thread* thread, Bitmap* picture, const LensReflex* reflex, const LensBeam* beam) {
  if (!picture) return 1;
  const float a = float(Side(picture));
  const int32_t edge = int32_t(a) - 1;
  auto* sprites = static_cast<LensSprite*>(MemAllocRaw(int32_t(sizeof(LensSprite)), kLensSpriteTag));
  if (!sprites) return 1;
  int32_t count = 0;
  int32_t added = 1;
  // Declared outside the branch because the sprite is given its address and is drawn after the
  // branch has ended.
  render::LensGlow glow{};
  if (reflex) {
    // The brightest component just below 1, so that a dark reflex still shows.
    const float m = std::max({reflex->color.x, reflex->color.y, reflex->color.z}) + 0.01f;
    // A grey of 0.2 becomes 0.2 / 0.21, about 0.95, while pure black stays black. The reflex's own
    // position and size are not used.
    const Vector c = m != 0.0f ? Vector(reflex->color.x / m, reflex->color.y / m, reflex->color.z / m) : Vector();
    added = AddLensSprite(sprites, &count, 0.5f * a, 0.5f * a, kSingleHalfSize * a, kSingleHalfSize * a, 0, 0, edge,
                          edge, ReflexSpriteKind(reflex->type), c.x, c.y, c.z, nullptr);
  } else if (beam) {
    glow.randomAngles = beam->random_distribution ? 1 : 0;
    glow.randomLengths = beam->random_length ? 1 : 0;
    glow.tapered = beam->star_like ? 1 : 0;
    glow.beamCount = beam->beams;
    glow.groups = beam->breaks;
    // The names shift here: the beam's width becomes the gap between groups, and its thickness
    // becomes the glow's width.
    glow.gap = beam->width;
    glow.width = beam->thickness;
    glow.rotation = beam->angle;
    added = AddLensSprite(sprites, &count, 0.5f * a, 0.5f * a, kSingleHalfSize * a, kSingleHalfSize * a, 0, 0, edge,
                          edge, kBeamGlowKind, 1.0f, 1.0f, 1.0f, &glow);
  }
  // When the sprite cannot be made the bitmap keeps its old contents. With neither reflex nor
  // beam, added is still 1 and the picture is just cleared.
  if (added) {
    picture->Clear(0, 0, 0);
    DrawLensSprites(picture, 0, sprites, count, thread, 0, 0, int32_t(a), int32_t(a), 0);
  }
  FreeLensSprites(&sprites, count);
  return added;
}

}  // namespace vorlan
