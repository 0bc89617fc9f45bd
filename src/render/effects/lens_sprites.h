#pragma once
// Lens flares as sprites: every reflex, glow disc, ring and beam glow of a lens
// light becomes one sprite in picture pixels, and all sprites are added to a
// picture line by line with ordered dithering. The render's lens pass and the
// light dialog's previews share them.
#include <cstdint>

namespace vorlan {

class Bitmap;
class Thread;

namespace render {
struct LensGlow;
}

// Memory tag of the sprites, beam tables and line buffers.
inline constexpr int32_t kLensSpriteTag = 7114;
inline constexpr int32_t kBeamGlowKind = 1000;
inline constexpr int32_t kLensFalloffEntries = 12;

// One beam of a beam glow: its length in half sizes and the direction.
struct BeamTable {
  float length;
  float cosine;
  float sine;
};

struct LensSprite {
  float colour[3];  // times 255.99
  int32_t kind;
  int32_t firstLine, lastLine;
  const render::LensGlow* glow;
  float x, y;
  float halfWidth, halfHeight;
  BeamTable* beams;  // glow->beamCount entries
};

// Fills the slot and counts it: 1 added or skipped, 0 when the beam table
// cannot be allocated (count unchanged).
int32_t AddLensSprite(LensSprite* slot, int32_t* count, float x, float y, float halfWidth, float halfHeight,
                      int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom, int32_t kind,
                      float red, float green, float blue, const render::LensGlow* glow);
// The glow's beams, the same for the same settings; null when memory is short
// or the glow has no beams.
BeamTable* MakeBeamTable(const render::LensGlow* glow);
// 1 done or stopped (the lines drawn so far stay), 0 without memory for the line buffers.
int32_t DrawLensSprites(Bitmap* picture, int32_t alphaChannel, LensSprite* sprites, int32_t count, Thread* thread,
                        int32_t xOffset, int32_t yOffset, int32_t width, int32_t height, int32_t fields);
// The beam tables, then the array.
void FreeLensSprites(LensSprite** sprites, int32_t count);

// T: 0, e^(0.4 i - 4) for i = 1 ... 10, and 1.
void MakeLensFalloffTable(float* table);
// The ring's profile over q = 1 - u^2 - v^2: a thin band just inside the edge.
float LensRingProfile(float q);
// The sprite's intensity at (u, v) of kinds 0 ... 17 but the streaks and the
// rainbow ring, with the falloff table.
float LensShapeIntensity(int32_t kind, float u, float v, const float* falloff);

}  // namespace vorlan
