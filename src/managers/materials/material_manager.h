#pragma once
// The Material Manager: the active document's materials as a grid of preview
// cells. Selects the active material, runs the material commands of menu 105,
// reorders materials by drag and drop and hands them (drag type 200) to the
// Object Manager and the editor views.
#include <cstdint>

#include "managers/materials/material_grid.h"
#include "managers/manager_host.h"
#include "managers/placed_manager_window.h"

namespace vorlan {

class CatalogEntry;
class DataStream;
class Material;


// What the Material Manager needs of the main window.
using MaterialManagerHost = ActiveObjectHost;

inline constexpr int32_t kMaterialManagerTemplate = 190;
inline constexpr int32_t kMaterialDragType = 200;
// The sample whose height sets the rows.
inline constexpr const char* kMaterialRowSample = "The Quick Brown Fox jumps Over the Lazy Dog";

class MaterialManager : public PlacedManagerWindow {
 public:
  // The placement lives in record (the application's layouts) when given.
  explicit MaterialManager(MaterialManagerHost* host, WindowPlacement* record = nullptr);
  ~MaterialManager() override;

  int32_t CanClose() override;
  int32_t BeginEvent() override;
  int32_t Command(int32_t id) override;
  int32_t MenuLoop() override;
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  void DoubleClick(int32_t x, int32_t y) override;
  int32_t KeyDown(int32_t key) override;
  void Redraw() override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  int32_t RightClickQuery(int32_t x, int32_t y, int32_t unused, int32_t* index) override;
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override;
  int32_t DropQuery(int32_t x, int32_t y, int32_t type, void* data) override;
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override;
  void GetScrollLayout() override;

  void Layout();
  const MaterialGrid& Grid() const { return grid_; }
  // The material under content (x, y); past the end or before the start the
  // last one, none for an empty list.
  Material* MaterialAt(int32_t x, int32_t y, int32_t* onName);


 private:
  void DrawCell(Document* document, Material* material, int32_t x, int32_t y);
  void Activate(Document* document, Material* material);
  // Window point to content point.
  void ToContent(int32_t* x, int32_t* y);
  void ScrollToActive(Document* document);

  // The commands (material_manager_commands.cpp); each answers 1 when it
  // changed the document.
  Material* RequireMaterial(Document* document);
  int32_t NewMaterial(Document* document);
  int32_t LoadMaterials(Document* document);
  int32_t SaveMaterials(Document* document, int32_t all);
  int32_t CutOrDelete(Document* document, int32_t cut);
  int32_t RemoveUnused(Document* document);
  int32_t RemoveDuplicates(Document* document);
  int32_t Apply(Document* document);
  int32_t Edit(Document* document);
  int32_t Rename(Document* document);
  int32_t RenderActive(Document* document);
  int32_t RenderAll(Document* document);
  int32_t Sort(Document* document);
  void Relayout();

  // Open 3D-Shader...: the requester, then the shader material (material_drops.h).
  int32_t OpenShader(Document* document);

  MaterialManagerHost* host_;
  WindowPlacement own_;
  MaterialGrid grid_;
};

}  // namespace vorlan
