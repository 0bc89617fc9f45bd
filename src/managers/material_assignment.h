#pragma once
// Giving an object a material from a drop on the editor view: a material of
// the Material Manager, a picture file or a material file of the Browser.
// The managers that own those sources install the work at start-up; until
// then the calls do nothing and answer 0.
#include <cstdint>

namespace vorlan {

class CatalogEntry;
class DialogWindow;
class Document;
class Material;
class SceneObject;

struct MaterialAssignHooks {
  int32_t (*assignMaterial)(Document* document, DialogWindow* window, SceneObject* object, Material* material,
                            int32_t shift) = nullptr;
  int32_t (*assignPictureMaterial)(Document* document, DialogWindow* window, SceneObject* object,
                                   CatalogEntry* entry, int32_t shift) = nullptr;
  int32_t (*assignMaterialFile)(Document* document, DialogWindow* window, SceneObject* object,
                                CatalogEntry* entry, int32_t shift) = nullptr;
};

// Installs the hooks; answers the ones installed before.
MaterialAssignHooks SetMaterialAssignHooks(const MaterialAssignHooks& hooks);

// Each gives the object a texture tag with the material; nonzero on success,
// 0 without an installed hook.
int32_t AssignMaterial(Document* document, DialogWindow* window, SceneObject* object, Material* material,
                       int32_t shift);
int32_t AssignPictureMaterial(Document* document, DialogWindow* window, SceneObject* object, CatalogEntry* entry,
                              int32_t shift);
int32_t AssignMaterialFile(Document* document, DialogWindow* window, SceneObject* object, CatalogEntry* entry,
                           int32_t shift);

}  // namespace vorlan
