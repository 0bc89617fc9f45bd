// Making and freeing lens sprites and beam tables, and the sprite shapes.
#include "render/effects/lens_sprites.h"

#include <algorithm>
#include <cmath>

#include "platform/math/random.h"
#include "platform/os/memory.h"
#include "render/convert/render_light.h"

namespace vorlan {
namespace {

// Every frame and preview draws the same beams.
constexpr int32_t kBeamSeed = 1000;
// The degrees the beams are spread over: 7 even beams without groups lie 359.9 / 7 = 51.41 degrees
// apart.
constexpr double kBeamCircle = 359.9;
constexpr float kStreakHalfSize = 10000000.0f;
constexpr float kColourScale = 255.99f;
// Line numbers stay far inside the integer range, whatever the sprite size.
constexpr double kLineLimit = 1073741824.0;

// The clamp comes before the cast, since converting a double outside the integer range is
// undefined. AddLensSprite turns away values that are not a number before it calls this.
int32_t LineOf(double value) {
  return int32_t(std::clamp(value, -kLineLimit, kLineLimit));
}

float Disc2(float q) { return q < 0.1f ? 10.0f * q : 1.1f - q; }

// A level side at v = 0.523 with corners at u = -0.714 and 0.714, and a third corner at v =
// -0.714.
bool InTriangle(float u, float v) {
  return 1.4f * v <= 0.732f && 1.4f * v - 1.4f * 1.732f * std::fabs(u) >= -1.0f;
}

// The corners lie about 0.95 from the centre, two of them on v = 0. At |v| = 0.823 the half width
// is 0.95 - 0.475 = 0.475.
bool InHexagon(float u, float v) {
  return std::fabs(u) + 0.5773f * std::fabs(v) <= 0.95f && std::fabs(v) <= 0.823f;
}

bool InOctagon(float u, float v) {
  const float a = std::fabs(u), b = std::fabs(v);
  return a + 0.4143f * b <= 0.9f && b + 0.4143f * a <= 0.9f;
}

// z = 10 gives i = 10 and f = 0, so entry 11 is read with weight 0; the clamp keeps i + 1 inside
// the table.
float Falloff(const float* table, float z) {
  const int32_t i = std::clamp(int32_t(z), 0, kLensFalloffEntries - 2);
  const float f = z - float(i);
  return table[i] * (1.0f - f) + table[i + 1] * f;
}

}  // namespace

float LensRingProfile(float q) {
  if (q < 0.1f) return 10.0f * q;
  if (q < 0.2f) return 2.0f - 10.0f * q;
  return 0.0f;
}

void MakeLensFalloffTable(float* table) {
  table[0] = 0.0f;
  for (int32_t i = 1; i <= 10; ++i) table[i] = float(std::exp(0.4 * i - 4.0));
  table[11] = 1.0f;
}

float LensShapeIntensity(int32_t kind, float u, float v, const float* falloff) {
  const float q = 1.0f - u * u - v * v;
  // q runs from 1 at the centre to 0 at the rim. The negated test also answers 0 when q is not a
  // number.
  if (!(q >= 0.0f)) return 0.0f;
  switch (kind) {
    case 0: return LensRingProfile(q);
    case 1: return q < 0.1f ? 10.0f * q : q < 0.4f ? (0.4f - q) * 10.0f / 3.0f : 0.0f;
    case 2: return Disc2(q);
    case 3: return q < 0.2f ? 5.0f * q : 1.0f;
    case 4: return Falloff(falloff, 10.0f * q);
    case 5: return InTriangle(u, v) ? 1.0f : 0.0f;
    case 6: return InTriangle(u, v) ? Disc2(q) : 0.0f;
    case 7: return InHexagon(u, v) ? 1.0f : 0.0f;
    case 8: return InHexagon(u, v) ? Disc2(q) : 0.0f;
    case 9: return InOctagon(u, v) ? 1.0f : 0.0f;
    case 10: return InOctagon(u, v) ? Disc2(q) : 0.0f;
    case 14: return 0.37f * std::exp(1.0f - 30.0f * (1.0f - q));
    case 15: return q;
    case 16: {
      // s is the distance from the centre plus 0.1. The peak of about 1.0 lies at distance 0.1,
      // the centre has 0.81, and near the rim the value would turn negative without the max.
      const float s = std::sqrt(1.0f - q) + 0.1f;
      return std::max(0.0f, 15.0f * s * std::exp(-5.0f * s) - 0.1f);
    }
    case 17: {
      float t = 20.1f * q - 20.0f;
      // The exponent is positive only for q above 0.995; tripling it lifts the centre from e^0.1 =
      // 1.11 to e^0.3 = 1.35.
      if (t > 0.0f) t *= 3.0f;
      return std::exp(t);
    }
    default: return 0.0f;
  }
}

BeamTable* MakeBeamTable(const render::LensGlow* glow) {
  const int32_t n = glow->beamCount;
  const int32_t m = glow->groups;
  int32_t bytes = 0;
  if (n <= 0 || !MemArraySize(n, int32_t(sizeof(BeamTable)), &bytes)) return nullptr;
  auto* table = static_cast<BeamTable*>(MemAllocRaw(bytes, kLensSpriteTag));
  if (!table) return nullptr;
  Random random;
  random.Init(kBeamSeed);
  double range = kBeamCircle;
  double step = 0.0;
  if (m != 0) {
    range = (1.0 - double(glow->gap)) * kBeamCircle;
    step = range / m;
  }
  for (int32_t i = 0; i < n; ++i) {
    const double r = glow->randomAngles ? double(random.Get01()) : 0.0;
    double angle = glow->randomAngles ? range * r : range * i / n;
    if (m != 0 && step != 0.0) {
      // The squeezed angle is split into its group and the rest, and the group moves to its place
      // on the full circle. With 4 groups and a gap of 0.5 the step is 44.99, so 50 degrees
      // becomes 5.01 + 90 = 95.01.
      angle = std::fmod(angle, step) + std::floor(angle / step) * 360.0 / m;
    } else if (m != 0) {
      // No room within a group: every beam lies on its group's start angle.
      const double j = glow->randomAngles ? std::floor(m * r) : double(int64_t(i) * m / n);
      angle = j * 360.0 / m;
    }
    // Each beam draws its angle first and its length second from one sequence; another order would
    // change the beams of existing scenes.
    const float length = glow->randomLengths ? (random.Get01() + 1.0f) * 0.5f : 1.0f;
    const double radians = -angle * M_PI / 180.0;
    table[i] = BeamTable{length, float(std::cos(radians)), float(std::sin(radians))};
  }
  return table;
}

int32_t AddLensSprite(LensSprite* slot, int32_t* count, float x, float y, float halfWidth, float halfHeight,
                      int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom, int32_t kind,
                      float red, float green, float blue, const render::LensGlow* glow) {
  if (kind == 12) halfWidth = kStreakHalfSize;
  if (kind == 13) halfHeight = kStreakHalfSize;
  if (kind == 14 || kind == 16 || kind == 17) {
    halfWidth *= 2.0f;
    halfHeight *= 2.0f;
  }
  // Only exact black is skipped; negative colours still make a sprite.
  if (red == 0.0f && green == 0.0f && blue == 0.0f) return 1;
  // Written as negations so that a position or size that is not a number is skipped too.
  if (!(x + halfWidth >= float(clipLeft)) || !(x - halfWidth <= float(clipRight)) ||
      !(y + halfHeight >= float(clipTop)) || !(y - halfHeight <= float(clipBottom)) || !(halfWidth > 0.0f) ||
      !(halfHeight > 0.0f) || !std::isfinite(halfWidth) || !std::isfinite(halfHeight)) {
    return 1;
  }
  // Skipped here, because MakeBeamTable also answers null for no beams and that would look like a
  // lack of memory.
  if (glow && glow->beamCount <= 0) return 1;
  slot->firstLine = LineOf(double(y) - halfHeight - 2.0);
  slot->lastLine = LineOf(double(y) + halfHeight + 2.0);
  slot->x = x;
  slot->y = y;
  slot->halfWidth = halfWidth;
  slot->halfHeight = halfHeight;
  slot->colour[0] = red * kColourScale;
  slot->colour[1] = green * kColourScale;
  slot->colour[2] = blue * kColourScale;
  slot->kind = kind;
  slot->glow = glow;
  slot->beams = nullptr;
  if (glow) {
    slot->beams = MakeBeamTable(glow);
    // The slot is left filled but uncounted, so the next call can use it again.
    if (!slot->beams) return 0;
  }
  ++*count;
  return 1;
}

void FreeLensSprites(LensSprite** sprites, int32_t count) {
  if (!sprites || !*sprites) return;
  // Slots from count on are not visited, so a beam table must not be left in one.
  for (int32_t i = 0; i < count; ++i) MemFreePtr(&(*sprites)[i].beams);
  MemFreePtr(sprites);
}

}  // namespace vorlan
