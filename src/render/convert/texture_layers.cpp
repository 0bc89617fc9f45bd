#include "render/render_frame.h"

namespace vorlan {

// The texture layers come with the render lights and tables; until then every
// record renders untextured.
int32_t RenderFrame::MakeTextureLayers(SceneObject*, const Matrix&, TextureLayer** layers, int32_t* layerCount) {
  *layers = nullptr;
  *layerCount = 0;
  return 1;
}

}  // namespace vorlan
