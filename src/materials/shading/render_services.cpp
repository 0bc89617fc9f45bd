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

int32_t NoTessellation(RenderObject*, float, float, float, float, int32_t) { return 0; }

int32_t NoPreviewRender(const PreviewSceneDescription*, Thread*, Bitmap*) { return 0; }

RenderServices Defaults() {
  RenderServices table;
  table.ComputeIllumination = &WhiteIllumination;
  table.ComputeIlluminationAt = &WhiteIlluminationAt;
  table.ComputeLightAt = &WhiteLightAt;
  table.TessellateSphere = &NoTessellation;
  table.RenderPreviewDescription = &NoPreviewRender;
  return table;
}

RenderServices installed = Defaults();

template <typename Entry>
void Take(Entry& slot, Entry entry) {
  if (entry) slot = entry;
}

}  // namespace

const RenderServices& GetRenderServices() { return installed; }

void InstallRenderServices(const RenderServices& services) {
  Take(installed.ComputeIllumination, services.ComputeIllumination);
  Take(installed.ComputeIlluminationAt, services.ComputeIlluminationAt);
  Take(installed.ComputeLightAt, services.ComputeLightAt);
  Take(installed.TessellateSphere, services.TessellateSphere);
  Take(installed.RenderPreviewDescription, services.RenderPreviewDescription);
}

void ResetRenderServices() { installed = Defaults(); }

}  // namespace vorlan
