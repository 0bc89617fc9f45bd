/*
 * Moves a scene file's first material into a document. If none can be taken, it returns before the
 * insertion and the event, so the document stays as it was.
 */
#include "managers/browser/browser_edits.h"

#include "platform/os/event_list.h"
#include "platform/os/file_type_hook.h"
#include "scene/documents/document.h"
#include "scene/files/file_loading.h"
#include "scene/material.h"

namespace vorlan {

int32_t InsertFirstMaterialOfFile(Document* document, const char* path, FileTypeHook* hook, DialogWindow* window) {
  if (!document) return 0;
  Material* material = TakeFirstMaterialOfFile(path, hook, window);
  if (!material) return 0;
  document->InsertMaterial(material, nullptr, 0);
  PostEvent(DOCUMENT_CHANGED, 2, 0);
  return 1;
}

}  // namespace vorlan
