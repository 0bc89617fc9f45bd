/*
 * Shows the active document's materials as scrolling preview cells and turns mouse, keyboard and
 * drag input into selection, commands and reordering. Layout computes the grid from the window
 * width and the material count; drawing and hit-testing both read that grid, so it has to be
 * recomputed when either changes. Input points are converted from window to content coordinates
 * before a material is looked up. The active document is asked for anew rather than stored.
 */
#include "managers/materials/material_manager.h"

#include <algorithm>

#include "managers/lists/hierarchy_list.h"
#include "managers/materials/material_drops.h"
#include "managers/materials/material_list_edits.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/key_state.h"
#include "platform/gui/text_fit.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/files/data_stream.h"
#include "scene/material.h"

namespace vorlan {

namespace {

enum : int32_t {
  kColorBlack = 1,
  kColorWhite = 2,
  kColorGrey192 = 3,
  kColorGrey128 = 8,
  kColorRed = 9,
};


constexpr int32_t kMaterialContextMenu = 0;
// A preview starts 2 pixels into its cell and so ends at 66, where kMaterialNameTop begins the
// name; changing one size means changing the other.
constexpr int32_t kPreviewSize = 64;
constexpr int32_t kCursorCopy = 105;
constexpr int32_t kCursorMove = 106;

}  // namespace

MaterialManager::MaterialManager(MaterialManagerHost* host, WindowPlacement* record)
    : PlacedManagerWindow(kMaterialManagerTemplate, record ? record : &own_, host), host_(host) {}

MaterialManager::~MaterialManager() {
  Close();
}

int32_t MaterialManager::CanClose() {
  StoreClosed();
  return 1;
}

int32_t MaterialManager::BeginEvent() {
  if (host_) host_->StopDrawing();
  if (!ActiveDocument()) return 0;
  if (Application* application = GetApplication()) application->optionDialogs = 1;
  return 1;
}

// --- Layout ---

void MaterialManager::GetScrollLayout() {
  Layout();
  lineStepX_ = kMaterialCellWidth;
  lineStepY_ = grid_.rowHeight;
}

// Example: width 300, sample height 13 and 10 materials give 300 / 70 = 4 columns, 85-pixel rows
// and (10 + 3) / 4 = 3 rows, so the content is 280 by 255. A closed window counts as width 0,
// which yields one column and the default content size.
void MaterialManager::Layout() {
  int32_t width = 0, height = 0;
  if (IsOpen()) TextExtent(kMaterialRowSample, &width, &height);
  grid_ = MaterialGrid::For(IsOpen() ? Width() : 0, height, MaterialCount(ActiveDocument()));
  virtualWidth_ = grid_.contentWidth;
  virtualHeight_ = grid_.contentHeight;
}

void MaterialManager::Relayout() {
  if (!IsOpen()) return;
  InitValues();
  Invalidate();
}

// The count is read from the list here, not taken from the last layout, so the index found fits
// the list even if the grid is older.
Material* MaterialManager::MaterialAt(int32_t x, int32_t y, int32_t* onName) {
  Document* document = ActiveDocument();
  return MaterialAtIndex(document, grid_.IndexAt(x, y, MaterialCount(document), onName));
}

// The origin turns negative as the content scrolls down: with originY at -170, window y 30 is
// content y 200.
void MaterialManager::ToContent(int32_t* x, int32_t* y) {
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  *x -= originX;
  *y -= originY;
}

// --- Drawing ---

void MaterialManager::DrawCell(Document* document, Material* material, int32_t x, int32_t y) {
  const int32_t h = grid_.rowHeight;
  if (Bitmap* preview = material->GetPreview()) DrawBitmap(preview, x + 2, y + 2, 0, 0, kPreviewSize, kPreviewSize);
  // A material the active object uses looks pressed in.
  const bool used = IsMaterialUsedByActiveObject(document, material);
  SetPenIndex(used ? kColorGrey128 : kColorGrey192);
  Line(x, y, x + 68, y);
  Line(x, y, x, y + h - 3);
  SetPenIndex(used ? kColorBlack : kColorWhite);
  Line(x + 1, y + 1, x + 67, y + 1);
  Line(x + 1, y + 1, x + 1, y + h - 4);
  SetPenIndex(used ? kColorGrey192 : kColorGrey128);
  Line(x + 2, y + h - 5, x + 66, y + h - 5);
  Line(x + 66, y + h - 5, x + 66, y + 2);
  SetPenIndex(used ? kColorWhite : kColorBlack);
  Line(x + 1, y + h - 4, x + 67, y + h - 4);
  Line(x + 67, y + h - 4, x + 67, y + 1);

  char name[kFitTextMax + 1];
  FitText(material->GetName(), kMaterialNameWidth,
          [this](const char* text) {
            int32_t w = 0, th = 0;
            TextExtent(text, &w, &th);
            return w;
          },
          name, "..", 3);
  SetTextColorIndex((material->GetFlags() & NODE_ACTIVE_MATERIAL) ? kColorRed : kColorBlack);
  SetBackColorIndex(kColorGrey192);
  int32_t clipX = 0, clipY = 0, clipW = 0, clipH = 0;
  GetClip(&clipX, &clipY, &clipW, &clipH);
  // The name gets a clip of its own, h - 4 - 66 pixels high (15 for an 85-pixel row), so that long
  // or tall text cannot paint over the frame. The previous clip has to be put back for the cells
  // drawn next.
  SetClip(x + 2, y + kMaterialNameTop, kMaterialNameWidth, h - 4 - kMaterialNameTop);
  DrawTextOpaque(name, x + 2, y + kMaterialNameTop, x + 2 + kMaterialNameWidth);
  SetClip(clipX, clipY, clipW, clipH);
}

void MaterialManager::Redraw() {
  BeginOffscreen();
  if (Document* document = ActiveDocument()) {
    int32_t originX = 0, originY = 0;
    GetOrigin(&originX, &originY);
    // Rows outside the view are skipped. With originY -170, 85-pixel rows and height 200, top is
    // 85 and bottom 370, so rows starting at 85 to 340 are drawn and the one at 0 is not.
    const int32_t top = -originY - grid_.rowHeight, bottom = -originY + Height();
    int32_t index = 0;
    for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext(), ++index) {
      int32_t x = 0, y = 0;
      grid_.CellOrigin(index, &x, &y);
      if (y >= top && y <= bottom) DrawCell(document, m, x, y);
    }
  }
  BlitOffscreen();
  EndOffscreen();
}

// --- Input ---

void MaterialManager::Activate(Document* document, Material* material) {
  if (ActivateMaterial(document, material)) Invalidate();
}

void MaterialManager::MouseDown(int32_t x, int32_t y, int32_t button) {
  Document* document = ActiveDocument();
  if (button != 1 || !document) return;
  ToContent(&x, &y);
  Activate(document, MaterialAt(x, y, nullptr));
}

void MaterialManager::DoubleClick(int32_t x, int32_t y) {
  Document* document = ActiveDocument();
  if (!document) return;
  ToContent(&x, &y);
  int32_t onName = 0;
  Material* material = MaterialAt(x, y, &onName);
  // Command works on the active material, so a double click on a different cell must not run one.
  if (!material || material != document->GetActiveMaterial()) return;
  Command(onName ? command_ids::kRename : command_ids::kEdit);
}

int32_t MaterialManager::RightClickQuery(int32_t x, int32_t y, int32_t, int32_t* index) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  ToContent(&x, &y);
  Activate(document, MaterialAt(x, y, nullptr));
  if (index) *index = kMaterialContextMenu;
  return 1;
}

void MaterialManager::ScrollToActive(Document* document) {
  const int32_t index = IndexOfMaterial(document, document->GetActiveMaterial());
  if (index < 0) return;
  int32_t x = 0, y = 0;
  grid_.CellOrigin(index, &x, &y);
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  if (y + originY < 0) {
    VScroll(0, 0);
  } else if (y + grid_.rowHeight + originY > Height()) {
    VScroll(1, 0);
  }
}

int32_t MaterialManager::KeyDown(int32_t key) {
  Document* document = ActiveDocument();
  Material* active = document ? document->GetActiveMaterial() : nullptr;
  const int32_t count = MaterialCount(document);
  const int32_t index = IndexOfMaterial(document, active);
  int32_t next = -1;
  if (key == VK_BACK || key == VK_DELETE) {
    Command(command_ids::kDelete);
  } else if (key == VK_RETURN) {
    Command(command_ids::kEdit);
  } else if (key == VK_LEFT || key == VK_RIGHT) {
    // An index of 0 or more means the list is not empty, so the clamp's upper bound cannot fall
    // below its lower one.
    if (index >= 0) next = std::clamp(index + (key == VK_LEFT ? -1 : 1), 0, count - 1);
  } else if (key == VK_UP || key == VK_DOWN) {
    if (index >= 0) {
      int32_t x = 0, y = 0;
      grid_.CellOrigin(index, &x, &y);
      y += key == VK_UP ? -grid_.rowHeight : grid_.rowHeight;
      // The point one row up or down is looked up again. With 10 materials in 4 columns, Down from
      // 5 gives 9, Down from 7 would be 11 and clamps to 9, and Up from 2 leaves the grid at the
      // top and lands on 9 too.
      next = grid_.IndexAt(x, y, count, nullptr);
    }
  } else {
    CommandForKey(key);
  }
  if (next >= 0 && document) {
    Activate(document, MaterialAtIndex(document, next));
    ScrollToActive(document);
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

// --- Drag and drop ---

int32_t MaterialManager::DragStart(int32_t x, int32_t y, int32_t* type, void** data) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  ToContent(&x, &y);
  Material* material = MaterialAt(x, y, nullptr);
  if (!material) return 0;
  Activate(document, material);
  *type = kMaterialDragType;
  *data = material;
  return 1;
}

int32_t MaterialManager::DropQuery(int32_t, int32_t, int32_t type, void*) {
  if (!ActiveDocument()) return 0;
  if (type == kMaterialDragType) return KeyStateDown(VK_CONTROL) ? kCursorCopy : kCursorMove;
  // The range check needs the three file drag types to stay consecutive, from picture to material
  // file.
  if (type >= LIST_DRAG_PICTURE_FILE && type <= LIST_DRAG_MATERIAL_FILE) return kCursorCopy;
  return 0;
}

int32_t MaterialManager::Drop(int32_t x, int32_t y, int32_t type, void* data) {
  Document* document = ActiveDocument();
  if (!document || !data) return 0;
  ToContent(&x, &y);
  // The hit cell is the one to place after; it is null only for an empty list. A material dropped
  // on its own cell stays put, with Ctrl as well, because MoveMaterial refuses a target equal to
  // the material.
  Material* target = MaterialAt(x, y, nullptr);
  const int32_t ctrl = KeyStateDown(VK_CONTROL) ? 1 : 0;
  int32_t done = 0;
  if (type == kMaterialDragType) {
    auto* material = static_cast<Material*>(data);
    // Only a material of this document's list can be placed in it.
    if (material->GetDocument() == document) done = MoveMaterial(document, material, target, ctrl);
  } else if (type == LIST_DRAG_PICTURE_FILE) {
    done = DropPictureMaterial(document, static_cast<CatalogEntry*>(data), target, this);
  } else if (type == LIST_DRAG_SCENE_FILE) {
    done = DropSceneFileMaterials(document, static_cast<CatalogEntry*>(data), this);
  } else if (type == LIST_DRAG_MATERIAL_FILE) {
    done = DropMaterialFileMaterial(document, static_cast<CatalogEntry*>(data), target, this);
  }
  if (done) {
    Relayout();
    UpdateWindowTitle();
  }
  return done;
}

// --- Events ---

int32_t MaterialManager::EventHook(int32_t level, int32_t, int32_t) {
  // The cell frames depend on the active object as well as on the list, so a mere change of the
  // active object already needs a redraw.
  if (level < ACTIVE_OBJECT_CHANGED || level > ALL_CHANGED || !IsOpen()) return 0;
  Relayout();
  return 1;
}

}  // namespace vorlan
