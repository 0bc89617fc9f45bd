#include "managers/material_assignment.h"

namespace vorlan {

namespace {

MaterialAssignHooks g_hooks;

}  // namespace

MaterialAssignHooks SetMaterialAssignHooks(const MaterialAssignHooks& hooks) {
  const MaterialAssignHooks old = g_hooks;
  g_hooks = hooks;
  return old;
}

int32_t AssignMaterial(Document* document, DialogWindow* window, SceneObject* object, Material* material,
                       int32_t shift) {
  return g_hooks.assignMaterial ? g_hooks.assignMaterial(document, window, object, material, shift) : 0;
}

int32_t AssignPictureMaterial(Document* document, DialogWindow* window, SceneObject* object, CatalogEntry* entry,
                              int32_t shift) {
  return g_hooks.assignPictureMaterial ? g_hooks.assignPictureMaterial(document, window, object, entry, shift)
                                       : 0;
}

int32_t AssignMaterialFile(Document* document, DialogWindow* window, SceneObject* object, CatalogEntry* entry,
                           int32_t shift) {
  return g_hooks.assignMaterialFile ? g_hooks.assignMaterialFile(document, window, object, entry, shift) : 0;
}

}  // namespace vorlan
