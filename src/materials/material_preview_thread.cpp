/*
 * Runs one preview job: Init stores the inputs and prepares the material, then Main picks the
 * quick or the full rendering, so Init must come before Start.
 */
#include "materials/material_preview_thread.h"

#include "materials/material_mean_color.h"
#include "materials/material_preview.h"
#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "scene/documents/document.h"

namespace vorlan {

MaterialPreviewThread::~MaterialPreviewThread() {
  // Called in this destructor, while the fields that Main reads still exist.
  End();
}

void MaterialPreviewThread::Init(int32_t quick, Document* document, Material* material, Bitmap* preview) {
  quick_ = quick;
  document_ = document;
  material_ = material;
  preview_ = preview;
  // Only the width is taken, so the picture is expected to be square.
  size_ = preview ? preview->width : 0;
  if (!material) return;
  material->FreeEditorTexture();
  if (!quick && material->GetType() == MATERIAL_SHADER) {
    // Binding the shader once refreshes its mean colours.
    if (material->InitTextures(document ? document->GetDirectory() : "", nullptr, nullptr) == 0) {
      Vector color;
      material->GetChannelColor(&color, 0);
      material->FreeTextures();
    }
  }
}

int32_t MaterialPreviewThread::Main() {
  if (!material_) return 0;
  if (quick_) {
    Vector color;
    MaterialMeanColor(&color, material_);
    RenderQuickPreview(document_, this, preview_, color, size_);
  } else {
    RenderFullPreview(document_, this, preview_, material_, size_);
  }
  return 0;
}

void RenderMaterialPreview(int32_t quick, Document* document, Material* material) {
  if (!material || !material->GetPreview()) return;
  MaterialPreviewThread job;
  job.Init(quick, document, material, material->GetPreview());
  // Runs in the calling thread, which lets the job live on the stack.
  job.Start(false, 0);
}

}  // namespace vorlan
