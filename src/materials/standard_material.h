#pragma once
// The material a user makes with "New Material" (type 5703): channels switched on
// or off, and a 64 x 64 preview picture.
#include <cstdint>

#include "scene/material.h"

namespace vorlan {

class Bitmap;

class StandardMaterial : public Material {
 public:
  static constexpr int32_t kChannelCount = 12;
  static constexpr int32_t kPreviewSize = 64;

  StandardMaterial();
  ~StandardMaterial() override;

  // The name "New" and the 24-bit preview; 0 when the preview cannot be made.
  int32_t InitNew() override;
  int32_t GetType() override;
  // Name, used flags and the preview picture.
  void CopyData(Material* destination, RemapTable* table) override;
  // The same type and the same used flags; names do not count.
  int32_t IsEqual(Material* other) override;

  Bitmap* GetPreview() const { return preview_; }

  // Whether each channel takes part; a new material uses only the colour.
  int32_t used[kChannelCount] = {};

 private:
  Bitmap* preview_ = nullptr;
};

// Binds the standard material to its id; 1, or 0 when the id is taken.
int32_t RegisterStandardMaterialType();

}  // namespace vorlan
