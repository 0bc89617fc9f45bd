/*
 * Reduces a material's channels to the numbers of a Material node, and turns a node's specular
 * colour back into a highlight tint. Standard materials are read through their fields, other types
 * through HasChannel, and both then pass the same limits at the end. Values are rounded to the
 * file's decimals before they meet a limit, so the choice made here fits the text written.
 */
#include "vrml/vrml_material_values.h"

#include <algorithm>
#include <cmath>

#include "materials/standard_material.h"
#include "scene/material.h"

namespace vorlan {

namespace {

constexpr float kLeastAmbient = 0.2f;

float HsvValue(const Vector& c) { return std::max(c.x, std::max(c.y, c.z)); }

// As the writer's text gives it back.
float Written(float value, int32_t decimals) {
  const double scale = std::pow(10.0, decimals);
  // With 3 decimals 0.1004 becomes 100.4, rounds to 100 and comes back as 0.1; working in double
  // keeps float error out until the final cast.
  return float(std::round(double(value) * scale) / scale);
}

Vector Written(const Vector& v, int32_t decimals) {
  return Vector(Written(v.x, decimals), Written(v.y, decimals), Written(v.z, decimals));
}

}  // namespace

VrmlMaterialValues VrmlMaterialValuesOf(Material* material, const VrmlMaterialLimits& limits,
                                        bool textured) {
  VrmlMaterialValues out;
  Vector environment, clear;
  bool environmentOn = false;
  if (material->GetType() == MATERIAL_STANDARD) {
    auto* m = static_cast<StandardMaterial*>(material);
    if (m->used[CHANNEL_COLOR]) {
      if (textured && m->color.tex[0])
        out.diffuse = m->color.col;
      else
        m->GetChannelColor(&out.diffuse, CHANNEL_COLOR);
    }
    if (m->used[CHANNEL_LUMINANCE]) m->GetChannelColor(&out.emissive, CHANNEL_LUMINANCE);
    if (m->used[CHANNEL_TRANSPARENCY]) m->GetChannelColor(&clear, CHANNEL_TRANSPARENCY);
    environmentOn = m->used[CHANNEL_ENVIRONMENT] != 0;
    if (environmentOn) m->GetChannelColor(&environment, CHANNEL_ENVIRONMENT);
    const float strength = Written(m->highlight.height, limits.decimals);
    // In VRML 1 a height of 0.1004 rounds to 0.1, is not above the least and gives no highlight.
    // In VRML 2 a height of 0.05 passes the least of 0.01 and is raised to 0.1.
    if (m->used[CHANNEL_HIGHLIGHT] && strength > limits.leastShininess) {
      out.shininess = std::clamp(strength, limits.lowestShininess, limits.highestShininess);
      Vector tint(1.0f, 1.0f, 1.0f);
      if (m->used[CHANNEL_HIGHLIGHT_COLOR]) m->GetChannelColor(&tint, CHANNEL_HIGHLIGHT_COLOR);
      // Uses the clamped strength, not the height, so that SetVrmlHighlightColor gets the tint
      // back by dividing by the same shininess.
      out.specular = Vector(tint.x * out.shininess, tint.y * out.shininess, tint.z * out.shininess);
    }
  } else {
    // No highlight is taken from other material types, so shininess stays 0.
    if (material->HasChannel(CHANNEL_COLOR)) material->GetChannelColor(&out.diffuse, CHANNEL_COLOR);
    if (material->HasChannel(CHANNEL_LUMINANCE)) material->GetChannelColor(&out.emissive, CHANNEL_LUMINANCE);
    if (material->HasChannel(CHANNEL_TRANSPARENCY)) material->GetChannelColor(&clear, CHANNEL_TRANSPARENCY);
    environmentOn = material->HasChannel(CHANNEL_ENVIRONMENT) != 0;
    if (environmentOn) material->GetChannelColor(&environment, CHANNEL_ENVIRONMENT);
  }
  if (environmentOn) out.ambient = std::max(Written(HsvValue(environment), limits.decimals), kLeastAmbient);
  const float transparency = Written(HsvValue(clear), limits.decimals);
  if (transparency > limits.leastTransparency) out.transparency = transparency;
  // Rounded for the test only; a colour that is kept goes out unrounded.
  if (Vector::Length(Written(out.emissive, limits.decimals)) <= limits.leastGlow) out.emissive = Vector();
  return out;
}

void SetVrmlHighlightColor(StandardMaterial* material, const Vector& specular, float shininess) {
  // A specular part of 0.25 over a shininess of 0.5 gives 0.5, and 0.6 gives 1.2, limited to 1.
  // Zero shininess gives black instead of a division by zero.
  auto share = [shininess](float c) { return shininess > 0.0f ? std::clamp(c / shininess, 0.0f, 1.0f) : 0.0f; };
  material->used[CHANNEL_HIGHLIGHT_COLOR] = 1;
  material->highlightColor.col = Vector(share(specular.x), share(specular.y), share(specular.z));
  material->highlightColor.col_s = 1.0f;
}

}  // namespace vorlan
