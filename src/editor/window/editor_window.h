#pragma once
// The main window: the drawing area of the editor views, owner of the view-draw
// job and of eight icon palettes. It receives the main menu's commands, keeps
// the menu's checks and enabled states, redraws on application events, takes
// drops, and keeps its own and its palettes' layout for the preferences.
#include <cstdint>

#include "editor/window/view_draw_thread.h"
#include "platform/gui/draw_area.h"
#include "scene/documents/application.h"
#include "scene/settings/render_settings.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {

class DataStream;
class Document;
class IconPalettes;
class ManagerWindows;
class PaletteWindow;
class Thread;
class Time;
struct FrameMargins;
struct ScreenRect;

// Drag kinds between windows.
enum : int32_t {
  DRAG_OBJECT = 100,
  DRAG_SPLIT_BAR = 105,
  DRAG_MATERIAL = 200,
  DRAG_PICTURE_FILE = 400,
  DRAG_SCENE_FILE = 401,
  DRAG_MATERIAL_FILE = 402,
};

class EditorWindow : public DrawArea, public LayoutWindow {
 public:
  // After a cut-short draw the timer completes the picture once the views
  // have been idle this long.
  static constexpr uint32_t kIdleRedrawMs = 1500;
  // Timer period in hundredths of a second.
  static constexpr int32_t kTimerPeriod = 50;
  // Bytes of WriteLayout: the placement, the two counts, eight palette
  // placements and their ids.
  static constexpr int32_t kLayoutBytes = 17 + 8 + kPaletteCount * 17 + kPaletteCount * kPaletteIcons * 4;

  EditorWindow();
  ~EditorWindow() override;

  QWidget* Open() override;
  int32_t CanClose() override;
  // The first of the three command levels: the file commands and a few of the
  // window's; the rest goes to HandleEditCommand. 0 without an active document
  // and once Quit closed every document, else 1.
  int32_t Command(int32_t id) override;
  int32_t KeyDown(int32_t key) override;
  // A key of the window with Ctrl and Shift as read from the keyboard.
  int32_t OnKey(int32_t key);
  // The same with the modifiers given: 1 after Tab and Escape, else 0.
  int32_t OnKeyWith(int32_t key, int32_t ctrl, int32_t shift);
  int32_t BeginEvent() override;
  int32_t MenuLoop() override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override;
  int32_t DropQuery(int32_t x, int32_t y, int32_t type, void* data) override;
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override;
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  void DoubleClick(int32_t x, int32_t y) override;
  int32_t PaletteOpened(DialogWindow* palette) override;
  int32_t PaletteClosing(DialogWindow* palette) override;
  // Off the GUI thread these post one coalesced repaint and return at once:
  // the GUI thread may be waiting for the job to end.
  void Invalidate() override;
  void Redraw() override;
  int32_t Resized() override;
  int32_t Timer(int32_t period) override;
  void StopDrawing() override;
  // The content redraw; in software mode Resized calls it too.
  void RedrawContent() override { RedrawOpenGL(); }
  void RedrawOpenGL();

  void RedrawViews(int32_t asynchronous, int32_t timeLimit, int32_t staticIntoFront);
  void RedrawEdited(int32_t asynchronous, int32_t timeLimit, int32_t noRestore);
  // Completes a cut-short picture once idle, and shows a newly active document.
  int32_t OnTimer();
  // Sets the active document's time, animating the scene.
  void SetDocumentTime(const Time& time, int32_t quantize);
  // 0-3 one pane, 4 four panes; a change redraws everything.
  void SetViewLayout(int32_t layout);
  // The document's display mode, its checks and depth buffers; redraws.
  void SetDisplayMode(int32_t mode);
  // Shaded drawing needs depth: both pictures get depth buffers while the
  // document or any object of it shades, else both lose them.
  void UpdateZBuffers();
  // A press in the panes (button 1 left, 2 right): selects, magnifies, hands
  // the click to the active object, runs the tool of the mode or picks.
  void OnMouseDown(int32_t x, int32_t y, int32_t button);
  // A double click: edits the active object, an element or a path key, or picks.
  void OnDoubleClick(int32_t x, int32_t y);
  // Application events: 1 when the window redrew for it.
  int32_t OnEvent(int32_t event, int32_t p1, int32_t p2);

  // Prepares a render of the document (the active one when null) on a copy of
  // the settings: into the window's front picture with the editor render job,
  // or into a new picture of the Output window with the picture render job.
  // 1 when the job is ready for the caller to start, 0 when the user or a
  // failure stopped it. batch: the batch thread that renders, which asks nothing.
  int32_t StartRender(Document* document, RenderSettings settings, int32_t toPicture, int32_t ask, Thread* batch);

  // Menu checks and enabled states; an id without a command stays greyed.
  void UpdateMenus();
  void UpdateEditMenu();
  void UpdateViewMenu();
  void UpdateAxisMenu();
  void UpdateSystemMenu();
  void UpdateToolMenu();
  void UpdateActionMenu();
  void UpdateDisplayMenu();
  void UpdateCameraMenu();

  // The windows the Window menu shows.
  void SetManagerWindows(ManagerWindows* managers) { managers_ = managers; }
  ManagerWindows* GetManagerWindows() const { return managers_; }
  // The palettes' windows, taken from the icon palettes before Open.
  void SetIconPalettes(IconPalettes* palettes) { iconPalettes_ = palettes; }
  void SetPalette(int32_t n, PaletteWindow* palette);
  PaletteWindow* GetPalette(int32_t n) const;
  void ShowPalettes();
  void ClosePalettes();

  // The layout in the preferences' form; each window applies its own.
  void ApplyLayout() override;
  void StoreLayout() override;
  void WriteLayout(DataStream* stream) const;
  // Counts other than 8 and 512 set the stream's error -9; the placement read
  // so far stays.
  void ReadLayout(DataStream* stream);
  EditorLayout& Layout() { return layout_; }
  // The factory layout: main window and the Action, Tools and View palettes.
  static void DefaultLayout(EditorLayout* layout);
  static const char* PaletteTitle(int32_t n);
  // The first start: once a window manager framed this window, the palettes,
  // this window and the open managers take places made for the frames and
  // the screen (first_places.h). Where nothing frames windows the stored first
  // places stand.
  void SettleFirstPlaces();
  // Those places now, with the frames measured.
  void PlaceForFrames();
  // Those places for that screen area and those frames, taken by the open windows.
  void TakeFirstPlaces(const ScreenRect& area, const FrameMargins& window, const FrameMargins& palette);
  // The open palettes at their stored places again, judged against this
  // window's frame as the window manager has placed it.
  void ReapplyPalettes();

  // The document shown: the one set here, else the application's active one.
  Document* GetActiveDocument() const;
  void SetActiveDocument(Document* document);

  // 1 once Quit has closed every document; the close query then agrees.
  int32_t closing = 0;
  ViewDrawThread drawThread;

 private:
  void StartDraw(int32_t asynchronous, int32_t timeLimit, int32_t editedOnly, int32_t staticIntoFront,
                 int32_t noRestore);
  // Enables id only when a command stands behind it.
  void EnableCommand(int32_t id, bool enable);
  void CheckCommands(const int32_t* ids, int32_t count, int32_t checked);
  int32_t PaletteSlot(DialogWindow* palette) const;
  void OpenPalette(int32_t slot);
  void MoveByArrow(Document* document, int32_t key, int32_t shift);
  void ZoomByKey(Document* document, float factor);
  void CycleDocument(int32_t backwards);
  // A material, picture or material file dropped on the object under (x, y).
  int32_t DropOnObject(int32_t x, int32_t y, int32_t type, void* data);
  // The rubber band of the magnify action, its undo step and the zoom.
  void MagnifyByRegion(Document* document, int32_t ctrl);

  friend int32_t HandleEditCommand(EditorWindow* window, int32_t id);
  friend int32_t HandleEditorCommand(EditorWindow* window, int32_t id);
  // The Quit command: 0 once every document is closed, 1 when it stopped.
  int32_t Quit();
  int32_t RunTableCommand(Document* document, int32_t id);
  // The body of Command, after the draw stopped.
  int32_t RunCommand(Document* document, int32_t id);

  // A command or a click in the panes edits after its dialogs, whose loops
  // deliver events: a draw asked for meanwhile waits until the edit has ended,
  // so that none reads the document while the edit changes it.
  struct DeferredDraw {
    int32_t pending = 0;
    int32_t timeLimit = 0;
    int32_t editedOnly = 0;
    int32_t staticIntoFront = 0;
    int32_t noRestore = 0;
  };
  int32_t commandDepth_ = 0;
  DeferredDraw deferred_;
  // Holds asynchronous draws back for its life; the outermost starts the one
  // asked for meanwhile.
  class EditScope {
   public:
    explicit EditScope(EditorWindow* window) : window_(window) { ++window_->commandDepth_; }
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

   private:
    EditorWindow* window_;
  };

  Document* activeDocument_ = nullptr;
  IconPalettes* iconPalettes_ = nullptr;
  ManagerWindows* managers_ = nullptr;
  PaletteWindow* palettes_[kPaletteCount] = {};
  EditorLayout layout_;
  int32_t splitX_ = 0, splitY_ = 0;
};

// The second and third command levels; each answers as Command does.
int32_t HandleEditCommand(EditorWindow* window, int32_t id);
int32_t HandleEditorCommand(EditorWindow* window, int32_t id);
// The level (1 to 3) that handles id; ids without an entry fall to 3.
int32_t CommandLevel(int32_t id);

// Ends the editor render thread; 0 when it was not running and force is 0.
int32_t StopEditorRenderThread(int32_t force);

// 1 when the active document has an active object; else "Please select an
// object" and 0.
int32_t RequireActiveObject(DialogWindow* window);

// The one save routine of Save, Save As, Close and Quit: an untitled document
// (or askPath set) asks for a path first. 1 when written; a failed save has
// shown the writer's message and leaves the document and its changed mark.
int32_t SaveDocumentAsking(Document* document, DialogWindow* window, int32_t askPath);
// Saves the document as directory/name, which it is called from then on; on
// failure it keeps its old place. An existing file there is asked about unless
// confirmed says the user already agreed to replace it. 1 when written.
int32_t SaveDocumentUnder(Document* document, DialogWindow* window, const char* directory, const char* name,
                          int32_t confirmed = 0);

// Whether a command stands behind id (the window's own or the command table's).
bool IsCommandBuilt(int32_t id);

}  // namespace vorlan
