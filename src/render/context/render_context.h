#pragma once
// Everything one render worker needs for one picture. The first worker's
// context is built from the frame's scene data; the others copy it. Declared
// here with the scene block, the parameters and the default material; the
// camera projection, line buffers and the rest of the worker state join it.
#include <cstdint>

#include "render/materials/default_material.h"
#include "render/render_params.h"
#include "render/render_scene_data.h"

namespace vorlan {

struct RenderContext {
  RenderContext() = default;
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  // The first step of the build: adjusts the context's own scene block and
  // parameters (never the frame's) for the preparation that follows.
  void PrepareTables();

  // Copy of the frame's leading scene data; the arrays stay in the frame pool,
  // shared by every worker.
  RenderSceneData scene;
  // Copy of the frame's parameters, adjusted for this picture.
  RenderParams params;
  // Given to every texture layer without a material.
  DefaultMaterial defaultMaterial;
};

}  // namespace vorlan
