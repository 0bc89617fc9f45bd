#include "materials/material_preview_thread.h"

#include "materials/standard_material.h"

namespace vorlan {

MaterialPreviewThread::~MaterialPreviewThread() {
  End();
}

void MaterialPreviewThread::Init(int32_t quick, Document* document, Material* material, Bitmap* preview) {
  quick_ = quick;
  document_ = document;
  material_ = material;
  preview_ = preview;
}

int32_t MaterialPreviewThread::Main() {
  return 0;
}

void RenderMaterialPreview(int32_t quick, Document* document, Material* material) {
  if (!material || material->GetType() != MATERIAL_STANDARD) return;
  MaterialPreviewThread job;
  job.Init(quick, document, material, static_cast<StandardMaterial*>(material)->GetPreview());
  job.Start(false, 0);
}

}  // namespace vorlan
