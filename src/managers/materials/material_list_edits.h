#pragma once
// The Material Manager's commands on the document's material list, apart from
// the window: the window checks for an active material and runs the name
// dialog; these record each command's undo step and answer 1 when the
// document changed. The window lays out and redraws afterwards.
#include <cstdint>
#include <functional>

namespace vorlan {

class DialogWindow;
class Document;
class Material;

// A new standard material, first, named uniquely and active, its preview made.
int32_t NewStandardMaterial(Document* document);
// The active material goes, and with it every link to it, in one undo step;
// with cut a copy goes to the clipboard first.
int32_t DeleteActiveMaterial(Document* document, int32_t cut);
// The active material's dialog (window: its parent); OK renders its preview.
int32_t EditActiveMaterial(Document* document, DialogWindow* window);
int32_t RenameActiveMaterial(Document* document, const char* name);
// A copy of the active material goes to the clipboard; the document counts as changed.
int32_t CopyActiveMaterial(Document* document);
// The material becomes the active one (no undo step); 0 for none.
int32_t ActivateMaterial(Document* document, Material* material);
// Remove Unused and Remove Duplicates (material_grid.h) as commands: the number
// deleted; the first marks the document changed, the second posts event 601.
int32_t DeleteUnusedMaterials(Document* document);
int32_t MergeDuplicateMaterials(Document* document);
// The active material's preview, or every material's in list order, rendered
// anew; event 601. Before each material step (index, count) is called, which
// answers 0 to stop the run there.
int32_t RenderActiveMaterialPreview(Document* document);
int32_t RenderEveryMaterialPreview(Document* document, const std::function<int32_t(int32_t index, int32_t count)>& step);

}  // namespace vorlan
