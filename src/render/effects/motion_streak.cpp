/*
 * Turns the motion of an object or the sky at one sample into a streak in the motion blur buffer.
 * MotionStreak projects the sample's point before and after the motion, clips the segment to the
 * picture and draws it through a coverage table, or adds to a single pixel when no line is left.
 * An entry holds three colour sums and a weight in one 64-bit word, so threads can add to the same
 * pixel without a lock.
 */
#include "render/effects/motion_streak.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"

namespace vorlan {
namespace {

// A contribution is dropped whole once the weight would reach this.
constexpr int32_t kWeightLimit = 64535;
// The sky's streaks start this far away.
constexpr float kSkyDistance = 10000000.0f;

uint64_t PackEntry(const MotionBlurEntry& e) {
  return uint64_t(e.red) | uint64_t(e.green) << 16 | uint64_t(e.blue) << 32 | uint64_t(e.weight) << 48;
}

MotionBlurEntry UnpackEntry(uint64_t word) {
  MotionBlurEntry e;
  e.red = uint16_t(word);
  e.green = uint16_t(word >> 16);
  e.blue = uint16_t(word >> 32);
  e.weight = uint16_t(word >> 48);
  return e;
}

// An entry takes eight bytes, and the atomic access needs the buffer aligned for a 64-bit word.
uint64_t* EntryWord(uint8_t* buffer, int64_t index) { return reinterpret_cast<uint64_t*>(buffer) + index; }

// A component is at most 255 while the weight uses 256, so a colour sum cannot outgrow its weight:
// strength 0.5 and red 200 add 100 against a weight of 128.
int32_t Scaled(double m, int32_t component) { return int32_t(m * std::clamp(component, 0, 255)); }

// A colour component truncated to 0..255; what is not a number counts as 0.
int32_t Component(float value) { return value > 0.0f ? int32_t(std::min(value, 255.0f)) : 0; }

// Which coverage table and intensity a streak of half length l draws with.
void PickTable(double l, int32_t element, int32_t* table, double* intensity) {
  struct Band {
    double below;
    int32_t table;
    double factor;
  };
  // The 1.4 table (index 3) is built but never picked.
  static constexpr Band kBands[] = {
      {3.0, 0, 1.0}, {4.0, 1, 0.92}, {5.0, 2, 0.86}, {6.0, 4, 0.73}, {7.0, 5, 0.66},
      {8.0, 6, 0.6}, {9.0, 7, 0.53}, {10.0, 8, 0.47},
  };
  // Short object streaks fade in with their length, where 1 / l would grow beyond 1.
  if (element != 0 && l < 1.0) {
    *table = 0;
    *intensity = l;
    return;
  }
  *table = 9;
  *intensity = 0.4 / l;
  for (const Band& band : kBands) {
    // The sky takes the first band at any length. An object streak of half length 3.5 takes table
    // 1 with 0.92 / 3.5 = 0.26, and one of 10 or more keeps table 9.
    if (element == 0 || l < band.below) {
      *table = band.table;
      *intensity = band.factor / l;
      return;
    }
  }
}

}  // namespace

MotionBlurEntry ReadMotionBlurEntry(const uint8_t* buffer, int64_t index) {
  // The cast only serves atomic_ref, which needs a mutable word; nothing is written.
  return UnpackEntry(std::atomic_ref<uint64_t>(*EntryWord(const_cast<uint8_t*>(buffer), index)).load());
}

int32_t AddMotionBlurContribution(uint8_t* buffer, int64_t index, double m, int32_t red, int32_t green,
                                  int32_t blue) {
  // The negated test also drops a strength that is not a number, and the upper bound keeps the
  // casts below in range.
  if (!(m > 0.0) || m > double(kWeightLimit)) return 0;
  const int32_t weight = int32_t(m * 256.0);
  const int32_t r = Scaled(m, red), g = Scaled(m, green), b = Scaled(m, blue);
  std::atomic_ref<uint64_t> word(*EntryWord(buffer, index));
  uint64_t old = word.load(std::memory_order_relaxed);
  for (;;) {
    MotionBlurEntry e = UnpackEntry(old);
    // Dropping the whole contribution keeps colours and weight in step; cutting off one sum would
    // shift the colour.
    if (int32_t(e.weight) + weight >= kWeightLimit) return 0;
    // The sums stay below the weight, so they fit as well.
    e.red = uint16_t(std::min(e.red + r, 65535));
    e.green = uint16_t(std::min(e.green + g, 65535));
    e.blue = uint16_t(std::min(e.blue + b, 65535));
    e.weight = uint16_t(e.weight + weight);
    // On failure old receives the word's current value, so the next round adds to what another
    // thread has just stored.
    if (word.compare_exchange_weak(old, PackEntry(e), std::memory_order_relaxed)) return 1;
  }
}

// Moves each end outside the rectangle along the line to the edge, columns first and then rows. A
// segment wholly to one side is not rejected: (-10, 0) to (-5, 5) with left = 0 becomes the point
// (0, 10).
void ClipSegmentToRect(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1, int32_t left, int32_t top,
                       int32_t right, int32_t bottom) {
  if (*x0 == *x1) {
    *y0 = std::clamp(*y0, top, bottom);
    *y1 = std::clamp(*y1, top, bottom);
    return;
  }
  if (*y0 == *y1) {
    *x0 = std::clamp(*x0, left, right);
    *x1 = std::clamp(*x1, left, right);
    return;
  }
  // 64 bits, because a steep line followed to a column can leave the 32-bit range before the rows
  // are clipped.
  int64_t ax = *x0, ay = *y0, bx = *x1, by = *y1;
  // An end moves along the line to the edge it lies beyond.
  auto toX = [&](int64_t* x, int64_t* y, int64_t edge) {
    *y = int64_t(double(ay) + double(by - ay) * double(edge - ax) / double(bx - ax));
    *x = edge;
  };
  auto toY = [&](int64_t* x, int64_t* y, int64_t edge) {
    *x = int64_t(double(ax) + double(bx - ax) * double(edge - ay) / double(by - ay));
    *y = edge;
  };
  int64_t nx0 = ax, ny0 = ay, nx1 = bx, ny1 = by;
  if (nx0 < left || nx0 > right) toX(&nx0, &ny0, nx0 < left ? left : right);
  if (nx1 < left || nx1 > right) toX(&nx1, &ny1, nx1 < left ? left : right);
  // toY reads these ends by reference, so the row pass follows the line between the ends already
  // moved.
  ax = nx0, ay = ny0, bx = nx1, by = ny1;
  if (ay == by) {
    // Truncation made the rest horizontal: no line to follow to the rows.
    ny0 = ny1 = std::clamp<int64_t>(ay, top, bottom);
  } else {
    if (ny0 < top || ny0 > bottom) toY(&nx0, &ny0, ny0 < top ? top : bottom);
    if (ny1 < top || ny1 > bottom) toY(&nx1, &ny1, ny1 < top ? top : bottom);
  }
  *x0 = int32_t(nx0);
  *y0 = int32_t(ny0);
  *x1 = int32_t(nx1);
  *y1 = int32_t(ny1);
}

void MotionStreak(RenderContext* context, int32_t element, float depth, const Vector& colour) {
  RenderContext& c = *context;
  CameraProjection* projection = c.projection;
  if (!projection || !c.motionBlurBuffer) return;
  RenderObject* object = nullptr;
  float distance = depth;
  if (element == 0) {
    if (!c.scene.sky || !(c.scene.sky->motionBlur > 0.0f)) return;
    object = c.scene.sky;
    distance = kSkyDistance;
  } else {
    object = c.elementTable ? c.elementTable[element] : nullptr;
    if (!object || !(object->motionBlur > 0.0f)) return;
  }
  const float x = float(c.sampleX), y = float(c.sampleY);
  Vector camera, world, moved, then, screen;
  projection->ScreenToCamera(camera, x, y, distance);
  projection->CameraToWorld(world, camera.x, camera.y, camera.z);
  MatrixMulVector(moved, object->motionMatrix, world);
  projection->WorldToCamera(then, moved.x, moved.y, moved.z);
  // A reference point behind the camera plane is mirrored in front of it.
  if (projection->clipFlag && then.z < camera.z) {
    then = Vector(2.0f * camera.x - then.x, 2.0f * camera.y - then.y, 2.0f * camera.z - then.z);
  }
  projection->CameraToScreen(screen, then.x, then.y, then.z);

  const int32_t g = std::max(c.params.oversampling, 1);
  // The 2 halves the motion, as the streak runs both ways from the pixel, and g turns samples into
  // pixels. With both strengths 1 and g = 2, a motion of 40 samples gives 10 pixels each way.
  const double k = double(c.params.objectBlurStrength) * object->motionBlur / (2.0 * g);
  double hx = k * (double(screen.x) - x), hy = k * (double(screen.y) - y);
  // Such values would make the integer casts below undefined.
  if (!std::isfinite(hx) || !std::isfinite(hy)) return;
  if (std::fabs(hx) < 0.001 && std::fabs(hy) < 0.001) return;
  const int32_t limit = (c.params.width + c.params.height) / 6;
  const double along = std::fabs(hx) + std::fabs(hy);
  // Both parts shrink alike, so the direction stays. At 640 by 480 the limit is 186: (300, 72)
  // adds up to 372 and becomes (150, 36).
  if (along > limit) {
    hx *= limit / along;
    hy *= limit / along;
  }

  const int32_t kind = c.params.antialiasing;
  const double centre = kind >= 1 && kind <= 3 ? (g == 2 ? 1.0 : 1.115) : 0.5;
  const int32_t px = c.sampleX / g, py = c.sampleY / g;
  int32_t x0 = int32_t(px + centre - hx), y0 = int32_t(py + centre - hy);
  int32_t x1 = int32_t(px + centre + hx), y1 = int32_t(py + centre + hy);
  ClipSegmentToRect(&x0, &y0, &x1, &y1, 0, 0, c.params.width - 1, c.params.height - 1);
  const int32_t red = Component(colour.x), green = Component(colour.y), blue = Component(colour.z);
  const double l = std::sqrt(hx * hx + hy * hy);
  if (x0 == x1 && y0 == y1) {
    // px and py come from the sample, not from the clipped ends, so they are checked before they
    // index the buffer.
    if (px >= 0 && py >= 0 && px < c.params.width && py < c.params.height) {
      AddMotionBlurContribution(c.motionBlurBuffer, int64_t(py) * c.params.width + px, 10.0 * l, red, green, blue);
    }
    return;
  }
  int32_t table = 0;
  double intensity = 0.0;
  // Uses the length from before the clipping, so a streak cut by the picture's edge keeps its
  // intensity.
  PickTable(l, element, &table, &intensity);
  c.coverage[table].DrawLine(x0, y0, x1, y1, red, green, blue, float(intensity));
}

}  // namespace vorlan
