#pragma once
// The colour the editor draws a material with.
namespace vorlan {

class Material;
struct Vector;

// Color, Luminance, Environment and Fog summed, each component clamped to 0..1;
// white without a material.
Vector* MaterialMeanColor(Vector* out, Material* material);

}  // namespace vorlan
