#pragma once
// What the Material Manager takes from files, apart from the window: a shader
// file becomes a shader material; from the Browser a picture becomes a new
// material's colour texture, a scene file's materials are merged, and a
// material file's first material is inserted. The window hit-tests the cell
// the drop lands on (target: the new material goes after it) and passes
// itself only as the parent of what is asked. Each answers 1 when the
// document changed.
#include <cstdint>

namespace vorlan {

class CatalogEntry;
class DialogWindow;
class Document;
class Material;

// Asks 6419 when the picture or shader file is not found through the
// document's search paths, and on Yes copies it beside the document; a scene
// not saved yet copies into a folder the user chooses. A failed copy says so.
// Then gives the name a material keeps for the file: its file name when the
// document finds it by that, else the path that finds it (of the copy, for a
// scene not saved yet), relative to the document's folder where it can be. A
// path too long for the name leaves the file name.
void NameTextureFile(DialogWindow* window, Document* document, const char* path, char* name,
                     int32_t nameSize);

int32_t InsertShaderMaterial(Document* document, const char* path, DialogWindow* window);
int32_t DropPictureMaterial(Document* document, CatalogEntry* entry, Material* target, DialogWindow* window);
// The materials of a scene file (Load... and a Browser scene entry).
int32_t MergeMaterialsOfFile(Document* document, const char* path, DialogWindow* window);
int32_t DropSceneFileMaterials(Document* document, CatalogEntry* entry, DialogWindow* window);
int32_t DropMaterialFileMaterial(Document* document, CatalogEntry* entry, Material* target, DialogWindow* window);

}  // namespace vorlan
