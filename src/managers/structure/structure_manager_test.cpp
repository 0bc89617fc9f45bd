// The Structure Manager on the offscreen platform: its table read back from a
// recording drawing, clicks and double clicks, the menu's commands with their
// undo steps, and the ASCII point files checked by awk and numpy.
#include "managers/structure/structure_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/polygon/point_dialog_hook.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "managers/dialogs/point_dialog.h"
#include "managers/structure/ascii_points_export.h"
#include "managers/structure/structure_test_support.h"
#include "objects/object_types.h"
#include "platform/gui/key_state.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/index_selection.h"
#include "scene/polygon_elements.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tags/uv_tag.h"
#include "temp_folder.h"
#include "scene/tracks/track_test_support.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace structure_manager_test {

// Plays the main window for the manager under test. It keeps a count or a record of what the
// manager asks for, so that a test can compare them after a command.
class Host : public StructureManagerHost {
 public:
  void StopDrawing() override { ++stops; }
  int32_t ForwardCommand(int32_t id) override {
    forwarded.push_back(id);
    return 1;
  }
  // Knows Ctrl+D alone. For other keys it clears the command and returns 0, so whatever the
  // manager does with them is its own choice and not this mapping's.
  int32_t MapKey(int32_t key, int32_t ctrl, int32_t, int32_t* command) override {
    *command = ctrl && key == 'D' ? command_ids::kDeselectAll : 0;
    return *command ? 1 : 0;
  }
  // The document is tested first because the active object is read through it. Without either one
  // the answer is 0 and no message is shown.
  int32_t RequireActiveObject() override {
    return ActiveDocument() && ActiveDocument()->GetActiveObject();
  }
  int32_t stops = 0;
  std::vector<int32_t> forwarded;
};

// Text is 6 pixels a character wide and 13 high; drawn cells are recorded.
class MeasuredStructureManager : public StructureManager {
 public:
  using StructureManager::StructureManager;
  // The position is the one handed to DrawTextOpaque, and the color is the index that was current
  // at that moment.
  struct Cell {
    std::string text;
    int32_t x, y, color;
  };
  std::vector<Cell> cells;
  int32_t color = 0;
  // Fixed metrics make the layout independent of the fonts installed. The widths the tests expect
  // follow from them: "88888.888" has 9 characters, so 9 x 6 + 30 = 84 for a value column.
  void TextExtent(const char* text, int32_t* width, int32_t* height) override {
    *width = 6 * int32_t(std::strlen(text));
    *height = 13;
  }
  // The index is kept because text drawn later carries no color of its own; the base call keeps
  // the real drawing going.
  void SetTextColorIndex(int32_t index) override {
    color = index;
    StructureManager::SetTextColorIndex(index);
  }
  void DrawTextOpaque(const char* text, int32_t x, int32_t y, int32_t right) override {
    cells.push_back({text, x, y, color});
    StructureManager::DrawTextOpaque(text, x, y, right);
  }
  // The texts of one drawn row (0 the header), left to right.
  std::vector<std::string> Row(int32_t row) {
    std::vector<std::string> out;
    for (const Cell& c : cells) {
      // Cell text starts one pixel below the top of its row, so with rows of 15 the cells of row 3
      // are at y 46. The match is exact and holds for an unscrolled table only. The left to right
      // order is simply the order of drawing.
      if (c.y == row * GetRowHeight() + 1) out.push_back(c.text);
    }
    return out;
  }
  // Takes the color of the first cell recorded in the row, and -1 when nothing was drawn there. A
  // row with mixed colors would go unnoticed.
  int32_t RowColor(int32_t row) {
    for (const Cell& c : cells) {
      if (c.y == row * GetRowHeight() + 1) return c.color;
    }
    return -1;
  }
};

class StructureManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterSplineTypes();
    RegisterObjectTypes();
    InstallKeyState();
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    document = new (4714) Document();
    AddDocument(document);
    InitEventList();
    layout.localCoordinates = 1;
    // The window works directly on the fixture's layout record, so a test can read there what a
    // command changed. The record has to outlive the window, which TearDown deletes while the
    // fixture's members still exist.
    window = new MeasuredStructureManager(&host, &layout);
    // Clearing the hook first hands back the earlier one, which TearDown puts back. Installing the
    // dialog first would lose it.
    oldPointDialog = SetPointDialogHook(nullptr);
    InstallPointDialog();
    ASSERT_TRUE(folder.Made());
    // Answers file dialogs by accepting the path in chosen. The string is passed by pointer and
    // read when the dialog runs, so a test sets chosen just before the command.
    oldDialog = SetFileDialogAnswerer(
        [](QFileDialog* dialog, void* user) {
          dialog->selectFile(QString::fromStdString(*static_cast<std::string*>(user)));
          return int32_t(1);
        },
        &chosen);
  }
  void TearDown() override {
    // The answerer holds a pointer to chosen, which dies with the fixture, so it must not stay
    // installed for the next test.
    SetFileDialogAnswerer(oldDialog, nullptr);
    SetPointDialogHook(oldPointDialog);
    // A test that ends between pressing and releasing Shift would otherwise leave the key held for
    // the tests after it.
    Hold(Qt::Key_Shift, false);
    delete window;
    FreeApplication();
  }

  // Point i of the mesh lies at (i, 2i, 3i), and the expected values in the tests rest on that.
  // Five points come with four edges, one quadrangle and no triangle. A null mesh is reported with
  // EXPECT because ASSERT can't be used in a function that returns a value.
  PolygonObject* Mesh(const char* name, int32_t n, int32_t mode, SceneObject* parent = nullptr) {
    PolygonObject* mesh = StructureTestMesh(document, name, n, mode, parent);
    EXPECT_NE(mesh, nullptr);
    return mesh;
  }
  SceneObject* Spline(const char* name, int32_t n, int32_t type) {
    SplineObject* spline = StructureTestSpline(document, name, n, type);
    EXPECT_NE(spline, nullptr);
    return spline;
  }
  void OpenWindow() {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(window->Open(), nullptr);
    // With 400 pixels of height and rows of 15, the short tables of these tests fit without
    // scrolling, which Row and RowY depend on.
    window->Move(0, 0, 400, 400);
    window->InitValues();
  }
  void Draw() {
    // Without this, Row would mix the cells of earlier redraws with those of the latest.
    window->cells.clear();
    window->Redraw();
  }
  // The client y of a table row's middle.
  int32_t RowY(int32_t row) {
    // The added 1 steps over the header. With rows of 15, row 0 gives 15 + 7 = 22 and row 1 gives
    // 37. The row height must be known by then, so a layout for the current table comes first.
    return (row + 1) * window->GetRowHeight() + window->GetRowHeight() / 2;
  }
  void Hold(int qtKey, bool down) {
    // The event goes to an unrelated widget, so the shared key state changes while the manager's
    // window gets no key press of its own.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(&elsewhere, &event);
  }
  bool Posted(int32_t level) {
    EventList& events = GetEventList();
    for (int32_t i = 0; i < events.Count(); ++i) {
      // Only the level is compared, not the event's parameters. An event from an earlier step
      // matches as well, so a test that wants a fresh answer calls InitEventList before the
      // action.
      if (events.Pending(i).level == level) return true;
    }
    return false;
  }
  static std::vector<int32_t> Selected(const IndexSelection& s, int32_t count) {
    std::vector<int32_t> out;
    // Looks at the indices below count and returns them in rising order; a selected index at or
    // past count doesn't show up.
    for (int32_t i = 0; i < count; ++i) {
      if (s.IsSelected(i)) out.push_back(i);
    }
    return out;
  }
  // The steps on the undo list, taken off and counted.
  int32_t DrainUndo() {
    UndoBuffer* undo = document->GetUndoBuffer();
    int32_t steps = 0;
    // The limit ends the loop even if discarding failed to shorten the list, so a fault shows as a
    // wrong count and not as a hang.
    while (undo->CanUndo() && steps < 1000) {
      // Steps are discarded and not undone, so the objects keep their changes and can still be
      // checked afterwards. The list ends up empty, and the next count covers only what follows.
      undo->DiscardLast();
      ++steps;
    }
    return steps;
  }
  std::string Path(const char* name) { return folder.Path(name); }
  // Returns the standard output, or an empty string when the pipe can't be opened. The exit status
  // is dropped, so callers make the command print a word such as "yes" or "ok" to tell success.
  static std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
  }

  Host host;
  StructureLayout layout;
  Document* document = nullptr;
  MeasuredStructureManager* window = nullptr;
  QWidget elsewhere;
  test::TempFolder folder{"structure"};
  std::string chosen;
  FileDialogAnswerer oldDialog = nullptr;
  PointDialogHook oldPointDialog = nullptr;
  PromptRecorder prompts;
};

// --- Table and layout ---

TEST_F(StructureManagerTest, TableKindByModeAndWhatIsActive) {
  OpenWindow();
  // Nothing active: the content is the client area.
  window->Layout();
  EXPECT_EQ(window->Table().kind, TABLE_NONE);
  EXPECT_EQ(window->GetContentWidth(), window->Width());
  EXPECT_EQ(window->GetContentHeight(), window->Height());

  PolygonObject* mesh = Mesh("Mesh", 5, 5);
  // The mesh has five points and no UV tag. TABLE_EMPTY differs from TABLE_NONE: it still has a
  // header row, so its content is 15 high, while without a table the content takes the client's
  // size.
  const struct {
    int32_t mode;
    StructureTableKind kind;
    int32_t columns, rows;
  } cases[] = {
      {2, TABLE_NONE, 0, 0},        {10, TABLE_NONE, 0, 0}, {3, TABLE_EMPTY, 0, 0},
      {5, TABLE_POINTS, 3, 5},      {6, TABLE_EDGES, 2, 4}, {7, TABLE_TRIANGLES, 3, 0},
      {8, TABLE_QUADRANGLES, 4, 1}, {9, TABLE_EMPTY, 0, 0},
  };
  for (const auto& c : cases) {
    document->SetToolMode(c.mode);
    window->Layout();
    const StructureTable table = window->Table();
    EXPECT_EQ(table.kind, c.kind) << c.mode;
    EXPECT_EQ(table.ValueColumns(), c.columns) << c.mode;
    EXPECT_EQ(int32_t(table.rows.size()), c.rows) << c.mode;
    EXPECT_EQ(window->GetRowHeight(), 15);
    if (c.kind != TABLE_NONE) {
      // The extra row is the header: five points give 15 x 6 = 90.
      EXPECT_EQ(window->GetContentHeight(), 15 * (c.rows + 1)) << c.mode;
    } else {
      EXPECT_EQ(window->GetContentWidth(), window->Width()) << c.mode;
    }
  }
  // Points: index column from "Point" (5 x 6 + 30), values from "88888.888".
  document->SetToolMode(5);
  window->Layout();
  EXPECT_EQ(window->GetColumnEnd(0), 61);
  // The stored end lies one pixel past the column's width, 61 for a width of 60, and the following
  // ends keep that offset. The content width leaves it out: 60 + 3 x 84 = 312.
  EXPECT_EQ(window->GetColumnEnd(1), 61 + 84);
  EXPECT_EQ(window->GetContentWidth(), 60 + 3 * 84);
  // Edges measure "65530".
  document->SetToolMode(6);
  window->Layout();
  EXPECT_EQ(window->GetColumnEnd(2) - window->GetColumnEnd(1), 60);

  // Without the selection tag there is no table.
  document->SetToolMode(5);
  mesh->KillTag(TAG_POINT_SELECTION, 0);
  window->Layout();
  EXPECT_EQ(window->Table().kind, TABLE_NONE);
  EXPECT_EQ(window->GetContentHeight(), window->Height());
}

TEST_F(StructureManagerTest, DrawnCellsShowValuesAndSelection) {
  PolygonObject* mesh = Mesh("Mesh", 4, 5);
  mesh->GetElementSelections()->points.Select(2);
  OpenWindow();
  Draw();
  EXPECT_EQ(window->Row(0), (std::vector<std::string>{"Point", "X", "Y", "Z"}));
  // Row 0 is the header, so drawn row 3 is point 2, the selected one.
  EXPECT_EQ(window->Row(3), (std::vector<std::string>{"2", "2.000", "4.000", "6.000"}));
  EXPECT_EQ(window->RowColor(3), 9);
  EXPECT_EQ(window->RowColor(2), 1);

  document->SetToolMode(8);
  window->InitValues();
  Draw();
  EXPECT_EQ(window->Row(0), (std::vector<std::string>{"Rectangle", "A", "B", "C", "D"}));
  // The first cell is the index of the quadrangle, the other four are the indices of its corner
  // points.
  EXPECT_EQ(window->Row(1), (std::vector<std::string>{"0", "0", "1", "2", "3"}));

  // Only the selected points, packed, with their own index.
  document->SetToolMode(5);
  mesh->GetElementSelections()->points.Select(0);
  // The command switches the filter on, since the record starts with it off. Points 0 and 2 are
  // selected, so they move up into rows 1 and 2 and row 3 stays blank.
  window->Command(command_ids::kOnlyActiveElements);
  Draw();
  EXPECT_EQ(window->Row(1)[0], "0");
  EXPECT_EQ(window->Row(2)[0], "2");
  EXPECT_TRUE(window->Row(3).empty());
}

// --- Clicks ---

TEST_F(StructureManagerTest, ClicksSelectElements) {
  PolygonObject* mesh = Mesh("Mesh", 5, 5);
  ElementSelections* s = mesh->GetElementSelections();
  // An edge and another point are selected beforehand, so that the plain click has something to
  // clear in both kinds.
  s->edges.Select(0);
  s->points.Select(4);
  OpenWindow();
  // A plain click: exactly that point, the other kinds cleared.
  window->MouseDown(10, RowY(1), 1);
  EXPECT_EQ(Selected(s->points, 5), std::vector<int32_t>{1});
  EXPECT_TRUE(Selected(s->edges, 4).empty());
  EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED));
  // Shift toggles one and keeps the rest.
  Hold(Qt::Key_Shift, true);
  // Starting from point 1, the first click gives 1 and 3, and the second takes 1 away again, which
  // leaves 3.
  window->MouseDown(10, RowY(3), 1);
  window->MouseDown(10, RowY(1), 1);
  Hold(Qt::Key_Shift, false);
  EXPECT_EQ(Selected(s->points, 5), std::vector<int32_t>{3});
  // The header and rows past the last element select nothing.
  window->MouseDown(10, 3, 1);
  // The mesh has five points, so row 5 is the first one past the end.
  window->MouseDown(10, RowY(5), 1);
  EXPECT_EQ(Selected(s->points, 5), std::vector<int32_t>{3});
  // An edge brings its two points.
  document->SetToolMode(6);
  // The earlier clicks already posted ACTIVE_OBJECT_CHANGED; with those events still pending, the
  // check below would prove nothing about the edge click.
  InitEventList();
  window->MouseDown(10, RowY(2), 1);
  EXPECT_EQ(Selected(s->edges, 4), std::vector<int32_t>{2});
  // Edge 2 joins points 2 and 3. The point selection is rebuilt from the edge.
  EXPECT_EQ(Selected(s->points, 5), (std::vector<int32_t>{2, 3}));
  EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED));
  // Only Active Elements: clicks change nothing.
  window->Command(command_ids::kOnlyActiveElements);
  window->MouseDown(10, RowY(0), 1);
  EXPECT_EQ(Selected(s->edges, 4), std::vector<int32_t>{2});
}

TEST_F(StructureManagerTest, DoubleClickEditsTheListedElement) {
  PolygonObject* mesh = Mesh("Mesh", 5, 5);
  ElementSelections* s = mesh->GetElementSelections();
  s->points.Select(1);
  s->points.Select(3);
  OpenWindow();
  window->Command(command_ids::kOnlyActiveElements);
  // Cancelled: nothing changes and no older step is lost.
  document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_DATA, mesh);
  // The handler is set before the double click because the dialog opens and closes within that
  // call. Command 2 cancels and command 1 accepts.
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  window->DoubleClick(10, RowY(1));
  // The one step found is the step added above: cancelling neither left a step of its own nor took
  // off the earlier one.
  EXPECT_EQ(DrainUndo(), 1);
  // The second listed row is point 3.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(1029, "7");
    d->SendCommand(1);
  });
  window->DoubleClick(10, RowY(1));
  // The filtered list holds points 1 and 3, so row 1 must be translated to point 3. Using the row
  // number as the index would have changed point 1, which the next check rules out.
  EXPECT_EQ(mesh->GetPoints()[3].x, 7.0f);
  EXPECT_EQ(mesh->GetPoints()[1].x, 1.0f);
  EXPECT_EQ(DrainUndo(), 1);
  // Below the listed rows nothing opens.
  window->DoubleClick(10, RowY(4));
  window->DoubleClick(10, 2);
  EXPECT_EQ(DrainUndo(), 0);
}

TEST_F(StructureManagerTest, BadDoubleClicksCrashNothing) {
  PolygonObject* mesh = Mesh("Mesh", 6, 3);
  // A UV tag shorter than the point count: its rows only.
  Tag* uv = mesh->MakeTag(TAG_UV, 2, nullptr);
  ASSERT_NE(uv, nullptr);
  uv->Resize(2, uv->GetCount(), nullptr);
  OpenWindow();
  // In the UV mode row 5 is past the two UV elements although the mesh has a point 5, and row 400
  // is past the end of every table here.
  for (int32_t mode : {3, 4, 5, 9}) {
    document->SetToolMode(mode);
    window->DoubleClick(10, RowY(5));
    window->DoubleClick(10, RowY(400));
  }
  EXPECT_EQ(DrainUndo(), 0);
  // A UV element edited as percentages.
  document->SetToolMode(3);
  WhenValueDialogShown([](ValueDialog* d) {
    // The dialog shows percentages while the tag stores fractions, so 50 becomes 0.5 and 25
    // becomes 0.25.
    d->SetString(1353, "50");
    d->SetString(1137, "25");
    d->SendCommand(1);
  });
  window->DoubleClick(10, RowY(1));
  const UVCoord& edited = static_cast<UVCoord*>(uv->GetData())[1];
  EXPECT_FLOAT_EQ(edited.u, 0.5f);
  EXPECT_FLOAT_EQ(edited.v, 0.25f);
  EXPECT_EQ(DrainUndo(), 1);
  // Without a selection tag.
  document->SetToolMode(5);
  mesh->KillTag(TAG_POINT_SELECTION, 0);
  window->DoubleClick(10, RowY(0));
  window->MouseDown(10, RowY(0), 1);
  EXPECT_EQ(DrainUndo(), 0);
}

// --- World coordinates ---

TEST_F(StructureManagerTest, WorldCoordinatesOfAGrandchildAgreeWithNumpy) {
  PolygonObject* top = Mesh("Top", 4, 5);
  PolygonObject* middle = Mesh("Middle", 4, 5, top);
  PolygonObject* leaf = Mesh("Leaf", 4, 5, middle);
  // Rotations, an uneven scale and offsets are spread over the three levels, so that multiplying
  // the matrices in a wrong order or skipping a parent gives different points.
  top->SetPosition(1, 2, 3);
  top->SetRotation(0.3f, 0.2f, 0.1f);
  middle->SetScale(2, 1, 0.5f);
  middle->SetPosition(-4, 0, 1);
  leaf->SetRotation(-0.7f, 0.4f, 0);
  leaf->SetPosition(0, 5, 0);
  document->SetActiveObject(leaf);
  OpenWindow();
  window->Command(command_ids::kWorldCoordinates);
  EXPECT_EQ(layout.localCoordinates, 0);
  const StructureTable table = window->Table();
  ASSERT_TRUE(WriteAsciiPoints(Path("leaf.txt").c_str(), leaf, 0));

  // numpy multiplies the three local matrices and applies them.
  std::string script = "import numpy as np\nms=[";
  for (SceneObject* o : std::vector<SceneObject*>{top, middle, leaf}) {
    Matrix m;
    o->GetLocalMatrix(m);
    // Reads the matrix as twelve floats in a row from the offset on: the offset first, then the
    // three axes. The script relies on this order, and a change to the layout of Matrix would
    // break it.
    const float* f = &m.offset.x;
    script += "[";
    for (int i = 0; i < 12; ++i) script += std::to_string(f[i]) + ",";
    script += "],";
  }
  // The product runs from the top object down, so a point passes through the leaf's matrix first.
  // The slice 1:5 skips the count line of the file and takes the four points.
  script +=
      "]\n"
      "def h(f):\n"
      "  a=np.identity(4); a[:3,3]=f[0:3]; a[:3,0]=f[3:6]; a[:3,1]=f[6:9]; a[:3,2]=f[9:12]; return "
      "a\n"
      "g=h(ms[0])@h(ms[1])@h(ms[2])\n"
      "rows=open('" +
      Path("leaf.txt") +
      "').read().split('\\n')[1:5]\n"
      "pts=[[i,2*i,3*i,1] for i in range(4)]\n"
      "w=[g@np.array(p) for p in pts]\n"
      "f=[list(map(float,r.split())) for r in rows]\n"
      "print('ok' if all(abs(w[i][k]-f[i][k])<1e-3 for i in range(4) for k in range(3)) else "
      "'bad')\n";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before Python reads it.
  std::ofstream(Path("check.py")) << script;
  // Python's error output is merged in, so a failing script shows its message in the comparison.
  EXPECT_EQ(Shell("/usr/bin/python3 " + Path("check.py") + " 2>&1"), "ok\n");
  // The table shows the same points.
  char text[kStructureCellText];
  // Column 0 is the index, so column 1 is x. The text has three decimals, hence the tolerance
  // below.
  table.CellText(3, 1, text);
  Vector shown = table.ShownPoint(3);
  EXPECT_NEAR(std::atof(text), shown.x, 1e-3);
}

// --- ASCII files ---

TEST_F(StructureManagerTest, SavedPointsImportBackIntoAnEmptyObject) {
  PolygonObject* mesh = Mesh("Mesh", 6, 5);
  mesh->SetPosition(3, -1, 2);
  mesh->SetRotation(0.5f, 0, 0.25f);
  // One selected point makes the two files differ: six points in one, a single point in the other.
  mesh->GetElementSelections()->points.Select(4);
  chosen = Path("all.txt");
  window->Command(command_ids::kSaveAllPointsAsAscii);
  chosen = Path("active.txt");
  window->Command(command_ids::kSaveActivePointsAsAscii);
  // awk agrees with the count line of both.
  for (const char* name : {"all.txt", "active.txt"}) {
    // The first line gives n and each later line adds one to c. The exit status is 0 only when
    // both agree, and only then does echo run.
    EXPECT_EQ(Shell("awk 'NR==1{n=$1} NR>1{c++} END{exit !(c==n)}' " + Path(name) + " && echo yes"),
              "yes\n")
        << name;
  }
  EXPECT_EQ(Shell("head -1 " + Path("active.txt")), "1\n");

  PolygonObject* empty = CreatePolygonObject("Empty", 0, 0, 0, 0);
  document->InsertObject(empty, nullptr, nullptr, 1);
  // The target stands elsewhere than the source, so the import has to convert the file's world
  // coordinates into its own. Copying the numbers unchanged would fail the comparison below.
  empty->SetPosition(-7, 0, 1);
  document->SetActiveObject(empty);
  chosen = Path("all.txt");
  // Drops what the setup and the exports may have left, so that the count after the import is the
  // import's alone.
  DrainUndo();
  window->Command(command_ids::kImportAscii);
  ASSERT_EQ(empty->GetPointCount(), 6);
  EXPECT_EQ(DrainUndo(), 1);
  Matrix a, b;
  mesh->GetGlobalMatrix(a);
  empty->GetGlobalMatrix(b);
  for (int32_t i = 0; i < 6; ++i) {
    Vector p, q;
    // World positions are compared, because the local coordinates of the two objects differ by
    // their matrices.
    MatrixMulVector(p, a, mesh->GetPoints()[i]);
    MatrixMulVector(q, b, empty->GetPoints()[i]);
    EXPECT_NEAR(p.x, q.x, 1e-4f);
    EXPECT_NEAR(p.y, q.y, 1e-4f);
    EXPECT_NEAR(p.z, q.z, 1e-4f);
  }
}

TEST_F(StructureManagerTest, BadAsciiFilesAddOnlyWhatTheyHold) {
  PolygonObject* mesh = Mesh("Mesh", 2, 5);
  // The number on the first line is no more than a claim. A file that announces 1000000000 points
  // and holds one adds one, and a file that announces five and holds two adds two.
  const struct {
    const char* name;
    const char* text;
    int32_t added;
  } cases[] = {
      {"empty.txt", "", 0},
      {"garbage.txt", "\x01\xff nonsense\n#!", 0},
      {"huge.txt", "1000000000\n1 2 3\n", 1},
      {"short.txt", "5\n1 2 3\n4 5 6\n", 2},
  };
  for (const auto& c : cases) {
    std::ofstream(Path(c.name), std::ios::binary) << c.text;
    // The mesh keeps the points of the earlier files, so each case is measured by the difference:
    // the count goes 2, 2, 2, 3, 5.
    const int32_t before = mesh->GetPointCount();
    chosen = Path(c.name);
    window->Command(command_ids::kImportAscii);
    EXPECT_EQ(mesh->GetPointCount() - before, c.added) << c.name;
    EXPECT_EQ(DrainUndo(), c.added ? 1 : 0) << c.name;
  }
}

// --- Commands ---

TEST_F(StructureManagerTest, PolygonAndSplineCommandsTakeOneUndoStep) {
  // With option dialogs off the commands run straight through; the Align To Grid part turns them
  // on again to test cancelling.
  GetApplication()->optionDialogs = 0;
  PolygonObject* mesh = Mesh("Mesh", 5, 8);
  mesh->GetElementSelections()->points.SelectOnly(0, 3);
  mesh->GetElementSelections()->quadrangles.Select(0);
  const std::string before = document->GetFirstObject()->GetName();
  for (int32_t id : {command_ids::kPolygonsLevel, command_ids::kReverseNormals, command_ids::kSplit, command_ids::kConvertToSpline}) {
    // Split and Convert To Spline insert new objects, so the mesh is made active again before each
    // command.
    document->SetActiveObject(mesh);
    InitEventList();
    const int32_t stops = host.stops;
    window->Command(id);
    EXPECT_GT(host.stops, stops) << id;
    EXPECT_EQ(DrainUndo(), 1) << id;
    EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED) || Posted(DOCUMENT_CHANGED)) << id;
  }
  // Split and Convert To Spline put their objects first.
  EXPECT_EQ(document->GetFirstObject()->GetType(), OBJECT_SPLINE);
  EXPECT_EQ(document->GetFirstObject()->GetNext()->GetType(), OBJECT_POLYGON);
  // Align To Grid runs its dialog: cancelled, it leaves no step.
  document->SetActiveObject(mesh);
  GetApplication()->optionDialogs = 1;
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  window->Command(command_ids::kPolygonsAlignToGrid);
  EXPECT_EQ(DrainUndo(), 0);

  SceneObject* spline = Spline("Path", 4, SPL_HERMITE);
  spline->GetElementSelections()->points.Select(1);
  for (int32_t id : {command_ids::kReverseSequence, command_ids::kMoveUpSequence, command_ids::kMoveDownSequence, command_ids::kSplinesHardInterpolation, command_ids::kSplinesSoftInterpolation, command_ids::kSplinesLevel}) {
    window->Command(id);
    EXPECT_EQ(DrainUndo(), 1) << id;
  }
  // A polygon command leaves a spline alone.
  window->Command(command_ids::kPolygonsLevel);
  EXPECT_EQ(DrainUndo(), 0);
}

// Insert... asks for the source by name and tells why it inserts nothing.
TEST_F(StructureManagerTest, InsertAsksForTheSourceAndTellsWhyNothingCame) {
  Mesh("Mesh", 4, 5);
  SceneObject* spline = Spline("Path", 4, SPL_HERMITE);
  // The cases share one spline and run in order. The first needs it without a selection, marked by
  // -1; the second selects point 1, which stays selected for the third. There the spline is
  // inserted into itself, and 4 + 4 points make 8.
  struct Case {
    const char* source;
    int32_t selected;
    const char* message;  // "" for none
    int32_t points;
  } cases[] = {
      {"Path", -1, "Please select a single point", 4},
      {"Mesh", 1, "Please select a spline", 4},
      {"Path", 1, "", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The handler captures the case by reference. That works because the dialog runs inside the
    // Command call of the same pass.
    WhenValueDialogShown([&](ValueDialog* d) {
      static_cast<QLineEdit*>(d->GetControl(dialog_ids::ObjectDialogs::kSearchItem))->setText(c.source);
      d->SendCommand(1);
    });
    if (c.selected >= 0) spline->GetElementSelections()->points.Select(c.selected);
    // A message from the case before would otherwise count for this one.
    prompts.shown.clear();
    window->Command(command_ids::kInsert);
    if (c.message[0]) {
      // Stops the test here when no message came, since the next line reads the first entry.
      ASSERT_EQ(prompts.shown.size(), 1u);
      EXPECT_EQ(prompts.shown[0].text, c.message);
    } else {
      EXPECT_TRUE(prompts.shown.empty());
    }
    EXPECT_EQ(spline->GetPointCount(), c.points);
    EXPECT_EQ(DrainUndo(), c.points > 4 ? 1 : 0);
  }
}

TEST_F(StructureManagerTest, MenuAndKeys) {
  OpenWindow();
  // Finds the menu item by the command id kept in its data. A missing item is reported as a
  // failure of its own, because the false returned would otherwise satisfy a check for a disabled
  // item.
  auto enabled = [&](int32_t id) {
    for (QAction* action : window->GetHwnd()->findChildren<QAction*>()) {
      if (action->data().toInt() == id) return action->isEnabled();
    }
    ADD_FAILURE() << "no menu item " << id;
    return false;
  };
  Mesh("Mesh", 4, 5);
  window->MenuLoop();
  EXPECT_TRUE(enabled(command_ids::kSplit));
  // The window lists points here, and this command works on polygons; the sequence command below
  // needs a spline.
  EXPECT_FALSE(enabled(command_ids::kReverseNormals));
  EXPECT_FALSE(enabled(command_ids::kReverseSequence));
  document->SetToolMode(3);
  window->MenuLoop();
  EXPECT_FALSE(enabled(command_ids::kSelectAll));
  EXPECT_FALSE(enabled(command_ids::kWorldCoordinates));
  Spline("Path", 3, SPL_LINEAR);
  window->MenuLoop();
  // The tool mode is still 3, so Insert depends on the active spline and not on a points table.
  // The interpolation command stays disabled for a linear spline.
  EXPECT_TRUE(enabled(command_ids::kInsert));
  EXPECT_FALSE(enabled(command_ids::kSplinesHardInterpolation));
  // Delete goes to the main window; Ctrl+D is the window's own.
  window->KeyDown(VK_BACK);
  // The host's MapKey returns 0 for this key, so the manager itself turns it into Delete and
  // passes that on.
  EXPECT_EQ(host.forwarded, std::vector<int32_t>{command_ids::kDelete});
}

// --- Layout record ---

TEST_F(StructureManagerTest, TheLayoutRecordRoundTrips) {
  // A first start: closed at 90, 50, 200 x 200, in local coordinates.
  const StructureLayout first;
  EXPECT_EQ(first.localCoordinates, 1);
  EXPECT_EQ(first.onlyActive, 0);
  EXPECT_EQ(first.placement.valid, 0);
  EXPECT_EQ(first.placement.x, 90);
  EXPECT_EQ(first.placement.y, 50);
  EXPECT_EQ(first.placement.width, 200);
  EXPECT_EQ(first.placement.height, 200);
  layout.localCoordinates = 0;
  layout.onlyActive = 1;
  layout.placement.valid = 1;
  layout.placement.x = 11;
  layout.placement.height = 222;
  const testing::Bytes bytes =
      testing::WrittenBytes([&](DataStream* s) { window->WriteLayout(s); });
  // Pins the length of the stored record: adding, dropping or resizing a written field changes it
  // and would shift whatever is read after it.
  EXPECT_EQ(bytes.size(), 19u);
  StructureLayout read;
  // Starts from the opposite of the written value, so the 0 found afterwards must have come from
  // the stream.
  read.localCoordinates = 1;
  // The second manager is tied to the record read, so what ReadLayout takes in can be checked
  // there directly.
  StructureManager other(&host, &read);
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { other.ReadLayout(s); }), 0);
  EXPECT_EQ(read.localCoordinates, 0);
  EXPECT_EQ(read.onlyActive, 1);
  EXPECT_EQ(read.placement.valid, 1);
  EXPECT_EQ(read.placement.x, 11);
  EXPECT_EQ(read.placement.height, 222);
}

}  // namespace structure_manager_test
}  // namespace
}  // namespace vorlan
