/*
 * Colours a point of a two-colour checkerboard by the square it falls in or, given a footprint in
 * both directions, by each colour's share of a box around it. The preview and the sample lookup
 * both end in CheckerboardColor, but only the lookup can ask for tiling. That function reads the
 * record again on each call and keeps no state between calls.
 */
#include "materials/shaders/checkerboard_shader.h"

#include <algorithm>
#include <cmath>

#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "materials/shaders/shader_interface.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

// The preview point-samples the untiled board.
Vector* PreviewColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                     float) {
  return CheckerboardColor(out, data, u, v, du, dv, false);
}

struct Checkerboard : TwoColourRecord {
  static constexpr int32_t kId = kCheckerboardShaderId;
  static constexpr ShaderDialogTable kDialog = {433, kFields, 4, 0};
  static constexpr bool kFlipV = true;
  static constexpr ChannelColorFunction Color = PreviewColor;
  static void Lookup(ShaderData* data, ChannelSample* s) {
    CheckerboardColor(&s->color, data, s->u, s->v, s->du, s->dv,
                      (s->flags & CHANNEL_SAMPLE_TILED) != 0);
  }
};

// One axis of the box in half-period units, the sample's own square 0 .. 0.5.
struct Span {
  float a, b;
};

// Untiled, a sample within one square of the border keeps its box on this side.
void KeepInside(Span* span, float t, float frequency) {
  // A zero frequency would divide by zero, so 1000 stands in for the width. At frequency 4 a
  // square is 0.125 wide, so t above 0.875 cuts the span at 0.5.
  const float square = frequency == 0.0f ? 1000.0f : 0.5f / frequency;
  if (t > 1.0f - square) {
    span->b = std::min(span->b, 0.5f);
  } else if (t < square) {
    span->a = std::max(span->a, 0.0f);
  }
}

}  // namespace

Vector* CheckerboardColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                          bool tiled) {
  float p[8];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector first(p[0], p[1], p[2]), second(p[3], p[4], p[5]);
  const float uFrequency = p[6], vFrequency = p[7];
  const float cu = u * uFrequency, cv = v * vFrequency;
  // Rounding down keeps negative coordinates periodic: -0.25 becomes 0.75, not -0.25.
  float fu = cu - std::floor(cu), fv = cv - std::floor(cv);
  const bool same = (fu >= 0.5f) == (fv >= 0.5f);
  if (du == 0.0f || dv == 0.0f) {
    *out = same ? first : second;
    FiniteOrBlack(out);
    return out;
  }
  if (fu >= 0.5f) fu -= 0.5f;
  if (fv >= 0.5f) fv -= 0.5f;
  // The cap of half a period lets the box reach at most one neighbour on each side, which the
  // strip subtraction below relies on.
  const float hu = std::min(du * uFrequency * 1.5f, 0.5f),
              hv = std::min(dv * vFrequency * 1.5f, 0.5f);
  Span su{fu - hu, fu + hu}, sv{fv - hv, fv + hv};
  float area = 4.0f * hu * hv;
  if (!tiled) {
    KeepInside(&su, u, uFrequency);
    KeepInside(&sv, v, vFrequency);
    area = (su.b - su.a) * (sv.b - sv.a);
  }
  const float divisor = area == 0.0f ? 1.0f : area;
  const float wu = std::min(su.b, 0.5f) - std::max(su.a, 0.0f);
  const float wv = std::min(sv.b, 0.5f) - std::max(sv.a, 0.0f);
  // Take away the strips on the four edge neighbours; the diagonal corners keep
  // the own colour.
  float own = area;
  if (su.b > 0.5f) own -= wv * (su.b - 0.5f);
  if (su.a < 0.0f) own += wv * su.a;
  if (sv.b > 0.5f) own -= wu * (sv.b - 0.5f);
  if (sv.a < 0.0f) own += wu * sv.a;
  // At frequency 1, u 0.98, v 0.25 and footprint 0.02, su is 0.45 .. 0.51 and the tiled share is
  // 0.003 / 0.0036, about 0.83. Untiled, su ends at 0.5 and the share is 1.
  const float f = own / divisor;
  *out = Mix(first, second, same ? 1.0f - f : f);
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterCheckerboardShader(ChannelShaderTable* table) {
  return RegisterModule<Checkerboard>(table);
}

}  // namespace vorlan
