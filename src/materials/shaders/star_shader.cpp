/*
 * Colours a surface with stars scattered over a grid of cells, where lattice noise decides which
 * cells hold a star and where its centre lies. For each point StarColor visits the surrounding
 * cells, and InsideMeasure tells how deep the point lies in a spike. The spike's shape enters as a
 * cosine kept in value 10 of the block. DeriveStarSpikeCosine computes it from the points and both
 * radii, so it has to run again whenever one of these changes.
 */
#include "materials/shaders/star_shader.h"

#include <cmath>

#include "materials/noise/lattice_noise.h"
#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

using namespace dialog_ids::StarShaderDialog;

// Describes the module to the shared kit. The colours take values 0 to 2 and 3 to 5, the other
// fields 6 to 9; value 10 has no field because it is derived.
struct Star {
  static constexpr int32_t kId = kStarShaderId;
  static constexpr float kDefaults[kStarValues] = {1.0f, 1.0f,  1.0f,  0.0f, 0.0f, 0.0f,
                                                   7.0f, 0.03f, 0.08f, 4.0f, 0.0f};
  static constexpr ShaderField kFields[] = {
      ColorField(1385, 0, 1298),
      ColorField(1386, 3, 1029),
      WholeField(kPoints, 6, 4.0f, 12.0f, 4.0, 12.0),
      WithOkRange(PercentField(kInner, 7, kMaxReal), 0.0, double(kMaxReal)),
      WithOkRange(PercentField(kOuter, 8, kMaxReal), 0.0, double(kMaxReal)),
      WholeField(kStars, 9, 2.0f, 100.0f, 1.0, 100.0),
  };
  // The 6 must equal the number of entries in kFields.
  static constexpr ShaderDialogTable kDialog = {445, kFields, 6, 0};
  static constexpr bool kFlipV = true;
  static constexpr ChannelColorFunction Color = StarColor;
  static constexpr auto Init = ReadyInit;
  static constexpr auto Derive = DeriveStarSpikeCosine;
  using Dialog = DerivingShaderDialog<DeriveStarSpikeCosine, kPoints, kInner, kOuter, kStars>;
};

// Whole-number settings of a damaged block stay within what the dialog accepts.
float Points(float value) {
  // The lower bound also keeps the angle between spikes finite, as it is divided by this number.
  return Clamp(value, 4.0f, 12.0f);
}

float Stars(float value) {
  // At least 1, because the cell coordinates are divided by it.
  return Clamp(value, 1.0f, 100.0f);
}

// The direction of (dx, dy), 0 .. 2 pi.
float Direction(float dx, float dy) {
  // Avoids dividing by zero straight above or below the centre; the centre itself gets 3 pi / 2.
  if (dx == 0.0f) return dy > 0.0f ? 1.5707964f : 4.712389f;
  // The arctangent covers only the right half plane, so the left half is shifted by pi and
  // remaining negative angles by 2 pi: (-1, -1) gives 0.785 + 3.142 = 3.927.
  float alpha = std::atan(dy / dx);
  if (dx < 0.0f) alpha += 3.14159265359f;
  if (alpha < 0.0f) alpha += 6.28318530718f;
  return alpha;
}

// How far the point (dx, dy) from a star's centre lies inside the wedge of its
// nearest spike; positive inside.
float InsideMeasure(float dx, float dy, float points, float outer, float spikeCosine) {
  const float step = 2.0f * 3.14159265359f / points;
  const float alpha = Direction(dx, dy);
  const float m = std::fmod(alpha, step);
  float theta = alpha - m;
  // Rounds to the nearest spike axis. With 4 points the step is 1.571; an angle of 1.2 is past
  // half of that, so theta moves up from 0 to 1.571.
  if (m > 3.14159265359f / points) theta += step;
  const float c = std::cos(theta), s = std::sin(theta);
  const float ex = dx - outer * c, ey = dy - outer * s;
  // Compares the distance back from the tip along the axis with the distance to the tip times the
  // cosine of the spike's half angle. The result is 0 at the tip and outer * (1 - spikeCosine) at
  // the centre.
  return outer - (dx * c + dy * s) - std::sqrt(ex * ex + ey * ey) * spikeCosine;
}

}  // namespace

float StarSpikeCosine(float points, float inner, float outer) {
  // Half the angle between two spikes, the direction of the notch at the inner radius. The
  // arctangent below is the half angle at the tip; 7 points with radii 0.03 and 0.08 give a cosine
  // of about 0.971.
  const double phi = 3.141592653589793 / double(Points(points));
  const double a = double(inner), b = double(outer);
  return float(std::cos(std::atan(a * std::sin(phi) / (b - a * std::cos(phi)))));
}

void DeriveStarSpikeCosine(ShaderData* data) {
  // A missing or short block is left as it is.
  if (!data || !data->values || data->count < kStarValues) return;
  float* p = data->values;
  p[10] = StarSpikeCosine(p[6], p[7], p[8]);
}

Vector* StarColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                  float) {
  float p[kStarValues];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector background(p[0], p[1], p[2]), star(p[3], p[4], p[5]);
  // The inner radius is in the spike cosine.
  const float points = Points(p[6]), outer = p[8], stars = Stars(p[9]), spikeCosine = p[10];
  // The soft edge widens with the footprint. At footprint 0 it vanishes: each inside point is then
  // solid, and the division by edge below is not reached.
  const float edge = (du + dv) * 0.3f;
  Vector color = background;
  // Cell indices stay reals: a huge u x stars never meets an integer conversion.
  const float cu = std::floor(u * stars), cv = std::floor(v * stars);
  // Neighbouring cells count too, because a star can reach across its cell's border.
  for (int32_t i = -1; i <= 1; ++i) {
    for (int32_t j = -1; j <= 1; ++j) {
      const float x = cu + float(i), y = cv + float(j);
      // Leaves the cell empty when the noise exceeds 0.1. The noise depends on the cell alone, so
      // all points near a star agree that it exists.
      if ((LatticeNoise(3.0f * x - 9.5f, 7.5f + 7.0f * y, 0.0f) + 1.0f) / 2.0f > 0.55f) continue;
      // A centre may lie a tenth of a cell outside its cell.
      const float cx = (x - 0.1f + 0.6f * (LatticeNoise(x + 0.5f, y + 0.5f, 0.0f) + 1.0f)) / stars;
      // Sampled at another offset than cx, so the two coordinates vary independently.
      const float cy = (y - 0.1f + 0.6f * (LatticeNoise(x + 3.5f, y + 8.5f, 0.0f) + 1.0f)) / stars;
      const float inside = InsideMeasure(u - cx, v - cy, points, outer, spikeCosine);
      // Written as a negation so that a NaN measure is skipped as well.
      if (!(inside > 0.0f)) continue;
      // A solid hit ends the search and overrides soft edges gathered from earlier cells.
      if (inside > edge) {
        *out = star;
        FiniteOrBlack(out);
        return out;
      }
      // Runs from 0 at the outline to 1 at the solid part; the cubic below flattens both ends,
      // turning 0.25 into about 0.16.
      const float t = inside / edge;
      const Vector blend = Mix(background, star, (3.0f - 2.0f * t) * t * t);
      // Overlapping soft edges combine by the smaller component.
      if (blend.x < color.x) color.x = blend.x;
      if (blend.y < color.y) color.y = blend.y;
      if (blend.z < color.z) color.z = blend.z;
    }
  }
  *out = color;
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterStarShader(ChannelShaderTable* table) {
  return RegisterModule<Star>(table);
}

}  // namespace vorlan
