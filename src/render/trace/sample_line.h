#pragma once
// One sample line of a render context turned into bytes, after its visibility
// buffer is filled: without antialiasing straight into the output picture and
// its channels, with it into the ring of sample rows that the downsampling
// reads. The Edge paths trace a pixel once per element it shows unless the
// pixel is an edge.
#include <cstdint>

namespace vorlan {

struct RenderContext;
struct Vector;

// Colours run 0..1 while tracing; bytes are this times the colour, dithered.
inline constexpr float kByteScale = 254.9f;

// Renders the context's current sample line (sampleY); returns early on a stop.
void RenderSampleLine(RenderContext* context, int32_t lensOcclusion);
// Whether the antialiasing kind's edge test compares each pixel row with the
// averages of the row above (the Edge & Colour kinds).
inline bool ComparesWithRowAbove(int32_t antialiasing) { return antialiasing == 2 || antialiasing == 3; }
// Zeroes the edge flags of the pixel row and every sample-cache entry.
void ClearSampleCaches(RenderContext* context);
// Colour (0..1) of a sample in the surface render modes: 1 when the mode made
// it, 0 when the sample must be traced. alpha receives 255 on what it marks.
int32_t ShadeSurfaceMode(RenderContext* context, Vector& colour, int32_t x, int32_t* elementSlot, int32_t* alpha);
// The foreground object at the current sample: 1 when it covers the sample fully.
int32_t ShadeForegroundObject(RenderContext* context, Vector& colour, Vector& transparency);
// The glow image's pixel: intensity, glow number, radius in pixels, strength.
void WriteGlowPixel(RenderContext* context, float depth, int32_t pixelX, int32_t pixelY, int32_t sampleX,
                    int32_t sampleY);

// Entry index of the dither matrix for a sample; box: the "1.0" kinds.
int32_t DitherIndex(int32_t x, int32_t y, int32_t oversampling, int32_t box);
// The dither threshold of an entry index (0..63): the matrix entry / 64.
float DitherThreshold(int32_t index);
// Truncated to a byte; a value that is not a number counts as 0.
uint8_t ToByte(float value);
// 0 for a depth the camera's depth of field leaves sharp, 255 for fully blurred.
uint8_t DepthByte(float z, float front, float sharp, float rear, int32_t mode);
// a / b of a material's glow, limited to 0..1, as a byte.
uint8_t GlowIntensityByte(float a, float b);

}  // namespace vorlan
