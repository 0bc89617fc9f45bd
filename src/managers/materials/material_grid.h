#pragma once
// The Material Manager's grid and the list work behind its commands, apart
// from the window: cell geometry and hit-testing, which materials the scene
// uses, sorting, and merging equal materials.
#include <cstdint>

namespace vorlan {

class Document;
class Material;
class SceneObject;

inline constexpr int32_t kMaterialCellWidth = 70;
// A click this far down a cell or more is on the name.
inline constexpr int32_t kMaterialNameTop = 66;
inline constexpr int32_t kMaterialNameWidth = 64;

struct MaterialGrid {
  // Row height from the sample text's height; columns from the window width,
  // at least one so that a window narrower than a cell still lays out.
  static MaterialGrid For(int32_t windowWidth, int32_t textHeight, int32_t count);

  int32_t columns = 1;
  int32_t rowHeight = 72;
  int32_t contentWidth = 100;
  int32_t contentHeight = 100;

  void CellOrigin(int32_t index, int32_t* x, int32_t* y) const;
  // The list index under content (x, y), clamped to count - 1; -1 for an empty
  // list. onName tells whether the point lies on the name.
  int32_t IndexAt(int32_t x, int32_t y, int32_t count, int32_t* onName) const;
};

int32_t MaterialCount(Document* document);
Material* MaterialAtIndex(Document* document, int32_t index);
int32_t IndexOfMaterial(Document* document, Material* material);

// Linked by a texture tag or a texture track's key of any object.
int32_t IsMaterialUsed(Document* document, Material* material);
// Linked by the active object's active tag when that is a texture tag, else by
// any texture tag of the active object.
int32_t IsMaterialUsedByActiveObject(Document* document, Material* material);

// Ascending by name, byte-wise (so "B" comes before "a"); links are kept.
void SortMaterials(Document* document);
// Moves (or with copy inserts a uniquely named clone of) material behind
// target; links to a moved material are kept. A copy is an undo step, a move
// none. 0 when nothing changed.
int32_t MoveMaterial(Document* document, Material* material, Material* target, int32_t copy);
// Deletes every material no tag or key links, in one undo step; the number
// deleted.
int32_t RemoveUnusedMaterials(Document* document);
// Deletes each material equal to an earlier one after moving its tags' and
// keys' links to that one; one undo step gives back the materials and their
// links. The number deleted.
// Cells looked into and materials compared are added to work, for the tests.
int32_t RemoveDuplicateMaterials(Document* document, int64_t* work = nullptr);

}  // namespace vorlan
