#pragma once
// What the Structure Manager lists for the active object and the tool mode:
// points, edges, triangles, quadrangles, or the elements of the UV or UVW tag,
// one row per element (only the selected ones when asked), and the texts of
// their cells. Computed afresh from the document at every use.
#include <cstdint>
#include <vector>

#include "platform/math/matrix.h"
#include "scene/documents/tool_modes.h"

namespace vorlan {

class Document;
class IndexSelection;
class SceneObject;
class Tag;
struct ElementSelections;

// The element tables end before the magnet tool's mode.
inline constexpr int32_t TOOL_MODE_LAST_ELEMENT = TOOL_MODE_MAGNET;

enum StructureTableKind : int32_t {
  TABLE_NONE,   // no table: the content is the client area
  TABLE_EMPTY,  // a table without columns or rows (mode 9, or no UV/UVW tag)
  TABLE_UV,
  TABLE_UVW,
  TABLE_POINTS,
  TABLE_EDGES,
  TABLE_TRIANGLES,
  TABLE_QUADRANGLES,
};

// A cell text: the widest real is far below this.
inline constexpr int32_t kStructureCellText = 64;

class StructureTable {
 public:
  // The active document's active object in its tool mode.
  static StructureTable Build(Document* document, int32_t onlyActive, int32_t localCoordinates);

  StructureTableKind kind = TABLE_NONE;
  int32_t mode = 0;
  SceneObject* object = nullptr;
  // The UV or UVW tag of modes 3 and 4.
  Tag* tag = nullptr;
  ElementSelections* selections = nullptr;
  // The element index of every row.
  std::vector<int32_t> rows;

  int32_t ValueColumns() const;
  const char* FirstTitle() const;
  const char* ValueTitle(int32_t column) const;
  // Elements of the table's kind, whether listed or not.
  int32_t ElementCount() const;
  // 1 for a selected element; UV and UVW rows are never shown selected.
  int32_t IsSelected(int32_t index) const;
  // Column 0 is the index, 1 to 4 the values.
  void CellText(int32_t index, int32_t column, char* text) const;
  // A point as listed: stored, or through the global matrix.
  Vector ShownPoint(int32_t index) const;

 private:
  int32_t local_ = 1;
  Matrix global_;
};

// The selection of the kind a click selects in the mode: edges (6), triangles
// (7), quadrangles (8), else points.
IndexSelection* ModeSelection(ElementSelections* selections, int32_t mode);
// Element count of that kind.
int32_t ModeElementCount(SceneObject* object, int32_t mode);

}  // namespace vorlan
