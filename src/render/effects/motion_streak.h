#pragma once
// Object motion blur: each sample of a moving object draws an antialiased
// streak of its colour into the shared accumulation buffer, from where it was
// at the reference time to where it will be.
#include <cstdint>

namespace vorlan {

struct RenderContext;
struct Vector;

// One pixel of the accumulation buffer: sums of strength x colour and of
// strength x 256.
struct MotionBlurEntry {
  uint16_t red = 0, green = 0, blue = 0, weight = 0;
};

// Entries are 8 bytes, one per picture pixel, rows after rows.
MotionBlurEntry ReadMotionBlurEntry(const uint8_t* buffer, int64_t index);
// Adds a contribution of strength m with colour components 0..255 in one
// atomic step, since streaks of several workers meet; dropped whole (0) when
// the weight would reach 64535.
int32_t AddMotionBlurContribution(uint8_t* buffer, int64_t index, double m, int32_t red, int32_t green,
                                  int32_t blue);

// Clips the segment to the rectangle (ends inclusive): vertical and horizontal
// segments are clamped, others moved along the line to the edges.
void ClipSegmentToRect(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1, int32_t left, int32_t top,
                       int32_t right, int32_t bottom);

// The streak of the context's current sample: element index and depth of its
// first hit, colour components 0..255.
void MotionStreak(RenderContext* context, int32_t element, float depth, const Vector& colour);

}  // namespace vorlan
