#pragma once
// The Metal (8809) and Rust (8810) volume shaders: a reflective metal whose
// normal is roughened by fractal noise and whose highlight tints its own colour,
// and the same metal with patches of rust that neither reflect nor shine and
// carry the bump alone.
#include <cstdint>

#include "materials/shaders/pattern_module.h"

namespace vorlan {

inline constexpr int32_t kMetalShaderId = 8809;
inline constexpr int32_t kRustShaderId = 8810;
// Colour, bump, frequency, reflection, highlight.
inline constexpr int32_t kMetalShaderValues = 7;
// Metal colour, rust colour, rust amount, bump, frequency, reflection, highlight.
inline constexpr int32_t kRustShaderValues = 11;

int32_t RegisterMetalShader(VolumeShaderTable* table);
int32_t RegisterRustShader(VolumeShaderTable* table);
PatternDialogParts MakeMetalDialog();
PatternDialogParts MakeRustDialog();

// The octave budget both noise fields take from a footprint.
float MetalOctaves(const Vector& footprint);
// The roughness field M and the rust field R (rust where R >= 0) of a block.
float MetalRoughness(const float* metalValues, const Vector& p, float octaves);
float RustField(const float* rustValues, const Vector& p, float octaves);
// The rust colour K(R): the metal turning to rust as R grows from 0 to 0.5.
Vector RustColor(const float* rustValues, float r);
// The fields from the fractal noise sum N: M = (N + 1.22) / 2, R = N + 2.5 A - 1.03.
float RoughnessFromNoise(float noise);
float RustFromNoise(float noise, float amount);
// Lit metal: colour x light, brightened by the highlight, with its reflection.
void ShadeMetal(const Vector& color, const Vector& light, const Vector& specular, float reflection,
                Vector* outColor, Vector* outReflection);
// Lit rust field value r: rust takes K(r) x light and no reflection, bare
// metal the metal's treatment with the block's reflection.
void ShadeRust(const float* rustValues, float r, const Vector& light, const Vector& specular,
               Vector* outColor, Vector* outReflection);

}  // namespace vorlan
