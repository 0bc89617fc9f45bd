#pragma once
// The job that renders one material's preview picture. Rendering the sample
// scene belongs to the preview renderer; until it exists a preview keeps the
// picture it was read with or made with.
#include <cstdint>

#include "platform/os/thread.h"

namespace vorlan {

class Bitmap;
class Document;
class Material;

class MaterialPreviewThread : public Thread {
 public:
  ~MaterialPreviewThread() override;
  void Init(int32_t quick, Document* document, Material* material, Bitmap* preview);
  int32_t Main() override;

 private:
  int32_t quick_ = 0;
  Document* document_ = nullptr;
  Material* material_ = nullptr;
  Bitmap* preview_ = nullptr;
};

// Renders the preview of a standard material in the calling thread; the scene's
// loaders reach it through SetMaterialPreviewRenderer.
void RenderMaterialPreview(int32_t quick, Document* document, Material* material);

}  // namespace vorlan
