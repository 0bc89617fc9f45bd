#pragma once
// The material editor: a property sheet of twelve channel pages over a
// working copy of a standard material, with one live preview that every page
// shows. OK copies the working copy back.
#include <cstdint>
#include <memory>

#include "managers/sheets/material_pages.h"
#include "materials/standard_material.h"
#include "platform/gui/property_sheet.h"

namespace vorlan {

class Document;
class Material;

class MaterialSheet {
 public:
  static constexpr int32_t kPreviewSize = 100;

  // Copies the material into the working copy; Ready() says whether that and
  // the preview picture worked.
  explicit MaterialSheet(Material* material);
  ~MaterialSheet();
  MaterialSheet(const MaterialSheet&) = delete;
  MaterialSheet& operator=(const MaterialSheet&) = delete;

  int32_t Ready() const { return ready_; }
  // Runs the sheet; with OK the working copy goes back into the material
  // (its preview kept) and 1 is answered.
  int32_t Run(DialogWindow* parent);
  MaterialPage* Page(int32_t number) const { return pages_[number].get(); }

  StandardMaterial working;
  Bitmap preview;
  ChannelSheetState state;
  PropertySheet sheet;

 private:
  Material* material_;
  std::unique_ptr<MaterialPage> pages_[StandardMaterial::kChannelCount];
  int32_t ready_ = 0;
};

// The runner StandardMaterial::Edit calls: (document, parent window, material).
int32_t RunMaterialSheet(Document* document, void* window, Material* material);

// Makes RunMaterialSheet the standard material's editor.
void InstallMaterialSheet();

}  // namespace vorlan
