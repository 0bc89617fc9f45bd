#pragma once
// Material preview pictures: the sample scene (a sphere with the material before
// a striped wall and a background picture, one light) rendered through the
// renderer's preview entry, or the quick form that tints a once-rendered grey
// sphere with the material's mean colour. Also the switch that gives every
// standard material of the active document one texture filter.
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/material.h"

namespace vorlan {

class Bitmap;
class BitmapResource;
class Document;
class Thread;

inline constexpr int32_t kPreviewMaterialType = 999;
inline constexpr int32_t kPreviewBackgroundPicture = 191;

// Render-only materials of the preview scene; no channels, no textures to bind.
class PreviewColorMaterial : public RenderMaterial {
 public:
  int32_t GetType() override;
  int32_t HasChannel(int32_t index) override;
  int32_t GetRenderFlags() override;
  // The diffuse brightness in red (+ 0.1), green and blue 0.
  void Shade(ShadingRecord* record) override;
};

class PreviewStripeMaterial : public RenderMaterial {
 public:
  int32_t GetType() override;
  int32_t HasChannel(int32_t index) override;
  int32_t GetRenderFlags() override;
  // Diagonal stripes: 0.22 grey where floor((u + v) x 8) is odd, 0.74 where even.
  void Shade(ShadingRecord* record) override;
};

class PreviewPictureMaterial : public RenderMaterial {
 public:
  explicit PreviewPictureMaterial(const BitmapResource* picture) : picture_(picture) {}
  int32_t GetType() override;
  int32_t HasChannel(int32_t index) override;
  int32_t GetRenderFlags() override;
  // The background picture at (u, v), square filter, tiled.
  void Shade(ShadingRecord* record) override;

 private:
  const BitmapResource* picture_;
};

// The preview scene with the material (a clone) on the sphere, or the colour
// material without one, rendered size x size into the bitmap; 1 ok, 0 failure
// (the bitmap keeps what it held, or part of a render). A stop requested of the
// thread before the render gives 0.
int32_t RenderPreviewScene(Document* document, Thread* thread, Bitmap* bitmap, Material* material,
                           int32_t size);
int32_t RenderFullPreview(Document* document, Thread* thread, Bitmap* bitmap, Material* material,
                          int32_t size);
// The grey sphere of this size (rendered once per size) tinted with the colour.
int32_t RenderQuickPreview(Document* document, Thread* thread, Bitmap* bitmap, const Vector& color,
                           int32_t size);
// The background picture and the quick-preview pictures (once, at the end).
void FreeMaterialPreviewBitmaps();

// With bit 0x20 (filter MIP) or 0x40 (SAT) in the flags: every channel but
// Genlock and Displacement of every standard material of the active document.
void SetMaterialFilterModes(int32_t flags);

}  // namespace vorlan
