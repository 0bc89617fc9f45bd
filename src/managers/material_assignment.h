#pragma once
// Giving an object a material, wherever the gesture starts: a material dropped
// on an object's row or on an object in a view, the Material Manager's Apply,
// a Browser picture or material file dropped on an object. Each makes a texture
// tag that links the material; skipDialog (Shift held) leaves out the tag's
// dialog. A successful assignment is always one undo step; a cancelled dialog
// leaves nothing behind.
#include <cstdint>

namespace vorlan {

class CatalogEntry;
class DialogWindow;
class Document;
class Material;
class SceneObject;

// A new texture tag behind the object's last tag, linking the material; 1 on
// success.
int32_t AssignMaterial(Document* document, DialogWindow* window, SceneObject* object, Material* material,
                       int32_t skipDialog);
// A new standard material with the entry's picture as its colour texture, in a
// new first texture tag; 1 on success.
int32_t AssignPictureMaterial(Document* document, DialogWindow* window, SceneObject* object, CatalogEntry* entry,
                              int32_t skipDialog);
// The first material of the entry's material file, in a new first texture
// tag; 1 on success.
int32_t AssignMaterialFile(Document* document, DialogWindow* window, SceneObject* object, CatalogEntry* entry,
                           int32_t skipDialog);

}  // namespace vorlan
