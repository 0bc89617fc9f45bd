#include "managers/browser/browser_edits.h"

#include "platform/os/event_list.h"
#include "platform/os/file_type_hook.h"
#include "scene/documents/document.h"
#include "scene/files/file_loading.h"
#include "scene/material.h"

namespace vorlan {

namespace {

constexpr int32_t kTemporaryDocumentTag = 11;

}  // namespace

int32_t InsertFirstMaterialOfFile(Document* document, const char* path, FileTypeHook* hook, DialogWindow* window) {
  if (!document || !path || !hook) return 0;
  int32_t done = 0;
  auto* temporary = new (kTemporaryDocumentTag) Document();
  if (temporary && temporary->CreateDefaultCamera() && LoadThroughHook(path, hook, window, temporary, 1)) {
    if (Material* material = temporary->GetFirstMaterial()) {
      Material::Remove(material);
      document->InsertMaterial(material, nullptr, 0);
      PostEvent(DOCUMENT_CHANGED, 2, 0);
      done = 1;
    }
  }
  delete temporary;
  return done;
}

}  // namespace vorlan
