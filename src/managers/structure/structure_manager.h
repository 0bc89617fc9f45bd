#pragma once
// The Structure Manager: the active object's points, edges, triangles,
// quadrangles or texture coordinates as a table chosen by the tool mode. Rows
// select elements, a double click edits one, and menu 108 runs the element,
// polygon, spline and ASCII commands.
#include <cstdint>

#include "managers/manager_host.h"
#include "managers/placed_manager_window.h"
#include "managers/structure/structure_edits.h"
#include "managers/structure/structure_table.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {

class DataStream;
class Document;
class SceneObject;

// What the Structure Manager needs of the main window.
using StructureManagerHost = ActiveObjectHost;

inline constexpr int32_t kStructureManagerTemplate = 253;
// The sample whose height sets the rows.
inline constexpr const char* kStructureRowSample = "The Quick Brown Fox jumps Over the Lazy Dog";

class StructureManager : public PlacedManagerWindow {
 public:
  // The layout lives in record (the application's layouts) when given.
  explicit StructureManager(StructureManagerHost* host, StructureLayout* record = nullptr);
  ~StructureManager() override;

  int32_t CanClose() override;
  int32_t Command(int32_t id) override;
  int32_t MenuLoop() override;
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  void DoubleClick(int32_t x, int32_t y) override;
  int32_t KeyDown(int32_t key) override;
  void Redraw() override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  void GetScrollLayout() override;

  // Row height, column ends and content size for what is active now.
  void Layout();
  int32_t GetRowHeight() const { return rowHeight_; }
  int32_t GetColumnEnd(int32_t column) const { return columnEnds_[column]; }
  int32_t GetContentWidth() const { return virtualWidth_; }
  int32_t GetContentHeight() const { return virtualHeight_; }
  StructureTable Table() const;

  // Local flag, only-active flag, then the placement.
  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);
  const StructureLayout& GetLayout() const { return *layout_; }

 private:
  // Content row of a client y; negative above the first element row.
  int32_t RowOf(int32_t y);
  void EditRow(Document* document, int32_t row);
  void DrawGrid(const StructureTable& table, int32_t top, int32_t bottom);

  // The commands (structure_commands.cpp).
  int32_t RequireObject(Document* document);
  // The active object when it is of the type (any type for 0), with the views'
  // drawing stopped; null otherwise.
  SceneObject* Target(Document* document, int32_t type);
  // RunStructureOperation on that object.
  int32_t RunOnObject(Document* document, int32_t type, const StructureOperation& operation);
  int32_t NewElement(Document* document);
  int32_t SelectionCommand(Document* document, int32_t id);
  int32_t SplitPolygons(Document* document);
  int32_t ConvertToSpline(Document* document);
  int32_t ImportAscii(Document* document);
  int32_t ExportAscii(Document* document, int32_t selectedOnly);
  int32_t InsertSplineCommand(Document* document);

  StructureManagerHost* host_;
  StructureLayout own_;
  StructureLayout* layout_;
  int32_t rowHeight_ = 15;
  int32_t columnEnds_[5] = {};
};

}  // namespace vorlan
