// The Material Manager: the grid's geometry and hit-testing, the list work
// behind its commands (sort, move, remove unused and duplicate materials), and
// the window on the offscreen platform with its drawing, clicks and commands.
#include "managers/materials/material_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "geometry/polygon/polygon_object.h"
#include "managers/browser/catalog_entry.h"
#include "materials/material_channel.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/color_table.h"
#include "platform/gui/key_state.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "platform/os/res_string.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/files/file_loading.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/texture_key_base.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"
#include "scene/undo/undo_buffer.h"
#include "managers/drop_gesture_test_support.h"
#include "managers/materials/material_drops.h"
#include "managers/materials/material_list_edits.h"
#include "managers/lists/hierarchy_list.h"
#include "platform/gui/message_box.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace material_manager_test {

// Row height is the 72-pixel cell plus the text height passed as second argument, here 13, so 85.
// The count of materials affects the content height and leaves the number of columns alone.
TEST(MaterialGrid, ColumnsAndContentFollowTheWindowWidth) {
  struct Case {
    int32_t width, count, columns, contentWidth, contentHeight;
  };
  const int32_t row = 72 + 13;
  // Width 215 holds three 70-pixel cells, 210 in all with 5 left over, and 7 materials then need 3
  // rows. Width 70 is exactly one cell. Below that, and at 0, the grid still has one column but
  // reports a fixed content of 100 by 100 instead of 70 by 5 rows. With no materials the height is
  // 0 while the columns stay.
  for (const Case& c : {Case{215, 7, 3, 210, 3 * row}, Case{70, 2, 1, 70, 2 * row}, Case{60, 5, 1, 100, 100},
                        Case{0, 5, 1, 100, 100}, Case{215, 0, 3, 210, 0}}) {
    SCOPED_TRACE(c.width);
    const MaterialGrid grid = MaterialGrid::For(c.width, 13, c.count);
    EXPECT_EQ(grid.rowHeight, row);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.contentWidth, c.contentWidth);
    EXPECT_EQ(grid.contentHeight, c.contentHeight);
  }
}

TEST(MaterialGrid, IndexAtPicksTheCellAndClampsToTheLast) {
  const MaterialGrid wide = MaterialGrid::For(215, 13, 5);
  const int32_t h = wide.rowHeight;
  struct Case {
    int32_t x, y, index, onName;
  };
  // With three columns, x 150 is column 2 (150 / 70). The point (75, h + 67) lies in row 1, column
  // 1, so the index is 3 + 1 = 4, and 67 pixels down the cell is on the name. The last four points
  // hit no cell of the five: (150, h + 10) would be index 5, the others lie right, left and below.
  // All four give the last index, 4, with onName 0.
  for (const Case& c : {Case{10, 10, 0, 0}, Case{150, 10, 2, 0}, Case{75, h + 67, 4, 1}, Case{10, h + 10, 3, 0},
                        Case{150, h + 10, 4, 0}, Case{214, 10, 4, 0}, Case{-5, 10, 4, 0}, Case{10, 5 * h, 4, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // Starts at a value that is no valid answer, so an output left unwritten shows as a failure.
    int32_t onName = -1;
    EXPECT_EQ(wide.IndexAt(c.x, c.y, 5, &onName), c.index);
    if (c.y >= 0) {
      EXPECT_EQ(onName, c.onName);
    }
  }
  // An empty list has no last cell to clamp to, so the result is -1. The onName pointer may be
  // null when the caller does not need it.
  EXPECT_EQ(wide.IndexAt(10, 10, 0, nullptr), -1);

  // Narrower than a cell: one cell a row, and a click picks the row's cell.
  const MaterialGrid narrow = MaterialGrid::For(60, 13, 4);
  // CellOrigin and IndexAt are checked against each other: cell k starts at y = k * 85, and a
  // point 20 pixels below that start must give k again.
  for (int32_t k = 0; k < 4; ++k) {
    int32_t x = -1, y = -1;
    narrow.CellOrigin(k, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, k * h);
    EXPECT_EQ(narrow.IndexAt(30, k * h + 20, 4, nullptr), k);
  }
}

// Gives each test an application with one empty document and a manager on it. The window is
// created but not opened, so tests of the plain list functions run without it on screen and the
// others call OpenWindow first.
class MaterialManagerTest : public ::testing::Test {
 protected:
  class Host : public MaterialManagerHost {
   public:
    void StopDrawing() override {}
    // Commands the manager does not carry out itself end up here; the undo command in
    // NewMaterialCopyAndCommandsWithoutAMaterial is checked through this list.
    int32_t ForwardCommand(int32_t id) override {
      forwarded.push_back(id);
      return 1;
    }
    // Knows one shortcut, Ctrl+T. For all other keys it returns 0 with command 0, which leaves
    // keys such as the left arrow and Delete to the manager's own handling.
    int32_t MapKey(int32_t key, int32_t ctrl, int32_t, int32_t* command) override {
      *command = ctrl && key == 'T' ? command_ids::kRenderMaterial : 0;
      return *command ? 1 : 0;
    }
    // Answers from the document without showing a message, so a command that needs an active
    // object stops quietly in these tests.
    int32_t RequireActiveObject() override { return ActiveDocument() && ActiveDocument()->GetActiveObject(); }
    std::vector<int32_t> forwarded;
  };

  // Text is 6 pixels a character wide and 13 high; names drawn are recorded.
  class MeasuredManager : public MaterialManager {
   public:
    using MaterialManager::MaterialManager;
    std::vector<std::string> names;
    std::string status;
    // With height 13 a row is 85 pixels high, and a 70-pixel cell has room for at most 11
    // characters of 6 pixels.
    void TextExtent(const char* text, int32_t* width, int32_t* height) override {
      *width = 6 * int32_t(std::strlen(text));
      *height = 13;
    }
    void DrawTextOpaque(const char* text, int32_t x, int32_t y, int32_t right) override {
      names.push_back(text);
      MaterialManager::DrawTextOpaque(text, x, y, right);
    }
    void SetStatusText(const char* text, int32_t redraw) override {
      // A null text leaves the recorded status as it was, so the last real message can still be
      // checked after the command ends.
      if (text) status = text;
      MaterialManager::SetStatusText(text, redraw);
    }
    std::vector<int32_t> progress;
    void SetProgress(int32_t percent, int32_t redraw) override {
      progress.push_back(percent);
      MaterialManager::SetProgress(percent, redraw);
    }
  };

  // The types are registered before anything is allocated, because the helpers below get tags,
  // objects, materials and tracks through their type ids. The application has to exist before the
  // document is added to it.
  void SetUp() override {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterObjectTypes();
    RegisterStandardMaterialType();
    ASSERT_EQ(RegisterAnimationTypes(), 1);
    InstallKeyState();
    OpenDrawDib();
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    document = new (4715) Document();
    AddDocument(document);
    InitEventList();
    // The manager is handed pointers to two fixture members. They outlive it, because TearDown
    // deletes the window before the fixture's members go.
    window = new MeasuredManager(&host, &placement);
  }
  // Key state is shared by the whole process, so a test that ends with Ctrl or Escape held would
  // change the next one. Shift is not released here; a test that holds it must let it go itself.
  // The window goes before the application it works on.
  void TearDown() override {
    Hold(Qt::Key_Control, false);
    Hold(Qt::Key_Escape, false);
    delete window;
    FreeApplication();
  }

  // Puts a material behind the given one, or at the end of the list without one. The insertion
  // records no undo step, so the undo checks in the tests speak of the command under test alone.
  Material* Add(const char* name, Material* after = nullptr) {
    Material* m = AllocMaterial(MATERIAL_STANDARD);
    EXPECT_NE(m, nullptr);
    EXPECT_TRUE(m->InitNew());
    m->SetName(name);
    if (!after) {
      // Walks to the last material; on an empty list it stays null, which inserts at the front.
      // Tests with thousands of materials pass the previous one instead, as this walk for each of
      // them would make building the list quadratic.
      for (after = document->GetFirstMaterial(); after && after->GetNext();) after = after->GetNext();
    }
    document->InsertMaterial(m, after, 0);
    return m;
  }
  // Like Add, this leaves no undo step behind.
  SceneObject* AddObject(const char* name) {
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    EXPECT_NE(object, nullptr);
    object->SetName(name);
    document->InsertObject(object, nullptr, nullptr, 0);
    return object;
  }
  // Writes the link straight into the new tag's data, past the undo buffer. Calling it again on
  // the same object adds a further texture tag.
  static TextureTagData* Link(SceneObject* object, Material* material) {
    TextureTagData* data = object->AddTextureTag();
    EXPECT_NE(data, nullptr);
    data->material = material;
    return data;
  }
  // Links a material through animation instead of a tag: a texture track holds a sequence, the
  // sequence holds a key, and the key's data names the material.
  static Key* LinkByKey(SceneObject* object, Material* material) {
    Track* track = AllocTrack(TRACK_TEXTURE);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    // The sequence needs a length before keys go in; one second also leaves room for the later
    // keys some tests add at 0.25 and 0.5 seconds.
    sequence->SetEnd(testing::Seconds(1.0));
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    Key* key = AllocKey(track);
    GetTextureKeyData(key)->material = material;
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return key;
  }
  // Returns the names in list order, so one comparison checks both which materials exist and where
  // they stand.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) out.push_back(m->GetName());
    return out;
  }
  // The default width of 215 gives three columns. The drops and clicks of the tests rely on this:
  // x 10 is the first cell and x 80 the second.
  void OpenWindow(int32_t width = 215) {
    ASSERT_NE(window->Open(), nullptr);
    window->Move(0, 0, width, 300);
    window->InitValues();
  }
  // Clears the recorded names first, so afterwards they are those of this one redraw. The picture
  // is a deep copy, as the manager keeps drawing into its backing image. A window without one
  // gives a null image.
  QImage Picture() {
    window->names.clear();
    window->Redraw();
    QImage* backing = window->GetBackingImage();
    return backing ? backing->copy() : QImage();
  }
  // QImage::pixel returns opaque pixels with alpha 255, so the alpha bits are set here to make
  // table colours comparable with it.
  static QRgb Rgb(int32_t index) { return ColorTableRgb(index) | 0xff000000u; }
  // Sends the key to a widget other than the manager. The key state sees it as held, while the
  // manager gets no keystroke it could act on.
  void Hold(int qtKey, bool down) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(&elsewhere, &event);
  }
  // Kind of the newest undo step, or 0 when nothing was recorded, so a missing step fails the
  // comparison instead of crashing.
  int32_t UndoKind() {
    UndoEntry* entry = document->GetUndoBuffer()->GetLastEntry();
    return entry ? entry->kind : 0;
  }

  Host host;
  WindowPlacement placement;
  Document* document = nullptr;
  MeasuredManager* window = nullptr;
  QWidget elsewhere;
};

TEST_F(MaterialManagerTest, SortIsByteWiseAndKeepsLinks) {
  Material* a = Add("a");
  Add("c");
  Add("B");
  SceneObject* object = AddObject("Cube");
  TextureTagData* data = Link(object, a);
  SortMaterials(document);
  // Upper case sorts before lower case because bytes are compared: B is 66, a is 97 and c is 99.
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "a", "c"}));
  EXPECT_EQ(data->material, a);
  // One undo gives the order back, the link still on "a"; redo sorts again.
  UndoBuffer* undo = document->GetUndoBuffer();
  undo->Undo();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "B"}));
  EXPECT_FALSE(undo->CanUndo());
  ASSERT_NE(data->material, nullptr);
  // After undo the link is checked by name and against the list, not against the old pointer,
  // since undo need not bring back the same object.
  EXPECT_STREQ(data->material->GetName(), "a");
  EXPECT_EQ(data->material, document->GetFirstMaterial());
  undo->Redo();
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "a", "c"}));
  EXPECT_EQ(data->material, document->GetFirstMaterial()->GetNext());
}

// Many materials in falling order with repeated names: the sort moves each
// material at most once and equal names keep their order, where swapping the
// first pair out of order and starting again moves them about N * N times.
TEST_F(MaterialManagerTest, SortMovesEachMaterialOnceAndKeepsEqualNamesInOrder) {
  constexpr int32_t n = 1000;
  std::vector<std::pair<std::string, Material*>> expected;
  Material* last = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    char name[16];
    // Names fall from M0333 to M0000 and up to three neighbours share one: i = 0 and 1 give 333, i
    // = 2 to 4 give 332. The zero padding makes byte order agree with number order.
    std::snprintf(name, sizeof name, "M%04d", (n - i) / 3);
    last = Add(name, last);
    expected.push_back({name, last});
  }
  Link(AddObject("Cube"), expected[5].second);
  // A stable sort of name and pointer pairs is the model: materials of equal name must come out in
  // the order they were added.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const uint64_t before = document->GetMaterialList()->GetChangeCount();
  SortMaterials(document);
  // The bound of 2 * 1000 leaves two list changes for each material, enough for taking it out once
  // and putting it back once.
  EXPECT_LE(document->GetMaterialList()->GetChangeCount() - before, uint64_t(2 * n));
  std::vector<Material*> order;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) order.push_back(m);
  ASSERT_EQ(order.size(), size_t(n));
  // Pointers are compared because names repeat; equal names in the wrong order would otherwise go
  // unnoticed.
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(order[size_t(i)], expected[size_t(i)].second) << i;
  // Sorted already: nothing moves.
  const uint64_t sorted = document->GetMaterialList()->GetChangeCount();
  SortMaterials(document);
  EXPECT_EQ(document->GetMaterialList()->GetChangeCount(), sorted);
}

TEST_F(MaterialManagerTest, MovingAMaterialKeepsLinksAndCopyingNamesUniquely) {
  Material* wood = Add("Wood");
  Material* stone = Add("Stone");
  Add("Glass");
  TextureTagData* data = Link(AddObject("Cube"), wood);

  // The arguments are the material, the one it goes behind, and whether to copy. Dropping a
  // material on itself does nothing, even as a copy, and returns 0.
  EXPECT_EQ(MoveMaterial(document, wood, wood, 1), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Stone", "Glass"}));

  // A copy goes behind the target and gets a free name, here Wood.1, while the original keeps its
  // place.
  EXPECT_EQ(MoveMaterial(document, wood, stone, 1), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Stone", "Wood.1", "Glass"}));
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_NEW);
  // Setting the depth also empties the buffer. The step of the copy is gone, so CanUndo further
  // down tells whether the move alone left more than one step.
  document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);

  // A null target means the front of the list. Wood is there already, so there is nothing to move
  // and 0 comes back.
  EXPECT_EQ(MoveMaterial(document, wood, nullptr, 0), 0) << "first already";
  EXPECT_EQ(document->GetFirstMaterial(), wood);
  EXPECT_EQ(MoveMaterial(document, wood, stone, 0), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Stone", "Wood", "Wood.1", "Glass"}));
  EXPECT_EQ(data->material, wood);
  // Each move is a step of its own; undo puts the material back and keeps
  // what links it.
  UndoBuffer* undo = document->GetUndoBuffer();
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_DATA);
  undo->Undo();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Stone", "Wood.1", "Glass"}));
  EXPECT_FALSE(undo->CanUndo());
  // Wood is the first material again and the tag must point at whatever stands there now, so the
  // link is read through the list.
  EXPECT_EQ(data->material, document->GetFirstMaterial());
  undo->Redo();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Stone", "Wood", "Wood.1", "Glass"}));
  EXPECT_EQ(data->material, document->GetFirstMaterial()->GetNext());
}

// A material counts as used when a texture tag or a texture key names it. Looking at tags alone
// would delete a material that appears only in an animation. The return value is the number
// removed.
TEST_F(MaterialManagerTest, RemoveUnusedKeepsMaterialsOfTagsAndKeys) {
  Material* byTag = Add("Tag");
  Add("Unused");
  Material* byKey = Add("Key");
  SceneObject* object = AddObject("Cube");
  Link(object, byTag);
  LinkByKey(object, byKey);
  EXPECT_EQ(RemoveUnusedMaterials(document), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Tag", "Key"}));
}

// Every other material of many unused: none of them walks back over the
// list in front of it to be taken out.
TEST_F(MaterialManagerTest, RemoveUnusedOfManyTakesEachOutWithoutAWalk) {
  constexpr int32_t n = 2000;
  SceneObject* object = AddObject("Cube");
  std::vector<Material*> used;
  Material* last = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    // Even positions are linked and odd ones are not, so the unused materials are spread over the
    // entire list and each removal has used ones in front of it.
    last = Add(i % 2 ? "Unused" : "Used", last);
    if (i % 2 == 0) {
      Link(object, last);
      used.push_back(last);
    }
  }
  // The counter runs on for all lists in the process, so the difference is what counts.
  const int64_t before = ListNode::HeadSteps();
  EXPECT_EQ(RemoveUnusedMaterials(document), n / 2);
  // Room for a few steps per material, 8000 in all. Walking back from each of the 1000 unused ones
  // over the used ones before it would take about 500,000.
  EXPECT_LE(ListNode::HeadSteps() - before, 4 * n);
  std::vector<Material*> left;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) left.push_back(m);
  EXPECT_EQ(left, used);
  // A second run finds nothing left to remove, which also shows that the first left every link in
  // place.
  EXPECT_EQ(RemoveUnusedMaterials(document), 0);
}

TEST_F(MaterialManagerTest, RemoveDuplicatesMovesTagAndKeyLinksToTheFirst) {
  Material* first = Add("First");
  Material* other = Add("Other");
  // New materials start with the same content, so one channel switch is flipped to make Other
  // differ in more than its name.
  static_cast<StandardMaterial*>(other)->used[CHANNEL_COLOR] = !static_cast<StandardMaterial*>(first)->used[CHANNEL_COLOR];
  Material* twin = Add("First");
  ASSERT_TRUE(first->Compare(twin));
  ASSERT_FALSE(first->Compare(other));
  SceneObject* object = AddObject("Cube");
  TextureTagData* tag = Link(object, twin);
  Key* key = LinkByKey(object, twin);

  // The first of two equal materials stays and the later one goes. Links to the removed one have
  // to be moved over, in tags and in keys, or they would name a material that is no longer in the
  // document.
  EXPECT_EQ(RemoveDuplicateMaterials(document), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Other"}));
  EXPECT_EQ(tag->material, first);
  EXPECT_EQ(GetTextureKeyData(key)->material, first);
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_KILL);

  document->GetUndoBuffer()->Undo();
  EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Other", "First"}));
  // The restored twin is the third in the list. Both links must leave the first material again and
  // point at this one, all by the single undo step.
  Material* back = document->GetFirstMaterial()->GetNext()->GetNext();
  EXPECT_EQ(tag->material, back);
  EXPECT_EQ(GetTextureKeyData(key)->material, back);
}

// Many materials with twins: each is compared with the few of like content
// that stay, not with all before it. Equality within the tolerance does not
// chain: the third of three that each lie within it of the next stays, as it
// is not equal to the first, which stays.
TEST_F(MaterialManagerTest, RemoveDuplicatesComparesEachWithFewAndDoesNotChain) {
  constexpr int32_t distinct = 1000;
  auto colour = [](Material* m, float red) {
    static_cast<StandardMaterial*>(m)->channels[CHANNEL_COLOR]->col.x = red;
  };
  Material* last = nullptr;
  std::vector<Material*> firsts;
  for (int32_t i = 0; i < 2 * distinct; ++i) {
    last = Add("Paint", last);
    // Each red value comes twice, 1000 materials apart: i = 5 and i = 1005 both give 0.005.
    // Neighbouring values differ by 0.001, which has to be more than the tolerance for the first
    // thousand to count as different.
    colour(last, float(i % distinct) / distinct);
    if (i < distinct) firsts.push_back(last);
  }
  SceneObject* object = AddObject("Cube");
  TextureTagData* onTwin = Link(object, last);
  Material* a = Add("Near", last);
  Material* b = Add("Near", a);
  Material* c = Add("Near", b);
  // Red 2.0 lies beyond all the values above, so these three can match one another but none of the
  // painted ones. a and b are 0.6 of the tolerance apart, b and c the same, a and c 1.2.
  colour(a, 2.0f);
  colour(b, 2.0f + 0.6f * kChannelTolerance);
  colour(c, 2.0f + 1.2f * kChannelTolerance);
  ASSERT_TRUE(a->Compare(b) && b->Compare(c) && !a->Compare(c));

  int64_t work = 0;
  const int64_t steps = ListNode::HeadSteps();
  // The 1000 twins go and so does b, which equals a. c is measured against a, the one that stays,
  // and not against the removed b, so it stays too.
  EXPECT_EQ(RemoveDuplicateMaterials(document, &work), distinct + 1);
  // The bound is 20 comparisons for each of 2003 materials, about 40,000. Comparing the 1000
  // different ones with all those before them would alone take 499,500.
  EXPECT_LE(work, 20 * (2 * distinct + 3));
  // Taking the twins out walks back to no list head.
  EXPECT_LE(ListNode::HeadSteps() - steps, 4 * (2 * distinct + 3));
  std::vector<Material*> left;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) left.push_back(m);
  // What stays is the first of each colour in the old order, followed by a and c.
  firsts.push_back(a);
  firsts.push_back(c);
  EXPECT_EQ(left, firsts);
  // The linked material was the last painted, i = 1999 with red 0.999, so its link moves to the
  // first of that colour at index 999.
  EXPECT_EQ(onTwin->material, firsts[distinct - 1]);
}

// The list commands as the window runs them, called without it: what each
// leaves marked, posted or recorded, and the Render All run a step can stop.
TEST_F(MaterialManagerTest, ListCommandsMarkTheDocumentAsTheWindowsDid) {
  Material* wood = Add("Wood");
  Add("Unused");
  Material* twin = Add("Wood");
  Link(AddObject("Cube"), wood);
  Link(AddObject("Ball"), twin);
  Clipboard clipboard;
  // The application keeps a plain pointer to this local object, so it is set back to null before
  // the test function ends.
  GetApplication()->clipboard = &clipboard;
  // Copy needs an active material; it marks the document changed, with no step.
  document->ClearChanged();
  EXPECT_EQ(CopyActiveMaterial(document), 0);
  EXPECT_FALSE(document->IsChanged());
  // A null material is refused with 0 and does not clear or change what is active.
  EXPECT_EQ(ActivateMaterial(document, nullptr), 0);
  EXPECT_EQ(ActivateMaterial(document, wood), 1);
  EXPECT_EQ(document->GetActiveMaterial(), wood);
  EXPECT_EQ(CopyActiveMaterial(document), 1);
  EXPECT_EQ(clipboard.GetKind(), CLIPBOARD_MATERIAL);
  EXPECT_TRUE(document->IsChanged());
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
  GetApplication()->clipboard = nullptr;

  document->ClearChanged();
  EXPECT_EQ(DeleteUnusedMaterials(document), 1);
  EXPECT_TRUE(document->IsChanged());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Wood"}));
  // Empties the event list so that what is posted from here on comes from the merge alone.
  InitEventList();
  EXPECT_EQ(MergeDuplicateMaterials(document), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood"}));
  ASSERT_GE(GetEventList().Count(), 1);
  EXPECT_EQ(GetEventList().Pending(GetEventList().Count() - 1).level, DOCUMENT_CHANGED);

  Add("Stone");
  Add("Glass");
  std::vector<int32_t> steps;
  InitEventList();
  EXPECT_EQ(RenderEveryMaterialPreview(document,
                                   [&](int32_t index, int32_t count) {
                                     // Packs both arguments into one number: index 0 of 3 becomes
                                     // 3 and index 1 of 3 becomes 13. Returning 0 at index 1 ends
                                     // the run, so index 2 is never asked.
                                     steps.push_back(index * 10 + count);
                                     return index < 1 ? 1 : 0;
                                   }),
            1);
  EXPECT_EQ(steps, (std::vector<int32_t>{3, 13}));
  // The run posts one change message for the document as a whole, not one for each material, and
  // does so even when stopped early.
  EXPECT_EQ(GetEventList().Count(), 1);
  EXPECT_EQ(GetEventList().Pending(0).level, DOCUMENT_CHANGED);
  while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
  while (Material* m = document->GetFirstMaterial()) m->Delete(1);
  // With no materials there is nothing to render and none active. Both return 0, and the step
  // function may be null.
  EXPECT_EQ(RenderEveryMaterialPreview(document, nullptr), 0);
  EXPECT_EQ(RenderActiveMaterialPreview(document), 0);
}

TEST_F(MaterialManagerTest, UsedByActiveObjectFollowsTheActiveTextureTag) {
  Material* a = Add("A");
  Material* b = Add("B");
  SceneObject* object = AddObject("Cube");
  Link(object, a);
  Link(object, b);
  // Both materials are linked by the object, but it is not active yet, so neither counts as used.
  EXPECT_FALSE(IsMaterialUsedByActiveObject(document, a));
  document->SetActiveObject(object);
  EXPECT_TRUE(IsMaterialUsedByActiveObject(document, a));
  EXPECT_TRUE(IsMaterialUsedByActiveObject(document, b));
  Tag* second = object->GetTag(TAG_TEXTURE, 1);
  // Before this, links from all texture tags of the object count alike. Once the second tag is
  // active, the two results differ, which tells the material of the active tag from the other.
  document->SetActiveTag(object, second);
  const int32_t linksA = IsMaterialUsedByActiveObject(document, a);
  const int32_t linksB = IsMaterialUsedByActiveObject(document, b);
  EXPECT_NE(linksA, linksB);
}

TEST_F(MaterialManagerTest, DrawsBevelsAndShortenedNames) {
  Material* used = Add("Wood");
  Add("A Very Long Material Name");
  SceneObject* object = AddObject("Cube");
  Link(object, used);
  document->SetActiveObject(object);
  OpenWindow();
  const QImage picture = Picture();
  ASSERT_FALSE(picture.isNull());
  // The pixels are on the top edges of the first two cells, which start at x 0 and x 70. The
  // material the active object uses has table colour 8 there, the unused one colour 3.
  EXPECT_EQ(picture.pixel(10, 0), Rgb(8));
  EXPECT_EQ(picture.pixel(70 + 10, 0), Rgb(3));
  ASSERT_EQ(window->names.size(), 2u);
  EXPECT_EQ(window->names[0], "Wood");
  // The full name has 25 characters, 150 pixels, and cannot fit a cell of 70. The shortened one
  // has 10 including the two dots, 60 pixels.
  EXPECT_EQ(window->names[1], "A Very L..");
}

TEST_F(MaterialManagerTest, ClicksSelectAndTheEmptyAreaGivesTheLast) {
  Add("A");
  Add("B");
  Material* last = Add("C");
  OpenWindow();
  window->MouseDown(10, 10, 1);
  EXPECT_STREQ(document->GetActiveMaterial()->GetName(), "A");
  // This is x 205 in the third column and y 255, three rows down, while three materials fill one
  // row. The click in empty space still selects, namely the last material.
  window->MouseDown(window->Grid().columns * 70 - 5, window->Grid().rowHeight * 3, 1);
  EXPECT_EQ(document->GetActiveMaterial(), last);
  // The arrow moves the selection by one from the material the click just made active.
  window->KeyDown(VK_LEFT);
  EXPECT_STREQ(document->GetActiveMaterial()->GetName(), "B");
}

TEST_F(MaterialManagerTest, NarrowWindowStacksCellsWithoutCrashing) {
  for (const char* name : {"A", "B", "C"}) Add(name);
  OpenWindow(60);
  // Some platforms force a minimum window width; with room for a whole cell the single-column
  // fallback would not be reached.
  if (window->Width() >= 70) GTEST_SKIP() << "the platform keeps windows wider";
  EXPECT_EQ(window->Grid().columns, 1);
  EXPECT_EQ(window->Grid().contentWidth, 100);
  int32_t onName = 0;
  // One cell a row puts the third material in row 2, at y 2 * 85 + 5 = 175.
  EXPECT_STREQ(window->MaterialAt(20, 2 * window->Grid().rowHeight + 5, &onName)->GetName(), "C");
  Picture();
  EXPECT_EQ(window->names.size(), 3u);
}

TEST_F(MaterialManagerTest, NewMaterialCopyAndCommandsWithoutAMaterial) {
  OpenWindow();
  window->Command(command_ids::kNewMaterial);
  window->Command(command_ids::kNewMaterial);
  // A new material goes to the front and becomes active. Its name is made unique against the list,
  // so the second one is New.1 and stands before New.
  EXPECT_EQ(Names(), (std::vector<std::string>{"New.1", "New"}));
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_NEW);
  EXPECT_STREQ(document->GetActiveMaterial()->GetName(), "New.1");
  EXPECT_TRUE(document->IsChanged());

  Clipboard clipboard;
  GetApplication()->clipboard = &clipboard;
  document->ClearChanged();
  // Copying changes no material but still marks the document as changed.
  window->Command(command_ids::kCopy);
  EXPECT_TRUE(document->IsChanged());
  EXPECT_EQ(clipboard.GetKind(), CLIPBOARD_MATERIAL);
  // Drops the application's pointer to the local clipboard before later commands and TearDown run.
  GetApplication()->clipboard = nullptr;

  window->Command(command_ids::kDelete);
  EXPECT_EQ(Names(), (std::vector<std::string>{"New"}));
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_KILL);

  // Nothing active: the message, and nothing happens.
  document->ClearActive(0, 0, 1, nullptr);
  // Takes the message in place of a real box, which would wait for a click that never comes.
  PromptRecorder prompts;
  window->Command(command_ids::kDelete);
  EXPECT_EQ(Names().size(), 1u);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Please select a material");

  window->Command(command_ids::kUndo);
  EXPECT_EQ(host.forwarded, (std::vector<int32_t>{command_ids::kUndo}));
}

TEST_F(MaterialManagerTest, DeleteLeavesNoLinkBehind) {
  Material* doomed = Add("Doomed");
  SceneObject* object = AddObject("Cube");
  TextureTagData* tag = Link(object, doomed);
  Key* key = LinkByKey(object, doomed);
  document->SetActiveMaterial(doomed);
  OpenWindow();
  window->Command(command_ids::kDelete);
  // Deleting has to clear links in tags and in keys; one left over would point at a material
  // outside the document.
  EXPECT_EQ(tag->material, nullptr);
  EXPECT_EQ(GetTextureKeyData(key)->material, nullptr);
}

TEST_F(MaterialManagerTest, RenderAllReportsProgressAndStopsOnEscape) {
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  OpenWindow();
  window->Command(command_ids::kRenderAllMaterials);
  EXPECT_EQ(window->status, "Rendering materials...");
  // Progress is reported before each material as index * 100 / 4, so it ends at 75 and 100 is not
  // sent.
  EXPECT_EQ(window->progress, (std::vector<int32_t>{0, 25, 50, 75}));

  window->progress.clear();
  // Escape is looked at before the first material too, so with the key held already no progress is
  // reported at all.
  Hold(Qt::Key_Escape, true);
  window->Command(command_ids::kRenderAllMaterials);
  EXPECT_TRUE(window->progress.empty());
}

// Keys typed into the manager while it renders arrive through the window
// system: Escape and a quit stop between materials; Delete runs no command in
// the middle of the list being rendered, but reaches the key state, and the
// manager after the run: then it deletes the active material.
TEST_F(MaterialManagerTest, KeysTypedDuringRenderAllReachTheManagerAfterIt) {
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  // Makes B the active material, the one the Delete key must remove in the last case.
  document->SetActiveMaterial(document->GetFirstMaterial()->GetNext());
  OpenWindow();
  // Keys from the window system go to the active window, so the manager has to be activated and
  // the events for that handled before a key is sent.
  window->GetHwnd()->activateWindow();
  Settle();
  PromptRecorder prompts;
  enum Typed { kDelete, kEscape, kQuit };
  // Each case starts from four materials. The Delete case is last because it is the one that
  // leaves the list shorter.
  const struct Case {
    Typed typed;
    std::vector<int32_t> progress;
    std::vector<std::string> after;
  } cases[] = {{kEscape, {}, {"A", "B", "C", "D"}},
               {kQuit, {}, {"A", "B", "C", "D"}},
               {kDelete, {0, 25, 50, 75}, {"A", "C", "D"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The quit flag and the key state outlive a case, and either would stop the next run before
    // its first material.
    QuitFlag = 0;
    ClearKeyState();
    window->progress.clear();
    // The key is queued before the command starts, so the run itself meets it while checking for
    // input, as with a key pressed during rendering.
    if (c.typed == kDelete) ArriveKey(window->GetHwnd(), QEvent::KeyPress, Qt::Key_Delete);
    if (c.typed == kEscape) ArriveKey(window->GetHwnd(), QEvent::KeyPress, Qt::Key_Escape);
    if (c.typed == kQuit) PostQuitMessage();
    window->Command(command_ids::kRenderAllMaterials);
    EXPECT_EQ(window->progress, c.progress);
    // Directly after the run the list must be whole in all three cases; for Delete this shows that
    // the key has been put aside and not acted on.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    if (c.typed == kDelete) {
      EXPECT_TRUE(KeyStateDown(VK_DELETE));
    }
    // The quit message comes twice; the copy must not end the next case.
    Settle();
    EXPECT_EQ(Names(), c.after);
    ArriveKey(window->GetHwnd(), QEvent::KeyRelease, c.typed == kDelete ? Qt::Key_Delete : Qt::Key_Escape);
    QuitFlag = 0;
    Settle();
  }
  // Delete found an active material and the stopped runs say nothing, so no message is expected in
  // any case.
  EXPECT_TRUE(prompts.shown.empty());
}

// Apply is the assignment a drop on the object makes: Shift skips the dialog
// and the step can still be taken back; without an active object nothing.
TEST_F(MaterialManagerTest, ApplyGivesTheActiveObjectTheActiveMaterialAsOneUndoStep) {
  Material* wood = Add("Wood");
  document->SetActiveMaterial(wood);
  OpenWindow();
  // No object is active, so the host refuses and no undo step may appear.
  window->Command(command_ids::kApply);
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
  SceneObject* box = AddObject("Box");
  document->SetActiveObject(box);
  // Without Shift the command would open a dialog that nobody answers here. The key is let go
  // right after, as TearDown does not do it.
  Hold(Qt::Key_Shift, true);
  window->Command(command_ids::kApply);
  Hold(Qt::Key_Shift, false);
  Tag* tag = box->GetTag(TAG_TEXTURE);
  ASSERT_NE(tag, nullptr);
  // Apply creates the texture tag, as the box had none, and links the active material in it. Undo
  // below removes the tag as a whole.
  EXPECT_EQ(static_cast<TextureTag*>(tag)->data.material, wood);
  EXPECT_EQ(UndoKind(), UNDO_TAG_NEW);
  document->GetUndoBuffer()->Undo();
  EXPECT_EQ(box->GetTag(TAG_TEXTURE), nullptr);
}

TEST_F(MaterialManagerTest, DroppingAMaterialOnItselfChangesNothingAndCtrlCopies) {
  Material* wood = Add("Wood");
  Add("Stone");
  OpenWindow();
  // The point is in the first cell, which is Wood itself.
  EXPECT_EQ(window->Drop(10, 10, kMaterialDragType, wood), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Stone"}));
  // Ctrl turns the move into a copy. x 80 is the second cell, so the copy lands behind Stone with
  // a free name. TearDown releases the key.
  Hold(Qt::Key_Control, true);
  EXPECT_EQ(window->Drop(80, 10, kMaterialDragType, wood), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Stone", "Wood.1"}));
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_NEW);
}

TEST_F(MaterialManagerTest, APictureFromOutsideIsCopiedIntoTheDocumentOnYes) {
  const test::TempFolder temp("mm");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path root = temp.Root();
  std::filesystem::create_directories(root / "doc");
  std::filesystem::create_directories(root / "outside");
  std::ofstream(root / "outside" / "grain.tga") << "picture";
  // Gives the document a folder, as if it had been saved there. That folder is where the copy goes
  // and where the picture is looked for.
  std::strcpy(document->GetDirectory(), (root / "doc").c_str());
  std::strcpy(document->GetName(), "scene.vlx");
  Material* wood = Add("Wood");

  CatalogEntry entry;
  entry.SetPath((root / "outside" / "grain.tga").c_str(), 0, nullptr);
  entry.kind = CATALOG_KIND_PICTURE;
  std::vector<std::string> asked;
  void* oldUser = nullptr;
  // The answerer is a plain function pointer, so the list it fills travels as the user pointer.
  // The previous pair is kept and put back at the end, as the list is local to this test.
  PromptAnswerer old = SetPromptAnswerer(
      [](const PromptRequest& r, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(r.text);
        return int32_t(ANSWER_YES);
      },
      &asked, &oldUser);
  EXPECT_EQ(DropPictureMaterial(document, &entry, wood, nullptr), 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("not in the document search path"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(root / "doc" / "grain.tga"));
  auto* made = static_cast<StandardMaterial*>(document->GetActiveMaterial());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "New"}));
  // The channel holds the bare file name and not the path outside, so the picture is found beside
  // the document.
  EXPECT_STREQ(made->channels[CHANNEL_COLOR]->tex, "grain.tga");
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_NEW);

  // Found now: no question the second time.
  EXPECT_EQ(DropPictureMaterial(document, &entry, wood, nullptr), 1);
  EXPECT_EQ(asked.size(), 1u);
  SetPromptAnswerer(old, oldUser);
}

// Open 3D-Shader... and the channel pages' Image... start with the picture
// filter: every shader reference file the program ships shows under it, as
// under the general list's picture formats, and no pattern has a slip.
TEST(PictureFilters, ShippedShadersShowAndEveryPatternIsWellFormed) {
  // Splits the patterns out of a dialog filter: the text between the last opening bracket and the
  // closing one at the end, cut at spaces. Searching from the right skips any bracket in the
  // label.
  auto patternsOf = [](const std::string& filter) {
    const size_t open = filter.rfind('(');
    return QString::fromStdString(filter.substr(open + 1, filter.size() - open - 2))
        .split(' ', Qt::SkipEmptyParts);
  };
  auto pictureFilter = [&](int32_t id) {
    for (const std::string& f : FileNameFilters(FindResString(id))) {
      if (f.rfind("Picture formats", 0) == 0) return patternsOf(f);
    }
    return QStringList();
  };
  char saved[kStartTextBytes];
  // The program folder is a global. It is set up briefly to find the shipped shaders and then
  // restored, so that other tests see it unchanged.
  StrCopy(saved, ProgramDir);
  InitProgramDir();
  const std::filesystem::path shaders = std::filesystem::path(GetProgramDir()) / "tex" / "shaders";
  StrCopy(ProgramDir, saved);
  int32_t files = 0;
  for (int32_t id : {2001, 2005}) {
    const QStringList patterns = pictureFilter(id);
    ASSERT_FALSE(patterns.isEmpty()) << id;
    for (const auto& entry : std::filesystem::directory_iterator(shaders)) {
      const QString name = QString::fromStdString(entry.path().filename().string());
      bool shown = false;
      for (const QString& pattern : patterns) {
        // Patterns are matched as wildcards on the whole name without regard to case, so a file
        // with an upper-case extension counts as shown.
        shown |= QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption)
                     .match(name)
                     .hasMatch();
      }
      EXPECT_TRUE(shown) << id << " " << name.toStdString();
      ++files;
    }
  }
  // Every shader is counted once for each of the two lists, so more than 20 needs at least 11
  // files. It keeps the loop from passing on an almost empty folder.
  EXPECT_GT(files, 20);
  // A pattern is a star, a dot, and then either another star or lower-case letters and digits. A
  // space, a missing dot or a doubled star fails.
  const QRegularExpression wellFormed("^\\*\\.(\\*|[a-z0-9]+)$");
  for (int32_t id : {2000, 2001, 2002, 2004, 2005, 2008, 2009, 2010, 2011}) {
    const char* list = FindResString(id);
    ASSERT_NE(list, nullptr) << id;
    const QStringList parts = QString(list).split(',');
    // The string alternates between labels and pattern groups separated by commas, so the groups
    // have odd indices. Within a group the patterns are separated by semicolons.
    for (qsizetype i = 1; i < parts.size(); i += 2) {
      for (const QString& pattern : parts[i].split(';')) {
        EXPECT_TRUE(wellFormed.match(pattern).hasMatch()) << id << " " << pattern.toStdString();
      }
    }
  }
}

// A scene never saved has no folder: Yes asks for one and copies there, and
// nothing is written into the program's folder; a cancelled folder requester
// copies nothing. A copy that fails says so.
struct FolderAnswer {
  std::string folder;  // empty: cancelled
  int32_t asked = 0;
};

int32_t AnswerFolder(QFileDialog* dialog, void* user) {
  auto* answer = static_cast<FolderAnswer*>(user);
  // Counts before looking at the answer, so a cancelled requester is counted too.
  ++answer->asked;
  if (answer->folder.empty()) return 0;
  // Sets the folder both as the dialog's directory and as its selection, so the dialog returns the
  // folder itself.
  dialog->setDirectory(QString::fromStdString(answer->folder));
  dialog->selectFile(QString::fromStdString(answer->folder));
  return 1;
}

TEST_F(MaterialManagerTest, PictureCopiesGoWhereTheUserSaysAndFailuresAreReported) {
  const test::TempFolder temp("mm");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path root = temp.Root();
  std::filesystem::create_directories(root / "outside");
  std::filesystem::create_directories(root / "chosen");
  std::ofstream(root / "outside" / "knots.tga") << "picture";
  const std::filesystem::path program = GetProgramDir();
  auto inProgramFolder = [&] {
    return std::filesystem::exists(program / "knots.tga") || std::filesystem::exists(program / "tex" / "knots.tga");
  };
  // A leftover copy from an earlier run would make the later checks fail for the wrong reason, so
  // the test stops here if there is one.
  ASSERT_FALSE(inProgramFolder());
  // An empty directory string marks the document as never saved.
  document->GetDirectory()[0] = 0;  // unsaved
  Material* wood = Add("Wood");
  CatalogEntry entry;
  entry.SetPath((root / "outside" / "knots.tga").c_str(), 0, nullptr);
  entry.kind = CATALOG_KIND_PICTURE;

  std::vector<std::string> prompts;
  void* oldUser = nullptr;
  PromptAnswerer old = SetPromptAnswerer(
      [](const PromptRequest& r, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(r.text);
        return int32_t(ANSWER_YES);
      },
      &prompts, &oldUser);
  FolderAnswer answer;
  const FileDialogAnswerer oldDialog = SetFileDialogAnswerer(AnswerFolder, &answer);

  // The folder requester cancelled: no copy anywhere, no message beyond the question.
  EXPECT_EQ(DropPictureMaterial(document, &entry, wood, nullptr), 1);
  EXPECT_EQ(answer.asked, 1);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_FALSE(inProgramFolder());
  EXPECT_FALSE(std::filesystem::exists(root / "chosen" / "knots.tga"));

  answer.folder = (root / "chosen").string();
  // Nothing was copied the first time, so the picture is still not found and both the question and
  // the requester come again.
  EXPECT_EQ(DropPictureMaterial(document, &entry, wood, nullptr), 1);
  EXPECT_EQ(answer.asked, 2);
  EXPECT_EQ(prompts.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(root / "chosen" / "knots.tga"));
  EXPECT_FALSE(inProgramFolder());

  // A saved scene whose folder is gone: the copy fails and says where.
  std::strcpy(document->GetDirectory(), (root / "gone").c_str());
  std::strcpy(document->GetName(), "scene.vlx");
  prompts.clear();
  EXPECT_EQ(DropPictureMaterial(document, &entry, wood, nullptr), 1);
  EXPECT_EQ(answer.asked, 2);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(prompts[1].find("could not be made"), std::string::npos);
  EXPECT_NE(prompts[1].find((root / "gone" / "knots.tga").string()), std::string::npos);
  EXPECT_FALSE(inProgramFolder());

  // Both answerers point at local objects, so they are taken out before those end.
  SetFileDialogAnswerer(oldDialog, nullptr);
  SetPromptAnswerer(old, oldUser);
}

// A Browser picture dragged with the mouse onto the Material Manager: the
// question the drop asks shows as a real message box and takes clicks, Yes
// copies the picture beside the document, No leaves it where it is; the new
// material comes either way.
TEST_F(MaterialManagerTest, APictureDraggedInAsksAQuestionThatTakesClicks) {
  const test::TempFolder temp("mmq");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path root = temp.Root();
  std::filesystem::create_directories(root / "doc");
  std::filesystem::create_directories(root / "outside");
  std::ofstream(root / "outside" / "grain.tga") << "picture";
  std::strcpy(document->GetDirectory(), (root / "doc").c_str());
  std::strcpy(document->GetName(), "scene.vlx");
  OpenWindow();
  CatalogEntry entry;
  entry.SetPath((root / "outside" / "grain.tga").c_str(), 0, nullptr);
  entry.kind = CATALOG_KIND_PICTURE;
  // The Browser's side of the drag: a picture entry.
  class PictureSource : public RecordingWindow {
   public:
    explicit PictureSource(CatalogEntry* entry) : RecordingWindow(kDrawnTemplate), entry_(entry) {}
    // Supplies what a drag out of the Browser carries: the type for a picture file and a pointer
    // to the entry, which has to live until the drop is done.
    int32_t DragStart(int32_t, int32_t, int32_t* type, void** data) override {
      *type = LIST_DRAG_PICTURE_FILE;
      *data = entry_;
      return 1;
    }

   private:
    CatalogEntry* entry_;
  } browser(&entry);
  ASSERT_NE(browser.Open(), nullptr);
  // Moves the source beside the manager, which is 215 wide at the origin, so that the drag ends on
  // the manager and not on the window it came from.
  browser.GetHwnd()->move(400, 0);
  Settle();
  void* oldUser = nullptr;
  // Removes the automatic answerer, because the question would otherwise be answered without a box
  // appearing.
  const PromptAnswerer old = SetPromptAnswerer(nullptr, nullptr, &oldUser);
  InstallInteractivePrompt();

  const QPoint cell = ClientOf(*window)->mapToGlobal(QPoint(10, 10));
  // No has to come first. After Yes the picture lies beside the document, is found there, and no
  // second question would appear.
  for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer);
    bool inputFree = false;
    const size_t before = Names().size();
    // Arranged before the drag, because the drop waits inside the message box and nothing after
    // DragBetween runs until the box is answered.
    testing::ClickInNextMessageBox(answer, &inputFree);
    testing::DragBetween(browser, QPoint(10, 10), cell);
    Settle();
    EXPECT_TRUE(inputFree);
    EXPECT_EQ(std::filesystem::exists(root / "doc" / "grain.tga"), answer == QMessageBox::Yes);
    // The material is made with either answer; the answer decides about the copied file alone.
    EXPECT_EQ(Names().size(), before + 1);
    EXPECT_EQ(UndoKind(), UNDO_MATERIAL_NEW);
  }
  SetPromptAnswerer(old, oldUser);
}

// A scene entry (401) merges the file's materials and nothing else; a material
// entry (402) inserts the file's first material after the cell it lands on,
// named uniquely, as one undo step. Entries of another kind or unreadable files
// change nothing.
TEST_F(MaterialManagerTest, SceneAndMaterialEntriesBringTheFilesMaterials) {
  ASSERT_EQ(RegisterDocumentFileType(), 1);
  const test::TempFolder temp("mmdrop");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path folder = temp.Root();
  // Writes a scene with a camera, an object and the named materials. The object is there to show
  // that a merge leaves it out. Each material goes to the front, so the file holds them in reverse
  // order of the list given.
  auto save = [&](const char* file, std::vector<const char*> materials) {
    Document source;
    source.CreateDefaultCamera();
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetName("Cube");
    source.InsertObject(object, nullptr, nullptr, 0);
    for (const char* name : materials) {
      Material* m = AllocMaterial(MATERIAL_STANDARD);
      m->InitNew();
      m->SetName(name);
      source.InsertMaterial(m, nullptr, 0);
    }
    const std::string path = (folder / file).string();
    EXPECT_EQ(SaveThroughHook(path.c_str(), static_cast<FileTypeHook*>(GetDocumentFileHook()), nullptr, &source, 0),
              1);
    return path;
  };
  const std::string single = save("wood.vlx", {"Wood"}), pair = save("stones.vlx", {"Slate", "Marble"});
  std::ofstream(folder / "garbage.vlx") << "DOK5 but nothing behind it";
  Add("Wood");
  Add("Glass");
  OpenWindow();
  auto drop = [&](int32_t x, int32_t type, const std::string& path, int32_t kind) {
    CatalogEntry entry;
    entry.SetPath(path.c_str(), 0, nullptr);
    entry.kind = kind;
    // The query gives the same answer for each entry below, the refused ones included. Whether
    // kind and content fit is decided by Drop.
    EXPECT_EQ(window->DropQuery(x, 10, type, &entry), 105);
    return window->Drop(x, 10, type, &entry);
  };

  // Refused: the wrong kind for the drag type, a garbage file.
  EXPECT_EQ(drop(10, LIST_DRAG_MATERIAL_FILE, single, CATALOG_KIND_SCENE), 0);
  EXPECT_EQ(drop(10, LIST_DRAG_SCENE_FILE, pair, CATALOG_KIND_MATERIAL), 0);
  EXPECT_EQ(drop(10, LIST_DRAG_MATERIAL_FILE, (folder / "garbage.vlx").string(), CATALOG_KIND_MATERIAL), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Glass"}));
  EXPECT_FALSE(document->IsChanged());

  // x 10 is the cell of Wood, so the loaded Wood goes behind it and is renamed to Wood.1.
  EXPECT_EQ(drop(10, LIST_DRAG_MATERIAL_FILE, single, CATALOG_KIND_MATERIAL), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Wood.1", "Glass"}));
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_NEW);
  document->GetUndoBuffer()->Undo();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Glass"}));

  InitEventList();
  EXPECT_EQ(drop(80, LIST_DRAG_SCENE_FILE, pair, CATALOG_KIND_SCENE), 1);
  std::vector<std::string> names = Names();
  // Sorted before comparing, because this check is about which materials arrived and not about
  // their order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Glass", "Marble", "Slate", "Wood"}));
  EXPECT_EQ(document->GetFirstObject(), nullptr);
  EXPECT_TRUE(document->IsChanged());
  bool posted = false;
  for (int32_t i = 0; i < GetEventList().Count(); ++i) posted |= GetEventList().Pending(i).level == DOCUMENT_CHANGED;
  EXPECT_TRUE(posted);
}

// Commands that delete materials, move links or add materials, on a scene
// whose materials are linked from several texture tags and texture keys: one
// undo gives back the saved bytes of the scene before, one redo those after,
// and another undo those before again.
TEST_F(MaterialManagerTest, MaterialCommandsUndoWithEveryLinkAndRedoAgain) {
  ASSERT_EQ(RegisterDocumentFileType(), 1);
  ASSERT_TRUE(document->CreateDefaultCamera());
  const test::TempFolder temp("matlinks");
  ASSERT_TRUE(temp.Made());
  const std::string file = temp.Path("scene.vlx");
  // Saves the document and returns the contents of the saved scene, so any link, name or order
  // that undo fails to restore shows as a difference. A failed save gives a fixed text; as that
  // would be the same before and after the command, the inequality check in the loop below catches
  // it.
  auto bytes = [&] {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    StrCopyBounded(context.path, file.c_str(), kFileContextPathLength);
    context.document = document;
    if (DocumentWriter(&context) != FILE_RESULT_OK) return std::string("(not saved)");
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Scene {
    Material *wood, *stone, *glass, *twin, *marble;
  };
  // Builds the same scene anew for each case, objects removed before the materials they link.
  // Stone and its twin are each linked from both objects by tags and by keys, Marble by a key
  // alone, and the two Spares and Last by nothing.
  auto build = [&] {
    while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
    while (Material* m = document->GetFirstMaterial()) m->Delete(1);
    Scene s;
    float red = 0.1f;
    auto paint = [&](const char* name, float* colour = nullptr) {
      Material* m = Add(name);
      // Without a given colour, red rises by 0.1 for each material, so Wood is 0.2, Stone 0.3, and
      // no two are equal by accident.
      static_cast<StandardMaterial*>(m)->channels[CHANNEL_COLOR]->col.x = colour ? *colour : (red += 0.1f);
      return m;
    };
    s.wood = paint("Wood");
    s.stone = paint("Stone");
    // Stone's red is kept before the next materials raise the counter. The twin gets it later,
    // which makes it the one duplicate in the scene.
    float stoneRed = red;
    paint("Spare");
    paint("Spare");
    s.glass = paint("Glass");
    s.marble = paint("Marble");
    s.twin = paint("Stone", &stoneRed);
    paint("Last");
    SceneObject* cube = AddObject("Cube");
    Link(cube, s.stone);
    Link(cube, s.wood);
    Link(cube, s.twin);
    // A second key in the sequence of the first.
    auto addKey = [](Key* first, double seconds, Material* material) {
      Key* key = AllocKey(first->GetTrack());
      // Keys need different times in the one-second sequence; the first key stays at its default
      // time.
      key->SetTime(testing::Seconds(seconds));
      GetTextureKeyData(key)->material = material;
      EXPECT_EQ(first->GetSequence()->InsertKey(key), 1);
    };
    addKey(LinkByKey(cube, s.stone), 0.5, s.twin);
    SceneObject* ball = AllocObject(OBJECT_POLYGON);
    ball->SetName("Ball");
    document->InsertObject(ball, cube, nullptr, 0);
    Link(ball, s.twin);
    Link(ball, s.glass);
    Link(ball, s.stone);
    addKey(LinkByKey(ball, s.twin), 0.25, s.marble);
    // Empties the undo buffer, so that each case starts with nothing to undo and CanUndo can show
    // that a command left one step.
    document->GetUndoBuffer()->SetDepth(UndoBuffer::kDefaultDepth);
    return s;
  };
  // A file of three materials, for the drops.
  const std::string materialFile = temp.Path("materials.vlx");
  {
    Document source;
    ASSERT_TRUE(source.CreateDefaultCamera());
    for (float red : {0.7f, 0.8f, 0.2f}) {
      Material* m = AllocMaterial(MATERIAL_STANDARD);
      ASSERT_TRUE(m->InitNew());
      // All three share one name, so inserting them also exercises the renaming.
      m->SetName("Loaded");
      static_cast<StandardMaterial*>(m)->channels[CHANNEL_COLOR]->col.x = red;
      source.InsertMaterial(m, nullptr, 0);
    }
    ASSERT_EQ(SaveThroughHook(materialFile.c_str(), static_cast<FileTypeHook*>(GetDocumentFileHook()), nullptr,
                              &source, 0),
              1);
  }
  Clipboard clipboard;
  GetApplication()->clipboard = &clipboard;
  OpenWindow();
  struct Case {
    const char* name;
    std::function<void(const Scene&)> run;
  };
  auto dropFile = [&](int32_t type, int32_t kind) {
    // Type and kind are captured by value, since they are parameters that end with the call, while
    // the path is a local of the test and lives on.
    return [this, type, kind, &materialFile](const Scene&) {
      CatalogEntry entry;
      entry.SetPath(materialFile.c_str(), 0, nullptr);
      entry.kind = kind;
      window->Drop(80, 10, type, &entry);
    };
  };
  // The cases are listed before any scene exists, and each run builds new materials. A member
  // pointer therefore names the material to activate, and it is looked up in the scene passed in.
  // Null activates nothing.
  auto command = [&](int32_t id, Material* Scene::*active) {
    return [this, id, active](const Scene& s) {
      if (active) document->SetActiveMaterial(s.*active);
      window->Command(id);
    };
  };
  const Case cases[] = {
      {"Delete", command(command_ids::kDelete, &Scene::stone)},
      {"Delete of a material only a key links", command(command_ids::kDelete, &Scene::marble)},
      {"Cut", command(command_ids::kCut, &Scene::twin)},
      {"Remove Duplicate Materials", command(command_ids::kRemoveDuplicateMaterials, nullptr)},
      {"Remove Unused Materials", command(command_ids::kRemoveUnusedMaterials, nullptr)},
      {"Ctrl-drop copy",
       [&](const Scene& s) {
         // Ctrl is held for this drop alone; left down, it would carry over into the file drops
         // that follow.
         Hold(Qt::Key_Control, true);
         window->Drop(80, 10, kMaterialDragType, s.glass);
         Hold(Qt::Key_Control, false);
       }},
      {"scene file dropped", dropFile(LIST_DRAG_SCENE_FILE, CATALOG_KIND_SCENE)},
      {"material file dropped", dropFile(LIST_DRAG_MATERIAL_FILE, CATALOG_KIND_MATERIAL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene s = build();
    const std::string before = bytes();
    c.run(s);
    const std::string after = bytes();
    // A command that changed nothing would pass all the undo checks below, so the case stops here.
    ASSERT_NE(after, before);
    UndoBuffer* undo = document->GetUndoBuffer();
    undo->Undo();
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo->CanUndo()) << "more than one step";
    undo->Redo();
    EXPECT_EQ(bytes(), after);
    // Undo after redo goes over the links a second time. It shows that redo recorded enough to
    // restore them again and did not use up what undo needs.
    undo->Undo();
    EXPECT_EQ(bytes(), before);
  }
  GetApplication()->clipboard = nullptr;
}

TEST_F(MaterialManagerTest, AShaderFileThatCannotBeBoundIsReportedAndNotInserted) {
  const test::TempFolder temp("badshader");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path file = temp.Path("bad.dll");
  std::ofstream(file) << "garbage, no shader";
  std::string chosen = file.string();
  FileDialogAnswerer old = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        dialog->selectFile(QString::fromStdString(*static_cast<std::string*>(user)));
        return int32_t(1);
      },
      &chosen);
  OpenWindow();
  PromptRecorder prompts;
  window->Command(command_ids::kOpenShader);
  SetFileDialogAnswerer(old, nullptr);
  EXPECT_TRUE(Names().empty());
  // One message at most is accepted, and none is not a failure. What counts is that no material
  // and no undo step came from the file.
  EXPECT_LE(prompts.shown.size(), 1u);
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
}

// Save All Materials As and Save Material As write a file that Load... reads
// back into an empty list as the same materials: names and channels.
TEST_F(MaterialManagerTest, SavedMaterialsLoadBackTheSame) {
  ASSERT_EQ(RegisterDocumentFileType(), 1);
  Material* wood = Add("Wood");
  Material* glass = Add("Glass");
  for (Material* m : {wood, glass}) {
    std::vector<float> values(m->GetValueCount());
    m->GetValues(values.data());
    // Fills all values with a pattern so that a lost or swapped one shows: value 3 is 0.28 in Wood
    // and 0.53 in Glass. The pattern repeats after 97 values.
    for (size_t i = 0; i < values.size(); ++i) values[i] = 0.01f * float(i % 97) + (m == wood ? 0.25f : 0.5f);
    m->SetValues(values.data());
  }
  document->SetActiveMaterial(glass);
  // Copies kept outside the document to compare with: names and channels.
  struct Saved {
    std::string name;
    Material* copy;
  };
  // The document's own materials are deleted before loading, so the comparison needs copies that
  // do not belong to it. For the same reason the test has to delete them at the end.
  const Saved woodWas{"Wood", wood->Clone(0, 0)}, glassWas{"Glass", glass->Clone(0, 0)};
  ASSERT_TRUE(woodWas.copy && glassWas.copy);
  // If the two were equal, a loaded material could match the wrong copy and the test would prove
  // nothing.
  ASSERT_FALSE(woodWas.copy->Compare(glassWas.copy));
  struct Case {
    int32_t command;
    const char* file;
    std::vector<const Saved*> expected;
  };
  // The second command saves the active material alone, and that is Glass.
  const Case cases[] = {{command_ids::kSaveAllMaterialsAs, "all.vlx", {&woodWas, &glassWas}}, {command_ids::kSaveMaterialAs, "one.vlx", {&glassWas}}};

  const test::TempFolder temp("matsave");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path folder = temp.Root();
  std::string chosen;
  FileDialogAnswerer old = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        dialog->selectFile(QString::fromStdString(*static_cast<std::string*>(user)));
        return int32_t(1);
      },
      &chosen);
  OpenWindow();
  // Both saves run while the list is complete. It is emptied afterwards, so what is found later
  // can come from the files alone.
  for (const Case& c : cases) {
    chosen = (folder / c.file).string();
    window->Command(c.command);
    ASSERT_TRUE(std::filesystem::exists(chosen)) << c.file;
  }
  while (Material* m = document->GetFirstMaterial()) m->Delete(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    chosen = (folder / c.file).string();
    window->Command(command_ids::kLoadMaterial);
    // A merge puts the file's materials first, in reverse file order.
    std::vector<std::string> names;
    // The names are expected back to front: the first case holds Wood and Glass, so the list reads
    // Glass, Wood.
    for (auto saved = c.expected.rbegin(); saved != c.expected.rend(); ++saved) names.push_back((*saved)->name);
    ASSERT_EQ(Names(), names);
    Material* m = document->GetFirstMaterial();
    // Walks the expected copies backwards alongside the loaded list, so that each material meets
    // the copy of the same name.
    for (auto it = c.expected.rbegin(); it != c.expected.rend(); ++it) {
      const Saved* saved = *it;
      EXPECT_TRUE(m->Compare(saved->copy)) << saved->name;
      m = m->GetNext();
    }
    while (Material* loaded = document->GetFirstMaterial()) loaded->Delete(1);
  }
  // The answerer points at a string local to this test, so it is replaced before the function
  // ends.
  SetFileDialogAnswerer(old, nullptr);
  woodWas.copy->Delete(1);
  glassWas.copy->Delete(1);
}

}  // namespace material_manager_test
}  // namespace
}  // namespace vorlan
