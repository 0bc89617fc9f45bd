/*
 * Binds the three file hooks and then both groups of tag types, answering one combined result.
 */
#include "scene/scene_types.h"

#include "scene/builtin_types.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document_file.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/own_files.h"

namespace vorlan {

int32_t BindSceneTypes() {
  const BuiltinBinding hooks[] = {
      {TYPE_FILEHOOK, kPreferencesFileHook, GetPreferencesFileHook()},
      {TYPE_FILEHOOK, kDocumentFileHook, GetDocumentFileHook()},
      {TYPE_FILEHOOK, kCatalogFileHook, GetCatalogFileHook()},
  };
  int32_t ok = BindBuiltinTypes(hooks, 3);
  // With &= a failed step does not stop the later ones, yet its 0 stays in ok.
  ok &= BindDataTagTypes();
  ok &= BindDocumentTagTypes();
  return ok;
}

}  // namespace vorlan
