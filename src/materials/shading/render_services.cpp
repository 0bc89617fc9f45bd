#include "materials/shading/render_services.h"

#include "platform/math/vector.h"

namespace vorlan {
namespace {

void WhiteIllumination(ShadingRecord*, Vector* diffuse, Vector* specular, float) {
  diffuse->Fill(1.0f);
  specular->Fill(0.0f);
}

void WhiteIlluminationAt(ShadingRecord* record, Vector* diffuse, Vector* specular, float exponent,
                         const Vector*, const Vector*, const Vector*, const Vector*, int32_t) {
  WhiteIllumination(record, diffuse, specular, exponent);
}

void WhiteLightAt(ShadingRecord*, Vector* color, const Vector*, int32_t) { color->Fill(1.0f); }

// Constant-initialized: workers read it without a guard, before and after main.
constinit RenderServices renderServices{
    .ComputeIllumination{&WhiteIllumination},
    .ComputeIlluminationAt{&WhiteIlluminationAt},
    .ComputeLightAt{&WhiteLightAt},
    .TessellateSphere{},
    .RenderPreviewDescription{},
};

}  // namespace

RenderServices& GetRenderServices() { return renderServices; }

// Setting null drops only the installed function; the default given at initialization stays and
// answers again.
void ResetRenderServices() {
  renderServices.ComputeIllumination.Set(nullptr);
  renderServices.ComputeIlluminationAt.Set(nullptr);
  renderServices.ComputeLightAt.Set(nullptr);
  renderServices.TessellateSphere.Set(nullptr);
  renderServices.RenderPreviewDescription.Set(nullptr);
}

}  // namespace vorlan
