/*
 * Shows the active document's objects as a list, with the names as a tree on the left and the
 * icons of each object's tags on the right. HierarchyList supplies rows, folding and scrolling and
 * calls the overrides here to measure, draw and handle clicks, keys and drops. treeColumnX_
 * divides the two halves, and drawing and hit tests walk the shown tags in the same order with the
 * same cell width, so they must be changed together. The layout record, the caller's or the
 * manager's own, keeps icon setting, column position and window placement beyond the window's
 * life.
 */
#include "managers/lists/object_manager.h"

#include <algorithm>
#include <cstring>

#include "managers/material_assignment.h"
#include "materials/material_preview_thread.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/display.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/data_stream.h"
#include "scene/material.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kKeyEnter = 13;
// Rows are at least as high as a property icon with its frame.
constexpr int32_t kIconRowHeight = 25;
// Right of the widest name: room for the object's type icon.
constexpr int32_t kTypeIconRoom = 25;
// The type icon starts 31 pixels left of the property column and the separator lines start 5 left
// of it, which leaves 26 pixels for the icon.
constexpr int32_t kTypeIconOffset = 31;
// The three lines between tree and property column reach below any list.
constexpr int32_t kSeparatorBottom = 32700;

// Palette indices for the pen, text and background calls, not colour values.
enum : int32_t {
  kColorBlack = 1,
  kColorWhite = 2,
  kColorGrey192 = 3,
  kColorGrey128 = 8,
  kColorRed = 9,
  kColorGreen = 10,
  kColorYellow = 12,
};

// ShownTagCount adds these answers up, so a tag's info has to give 0 or 1 here.
int32_t IsShown(Tag* tag) {
  TagInfo info;
  tag->GetInfo(&info);
  return info.shownInManagers;
}

int32_t ShownTagCount(SceneObject* object) {
  int32_t count = 0;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) count += IsShown(tag);
  return count;
}

Tag* LastShownTag(SceneObject* object) {
  Tag* last = nullptr;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (IsShown(tag)) last = tag;
  }
  return last;
}

// True for the active object and for everything below it, so a whole active subtree gets the
// highlighted name colour.
int32_t OnActiveBranch(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->GetUp()) {
    if (o->GetFlags() & NODE_ACTIVE_OBJECT) return 1;
  }
  return 0;
}

// Packs both halves of a stamp into one map key: high 1 and low 2 give 4294967298.
uint64_t KeyOf(const Stamp& stamp) { return (uint64_t(stamp.high) << 32) | stamp.low; }

}  // namespace

// Without a record the manager falls back to its own. A record passed in is kept by pointer and
// written to later, so it must outlive the manager. The host may be null.
ObjectManager::ObjectManager(ObjectManagerHost* host, ObjectManagerLayout* record)
    : HierarchyList(kObjectManagerTemplate), host_(host), layout_(record ? record : &own_) {
  treeColumnX_ = layout_->treeColumnX;
}

// Closing here, before the base destructor runs, lets virtual calls made on the way still reach
// this class.
ObjectManager::~ObjectManager() { Close(); }

// One record shared by all object managers, so a tag can be dragged from one to another. Drops
// compare their data pointer with its address to recognise a tag drag.
TagDragRecord& ObjectManager::DraggedTag() {
  static TagDragRecord record;
  return record;
}

QWidget* ObjectManager::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  // The picture of a texture tag without a material: a new default material.
  if (defaultMaterial_.width != kMaterialPictureSize &&
      defaultMaterial_.Init(kMaterialPictureSize, kMaterialPictureSize, 24) <= 0)
    return nullptr;
  // The material is needed just for its picture and is deleted on each path below. The bitmap is
  // kept and reused when the window is opened again.
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  if (!material) return nullptr;
  if (!material->InitNew()) {
    material->Delete(1);
    return nullptr;
  }
  MaterialPreviewThread preview;
  // The material is deleted right after Start, so the picture has to be finished when Start
  // returns.
  preview.Init(0, ActiveDocument(), material, &defaultMaterial_);
  preview.Start(false, 0);
  material->Delete(1);
  return HierarchyList::Open();
}

int32_t ObjectManager::HasStatus() { return 1; }

int32_t ObjectManager::EventHook(int32_t level, int32_t, int32_t) {
  // This range test depends on the order of the event constants: everything from REDRAW_ALL to
  // ALL_CHANGED leads to a refresh.
  if (level < REDRAW_ALL || level > ALL_CHANGED || !IsOpen()) return 0;
  Refresh();
  return 1;
}

int32_t ObjectManager::BubbleText(int32_t x, int32_t y, char* text) {
  if (!ActiveDocument() || !GetPropertyIcons()) return 0;
  WindowToContent(&x, &y);
  SceneObject* row = RowAt(y, nullptr, nullptr);
  Tag* tag = row ? TagAt(row, x) : nullptr;
  if (!tag) return 0;
  tag->GetIconName(bubble_);
  // Forces an end within bubble_, whatever the tag wrote. The caller's text buffer must have room
  // for as many bytes as bubble_ holds.
  bubble_[sizeof bubble_ - 1] = 0;
  std::strcpy(text, bubble_);
  return 1;
}

int32_t ObjectManager::MapKey(int32_t key, int32_t ctrl, int32_t shift, int32_t* command) {
  *command = 0;
  return host_ ? host_->MapKey(key, ctrl, shift, command) : 0;
}

void ObjectManager::ForwardCommand(int32_t id) {
  if (host_) host_->ForwardCommand(id);
}

void ObjectManager::StopMainDrawing() {
  if (host_) host_->StopDrawing();
}

// Cached widths are tied to object and name, not to the font, so they have to be dropped when the
// font changes.
void ObjectManager::ForgetMeasures() { nameWidths_.clear(); }

void ObjectManager::SetPropertyIcons(int32_t shown) {
  layout_->propertyIcons = shown ? 1 : 0;
  // Row height and the widths depend on the icons, so a plain repaint would not be enough.
  Refresh();
}

// --- Drawing ---

int32_t ObjectManager::DrawHeader() {
  if (!GetPropertyIcons()) return 0;
  // Three neighbouring lines from light to dark look like a raised bar. With the column at 100
  // they stand at 95, 96 and 97.
  const int32_t colors[] = {kColorWhite, kColorGrey192, kColorGrey128};
  for (int32_t i = 0; i < 3; ++i) {
    SetPenIndex(colors[i]);
    Line(treeColumnX_ - 5 + i, 0, treeColumnX_ - 5 + i, kSeparatorBottom);
  }
  return 0;
}

void ObjectManager::DrawRowName(SceneObject* object, int32_t x, int32_t y) {
  const int32_t camera = object->GetFlags() & NODE_ACTIVE_CAMERA;
  // Two facts are told by one colour: yellow is a camera on the active branch, red another object
  // there, green a camera elsewhere and black the rest.
  if (OnActiveBranch(object)) {
    SetTextColorIndex(camera ? kColorYellow : kColorRed);
  } else {
    SetTextColorIndex(camera ? kColorGreen : kColorBlack);
  }
  SetBackColorIndex(kColorGrey192);
  int32_t width = 0, height = 0;
  TextExtent(object->GetName(), &width, &height);
  // Centres the text in the row: 13 pixels of text in a row of 25 start 6 below its top.
  DrawTextOpaque(object->GetName(), x, y + (rowHeight_ - height) / 2, x + width);
  if (GetPropertyIcons()) object->DrawIcon(this, treeColumnX_ - kTypeIconOffset, y + 1);
}

void ObjectManager::DrawRowColumns(SceneObject* object, int32_t x, int32_t y) {
  if (!GetPropertyIcons()) return;
  int32_t cell = x;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    // A hidden tag takes no cell, so the icons close up. TagAt skips the same tags, or clicks
    // would reach the wrong one.
    if (!IsShown(tag)) continue;
    tag->DrawIcon(this, cell + 1, y + 1);
    if (tag->GetType() == TAG_TEXTURE) DrawMaterialPicture(tag, cell + 2, y + 2);
    // The frame comes after icon and picture so that neither covers it.
    if (tag->GetFlags() & NODE_ACTIVE_TAG) {
      const int32_t l = cell + 1, t = y + 1, r = cell + kPropertyCellWidth - 1, b = y + kPropertyCellWidth - 1;
      SetPenIndex(kColorRed);
      Line(l, t, r, t);
      Line(r, t, r, b);
      Line(r, b, l, b);
      Line(l, b, l, t);
    }
    cell += kPropertyCellWidth;
  }
}

void ObjectManager::DrawMaterialPicture(Tag* tag, int32_t x, int32_t y) {
  // The cast holds because DrawRowColumns calls this for TAG_TEXTURE alone. A tag without a
  // material, or with an empty preview, gets the default material's picture.
  Material* material = static_cast<TextureTag*>(tag)->data.material;
  Bitmap* preview = material ? material->GetPreview() : nullptr;
  Bitmap* shown = &defaultMaterial_;
  if (preview && preview->width > 0 && preview->height > 0) {
    if (scaled_.width != kMaterialPictureSize && scaled_.Init(kMaterialPictureSize, kMaterialPictureSize, 24) <= 0)
      return;
    // scaled_ is overwritten for each tag, so it must be drawn before the next call.
    scaled_.DrawScaled(preview, 0, 0, kMaterialPictureSize, kMaterialPictureSize);
    shown = &scaled_;
  }
  if (shown->width > 0) DrawBitmap(shown, x, y, 0, 0, shown->width, shown->height);
}

// --- Layout ---

int32_t ObjectManager::NameWidthOf(SceneObject* object) {
  const uint64_t key = KeyOf(object->GetStamp());
  auto found = nameWidths_.find(key);
  // An entry counts only while the object still has the name it was measured with; after a rename
  // the width is taken anew and the entry replaced.
  if (found != nameWidths_.end() && found->second.name == object->GetName()) return found->second.width;
  int32_t width = 0, height = 0;
  TextExtent(object->GetName(), &width, &height);
  nameWidths_[key] = NameWidth{object->GetName(), width};
  return width;
}

void ObjectManager::Measure(int32_t* treeWidth, int32_t* columnsWidth, int32_t* totalHeight) {
  // Raised before the total is worked out, as the height is rows times rowHeight_. A font height
  // of 13 gives 15, which becomes 25 here, while 32 stays.
  if (GetPropertyIcons()) rowHeight_ = std::max(rowHeight_, kIconRowHeight);
  int32_t tree = 0, columns = 0, rows = 0;
  // Returning false keeps the walk going through all visible rows. With 6 pixels for a name and an
  // indent of 15, a first-level row needs 6 + 15 = 21, and the icon room added below makes it 46.
  WalkRows([&](SceneObject* object, int32_t depth) {
    tree = std::max(tree, NameWidthOf(object) + indent_ * (depth + 1));
    columns = std::max(columns, kPropertyCellWidth * ShownTagCount(object));
    ++rows;
    return false;
  });
  *treeWidth = tree + kTypeIconRoom;
  *columnsWidth = columns;
  *totalHeight = rows * rowHeight_;
}

void ObjectManager::SetOpen(SceneObject* object, int32_t open) { SetObjectRowOpen(object, open); }

int32_t ObjectManager::IsOpen(SceneObject* object) { return IsObjectRowOpen(object); }

Tag* ObjectManager::TagAt(SceneObject* object, int32_t x) {
  // Left of the column there is no tag, and neither is there one right of the last shown cell.
  // GetPropertyIcons is not checked here, so that is up to the caller.
  if (!object || x < treeColumnX_) return nullptr;
  int32_t cell = treeColumnX_;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (!IsShown(tag)) continue;
    if (x < cell + kPropertyCellWidth) return tag;
    cell += kPropertyCellWidth;
  }
  return nullptr;
}

// --- Selection ---

void ObjectManager::RowClick(SceneObject* object, int32_t) {
  Document* document = ActiveDocument();
  if (!document) return;
  // The window repaints itself here just when SelectObjectRow answers 0.
  if (!SelectObjectRow(document, object)) Invalidate();
}

void ObjectManager::ColumnClick(SceneObject* object, int32_t x, int32_t, int32_t) {
  Document* document = ActiveDocument();
  if (!document || !object || !GetPropertyIcons()) return;
  // The object is activated before its tag, and also when the click hits no tag.
  ActivateObject(document, object);
  Tag* tag = TagAt(object, x);
  if (tag) ActivateTag(document, object, tag);
  // Choosing a texture tag is announced as a document change; for other clicks a repaint of this
  // list is enough.
  if (tag && tag->GetType() == TAG_TEXTURE) {
    PostEvent(DOCUMENT_CHANGED, 0, 0);
  } else {
    Invalidate();
  }
}

void ObjectManager::ColumnDoubleClick(SceneObject*, int32_t, int32_t) {
  Document* document = ActiveDocument();
  // Works on the document's active tag, not on the position, so it relies on the preceding click
  // having activated the tag.
  if (document && GetPropertyIcons() && document->GetActiveTag()) Command(command_ids::kEditProperty);
}

int32_t ObjectManager::RowKey(int32_t key, int32_t, int32_t) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  if (key == kKeyEnter) {
    Command(command_ids::kEditObject);
    return 1;
  }
  if (key != VK_UP && key != VK_DOWN) return 0;
  SceneObject* active = document->GetActiveObject();
  // From here on the key counts as used and 1 is returned even if the selection cannot move.
  if (!active) return 1;
  // The top of the neighbouring row in content coordinates. Up from the first row gives a negative
  // value and down from the last finds no row, so both leave the selection alone.
  const int32_t y = RowY(active) + (key == VK_DOWN ? rowHeight_ : -rowHeight_);
  SceneObject* row = y >= 0 ? RowAt(y, nullptr, nullptr) : nullptr;
  if (!row) return 1;
  ActivateObject(document, row);
  // Keep the new row in sight.
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  // Adding the origin turns the content position into a window position. With an origin of -50, a
  // row at 25 lies at -25, above the edge, and the list scrolls up.
  if (y + originY < 0) VScroll(0, 0);
  if (y + rowHeight_ + originY > Height()) VScroll(1, 0);
  Invalidate();
  return 1;
}

// --- Tag drags ---

int32_t ObjectManager::ColumnDragStart(int32_t* dragType, void** data, SceneObject* object, int32_t x, int32_t,
                                       int32_t, int32_t) {
  Document* document = ActiveDocument();
  if (!document || !GetPropertyIcons()) return 0;
  Tag* tag = TagAt(object, x);
  if (!tag) return 0;
  ActivateObject(document, object);
  ActivateTag(document, object, tag);
  Invalidate();
  PostEvent(NEW_ACTIVE_OBJECT, 0, 0);
  TagDragRecord& record = DraggedTag();
  // The record is static, so the pointer handed out stays valid for the whole drag. It carries the
  // stamps of object and tag beside their pointers.
  record = TagDragRecord{object, tag, object->GetStamp(), tag->GetStamp()};
  *dragType = LIST_DRAG_TAG;
  *data = &record;
  return 1;
}

Tag* ObjectManager::DropTarget(SceneObject* object, int32_t x) {
  // Shifting by 11 moves the change of target into the cell. With the column at 100, x from 100 to
  // 110 gives null and 111 gives the first shown tag; past the last cell, x above 122 gives the
  // last shown tag.
  if (Tag* tag = TagAt(object, x - 11)) return tag;
  if (x - treeColumnX_ > 22) return LastShownTag(object);
  return nullptr;
}

int32_t ObjectManager::ColumnDropCursor(int32_t dragType, void* data, SceneObject* object, int32_t x, int32_t,
                                        int32_t ctrl, int32_t) {
  switch (dragType) {
    case LIST_DRAG_TAG: {
      if (!object || x < treeColumnX_ || data != &DraggedTag()) return 0;
      const TagDragRecord& record = DraggedTag();
      // Moving a tag onto its own place would change nothing and is refused. With Ctrl held it is
      // a copy and allowed.
      if (object == record.object && !ctrl && DropTarget(object, x) == record.tag) return 0;
      return ctrl ? LIST_CURSOR_COPY_HERE : LIST_CURSOR_MOVE_HERE;
    }
    case LIST_DRAG_MATERIAL:
    case LIST_DRAG_PICTURE_FILE:
    case LIST_DRAG_MATERIAL_FILE: {
      if (!object) return 0;
      // Over the names a material goes to the object as a whole; over the icons it needs a texture
      // tag under the pointer to replace its material.
      if (x < treeColumnX_) return LIST_CURSOR_COPY_BESIDE;
      Tag* tag = GetPropertyIcons() ? TagAt(object, x) : nullptr;
      return tag && tag->GetType() == TAG_TEXTURE ? LIST_CURSOR_COPY_HERE : 0;
    }
    case LIST_DRAG_SCENE_FILE:
      return LIST_CURSOR_COPY_HERE;
    default:
      return 0;
  }
}

int32_t ObjectManager::ColumnDrop(int32_t dragType, void* data, SceneObject* object, int32_t x, int32_t,
                                  int32_t ctrl, int32_t) {
  Document* document = ActiveDocument();
  if (!document || !object) return 0;
  // The drop passes on Ctrl, while Shift is read from the keyboard at this moment.
  const int32_t shift = KeyStateDown(VK_SHIFT) ? 1 : 0;
  switch (dragType) {
    case LIST_DRAG_TAG:
      return data == &DraggedTag() ? MoveTagToObject(document, DraggedTag(), object, DropTarget(object, x), ctrl)
                                   : 0;
    case LIST_DRAG_MATERIAL:
      return DropMaterial(document, object, static_cast<Material*>(data), x, shift);
    case LIST_DRAG_PICTURE_FILE:
    case LIST_DRAG_MATERIAL_FILE: {
      auto* entry = static_cast<CatalogEntry*>(data);
      const int32_t done = dragType == LIST_DRAG_PICTURE_FILE
                               ? AssignPictureMaterial(document, this, object, entry, shift)
                               : AssignMaterialFile(document, this, object, entry, shift);
      if (done) PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
      return done;
    }
    default:
      return 0;
  }
}

int32_t ObjectManager::DropMaterial(Document* document, SceneObject* object, Material* material, int32_t x,
                                    int32_t shift) {
  // A material belonging to another document is refused before anything is touched or posted.
  if (!material || material->GetDocument() != document) return 0;
  int32_t done = 0;
  if (x < treeColumnX_) {
    done = AssignMaterial(document, this, object, material, shift);
  } else if (GetPropertyIcons()) {
    // TagAt may find nothing here, and the null is passed on to RelinkTextureTag.
    done = RelinkTextureTag(document, TagAt(object, x), material);
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return done;
}

// --- Layout record ---

void ObjectManager::WriteLayout(DataStream* stream) const {
  // ReadLayout must read these in the same order. The column position comes from the record, so
  // StoreLayout has to run first for the current one to be written.
  stream->WriteBool(layout_->propertyIcons);
  stream->WriteLong(layout_->treeColumnX);
  layout_->placement.Write(stream);
}

void ObjectManager::ReadLayout(DataStream* stream) {
  stream->ReadBool(&layout_->propertyIcons);
  stream->ReadLong(&layout_->treeColumnX);
  layout_->placement.Read(stream);
  // The window works with its own copy of the column position, which must follow the record. The
  // placement takes effect later, through ApplyLayout.
  treeColumnX_ = layout_->treeColumnX;
}

void ObjectManager::PlaceOpened() {
  // Marked valid before ApplyLayout hands the placement over to be restored.
  layout_->placement.valid = 1;
  ApplyLayout();
}

void ObjectManager::StorePlacement() {
  StoreLayout();
  // A window the user closed stays closed at the next start.
  layout_->placement.valid = 0;
}

void ObjectManager::ApplyLayout() {
  WindowPlacement::Restore(this, layout_->placement, true);
}

void ObjectManager::StoreLayout() {
  WindowPlacement::Store(this, &layout_->placement, true);
  // Brings the live column position back into the record, the reverse of what the constructor and
  // ReadLayout do.
  layout_->treeColumnX = treeColumnX_;
}

}  // namespace vorlan
