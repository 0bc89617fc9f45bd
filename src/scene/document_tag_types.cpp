/*
 * Binds the display and texture tag types to the functions that allocate them. Texture is
 * registered last, and only after display succeeded, so finding it bound shows that both are in
 * place and the call can answer 1 at once.
 */
#include "scene/document_tag_types.h"

#include "platform/os/type_registry.h"
#include "scene/display_tag.h"
#include "scene/texture_tag.h"

namespace vorlan {

namespace {

Tag* AllocateDisplayTag() {
  return new (924014) DisplayTag();
}

Tag* AllocateTextureTag() {
  return new (924016) TextureTag();
}

}  // namespace

int32_t RegisterDocumentTagTypes() {
  TypeEntry* entry = nullptr;
  // A second start-up in the same process finds them bound already.
  if (TypeRegistry::Find(TAG_TEXTURE, &entry, TYPE_TAG) && entry && entry->pointer) return 1;
  if (!TypeRegistry::Register(TAG_DISPLAY, TYPE_TAG, 0,
                              reinterpret_cast<void*>(&AllocateDisplayTag)))
    return 0;
  return TypeRegistry::Register(TAG_TEXTURE, TYPE_TAG, 0,
                                reinterpret_cast<void*>(&AllocateTextureTag));
}

}  // namespace vorlan
