#pragma once
// The Object Manager: the active document's object tree with one icon per
// property (tag) of each object right of the tree. Selects the active object
// and tag, renames and edits objects, regroups the tree and moves tags by drag
// and drop, and assigns dropped materials and Browser files.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "managers/lists/hierarchy_list.h"
#include "managers/lists/object_tree_edits.h"
#include "managers/manager_host.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {

class CatalogEntry;
class DataStream;
class Material;
class Tag;

// What the Object Manager needs of the main window, which the editor installs.
class ObjectManagerHost : public ActiveObjectHost {
 public:
  // The main window's delete of what the tool mode selects; 1 when something went.
  virtual int32_t DeleteSelection(Document* document, int32_t toolMode) = 0;
};

inline constexpr int32_t kObjectManagerTemplate = 184;
inline constexpr int32_t kObjectManagerMenu = 110;
inline constexpr int32_t kPropertyCellWidth = 24;
inline constexpr int32_t kMaterialPictureSize = 22;

class ObjectManager : public HierarchyList, public LayoutWindow {
 public:
  // The layout lives in record (the application's layouts) when given.
  explicit ObjectManager(ObjectManagerHost* host, ObjectManagerLayout* record = nullptr);
  ~ObjectManager() override;

  QWidget* Open() override;
  int32_t HasStatus() override;
  int32_t Command(int32_t id) override;
  int32_t MenuLoop() override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  int32_t BubbleText(int32_t x, int32_t y, char* text) override;

  // The list's hooks.
  int32_t RowKey(int32_t key, int32_t ctrl, int32_t leftButton) override;
  int32_t ColumnDragStart(int32_t* dragType, void** data, SceneObject* object, int32_t x, int32_t y, int32_t ctrl,
                          int32_t leftButton) override;
  int32_t DrawHeader() override;
  void DrawRowName(SceneObject* object, int32_t x, int32_t y) override;
  void DrawRowColumns(SceneObject* object, int32_t x, int32_t y) override;
  void SetOpen(SceneObject* object, int32_t open) override;
  int32_t IsOpen(SceneObject* object) override;
  using HierarchyList::IsOpen;
  void Measure(int32_t* treeWidth, int32_t* columnsWidth, int32_t* totalHeight) override;
  void RowClick(SceneObject* object, int32_t ctrl) override;
  void ColumnClick(SceneObject* object, int32_t x, int32_t y, int32_t ctrl) override;
  void ColumnDoubleClick(SceneObject* object, int32_t x, int32_t y) override;
  int32_t ColumnDropCursor(int32_t dragType, void* data, SceneObject* object, int32_t x, int32_t y, int32_t ctrl,
                           int32_t leftButton) override;
  int32_t ColumnDrop(int32_t dragType, void* data, SceneObject* object, int32_t x, int32_t y, int32_t ctrl,
                     int32_t leftButton) override;

  // The shown tag whose cell holds x, or null.
  Tag* TagAt(SceneObject* object, int32_t x);

  int32_t GetPropertyIcons() const { return layout_->propertyIcons; }
  void SetPropertyIcons(int32_t shown);

  // Property flag, tree column x, then the placement.
  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);
  void ApplyLayout() override;
  void StoreLayout() override;
  const ObjectManagerLayout& Layout() const { return *layout_; }

  static TagDragRecord& DraggedTag();

 protected:
  int32_t MapKey(int32_t key, int32_t ctrl, int32_t shift, int32_t* command) override;
  void ForwardCommand(int32_t id) override;
  void StopMainDrawing() override;
  void ForgetMeasures() override;
  void PlaceOpened() override;
  void StorePlacement() override;

 private:
  struct NameWidth {
    std::string name;
    int32_t width = 0;
  };

  int32_t NameWidthOf(SceneObject* object);
  // The tag a dropped tag goes behind: the one whose cell holds x - 11, the
  // last when x lies past the second cell's middle, else none (first).
  Tag* DropTarget(SceneObject* object, int32_t x);
  int32_t DropMaterial(Document* document, SceneObject* object, Material* material, int32_t x, int32_t shift);
  void DrawMaterialPicture(Tag* tag, int32_t x, int32_t y);

  // The menu's commands (object_manager_commands.cpp): they ask, hit-test and
  // call the edits; each answers 1 when the document changed.
  int32_t DeleteActive(Document* document);
  // Group Objects over the rows of a band the user drags.
  int32_t GroupBand(Document* document);
  int32_t ExpandGroup(Document* document);
  int32_t NewProperty(Document* document, int32_t type);
  int32_t SetSmoothingProperty(Document* document);
  int32_t SetActivation(Document* document);
  int32_t RenameObject(Document* document);
  int32_t EditProperty(Document* document);
  int32_t EditObject(Document* document);
  int32_t SearchActiveObject(Document* document);
  int32_t CopyPropertyToChildren(Document* document);
  int32_t DeleteChildProperty(Document* document);
  int32_t ShowObjectInfo(Document* document);
  int32_t ResetBonesCommand(Document* document);
  int32_t LoadObject(Document* document);
  int32_t SaveObjectAs(Document* document);
  // Yes to "include sub-objects" for an object with children.
  int32_t AskIncludeChildren(SceneObject* object);

  ObjectManagerHost* host_;
  ObjectManagerLayout own_;
  ObjectManagerLayout* layout_;
  char bubble_[256] = {};
  Bitmap defaultMaterial_;
  Bitmap scaled_;
  std::unordered_map<uint64_t, NameWidth> nameWidths_;
};

}  // namespace vorlan
