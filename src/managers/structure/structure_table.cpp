/*
 * Builds a snapshot of what the table shows and formats its cells on request. Build turns the tool
 * mode into a kind, finds the object, selections and tag behind it, and collects the element
 * indices to list. The other methods branch on that kind, so it must agree with the pointers
 * stored beside it. Element values are not copied: each cell reads the object or tag again, so a
 * table must not outlive them.
 */
#include "managers/structure/structure_table.h"

#include <cstdio>

#include "platform/os/number_text.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/polygon_elements.h"
#include "scene/scene_object.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// Width and decimals of listed reals.
constexpr int32_t kRealWidth = 5, kRealDecimals = 3;

// Titles of one kind: the index column's, then those of the value columns. Only the first
// `columns` entries of values are in use; the rest are empty strings.
struct KindText {
  const char* first;
  const char* values[4];
  int32_t columns;
};

// The texts are static, so the reference and the title pointers taken from it stay valid after the
// call. Kinds without a table of elements get zero columns.
const KindText& TextsOf(StructureTableKind kind) {
  static const KindText kNone{"", {"", "", "", ""}, 0};
  static const KindText kUV{"Point", {"u", "v", "", ""}, 2};
  static const KindText kUVW{"Point", {"u", "v", "w", ""}, 3};
  static const KindText kPoints{"Point", {"X", "Y", "Z", ""}, 3};
  static const KindText kEdges{"Edge", {"A", "B", "", ""}, 2};
  static const KindText kTriangles{"Triangle", {"A", "B", "C", ""}, 3};
  static const KindText kQuadrangles{"Rectangle", {"A", "B", "C", "D"}, 4};
  switch (kind) {
    case TABLE_UV:
      return kUV;
    case TABLE_UVW:
      return kUVW;
    case TABLE_POINTS:
      return kPoints;
    case TABLE_EDGES:
      return kEdges;
    case TABLE_TRIANGLES:
      return kTriangles;
    case TABLE_QUADRANGLES:
      return kQuadrangles;
    default:
      return kNone;
  }
}

// Expects a mode that Build has already checked against its range, since the default turns
// whatever is left into a point table.
StructureTableKind KindOfMode(int32_t mode) {
  switch (mode) {
    case TOOL_MODE_TEXTURE:
      return TABLE_UV;
    case TOOL_MODE_TEXTURE_AXIS:
      return TABLE_UVW;
    case TOOL_MODE_EDGES:
      return TABLE_EDGES;
    case TOOL_MODE_TRIANGLES:
      return TABLE_TRIANGLES;
    case TOOL_MODE_QUADRANGLES:
      return TABLE_QUADRANGLES;
    case TOOL_MODE_LAST_ELEMENT:
      return TABLE_EMPTY;
    default:
      return TABLE_POINTS;
  }
}

void RealText(float value, char* text) {
  FormatReal(value, text, kRealWidth, kRealDecimals, false);
}

}  // namespace

// The texture modes also end in the default and get the point selection, so callers that list UV
// or UVW elements must test the kind first.
IndexSelection* ModeSelection(ElementSelections* selections, int32_t mode) {
  if (!selections) return nullptr;
  switch (mode) {
    case TOOL_MODE_EDGES:
      return &selections->edges;
    case TOOL_MODE_TRIANGLES:
      return &selections->triangles;
    case TOOL_MODE_QUADRANGLES:
      return &selections->quadrangles;
    default:
      return &selections->points;
  }
}

// Has the same cases as ModeSelection, so an index checked against this count fits the selection
// returned for the same mode. A new element mode needs a case in both.
int32_t ModeElementCount(SceneObject* object, int32_t mode) {
  if (!object) return 0;
  switch (mode) {
    case TOOL_MODE_EDGES:
      return object->GetEdgeCount();
    case TOOL_MODE_TRIANGLES:
      return object->GetTriangleCount();
    case TOOL_MODE_QUADRANGLES:
      return object->GetQuadrangleCount();
    default:
      return object->GetPointCount();
  }
}

StructureTable StructureTable::Build(Document* document, int32_t onlyActive,
                                     int32_t localCoordinates) {
  StructureTable table;
  table.local_ = localCoordinates ? 1 : 0;
  if (!document) return table;
  table.mode = document->GetToolMode();
  table.object = document->GetActiveObject();
  // The upper bound is inclusive: TOOL_MODE_LAST_ELEMENT passes and becomes TABLE_EMPTY, while
  // modes outside the range keep TABLE_NONE.
  if (table.mode < TOOL_MODE_TEXTURE || table.mode > TOOL_MODE_LAST_ELEMENT || !table.object)
    return table;
  table.selections = table.object->GetElementSelections();
  if (!table.selections) return table;
  table.kind = KindOfMode(table.mode);
  if (table.kind == TABLE_UV || table.kind == TABLE_UVW) {
    table.tag = table.object->GetTag(table.kind == TABLE_UV ? TAG_UV : TAG_UVW);
    // Also keeps ElementCount from following a null tag, as it does so only for the two UV kinds.
    if (!table.tag) table.kind = TABLE_EMPTY;
  }
  // Filled only for world coordinates; ShownPoint does not look at the matrix when local_ is set.
  if (!table.local_) table.object->GetGlobalMatrix(table.global_);
  // Has to come after kind, mode, object and tag are set, because ElementCount reads them.
  const int32_t count = table.ElementCount();
  // UV and UVW rows have no selection of their own, so they are all listed even when only active
  // elements are asked for.
  const bool filtered = onlyActive && table.kind != TABLE_UV && table.kind != TABLE_UVW;
  IndexSelection* selection = ModeSelection(table.selections, table.mode);
  for (int32_t i = 0; i < count; ++i) {
    // With points 1 and 3 of five selected, rows becomes {1, 3} when filtered and {0, 1, 2, 3, 4}
    // otherwise.
    if (!filtered || selection->IsSelected(i)) table.rows.push_back(i);
  }
  return table;
}

int32_t StructureTable::ValueColumns() const {
  return TextsOf(kind).columns;
}

const char* StructureTable::FirstTitle() const {
  return TextsOf(kind).first;
}

// Counts value columns from 0, unlike CellText: ValueTitle(0) heads the cells of column 1.
const char* StructureTable::ValueTitle(int32_t column) const {
  return column >= 0 && column < 4 ? TextsOf(kind).values[column] : "";
}

int32_t StructureTable::ElementCount() const {
  switch (kind) {
    case TABLE_UV:
    case TABLE_UVW:
      return tag->GetCount();
    case TABLE_POINTS:
    case TABLE_EDGES:
    case TABLE_TRIANGLES:
    case TABLE_QUADRANGLES:
      return ModeElementCount(object, mode);
    default:
      return 0;
  }
}

int32_t StructureTable::IsSelected(int32_t index) const {
  // Relies on the enum's order, in which the kinds without a selection stand before TABLE_POINTS.
  if (kind < TABLE_POINTS || !selections) return 0;
  return ModeSelection(selections, mode)->IsSelected(index);
}

// Does not check the index; CellText does so before calling, and other callers must do the same.
Vector StructureTable::ShownPoint(int32_t index) const {
  Vector point = ReadPoints(object)[index];
  if (local_) return point;
  Vector world;
  MatrixMulVector(world, global_, point);
  return world;
}

// Takes an element index, not a row number; for a listed row pass rows[row]. Text is emptied
// first, so a request out of range leaves an empty string.
void StructureTable::CellText(int32_t index, int32_t column, char* text) const {
  text[0] = 0;
  if (index < 0 || index >= ElementCount() || column < 0 || column > ValueColumns()) return;
  if (column == 0) {
    LongToText(index, text, 0);
    return;
  }
  const int32_t c = column - 1;
  switch (kind) {
    case TABLE_UV: {
      // The cast holds because Build fetched the tag by the same kind.
      const UVCoord& uv = static_cast<const UVCoord*>(ReadTagElements(tag))[index];
      RealText(c == 0 ? uv.u : uv.v, text);
      break;
    }
    case TABLE_UVW: {
      const Vector& uvw = static_cast<const Vector*>(ReadTagElements(tag))[index];
      RealText(c == 0 ? uvw.x : c == 1 ? uvw.y : uvw.z, text);
      break;
    }
    case TABLE_POINTS: {
      const Vector p = ShownPoint(index);
      RealText(c == 0 ? p.x : c == 1 ? p.y : p.z, text);
      break;
    }
    case TABLE_EDGES: {
      const Edge& e = ReadEdges(object)[index];
      LongToText(c == 0 ? e.a : e.b, text, 0);
      break;
    }
    case TABLE_TRIANGLES: {
      const Triangle& t = ReadTriangles(object)[index];
      LongToText(c == 0 ? t.a : c == 1 ? t.b : t.c, text, 0);
      break;
    }
    case TABLE_QUADRANGLES: {
      const Quadrangle& q = ReadQuadrangles(object)[index];
      // For quadrangles column 4 gives c = 3 and so the corner d.
      LongToText(c == 0 ? q.a : c == 1 ? q.b : c == 2 ? q.c : q.d, text, 0);
      break;
    }
    default:
      break;
  }
}

}  // namespace vorlan
