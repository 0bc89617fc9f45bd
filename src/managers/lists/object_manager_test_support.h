#pragma once
// Shared by the list's tests: the application with one active document of
// polygon objects, an Object Manager over a recording host with a font of
// known measures, and input sent the way the desktop sends it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/polygon/polygon_object.h"
#include "managers/lists/object_manager.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/color_table.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan::testing {

// Two matrices agree in offset and axes to 1e-4.
inline void ExpectMatrixNear(const Matrix& a, const Matrix& b) {
  const Vector* va[] = {&a.offset, &a.v1, &a.v2, &a.v3};
  const Vector* vb[] = {&b.offset, &b.v1, &b.v2, &b.v3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(va[i]->x, vb[i]->x, 1e-4) << i;
    EXPECT_NEAR(va[i]->y, vb[i]->y, 1e-4) << i;
    EXPECT_NEAR(va[i]->z, vb[i]->z, 1e-4) << i;
  }
}

class RecordingHost : public ObjectManagerHost {
 public:
  void StopDrawing() override { ++stops; }
  int32_t ForwardCommand(int32_t id) override {
    forwarded.push_back(id);
    return 1;
  }
  int32_t MapKey(int32_t key, int32_t ctrl, int32_t, int32_t* command) override {
    *command = ctrl && key == 'G' ? command_ids::kGroupObjects : 0;
    return 0;
  }
  int32_t RequireActiveObject() override { return 1; }
  int32_t DeleteSelection(Document*, int32_t toolMode) override {
    deletes.push_back(toolMode);
    return 1;
  }
  int32_t stops = 0;
  std::vector<int32_t> deletes;
  std::vector<int32_t> forwarded;
};

// Text is 6 pixels a character wide and textHeight high, so layouts are exact.
class MeasuredObjectManager : public ObjectManager {
 public:
  using ObjectManager::ObjectManager;
  int32_t textHeight = 13;
  void TextExtent(const char* text, int32_t* width, int32_t* height) override {
    *width = 6 * int32_t(std::strlen(text));
    *height = textHeight;
  }
  // The band a Group Objects drag draws, in client coordinates; or, with
  // realBand, the band the pointer and the buttons give.
  int32_t band[4] = {0, 0, 0, 0};
  bool realBand = false;
  bool DragRectangle(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* button, int32_t key,
                     int32_t cursor, int32_t keyCursor) override {
    if (realBand) return ObjectManager::DragRectangle(x, y, width, height, button, key, cursor, keyCursor);
    *x = band[0];
    *y = band[1];
    *width = band[2];
    *height = band[3];
    *button = 1;
    return true;
  }
  std::vector<SceneObject*> columnClicks;
  void ColumnClick(SceneObject* object, int32_t x, int32_t y, int32_t ctrl) override {
    columnClicks.push_back(object);
    ObjectManager::ColumnClick(object, x, y, ctrl);
  }
};

class ObjectManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterObjectTypes();
    RegisterStandardMaterialType();
    InstallKeyState();
    // Pictures (fold boxes, icons) are drawn through the palette drawing service.
    OpenDrawDib();
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    document = new (4713) Document();
    AddDocument(document);
    InitEventList();
    ASSERT_EQ(ActiveDocument(), document);
    window = new MeasuredObjectManager(&host, &layout);
  }
  void TearDown() override {
    Hold(Qt::Key_Control, false);
    Hold(Qt::Key_Shift, false);
    delete window;
    FreeApplication();
  }

  // A polygon object after the last child of parent, or last at the top level.
  SceneObject* Add(const char* name, SceneObject* parent = nullptr) {
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    EXPECT_NE(object, nullptr);
    object->SetName(name);
    SceneObject* first = parent ? parent->GetDown() : document->GetFirstObject();
    document->InsertObject(object, first ? nullptr : parent, first ? LastOfChain(first) : nullptr, 0);
    return object;
  }
  Tag* AddTag(SceneObject* object, int32_t type, int32_t count = 0) {
    Tag* tag = AllocTag(type, count);
    EXPECT_NE(tag, nullptr);
    Tag* first = object->GetFirstTag();
    return object->InsertTag(tag, first ? LastOfChain(first) : nullptr);
  }
  static void Open(SceneObject* object) { object->SetFlag(NODE_EXPANDED_MANAGER); }

  void OpenWindow(int32_t icons = 1) {
    layout.propertyIcons = icons;
    ASSERT_NE(window->Open(), nullptr);
    window->Move(0, 0, 400, 400);
    window->Refresh();
  }
  QImage Picture() {
    window->Redraw();
    QImage* backing = window->GetBackingImage();
    return backing ? backing->copy() : QImage();
  }
  static QRgb Rgb(int32_t index) { return ColorTableRgb(index) | 0xff000000u; }

  // Client points: the middle of a row's name, and of a property cell.
  int32_t Rh() { return window->GetRowHeight(); }
  int32_t RowMid(int32_t row) { return row * Rh() + Rh() / 2; }
  int32_t NameX(SceneObject* object) { return window->RowX(object) + 2; }
  int32_t CellX(int32_t cell) { return window->GetTreeColumnX() + 24 * cell + 12; }

  // Keys as the key-state filter sees them.
  void Hold(int qtKey, bool down) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(&elsewhere, &event);
  }
  void Key(int qtKey) { SendKey(window->GetHwnd(), qtKey); }
  // The press may start the drag loop, which waits for the release: it comes
  // from the loop's own event processing.
  void Click(int32_t x, int32_t y) {
    QWidget* client = ClientOf(*window);
    QTimer::singleShot(0, [client, x, y] { SendMouse(client, QEvent::MouseButtonRelease, {x, y}); });
    SendMouse(client, QEvent::MouseButtonPress, {x, y});
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // A drag as the layer runs it, inside one user event.
  struct Drag {
    int32_t started = 0, kind = 0;
    void* data = nullptr;
  };
  Drag Start(int32_t x, int32_t y) {
    Drag drag;
    drag.started = window->DragStart(x, y, &drag.kind, &drag.data);
    return drag;
  }

  bool Posted(int32_t level) {
    EventList& events = GetEventList();
    for (int32_t i = 0; i < events.Count(); ++i) {
      if (events.Pending(i).level == level) return true;
    }
    return false;
  }
  int32_t LastUndoKind() {
    UndoEntry* entry = document->GetUndoBuffer()->GetLastEntry();
    return entry ? entry->kind : 0;
  }
  // The names of the tree, depth first, children in brackets.
  static std::string Tree(SceneObject* first) {
    std::string out;
    for (SceneObject* o = first; o; o = o->GetNext()) {
      out += o->GetName();
      if (o->GetDown()) out += "(" + Tree(o->GetDown()) + ")";
      if (o->GetNext()) out += " ";
    }
    return out;
  }
  std::string Tree() { return Tree(document->GetFirstObject()); }
  // The tags shown in the managers.
  static std::string Tags(SceneObject* object) {
    std::string out;
    for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
      TagInfo info;
      tag->GetInfo(&info);
      if (!info.shownInManagers) continue;
      if (!out.empty()) out += " ";
      out += std::to_string(tag->GetType());
    }
    return out;
  }

  RecordingHost host;
  ObjectManagerLayout layout;
  Document* document = nullptr;
  MeasuredObjectManager* window = nullptr;
  QWidget elsewhere;
};

}  // namespace vorlan::testing
