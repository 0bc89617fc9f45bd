/*
 * Drives an Object Manager window over a live document and checks what clicks, drags, drops and
 * events do to the object tree, tags, materials, undo buffer and event list. A typical test builds
 * objects and tags, opens the window, turns rows and property cells into client points, then calls
 * DragStart, DropQuery and Drop or sends mouse input. Drops that may open a value dialog get their
 * answer from a timer or a prepared click, because the drop does not return while the dialog is
 * open. Where undo replaces whole objects, the tests find them again by stamp.
 */
#include "managers/lists/object_manager.h"

#include <QTimer>
#include <fstream>

#include "managers/browser/catalog_entry.h"
#include "managers/drop_gesture_test_support.h"
#include "managers/lists/object_manager_test_support.h"
#include "managers/material_assignment.h"
#include "managers/materials/material_manager.h"
#include "materials/material_channel.h"
#include "platform/os/display.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/type_registry.h"
#include "resources/command_ids.h"
#include "scene/documents/document_file.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/files/file_loading.h"
#include "scene/object_type_ids.h"
#include "scene/tags/texture_tag.h"
#include "scene/tracks/track_test_support.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace object_manager_test {

using testing::ObjectManagerTest;

// Answers every value dialog that opens while it lives and counts them, so no
// test waits on one.
class DialogAnswerer {
 public:
  // Must exist before the call that opens the dialog: that call blocks in an event loop, and the
  // timer armed here fires inside it.
  explicit DialogAnswerer(int32_t answer) : answer_(answer) { Arm(); }
  // A timer callback may still be queued at this point. It holds its own reference to the flag,
  // sees false and returns before it touches the destroyed object.
  ~DialogAnswerer() { *alive_ = false; }
  int32_t shown = 0;

 private:
  // A single shot fires once, so the callback arms the next one itself. This polling continues
  // until the destructor clears the flag, which lets one answerer handle several dialogs in turn.
  void Arm() {
    QTimer::singleShot(0, [this, alive = alive_] {
      if (!*alive) return;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<ValueDialog*>(DialogWindow::GetWindowObject(widget));
        if (dialog && dialog->IsOpen()) {
          // Counted per open dialog found in a pass, so 0 after a drop means that no pass saw a
          // value dialog.
          ++shown;
          dialog->SendCommand(answer_);
        }
      }
      Arm();
    });
  }
  int32_t answer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Adds materials, browser entries and a temporary folder to the base fixture. The base SetUp must
// run first, since it creates the application, the document and the window used by the helpers
// here.
class ObjectManagerWindowTest : public ObjectManagerTest {
 protected:
  void SetUp() override {
    ObjectManagerTest::SetUp();
    RegisterDocumentFileType();
  }
  // Appends to the document's material chain. With no material yet the predecessor is null and the
  // new one becomes the first, so LastOfChain is not called on an empty chain.
  Material* AddMaterial(const char* name) {
    Material* material = AllocMaterial(MATERIAL_STANDARD);
    EXPECT_NE(material, nullptr);
    material->InitNew();
    material->SetName(name);
    Material* first = document->GetFirstMaterial();
    document->InsertMaterial(material, first ? LastOfChain(first) : nullptr, 0);
    return material;
  }
  // Valid only for a drag whose kind is LIST_DRAG_TAG; the void pointer of other kinds points to
  // something else.
  static Tag* DraggedTag(const Drag& drag) { return static_cast<TagDragRecord*>(drag.data)->tag; }
  std::string Path(const char* name) const { return folder.Path(name); }
  // The kind is set after the path, so the caller's value is the one that stands. The fixture
  // keeps ownership: a drop borrows the pointer, and the same entry can be dropped more than once.
  CatalogEntry* Entry(const std::string& path, int32_t kind) {
    auto* entry = new (kCatalogEntryMemoryTag) CatalogEntry();
    entry->SetPath(path.c_str(), 0, nullptr);
    entry->kind = kind;
    entries.push_back(entry);
    return entry;
  }
  // Walks the whole tag chain, so it also counts tags that get no icon; Tags() leaves those out.
  int32_t Count(int32_t tagType, SceneObject* object) {
    int32_t n = 0;
    for (Tag* t = object->GetFirstTag(); t; t = t->GetNext()) n += t->GetType() == tagType;
    return n;
  }
  int32_t MaterialCount() {
    int32_t n = 0;
    for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) ++n;
    return n;
  }
  // Runs a drop with the dialogs answered (OK 1, Cancel 2).
  template <class Fn>
  int32_t Answered(int32_t answer, Fn fn, int32_t* shown = nullptr) {
    // The answerer lives exactly as long as the call to fn, and its count has to be copied out
    // before it goes.
    DialogAnswerer answerer(answer);
    const int32_t result = fn();
    if (shown) *shown = answerer.shown;
    return result;
  }

  test::TempFolder folder{"om"};
  std::vector<CatalogEntry*> entries;
  // Runs after TearDown, so the entries outlive the window that was handed pointers to them.
  ~ObjectManagerWindowTest() override {
    for (CatalogEntry* entry : entries) entry->Delete(1);
  }
};

// --- Drawing ---

int32_t CountColour(const QImage& picture, QRect area, QRgb colour) {
  int32_t n = 0;
  for (int32_t y = area.top(); y <= area.bottom(); ++y) {
    for (int32_t x = area.left(); x <= area.right(); ++x) n += picture.pixel(x, y) == colour;
  }
  return n;
}

// The colour depends on two things: whether the object is the active one or lies below it, and
// whether it is the active camera. Below takes 9 from Branch, Camera combines both states into 12,
// OtherCamera is only a camera and gets 10, and Other has neither and gets 1.
TEST_F(ObjectManagerWindowTest, NamesTakeTheColourOfTheirState) {
  SceneObject* branch = Add("Branch");
  SceneObject* below = Add("Below", branch);
  SceneObject* camera = Add("Camera", branch);
  SceneObject* other = Add("Other");
  SceneObject* otherCamera = Add("OtherCamera");
  camera->SetFlags(camera->GetFlags() | NODE_ACTIVE_CAMERA);
  otherCamera->SetFlags(otherCamera->GetFlags() | NODE_ACTIVE_CAMERA);
  // Children have rows only while their parent is expanded; without this, Below and Camera would
  // have no drawn name to examine.
  Open(branch);
  document->SetActiveObject(branch);
  OpenWindow();
  const QImage picture = Picture();
  struct Case {
    SceneObject* object;
    int32_t colour;
  } cases[] = {{branch, 9}, {below, 9}, {camera, 12}, {other, 1}, {otherCamera, 10}};
  for (const Case& c : cases) {
    // The width follows the fixed text measure of 6 pixels a character: "OtherCamera" has 11, so
    // its rectangle is 66 pixels wide.
    const QRect name(window->RowX(c.object), window->RowY(c.object), 6 * int32_t(std::strlen(c.object->GetName())),
                     Rh() - 1);
    EXPECT_GT(CountColour(picture, name, Rgb(c.colour)), 0) << c.object->GetName();
    // Finding the right colour is not enough, so the other three must be absent from the same
    // rectangle.
    for (int32_t wrong : {1, 9, 10, 12}) {
      if (wrong == c.colour) continue;
      EXPECT_EQ(CountColour(picture, name, Rgb(wrong)), 0) << c.object->GetName() << wrong;
    }
    // The name's band is grey 192 above and below the text.
    EXPECT_EQ(picture.pixel(name.left() + 1, name.top() + (Rh() - 13) / 2), Rgb(3)) << c.object->GetName();
  }
}

TEST_F(ObjectManagerWindowTest, TheActiveTagHasARedFrame) {
  SceneObject* object = Add("A");
  AddTag(object, TAG_DISPLAY);
  Tag* texture = AddTag(object, TAG_TEXTURE);
  OpenWindow();
  document->SetActiveTag(object, texture);
  const QImage picture = Picture();
  // The display tag fills the first cell, so the texture tag's cell starts 24 pixels into the
  // column. The frame runs from pixel 1 to pixel 23 of the cell.
  const int32_t cell = window->GetTreeColumnX() + 24, y = window->RowY(object);
  const QRgb red = Rgb(9);
  for (int32_t i = 1; i <= 23; ++i) {
    EXPECT_EQ(picture.pixel(cell + i, y + 1), red) << i;
    EXPECT_EQ(picture.pixel(cell + i, y + 23), red) << i;
    EXPECT_EQ(picture.pixel(cell + 1, y + i), red) << i;
    EXPECT_EQ(picture.pixel(cell + 23, y + i), red) << i;
  }
  // The display tag's cell is not framed.
  int32_t framed = 0;
  // Checks the left edge only. A frame would make all 23 pixels red, while a smaller count leaves
  // room for red inside the icon itself.
  for (int32_t i = 1; i <= 23; ++i) framed += picture.pixel(cell - 24 + 1, y + i) == red;
  EXPECT_LT(framed, 23);
}

// --- Property column ---

TEST_F(ObjectManagerWindowTest, HiddenTagsTakeNoCellAndTagAtFindsTheCell) {
  SceneObject* object = Add("A");
  Tag* display = AddTag(object, TAG_DISPLAY);
  AddTag(object, TAG_POINT, 4);  // internal: no icon
  Tag* texture = AddTag(object, TAG_TEXTURE);
  OpenWindow();
  const int32_t x0 = window->GetTreeColumnX();
  // Cells are 24 pixels wide and include their left edge but not their right: offsets 0 to 23 give
  // the display tag, 24 to 47 the texture tag, and 48 is past the end. The point tag between them
  // in the chain shifts nothing.
  struct Case {
    int32_t x;
    Tag* tag;
  } cases[] = {{x0 - 1, nullptr}, {x0, display}, {x0 + 23, display}, {x0 + 24, texture}, {x0 + 47, texture},
               {x0 + 48, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(window->TagAt(object, c.x), c.tag) << c.x - x0;
  EXPECT_EQ(window->GetContentWidth(), x0 + 48);
}

TEST_F(ObjectManagerWindowTest, WithIconsOffTheColumnDoesNothingAndRowsKeepTheFontHeight) {
  SceneObject* a = Add("A");
  Tag* display = AddTag(a, TAG_DISPLAY);
  SceneObject* b = Add("B");
  // B is made active so that a click wrongly taken by A's row would show as a change of the active
  // object.
  document->SetActiveObject(b);
  OpenWindow(0);
  // The 13 pixels of text plus 2; without icons the row need not hold a tag cell.
  EXPECT_EQ(Rh(), 15);
  Click(window->GetTreeColumnX() + 5, RowMid(0));
  EXPECT_EQ(document->GetActiveObject(), b);
  EXPECT_EQ(display->GetFlags() & NODE_ACTIVE_TAG, 0);
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);

  // With icons the same click selects object and tag.
  window->SetPropertyIcons(1);
  Click(window->GetTreeColumnX() + 5, RowMid(0));
  EXPECT_EQ(document->GetActiveObject(), a);
  EXPECT_EQ(document->GetActiveTag(), display);
}

TEST_F(ObjectManagerWindowTest, ClicksSelectRowsAndFoldBoxesOpenThem) {
  SceneObject* a = Add("A");
  SceneObject* b = Add("B");
  Add("B1", b);
  Tag* tag = AddTag(a, TAG_DISPLAY);
  OpenWindow();
  document->SetActiveTag(a, tag);
  // Starts the event list afresh, so that Posted() reports what the click caused and not the
  // setup.
  InitEventList();
  Click(NameX(b), RowMid(1));
  EXPECT_EQ(document->GetActiveObject(), b);
  EXPECT_EQ(document->GetActiveTag(), nullptr);
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_ACTIVE);
  EXPECT_TRUE(Posted(NEW_ACTIVE_OBJECT));
  // The fold box lies left of the name, so a point 7 pixels before the name's start hits it.
  Click(window->RowX(b) - 7, RowMid(1));
  EXPECT_NE(b->GetFlags() & NODE_EXPANDED_MANAGER, 0);
  // Rows are now A, B and B1, which puts the child in row 2.
  EXPECT_STREQ(window->RowAt(RowMid(2), nullptr, nullptr)->GetName(), "B1");
  char bubble[512] = {};
  ASSERT_TRUE(window->BubbleText(CellX(0), RowMid(0), bubble));
  char expected[256] = {};
  tag->GetIconName(expected);
  EXPECT_STREQ(bubble, expected);
}

// --- Tag drags ---

TEST_F(ObjectManagerWindowTest, ATagOnItsOwnCellMovesNothingAndCopiesBehindItself) {
  // Two texture tags let the test tell positions apart: a copy must land between them, not at the
  // end of the chain.
  SceneObject* object = Add("A");
  Tag* first = AddTag(object, TAG_TEXTURE);
  AddTag(object, TAG_TEXTURE);
  OpenWindow();
  Drag drag = Start(CellX(0), RowMid(0));
  ASSERT_TRUE(drag.started);
  EXPECT_EQ(drag.kind, LIST_DRAG_TAG);
  EXPECT_EQ(document->GetActiveTag(), first);
  EXPECT_EQ(window->DropQuery(CellX(0), RowMid(0), drag.kind, drag.data), 0);
  window->Drop(CellX(0), RowMid(0), drag.kind, drag.data);
  EXPECT_EQ(window->TagAt(object, CellX(0)), first);
  EXPECT_EQ(Count(TAG_TEXTURE, object), 2);

  // The same drag record is dropped again, now as a copy. Control is read when the query and the
  // drop run, not when the drag started.
  Hold(Qt::Key_Control, true);
  EXPECT_EQ(window->DropQuery(CellX(0), RowMid(0), drag.kind, drag.data), LIST_CURSOR_COPY_HERE);
  window->Drop(CellX(0), RowMid(0), drag.kind, drag.data);
  ASSERT_EQ(Count(TAG_TEXTURE, object), 3);
  EXPECT_EQ(window->TagAt(object, CellX(0)), first);
  EXPECT_EQ(document->GetActiveTag(), window->TagAt(object, CellX(1)));
  EXPECT_EQ(first->GetNext(), window->TagAt(object, CellX(1)));
  // The object is recorded whole: undo puts its copy in its place.
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);
  // After the undo the old pointer no longer stands for the object in the document; the stamp
  // does, and leads to the restored one with two tags.
  const Stamp stamp = object->GetStamp();
  document->GetUndoBuffer()->Undo();
  EXPECT_EQ(Count(TAG_TEXTURE, FindObjectByStamp(document, stamp)), 2);
}

// A has 4 points and B has 9, so the UV tag must grow from 4 entries to 9 on the move and be back
// at 4 after undo. Point tags have no icon, which puts the UV tag in A's cell 0 and the free place
// behind B's display tag in cell 1.
TEST_F(ObjectManagerWindowTest, AUvTagFollowsThePointsOfItsNewObject) {
  SceneObject* a = Add("A");
  SceneObject* b = Add("B");
  AddTag(a, TAG_POINT, 4);
  Tag* uv = AddTag(a, TAG_UV, 4);
  AddTag(b, TAG_POINT, 9);
  AddTag(b, TAG_DISPLAY);
  OpenWindow();
  Drag drag = Start(CellX(0), RowMid(0));
  ASSERT_EQ(DraggedTag(drag), uv);
  EXPECT_EQ(window->DropQuery(CellX(1), RowMid(1), drag.kind, drag.data), LIST_CURSOR_MOVE_HERE);
  window->Drop(CellX(1), RowMid(1), drag.kind, drag.data);
  Tag* moved = b->GetTag(TAG_UV);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetCount(), 9);
  EXPECT_EQ(a->GetTag(TAG_UV), nullptr);
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);
  const Stamp aStamp = a->GetStamp(), bStamp = b->GetStamp();
  document->GetUndoBuffer()->Undo();
  // Both objects were recorded whole, so both pointers have to be looked up again.
  a = FindObjectByStamp(document, aStamp);
  b = FindObjectByStamp(document, bStamp);
  ASSERT_TRUE(a && b);
  ASSERT_NE(a->GetTag(TAG_UV), nullptr);
  EXPECT_EQ(a->GetTag(TAG_UV)->GetCount(), 4);
  EXPECT_EQ(b->GetTag(TAG_UV), nullptr);
}

TEST_F(ObjectManagerWindowTest, AReplacedSingleTagComesBackWithUndo) {
  SceneObject* a = Add("A");
  SceneObject* b = Add("B");
  Tag* dragged = AddTag(a, TAG_DISPLAY);
  AddTag(a, TAG_TEXTURE);
  AddTag(b, TAG_TEXTURE);
  Tag* old = AddTag(b, TAG_DISPLAY);
  // B lists the same tag types before and after the drop, so types alone cannot show the
  // replacement. The stamps tell the dragged display tag from the one it displaced.
  const Stamp draggedStamp = dragged->GetStamp(), oldStamp = old->GetStamp();
  OpenWindow();
  Drag drag = Start(CellX(0), RowMid(0));
  window->Drop(CellX(0) + 1, RowMid(1), drag.kind, drag.data);
  EXPECT_EQ(Tags(a), "5616");
  EXPECT_EQ(Tags(b), "5616 5613");
  EXPECT_TRUE(StampEqual(b->GetTag(TAG_DISPLAY)->GetStamp(), draggedStamp));

  // One step gives both tags back.
  UndoBuffer* undo = document->GetUndoBuffer();
  const Stamp aStamp = a->GetStamp(), bStamp = b->GetStamp();
  undo->Undo();
  // An empty buffer after one undo proves that the removal from A and the replacement on B were
  // recorded as a single step.
  EXPECT_FALSE(undo->CanUndo());
  a = FindObjectByStamp(document, aStamp);
  b = FindObjectByStamp(document, bStamp);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Tags(a), "5613 5616");
  EXPECT_EQ(Tags(b), "5616 5613");
  EXPECT_TRUE(StampEqual(a->GetTag(TAG_DISPLAY)->GetStamp(), draggedStamp));
  EXPECT_TRUE(StampEqual(b->GetTag(TAG_DISPLAY)->GetStamp(), oldStamp));
  undo->Redo();
  EXPECT_FALSE(undo->CanRedo());
  // Redo swaps the objects again, so the pointers found after the undo cannot be used here.
  a = FindObjectByStamp(document, aStamp);
  b = FindObjectByStamp(document, bStamp);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Tags(a), "5616");
  EXPECT_EQ(Tags(b), "5616 5613");
  EXPECT_TRUE(StampEqual(b->GetTag(TAG_DISPLAY)->GetStamp(), draggedStamp));
}

TEST_F(ObjectManagerWindowTest, ATagDeletedDuringItsDragDropsNothing) {
  SceneObject* a = Add("A");
  SceneObject* b = Add("B");
  Tag* tag = AddTag(a, TAG_TEXTURE);
  AddTag(b, TAG_DISPLAY);
  OpenWindow();
  Drag drag = Start(CellX(0), RowMid(0));
  // The drag record remains while its tag is gone. Drop must notice this and return 0, even with
  // Control held, where it would otherwise copy from the deleted tag.
  tag->Delete(1);
  Hold(Qt::Key_Control, true);
  EXPECT_EQ(window->Drop(CellX(0), RowMid(1), drag.kind, drag.data), 0);
  EXPECT_EQ(Tags(b), "5613");
  // The object gone as well.
  Tag* again = AddTag(b, TAG_TEXTURE);
  drag = Start(CellX(1), RowMid(1));
  ASSERT_EQ(DraggedTag(drag), again);
  b->Delete(1);
  // Rebuilds the rows without B, so that row 0 is a valid target and only the source of the drag
  // is missing.
  window->Refresh();
  EXPECT_EQ(window->Drop(CellX(0), RowMid(0), drag.kind, drag.data), 0);
  EXPECT_EQ(Tags(a), "");
}

// --- Materials and files ---

TEST_F(ObjectManagerWindowTest, AMaterialDropWithShiftSkipsTheDialogAndRelinksATextureTag) {
  SceneObject* object = Add("A");
  Material* first = AddMaterial("First");
  Material* second = AddMaterial("Second");
  OpenWindow();
  EXPECT_EQ(window->DropQuery(NameX(object), RowMid(0), LIST_DRAG_MATERIAL, first), LIST_CURSOR_COPY_BESIDE);
  Hold(Qt::Key_Shift, true);
  // Starts at -1 so that the 0 expected below can only have been written by Answered().
  int32_t shown = -1;
  // The answer is Cancel on purpose: had a dialog opened despite Shift, the drop would have
  // returned 0 instead of 1.
  EXPECT_EQ(Answered(2, [&] { return window->Drop(NameX(object), RowMid(0), LIST_DRAG_MATERIAL, first); }, &shown),
            1);
  EXPECT_EQ(shown, 0);
  auto* tag = static_cast<TextureTag*>(object->GetTag(TAG_TEXTURE));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->data.material, first);
  EXPECT_EQ(LastUndoKind(), UNDO_TAG_NEW);

  // Lays the column out with the new tag, so that cell 0 is the place to drop on.
  window->Refresh();
  EXPECT_EQ(window->DropQuery(CellX(0), RowMid(0), LIST_DRAG_MATERIAL, second), LIST_CURSOR_COPY_HERE);
  InitEventList();
  window->Drop(CellX(0), RowMid(0), LIST_DRAG_MATERIAL, second);
  // The tag pointer from the first drop still holds: dropping on a tag's cell changes that tag's
  // material and adds no second tag, hence the data undo kind.
  EXPECT_EQ(tag->data.material, second);
  EXPECT_EQ(LastUndoKind(), UNDO_TAG_DATA);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED));

  // Without Shift the dialog runs; Cancel takes the new tag away.
  Hold(Qt::Key_Shift, false);
  EXPECT_EQ(Answered(2, [&] { return window->Drop(NameX(object), RowMid(0), LIST_DRAG_MATERIAL, first); }, &shown),
            0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Count(TAG_TEXTURE, object), 1);
}

// A material dragged with the mouse from the Material Manager onto an object's
// row: the texture dialog that the drop opens takes clicks, OK keeps the new
// tag, Cancel takes it away, and Shift pressed during the drag skips the dialog.
TEST_F(ObjectManagerWindowTest, AMaterialDraggedOntoARowOpensATextureDialogThatTakesClicks) {
  SceneObject* object = Add("A");
  Material* wood = AddMaterial("Wood");
  OpenWindow();
  testing::RecordingHost materialHost;
  WindowPlacement placement;
  MaterialManager materials(&materialHost, &placement);
  ASSERT_NE(materials.Open(), nullptr);
  // The Object Manager covers x from 0 to 400, so starting at 450 keeps the two windows apart and
  // the drag really crosses from one to the other.
  materials.Move(450, 0, 215, 200);
  materials.InitValues();
  Settle();
  // Global coordinates, because the drag starts in one window and ends in another.
  const QPoint row = ClientOf(*window)->mapToGlobal(QPoint(NameX(object), RowMid(0)));

  struct Case {
    int32_t button;  // 1 OK, 2 Cancel, 0 Shift held: no dialog
    int32_t done, textureTags;
  };
  // The cases share one object, so the tag counts are running totals: OK makes 1, Cancel leaves 1,
  // and Shift without a dialog makes 2. Their order matters.
  for (const Case& c : {Case{1, 1, 1}, Case{2, 0, 1}, Case{0, 1, 2}}) {
    SCOPED_TRACE(c.button);
    bool inputFree = false;
    // Arranged before the drag, since the test code does not regain control while the dialog is
    // open.
    if (c.button) testing::ClickInNextValueDialog(c.button, &inputFree);
    // Setting the depth to its present value serves to empty the buffer. The Cancel case needs
    // this: the OK case before it leaves an entry, and CanUndo must be false afterwards.
    document->GetUndoBuffer()->SetDepth(document->GetUndoBuffer()->GetDepth());
    std::function<void()> shift;
    if (!c.button) shift = [this] { SendKey(ClientOf(*window), Qt::Key_Shift, Qt::ShiftModifier); };
    testing::DragBetween(materials, QPoint(10, 10), row, shift);
    Settle();
    // Releases Shift for the key-state filter, so that it does not carry over into later input.
    Hold(Qt::Key_Shift, false);
    if (c.button) {
      EXPECT_TRUE(inputFree);
    }
    EXPECT_EQ(Count(TAG_TEXTURE, object), c.textureTags);
    // New tags are appended, so the one this pass created is at the end of the chain.
    auto* last = static_cast<TextureTag*>(LastOfChain(object->GetFirstTag()));
    if (c.done) {
      EXPECT_EQ(last->data.material, wood);
      EXPECT_EQ(LastUndoKind(), UNDO_TAG_NEW);
    } else {
      EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
    }
  }
}

TEST_F(ObjectManagerWindowTest, APictureBecomesTheColourTextureOfANewMaterial) {
  SceneObject* object = Add("A");
  const std::string picture = Path("wood.bmp");
  // The file only has to exist; its content is not a bitmap and the drop still succeeds.
  std::ofstream(picture) << "not looked at";
  OpenWindow();
  CatalogEntry* entry = Entry(picture, CATALOG_KIND_PICTURE);
  InitEventList();
  EXPECT_EQ(Answered(1, [&] { return window->Drop(NameX(object), RowMid(0), LIST_DRAG_PICTURE_FILE, entry); }), 1);
  auto* tag = static_cast<TextureTag*>(object->GetTag(TAG_TEXTURE));
  ASSERT_NE(tag, nullptr);
  auto* material = dynamic_cast<StandardMaterial*>(tag->data.material);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetDocument(), document);
  EXPECT_EQ(material->used[CHANNEL_COLOR], 1);
  // Colour strength 0 and texture strength 1: the channel shows the picture alone, with no plain
  // colour mixed in.
  EXPECT_FLOAT_EQ(material->channels[CHANNEL_COLOR]->col_s, 0.0f);
  EXPECT_FLOAT_EQ(material->channels[CHANNEL_COLOR]->tex_s, 1.0f);
  EXPECT_STREQ(material->channels[CHANNEL_COLOR]->tex, picture.c_str());
  EXPECT_EQ(LastUndoKind(), UNDO_TAG_NEW);
  EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED));
  // The drop is one step: one undo takes the tag and its material back.
  document->GetUndoBuffer()->Undo();
  // The object pointer is still good here, because this step recorded a new tag and not the whole
  // object.
  EXPECT_EQ(object->GetTag(TAG_TEXTURE), nullptr);
  EXPECT_EQ(MaterialCount(), 0);
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());

  // A cancelled dialog leaves neither material nor tag behind.
  EXPECT_EQ(Answered(2, [&] { return window->Drop(NameX(object), RowMid(0), LIST_DRAG_PICTURE_FILE, entry); }), 0);
  EXPECT_EQ(MaterialCount(), 0);
  EXPECT_EQ(object->GetTag(TAG_TEXTURE), nullptr);
}

TEST_F(ObjectManagerWindowTest, AMaterialFileGivesItsFirstMaterial) {
  SceneObject* object = Add("A");
  Document source;
  source.CreateDefaultCamera();
  Material* stored = AllocMaterial(MATERIAL_STANDARD);
  stored->InitNew();
  stored->SetName("Stone");
  source.InsertMaterial(stored, nullptr, 0);
  const std::string path = Path("stone.vlx");
  // A material file is an ordinary document saved through the document hook; the drop loads it and
  // takes the first material in it.
  ASSERT_EQ(SaveThroughHook(path.c_str(), static_cast<FileTypeHook*>(GetDocumentFileHook()), nullptr, &source, 0), 1);
  OpenWindow();
  Hold(Qt::Key_Shift, true);
  EXPECT_EQ(window->Drop(NameX(object), RowMid(0), LIST_DRAG_MATERIAL_FILE, Entry(path, CATALOG_KIND_MATERIAL)), 1);
  auto* tag = static_cast<TextureTag*>(object->GetTag(TAG_TEXTURE));
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(tag->data.material, nullptr);
  EXPECT_STREQ(tag->data.material->GetName(), "Stone");
  // The loaded material now belongs to the active document's chain, not just to the tag.
  EXPECT_EQ(document->GetFirstMaterial(), tag->data.material);
  EXPECT_EQ(LastUndoKind(), UNDO_TAG_NEW);
}

TEST_F(ObjectManagerWindowTest, ASceneEntryDroppedAnywhereIsMerged) {
  Add("A");
  Document source;
  source.CreateDefaultCamera();
  SceneObject* merged = AllocObject(OBJECT_POLYGON);
  merged->SetName("Merged");
  source.InsertObject(merged, nullptr, nullptr, 0);
  const std::string path = Path("scene.vlx");
  ASSERT_EQ(SaveThroughHook(path.c_str(), static_cast<FileTypeHook*>(GetDocumentFileHook()), nullptr, &source, 0), 1);
  OpenWindow();
  CatalogEntry* entry = Entry(path, CATALOG_KIND_SCENE);
  // A height of 300 is far below the single row, so no object is under the pointer; a scene needs
  // no target.
  EXPECT_EQ(window->DropQuery(CellX(3), 300, LIST_DRAG_SCENE_FILE, entry), LIST_CURSOR_COPY_HERE);
  InitEventList();
  PromptRecorder prompts;
  EXPECT_EQ(window->Drop(CellX(3), 300, LIST_DRAG_SCENE_FILE, entry), 1);
  // The merged object is placed before the existing one.
  EXPECT_EQ(Tree(), "Merged A");
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
  EXPECT_EQ(document->IsChanged(), 1);
}

TEST_F(ObjectManagerWindowTest, BadBrowserEntriesChangeNothing) {
  SceneObject* object = Add("A");
  // A document header whose content is cut short.
  const std::string garbage = Path("garbage.vlx");
  // The length 12 is given because the literal contains zero bytes, which would otherwise end the
  // string after "RX50". The literal is split before "DOK5" because D is a hex digit and would be
  // read as part of the escape \xe8.
  std::ofstream(garbage, std::ios::binary) << std::string("RX50\0\0\x03\xe8" "DOK5", 12) << std::string(40, '\xff');
  const std::string gone = Path("gone.vlx");
  OpenWindow();
  PromptRecorder prompts;
  // With Shift held no texture dialog is wanted, so the drops can run without an answerer.
  Hold(Qt::Key_Shift, true);
  struct Case {
    int32_t type;
    std::string path;
    int32_t kind;
  } cases[] = {
      {LIST_DRAG_PICTURE_FILE, gone, CATALOG_KIND_UNKNOWN}, {LIST_DRAG_MATERIAL_FILE, gone, CATALOG_KIND_MATERIAL},
      {LIST_DRAG_MATERIAL_FILE, garbage, CATALOG_KIND_MATERIAL}, {LIST_DRAG_MATERIAL_FILE, garbage, CATALOG_KIND_UNKNOWN},
      {LIST_DRAG_SCENE_FILE, gone, CATALOG_KIND_SCENE},     {LIST_DRAG_SCENE_FILE, garbage, CATALOG_KIND_UNKNOWN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window->Drop(NameX(object), RowMid(0), c.type, Entry(c.path, c.kind)), 0) << c.type << c.path;
  }
  EXPECT_EQ(Tree(), "A");
  EXPECT_EQ(object->GetFirstTag(), nullptr);
  // A drop that fails halfway must not leave a loaded material behind, nor an undo step for it.
  EXPECT_EQ(MaterialCount(), 0);
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
}

// --- Layout record ---

TEST_F(ObjectManagerWindowTest, TheLayoutRecordRoundTrips) {
  // The window works on this structure through a pointer, so values set here are what WriteLayout
  // stores, without opening the window.
  layout.propertyIcons = 0;
  layout.treeColumnX = 123;
  layout.placement = WindowPlacement();
  layout.placement.valid = 1;
  layout.placement.x = 10;
  layout.placement.y = 20;
  layout.placement.width = 300;
  layout.placement.height = 400;
  const testing::Bytes bytes = testing::WrittenBytes([&](DataStream* s) { window->WriteLayout(s); });
  EXPECT_EQ(bytes.size(), 22u);
  ObjectManagerLayout read;
  // Set to the opposite of the stored 0, so that the check below proves the value came from the
  // bytes.
  read.propertyIcons = 1;
  ObjectManager other(&host, &read);
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { other.ReadLayout(s); }), 0);
  EXPECT_EQ(read.propertyIcons, 0);
  EXPECT_EQ(read.treeColumnX, 123);
  EXPECT_EQ(read.placement.valid, 1);
  EXPECT_EQ(read.placement.x, 10);
  EXPECT_EQ(read.placement.height, 400);

  // The first start: open at the right of a wide screen.
  const ObjectManagerLayout fresh;
  EXPECT_EQ(fresh.placement.valid, IsScreenWide());
  EXPECT_EQ(fresh.placement.x, 547);
  EXPECT_EQ(fresh.placement.y, 0);
  EXPECT_EQ(fresh.placement.width, 239);
  EXPECT_EQ(fresh.placement.height, 437);
  EXPECT_EQ(fresh.propertyIcons, 1);
}

TEST_F(ObjectManagerWindowTest, EventsRefreshTheOpenList) {
  OpenWindow();
  EXPECT_EQ(window->GetTreeColumnX(), 0);
  // Adding an object does not lay out the list by itself; the column stays at 0 until the event
  // arrives.
  Add("Late");
  EXPECT_EQ(window->EventHook(DOCUMENT_CHANGED, 0, 0), 1);
  // "Late" has 4 characters of 6 pixels, so 24 + 15 + 25 + 15 + 4 puts the column at 83.
  EXPECT_EQ(window->GetTreeColumnX(), 6 * 4 + 15 + 25 + 15 + 4);
  // The hook returns 1 for an event it handles and 0 for one it does not.
  EXPECT_EQ(window->EventHook(600, 0, 0), 0);
  // Commands of the main window go there; Close closes.
  window->Command(command_ids::kCameraObject);
  EXPECT_EQ(host.forwarded.back(), command_ids::kCameraObject);
  window->Command(command_ids::kClose);
  EXPECT_FALSE(window->IsOpen());
  // Closing by command also clears the valid flag in the layout, so the stored record says that
  // the window was closed.
  EXPECT_EQ(layout.placement.valid, 0);
}

}  // namespace object_manager_test
}  // namespace
}  // namespace vorlan
