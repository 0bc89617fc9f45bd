#pragma once
// Per-picture values of the render lights and lens lights: what the
// illumination, the visible-light pass and the lens effects read.
#include <cstdint>

namespace vorlan {

struct RenderParams;
struct RenderSceneData;
struct SampleBox;
struct ViewMapping;

// Switches the automatic light off when a light of the illuminating range has
// a colour; derives every light's cone value and inverse matrix, the visible
// lights' volume values and sample rectangles (widening visibleRect), and the
// lens lights' screen places and glow boxes.
void PrepareLightsOf(RenderSceneData& scene, RenderParams* params, const ViewMapping& view, SampleBox* visibleRect);

}  // namespace vorlan
