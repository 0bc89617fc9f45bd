#include "managers/materials/material_grid.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/material_index.h"
#include "scene/material.h"
#include "scene/object_walk.h"
#include "scene/remap_table.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

MaterialGrid MaterialGrid::For(int32_t windowWidth, int32_t textHeight, int32_t count) {
  MaterialGrid grid;
  grid.rowHeight = 72 + textHeight;
  grid.columns = std::max(1, windowWidth / kMaterialCellWidth);
  if (windowWidth < kMaterialCellWidth) return grid;
  const int32_t rows = (count + grid.columns - 1) / grid.columns;
  grid.contentWidth = kMaterialCellWidth * grid.columns;
  grid.contentHeight = grid.rowHeight * rows;
  return grid;
}

void MaterialGrid::CellOrigin(int32_t index, int32_t* x, int32_t* y) const {
  *x = kMaterialCellWidth * (index % columns);
  *y = rowHeight * (index / columns);
}

int32_t MaterialGrid::IndexAt(int32_t x, int32_t y, int32_t count, int32_t* onName) const {
  if (count <= 0) return -1;
  if (onName) *onName = rowHeight > 0 && ((y % rowHeight) + rowHeight) % rowHeight >= kMaterialNameTop ? 1 : 0;
  // A point left of or above the grid counts as beyond the end, as a point past
  // the last cell does; columns past the grid's right edge too.
  if (x < 0 || y < 0) return count - 1;
  const int32_t column = x / kMaterialCellWidth;
  if (column >= columns) return count - 1;
  const int64_t index = int64_t(column) + int64_t(columns) * (y / rowHeight);
  return index >= count ? count - 1 : int32_t(index);
}

int32_t MaterialCount(Document* document) {
  int32_t n = 0;
  for (Material* m = document ? document->GetFirstMaterial() : nullptr; m; m = m->GetNext()) ++n;
  return n;
}

Material* MaterialAtIndex(Document* document, int32_t index) {
  if (!document || index < 0) return nullptr;
  Material* m = document->GetFirstMaterial();
  for (; m && index > 0; --index) m = m->GetNext();
  return m;
}

int32_t IndexOfMaterial(Document* document, Material* material) {
  int32_t i = 0;
  for (Material* m = document ? document->GetFirstMaterial() : nullptr; m; m = m->GetNext(), ++i) {
    if (m == material) return i;
  }
  return -1;
}

int32_t IsMaterialUsed(Document* document, Material* material) {
  if (!document || !material) return 0;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) m->ClearUsedMark();
  WalkObjects(document->GetFirstObject(), [](SceneObject* o) {
    o->MarkUsedMaterials();
    return false;
  });
  return material->IsUsed();
}

namespace {

Material* TagMaterial(Tag* tag) {
  if (!tag || tag->GetType() != TAG_TEXTURE) return nullptr;
  auto* data = static_cast<TextureTagData*>(tag->GetData());
  return data ? data->material : nullptr;
}

}  // namespace

int32_t IsMaterialUsedByActiveObject(Document* document, Material* material) {
  if (!document || !material) return 0;
  SceneObject* object = document->GetActiveObject();
  if (!object) return 0;
  Tag* active = document->GetActiveTag();
  if (active && active->GetType() == TAG_TEXTURE) return TagMaterial(active) == material;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (TagMaterial(tag) == material) return 1;
  }
  return 0;
}

void SortMaterials(Document* document) {
  if (!document) return;
  std::vector<Material*> sorted;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) sorted.push_back(m);
  auto before = [](Material* a, Material* b) { return StrCompare(a->GetName(), b->GetName()) < 0; };
  if (std::is_sorted(sorted.begin(), sorted.end(), before)) return;
  // One undo step gives the order back: recorded last first, the materials
  // are put back by the undo from the first on, each behind the one before it.
  {
    UndoStepScope step;
    UndoBuffer* undo = document->GetUndoBuffer();
    for (auto m = sorted.rbegin(); m != sorted.rend(); ++m) {
      if (!undo->AddUndo(UNDO_MATERIAL_DATA, *m)) return;
    }
  }
  // Stable, as swapping neighbours out of order would be: equal names keep
  // their order. The list is taken apart from the front, where a material
  // finds its list head at once, and put together again.
  std::stable_sort(sorted.begin(), sorted.end(), before);
  while (Material* first = document->GetFirstMaterial()) ListNode::Remove(first);
  Material* after = nullptr;
  for (Material* m : sorted) {
    document->InsertMaterial(m, after, 0);
    after = m;
  }
}

int32_t MoveMaterial(Document* document, Material* material, Material* target, int32_t copy) {
  if (!document || !material || material == target) return 0;
  Material* placed = material;
  if (copy) {
    placed = material->Clone(0, 0);
    if (!placed) return 0;
  } else {
    // Where it stands already: no step.
    if (target ? target->GetNext() == material : document->GetFirstMaterial() == material) return 0;
    // The copy kept puts it back behind its former predecessor.
    if (!document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_DATA, material)) return 0;
    // Unlinked directly, so the tags keep their link to the moved material.
    ListNode::Remove(material);
  }
  document->InsertMaterial(placed, target, copy);
  if (copy) document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_NEW, placed);
  return 1;
}

int32_t RemoveUnusedMaterials(Document* document) {
  if (!document) return 0;
  IsMaterialUsed(document, document->GetFirstMaterial());
  std::vector<Material*> all;
  int32_t removed = 0;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    all.push_back(m);
    if (!m->IsUsed()) ++removed;
  }
  if (removed == 0) return 0;
  // One undo gives all back: each is recorded with the one before it as it
  // is taken out, so that undoing them newest first puts each in its place.
  UndoStepScope step;
  MaterialListHead* head = document->GetMaterialList();
  for (Material* m : all) {
    if (m->IsUsed()) continue;
    document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_KILL, m);
    // Taken out where it stands it would walk back to the list head.
    m->RemoveFrom(head);
    m->Delete(1);
  }
  return removed;
}

namespace {

// A material that compares equal to an earlier one that stays, and that one.
struct Duplicate {
  Material* material;
  Material* kept;
  int64_t keptOrder;
};

// Each material in list order is a duplicate when one that stays before it
// compares equal to it, the first such; only those that stay are looked up.
bool FindDuplicates(Document* document, std::vector<Duplicate>* duplicates, int64_t* work) {
  try {
    MaterialContentIndex index;
    std::vector<Material*> kept;
    std::unordered_map<Material*, int64_t> keptOrder;
    for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
      Material* equal = nullptr;
      if (!index.FindEqual(m, &equal, work)) {
        // Without a key it is compared with every one that stays.
        for (size_t i = 0; i < kept.size() && !equal; ++i) {
          ++*work;
          if (kept[i]->Compare(m)) equal = kept[i];
        }
      }
      if (equal) {
        duplicates->push_back({m, equal, keptOrder[equal]});
      } else {
        keptOrder[m] = int64_t(kept.size());
        index.Add(m, int64_t(kept.size()));
        kept.push_back(m);
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

int32_t RemoveDuplicateMaterials(Document* document, int64_t* work) {
  if (!document) return 0;
  std::vector<Duplicate> duplicates;
  int64_t counted = 0;
  const bool found = FindDuplicates(document, &duplicates, &counted);
  if (work) *work += counted;
  if (!found) return 0;
  RemapTable table;
  for (const Duplicate& d : duplicates) {
    if (!table.Add(d.material, d.kept)) return 0;
  }
  if (duplicates.empty()) return 0;
  // One undo gives back the duplicates and their links.
  UndoStepScope step;
  std::vector<Material*> moved;
  for (const Duplicate& d : duplicates) moved.push_back(d.material);
  document->GetUndoBuffer()->AddMaterialLinksUndo(moved);
  // Tags and texture keys alike: deleting a duplicate would drop what still links it.
  document->RemapLinks(&table);
  // Grouped by the material they now share.
  std::stable_sort(duplicates.begin(), duplicates.end(),
                   [](const Duplicate& a, const Duplicate& b) { return a.keptOrder < b.keptOrder; });
  for (const Duplicate& d : duplicates) {
    document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_KILL, d.material);
    // Taken out where it stands it would walk back to the list head.
    d.material->RemoveFrom(document->GetMaterialList());
    d.material->Delete(1);
  }
  return int32_t(duplicates.size());
}

}  // namespace vorlan
