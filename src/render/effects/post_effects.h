#pragma once
// The effects that run on the finished picture of a render, on the first
// worker's context once every line is rendered: material glow, the object
// motion-blur composite, depth of field, lens effects and the image filter.
#include <cstdint>

namespace vorlan {

class Bitmap;
class DialogWindow;
class RenderImage;
class RenderProgress;
class Thread;
struct RenderContext;

// Memory tag of the post effects' row buffers.
inline constexpr int32_t kPostEffectTag = 758;
// Glow numbers are bytes of the glow image; number 0 means no glow.
inline constexpr int32_t kMaxGlowNumber = 254;

// One glowing material, by its glow number.
struct GlowTableEntry {
  float a = 0.0f;
  float b = 0.0f;
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t useGlowColour = 0;
};

struct GlowTable {
  int32_t count = 0;  // largest glow number + 1
  GlowTableEntry entries[kMaxGlowNumber + 1];
};

// What every post effect works with: the region and the field rows, the picture
// and its channels, and the working rows each effect allocates.
struct PostEffectRecord {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // region in picture pixels
  int32_t paneLeft = 0, paneTop = 0;       // added when writing into the picture
  int32_t fields = 0;
  int32_t firstRow = 0, lastRow = 0, rowStep = 1;
  float filmWidth = 0.0f;  // pixels
  float aspect = 1.0f;     // k: vertical over horizontal pixel scale
  Bitmap* picture = nullptr;
  int32_t alphaChannel = 0, depthChannel = 0;
  DialogWindow* window = nullptr;
  RenderProgress* progress = nullptr;
  Thread* breakThread = nullptr;

  // Glow: the image, the table, the spread radius R and the running-sum rows.
  RenderImage* glowImage = nullptr;
  const GlowTable* glowTable = nullptr;
  int32_t glowRadius = 0;
  int32_t ringRows = 0;
  int32_t* rowSums = nullptr;
  int32_t* ring = nullptr;
  // Depth of field: seven picture rows of the region.
  uint8_t* rows = nullptr;
  // Image filter: weights A and B (A + B = 10) and three picture rows.
  int32_t strength = 0, rest = 10;

  int32_t Width() const { return x2 - x1 + 1; }
  int32_t Height() const { return y2 - y1 + 1; }
  bool Stopped() const;
};

// 0 done (also when a stop cut it short), 1 not enough memory.
int32_t RunPostEffects(RenderContext* first, Thread* breakThread);

// The record of the context's region, picture and progress.
void FillPostEffectRecord(RenderContext* context, Thread* breakThread, PostEffectRecord* record);
// The glow table of the render's materials; 0 when none glows.
int32_t BuildGlowTable(RenderContext* context, GlowTable* table);
// Glow radius bytes above the cap lowered; the largest radius among glowing pixels.
int32_t CapGlowRadii(PostEffectRecord* record);
void RenderMaterialGlow(PostEffectRecord* record, DialogWindow* window);
void CompositeObjectMotionBlur(RenderContext* context, Thread* breakThread);
void RenderDepthOfField(PostEffectRecord* record);
// type 1 Soft, 2 Edges, 3 Medium.
void ApplyImageFilter(PostEffectRecord* record, int32_t type);
// The Medium filter on picture row line: only pixels that are a local extreme
// of brightness are softened. Rows hold region width x 3 bytes (red, green, blue).
void ApplyMediumFilter(PostEffectRecord* record, const uint8_t* previous, const uint8_t* current,
                       const uint8_t* next, int32_t line);

}  // namespace vorlan
