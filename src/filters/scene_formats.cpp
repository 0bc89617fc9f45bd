/*
 * Keeps the table that ties each scene file format to its save, recognize and load functions, and
 * puts it into the type registry. The table has two parts: the first eight hooks go in through
 * RegisterFilterFileTypes or BindFilterTypes, the rest through RegisterSceneFormats, which also
 * registers the export name tag. BindFilterTypes hands over RegisterSceneFormats as a callback for
 * that second part. The registry is given addresses inside the table, so both see the same
 * records.
 */
#include "filters/scene_formats.h"

#include "filters/dem/dem_reader.h"
#include "filters/directx/directx_writer.h"
#include "filters/dxf/dxf_reader.h"
#include "filters/illustrator/illustrator_reader.h"
#include "filters/imagine/imagine_reader.h"
#include "filters/kit/export_names.h"
#include "filters/legacy/legacy_document_reader.h"
#include "filters/lightwave/lightwave_object_reader.h"
#include "filters/lightwave/lightwave_scene_reader.h"
#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "filters/wavefront/wavefront_reader.h"
#include "filters/wavefront/wavefront_writer.h"
#include "platform/os/type_registry.h"
#include "scene/builtin_types.h"
#include "scene/files/file_type_hook.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

// An argument left out stays a null pointer in the hook: the two VRML entries have no functions at
// all, and DirectX has only a save.
FileTypeHook SceneHook(FileTypeHook::SaveFn save = nullptr, FileTypeHook::RecognizeFn recognize = nullptr,
                       FileTypeHook::LoadFn load = nullptr) {
  FileTypeHook hook;
  hook.kind = FILE_KIND_SCENE;
  hook.Save = save;
  hook.Recognize = recognize;
  hook.Load = load;
  return hook;
}

struct FilterHook {
  int32_t id;
  FileTypeHook hook;
};

// In registration order: the hooks of the built-in table, then those of the
// scene formats.
FilterHook filterHooks[] = {
    {HOOK_LEGACY_DOCUMENT, SceneHook(nullptr, &RecognizeLegacyDocument, &LoadLegacyDocument)},
    {HOOK_LIGHTWAVE_SCENE, SceneHook(nullptr, &RecognizeLightwaveScene, &LoadLightwaveScene)},
    {HOOK_LIGHTWAVE_OBJECT, SceneHook(nullptr, &RecognizeLightwaveObject, &LoadLightwaveObject)},
    {HOOK_DXF, SceneHook(&SaveDxf, &RecognizeDxf, &LoadDxf)},
    {HOOK_IMAGINE, SceneHook(nullptr, &RecognizeImagine, &LoadImagine)},
    {HOOK_QUICKDRAW_3D, SceneHook(&SaveQuickDraw3D, &RecognizeQuickDraw3D, &LoadQuickDraw3D)},
    {HOOK_ILLUSTRATOR, SceneHook(nullptr, &RecognizeIllustrator, &LoadIllustrator)},
    {HOOK_DEM, SceneHook(nullptr, &RecognizeDem, &LoadDem)},
    {HOOK_3D_STUDIO, SceneHook(&SaveStudio3ds, &RecognizeStudio3ds, &LoadStudio3ds)},
    {HOOK_VRML1, SceneHook()},
    {HOOK_VRML2, SceneHook()},
    {HOOK_WAVEFRONT, SceneHook(&SaveWavefront, &RecognizeWavefront, &LoadWavefront)},
    {HOOK_DIRECTX, SceneHook(&SaveDirectX)},
};
// Splits the table by position: entries 0 to 7, up to HOOK_DEM, are the built-in part. A hook
// added or moved across that border needs this count changed with it.
constexpr int32_t kTableHookCount = 8;
constexpr int32_t kHookCount = int32_t(sizeof filterHooks / sizeof filterHooks[0]);

// Registering again in one process finds the same record bound already.
int32_t RegisterOnce(int32_t id, int32_t kind, void* pointer) {
  // Only the same pointer counts as already registered; an id bound to another record goes on to
  // Register, whose answer is returned.
  TypeEntry* entry = nullptr;
  if (TypeRegistry::Find(id, &entry, kind) && entry && entry->pointer == pointer) return 1;
  return TypeRegistry::Register(id, kind, 0, pointer);
}

int32_t RegisterHooks(int32_t from, int32_t to) {
  // The range excludes its end. The first failure stops the loop, and hooks registered before it
  // stay registered.
  for (int32_t i = from; i < to; ++i) {
    if (!RegisterOnce(filterHooks[i].id, TYPE_FILEHOOK, &filterHooks[i].hook)) return 0;
  }
  return 1;
}

}  // namespace

// Returns the table's own record, so a change made through the pointer changes the registered
// hook. An unknown id gives null.
FileTypeHook* GetSceneFilterHook(int32_t id) {
  for (FilterHook& entry : filterHooks) {
    if (entry.id == id) return &entry.hook;
  }
  return nullptr;
}

int32_t RegisterFilterFileTypes() {
  return RegisterHooks(0, kTableHookCount);
}

int32_t BindFilterTypes() {
  BuiltinBinding hooks[kTableHookCount];
  for (int32_t i = 0; i < kTableHookCount; ++i)
    hooks[i] = {TYPE_FILEHOOK, filterHooks[i].id, &filterHooks[i].hook};
  BindSceneFormatRegistrar(&RegisterSceneFormats);
  return BindBuiltinTypes(hooks, kTableHookCount);
}

int32_t RegisterSceneFormats() {
  // A failure among the hooks returns before the tag is registered.
  if (!RegisterHooks(kTableHookCount, kHookCount)) return 0;
  return RegisterOnce(kExportNameTag, TYPE_TAG, reinterpret_cast<void*>(&AllocExportNameTag));
}

}  // namespace vorlan
