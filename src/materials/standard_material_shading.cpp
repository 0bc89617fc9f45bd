// The standard material's answers to the renderer for a hit. Every render worker
// calls them at once on the same material: they read the channels and the bound
// resources and write only into the record and the rays it points to.
#include <cmath>
#include <numbers>

#include "materials/resource_cache.h"
#include "materials/shading/bump_gradient.h"
#include "materials/shading/refraction.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "materials/standard_material.h"
#include "materials/texture_sampling.h"

namespace vorlan {
namespace {

// Stands in for a missing incoming ray: straight, in air.
const Ray kNoRay;

Vector Times(const Vector& a, const Vector& b) { return Vector(a.x * b.x, a.y * b.y, a.z * b.z); }

void AddScaled(Vector& sum, const Vector& v, float s) {
  sum.x += s * v.x;
  sum.y += s * v.y;
  sum.z += s * v.z;
}

// Each component to 0..1; NaN becomes 0.
Vector Clamped(const Vector& v) {
  return Vector(ClampChannelValue(v.x, 0.0f, 1.0f), ClampChannelValue(v.y, 0.0f, 1.0f),
                ClampChannelValue(v.z, 0.0f, 1.0f));
}

bool IsBlack(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

Vector ChannelColor(const MaterialChannel& c) {
  Vector color = c.col;
  color.Scale(c.col_s);
  return color;
}

// Adds tex_s x (the texture's sample, or its mean colour when it is missing). A
// picture sample with a filter other than MIP or SAT clears the record's
// footprint, so the order of the channels' samples matters.
void AddChannelTerm(MaterialChannel& c, ShadingRecord* r, Vector& sum) {
  if (!(c.tex_s > 0.0f)) return;
  Vector sample;
  if (!c.Sample(&sample, &r->uvw, &r->footprint, &r->textureNormal, r->time, r->layerFlags)) {
    if (!c.tex[0]) return;
    sample = c.meanColor;
  }
  AddScaled(sum, sample, c.tex_s);
}

// sum + colour x brightness + the channel's texture term, clamped.
Vector AddChannel(MaterialChannel& c, ShadingRecord* r, const Vector& sum) {
  Vector total = sum;
  total.Add(ChannelColor(c));
  AddChannelTerm(c, r, total);
  return Clamped(total);
}

// Longitude and latitude of a direction on the environment picture; 0 for a
// vertical (or not finite) direction.
int32_t EnvironmentCoordinates(double x, double y, double z, float* u, float* v) {
  const double l = std::sqrt(x * x + z * z);
  if (!(l > 0.0)) return 0;
  const double q = x / l;
  const double a = q >= 1.0 ? 0.0 : q <= -1.0 ? std::numbers::pi : std::acos(q);
  double uu = a / (2.0 * std::numbers::pi);
  if (z < 0.0) uu = 1.0 - uu;
  *u = float(uu);
  *v = float(0.5 - std::atan(y / l) / std::numbers::pi);
  return 1;
}

// The environment picture's colour seen along the mirror direction, into sample.
// The filtered path measures the footprint from the neighbour rays' mirror
// directions, taking u across the picture's seam where they straddle it.
int32_t SampleEnvironment(EnvironmentChannel& env, ShadingRecord* r, Vector* sample) {
  const bool filtered = r->footprints && r->reflectedRay &&
                        (env.inter == TEXTURE_MIP || env.inter == TEXTURE_SAT);
  float ua = 0.0f, va = 0.0f;
  Vector footprint;
  if (!filtered) {
    const DVector& d = (r->ray ? r->ray : &kNoRay)->direction;
    const Vector& n = r->bump_n;
    const double twice = 2.0 * (n.x * d.x + n.y * d.y + n.z * d.z);
    if (!EnvironmentCoordinates(d.x - twice * n.x, d.y - twice * n.y, d.z - twice * n.z, &ua, &va)) {
      return 0;
    }
  } else {
    const Ray& mirror = *r->reflectedRay;
    const DVector& d = mirror.direction;
    if (!EnvironmentCoordinates(d.x, d.y, d.z, &ua, &va)) return 0;
    float minU = ua, maxU = ua, minV = va, maxV = va;
    for (const Vector& n : mirror.neighbourDirections) {
      float ub = 0.0f, vb = 0.0f;
      if (!EnvironmentCoordinates(n.x, n.y, n.z, &ub, &vb)) continue;
      if (std::fabs(ub - ua) > 0.5f) ub += ub < ua ? 1.0f : -1.0f;
      minU = std::fmin(minU, ub);
      maxU = std::fmax(maxU, ub);
      minV = std::fmin(minV, vb);
      maxV = std::fmax(maxV, vb);
    }
    footprint = Vector((maxU - minU) * env.x_tiles * 0.5f, (maxV - minV) * env.y_tiles * 0.5f, 0.0f);
  }
  Vector at(ua * env.x_tiles, va * env.y_tiles, 0.0f);
  return env.Sample(sample, &at, &footprint, &r->textureNormal, r->time, r->layerFlags) ? 1 : 0;
}

// Sends the transmitted ray on through the surface: from the incoming ray's
// medium into the channel's index, or out into air when both are the same.
void Refract(const TransparencyChannel& channel, ShadingRecord* r, float ni) {
  Ray& out = *r->transmittedRay;
  double eta = 0.0;
  if (ni != channel.n) {
    eta = double(ni) / double(channel.n);
  } else if (ni != 1.0f) {
    out.mediumIndex = 1.0f;
    eta = ni;
  } else {
    return;
  }
  const Vector& n = r->bump_n;
  DVector normal;
  normal.Set(n.x, n.y, n.z);
  BendDirection(out.direction, normal, eta);
  if (!r->footprints) return;
  for (int32_t i = 0; i < 3; ++i) {
    BendDirection(out.neighbourDirections[i], r->neighbourNormals[i], float(eta));
  }
}

// Steps of Shade after the lighting: reflection, then transparency.
void ShadeReflection(StandardMaterial& m, ShadingRecord* r) {
  const Vector sum = r->mixReflection;
  if (!r->reflectionMode) {
    r->reflection = Vector();
  } else {
    r->reflection = m.used[CHANNEL_REFLECTION] ? AddChannel(m.reflection, r, sum) : sum;
  }
}

void ShadeTransparency(StandardMaterial& m, ShadingRecord* r) {
  r->transparency = Vector();
  const Vector sum = r->mixTransparency;
  if (!r->transparencyMode) return;
  const bool used = m.used[CHANNEL_TRANSPARENCY] != 0;
  if (!used && IsBlack(sum)) return;
  r->transparency = used ? AddChannel(m.transparency, r, sum) : Clamped(sum);
  const Ray& in = r->ray ? *r->ray : kNoRay;
  const float ni = in.mediumIndex;
  const TransparencyChannel& channel = m.transparency;
  if (r->transmittedRay) {
    r->transmittedRay->mediumIndex = channel.n;
    if (r->transparencyMode == 2) Refract(channel, r, ni);
  }
  if (!channel.fresnel || channel.n == ni || IsBlack(r->transparency)) return;
  const float f = float(Fresnel(in.direction, r->bump_n, ni, channel.n));
  if (r->reflectionMode) {
    Vector reflected = r->reflection;
    AddScaled(reflected, r->transparency, f);
    r->reflection = Clamped(reflected);
  }
  r->transparency.Scale(1.0f - f);
}

// The sample of a displacement or genlock texture: fixed blur and the mirror
// flag alone for layers flagged 6 and above.
Vector* SampleUnblurred(MaterialChannel& c, ShadingRecord* r, Vector* footprint, Vector* out) {
  const int32_t wrap = r->layerFlags >= 6 ? WRAP_MIRROR : r->layerFlags;
  return c.resource->Sample(out, &c.data, c.inter, 0.0f, 1.0f, &r->uvw, footprint,
                            &r->textureNormal, r->time, wrap);
}

}  // namespace

void StandardMaterial::Shade(ShadingRecord* record) {
  ShadingRecord* r = record;
  Vector col = r->mixColor, lum = r->mixLuminance;
  if (used[CHANNEL_COLOR]) col = AddChannel(color, r, col);
  if (used[CHANNEL_LUMINANCE]) lum = AddChannel(luminance, r, lum);
  Vector sample;
  if (environment.resource && environment.col_s > 0.0f && environment.tex_s > 0.0f &&
      SampleEnvironment(environment, r, &sample)) {
    AddScaled(lum, Times(sample, ChannelColor(environment)), environment.tex_s);
    lum = Clamped(lum);
  }

  Vector diffuse, specular;
  const RenderServices& services = GetRenderServices();
  if (!r->lighting) {
    r->color = col;
    r->color.Add(lum);
  } else if (!used[CHANNEL_HIGHLIGHT]) {
    services.ComputeIllumination.Call(r, &diffuse, &specular, 0.0f);
    r->color = Times(VectorAdd(diffuse, r->ambient, diffuse), col);
    r->color.Add(lum);
  } else {
    Vector hc(1.0f, 1.0f, 1.0f);
    if (used[CHANNEL_HIGHLIGHT_COLOR]) hc = AddChannel(highlightColor, r, Vector());
    services.ComputeIllumination.Call(r, &diffuse, &specular, 2.0f / (highlight.width + 0.01f));
    float k = highlight.height;
    if (highlight.shader == 1) {
      // Metal: the narrower the highlight, the more of the light it takes.
      diffuse.Scale(highlight.width);
      k *= 1.0f - highlight.width;
      hc = Times(hc, col);
    }
    r->color = Times(VectorAdd(diffuse, r->ambient, diffuse), col);
    r->color.Add(lum);
    AddScaled(r->color, Times(hc, specular), k);
  }

  ShadeReflection(*this, r);
  ShadeTransparency(*this, r);
}

void StandardMaterial::Bump(ShadingRecord* record) {
  if (!used[CHANNEL_BUMP] || !bumpChannel.resource || bumpChannel.bump == 0.0f) return;
  float gu = 0.0f, gv = 0.0f;
  BumpGradient(&bumpChannel, record, &gu, &gv);
  if (gu == 0.0f && gv == 0.0f) return;
  Vector tilt = record->bump_du;
  tilt.Scale(gu);
  AddScaled(tilt, record->bump_dv, gv);
  AddScaled(record->bump_n, tilt, -bumpChannel.bump);
}

void StandardMaterial::Displace(ShadingRecord* record) {
  if (!used[CHANNEL_DISPLACEMENT] || !displacement.resource) return;
  Vector footprint, s;
  SampleUnblurred(displacement, record, &footprint, &s);
  const float d = (s.x + s.y + s.z) * 0.33333333333333f;
  AddScaled(record->point, record->displacementDirection, d * displacement.strength * displacement.height);
}

void StandardMaterial::GetTransparency(ShadingRecord* record) {
  const Vector sum = record->mixTransparency;
  record->transparency = used[CHANNEL_TRANSPARENCY] ? AddChannel(transparency, record, sum) : sum;
}

void StandardMaterial::GetGenlock(ShadingRecord* record) {
  if (!genlock.resource) {
    record->gen_range.Fill(-1.0f);
    return;
  }
  Vector s;
  SampleUnblurred(genlock, record, &record->footprint, &s);
  VectorSub(record->gen_col, s, genlock.col);
  record->gen_range = genlock.delta;
}

void StandardMaterial::EvaluateChannels(Vector* texturePoint, Vector* footprint, Vector* sampleVector,
                                        float time, int32_t wrapFlags, int32_t wantTransparency,
                                        int32_t wantColors, Vector* colorSum, Vector* luminanceSum,
                                        Vector* transparencySum, Vector* reflectionSum) {
  if (!texturePoint || !footprint) return;
  auto add = [&](int32_t index, Vector* sum) {
    if (!sum || !used[index]) return;
    MaterialChannel& c = *channels[index];
    sum->Add(ChannelColor(c));
    Vector sample;
    if (c.tex_s > 0.0f && c.Sample(&sample, texturePoint, footprint, sampleVector, time, wrapFlags)) {
      AddScaled(*sum, sample, c.tex_s);
    }
    *sum = Clamped(*sum);
  };
  if (wantColors) {
    add(CHANNEL_COLOR, colorSum);
    add(CHANNEL_LUMINANCE, luminanceSum);
    add(CHANNEL_REFLECTION, reflectionSum);
  }
  if (wantTransparency) add(CHANNEL_TRANSPARENCY, transparencySum);
}

}  // namespace vorlan
