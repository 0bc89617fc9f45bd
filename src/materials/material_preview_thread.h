#pragma once
// The job that renders one material's preview picture: quick (the tinted grey
// sphere) or full (the sample scene with the material). Callers run it on their
// own thread (Start without a thread); the material editor runs a derived one
// asynchronously.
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
  int32_t size_ = 0;
};

// Renders the preview of a material that has a preview picture, in the calling
// thread; the scene's loaders reach it through SetMaterialPreviewRenderer.
void RenderMaterialPreview(int32_t quick, Document* document, Material* material);

}  // namespace vorlan
