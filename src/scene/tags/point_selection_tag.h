#pragma once
// The selected points, edges, triangles and quadrangles of an object, kept as the
// tag's record. An internal tag: not stored, not shown.
#include "scene/index_selection.h"
#include "scene/tags/tag.h"

namespace vorlan {

class PointSelectionTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  // The ElementSelections record.
  void* GetData() override;
  // All four selections.
  void CopyData(Tag* destination, RemapTable* table) override;

  ElementSelections selections;
};

}  // namespace vorlan
