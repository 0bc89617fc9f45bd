#pragma once
// For tests that build scenes of materials and the texture tags that use them.
#include <cstdint>

#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan::testing {

// A standard material of the name, first in the document's list.
inline Material* AddMaterial(Document* document, const char* name) {
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  material->InitNew();
  material->SetName(name);
  document->InsertMaterial(material, nullptr, 0);
  return material;
}

inline void AddTexture(SceneObject* object, Material* material, int32_t projection) {
  if (TextureTagData* texture = object->AddTextureTag()) {
    texture->material = material;
    texture->projection = projection;
  }
}

}  // namespace vorlan::testing
