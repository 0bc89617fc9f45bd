/*
 * Owns the side windows of the main window and ties them to the application's stored layouts, the
 * Window menu and the main window itself. Slot numbers connect these: a menu command gives a slot,
 * the slot gives a window, and the same slot gives the placement record that opening and closing
 * update. Requests travel the other way through the link objects into free functions here, which
 * reach the editor window or do nothing without one. Construction enters the windows and two
 * program-wide hooks, and destruction takes them out again. At shutdown the windows close in two
 * groups, one before the main window and one after it.
 */
#include "editor/window/manager_windows.h"

#include "editor/window/ctrl_key_maps.h"
#include "editor/window/editor_commands.h"
#include "editor/window/editor_window.h"
#include "editor/window/output_window.h"
#include "platform/os/programs.h"
#include "resources/command_ids.h"
#include <new>

namespace vorlan {
namespace {

struct SlotCommand {
  int32_t slot;
  int32_t command;
};

// Show and IsShownBy search this table and stop at the first match, so a command belongs in one
// row only. A row's slot must also be known to ManagerWindows::Window, or the command counts as
// handled while nothing opens.
constexpr SlotCommand kSlotCommands[] = {
    {LAYOUT_COORDINATES_MANAGER, command_ids::kCoordinatesManager}, {LAYOUT_MATERIAL_MANAGER, command_ids::kMaterialManager}, {LAYOUT_OBJECT_MANAGER, command_ids::kObjectManager},
    {LAYOUT_STRUCTURE_MANAGER, command_ids::kStructureManager},   {LAYOUT_TIME_MANAGER, command_ids::kTimeManager},     {LAYOUT_TIME_LINE, command_ids::kTimeLine},
    {LAYOUT_SPACE_CONTROL, command_ids::kSpaceControl},       {LAYOUT_TIME_CONTROL, command_ids::kTimeControl},     {LAYOUT_BROWSER, command_ids::kBrowser},
    {LAYOUT_CONSOLE, command_ids::kConsole},             {LAYOUT_OUTPUT_WINDOW, command_ids::kOutput},
};

// Null without an application or for a slot that has no record, so callers test the result before
// using it.
WindowPlacement* PlacementOf(int32_t slot) {
  Application* application = GetApplication();
  return application ? ManagerPlacement(&application->layouts, slot) : nullptr;
}

// Open at the stored placement; the placement counts as open from now.
void PlaceOpened(DialogWindow* window, int32_t slot) {
  WindowPlacement* placement = PlacementOf(slot);
  if (!placement) return;
  placement->valid = 1;
  WindowPlacement::Apply(window, *placement, true);
}

void StorePlacement(DialogWindow* window, int32_t slot) {
  if (WindowPlacement* placement = PlacementOf(slot)) WindowPlacement::Store(window, placement, true);
}

// A stored open window opens; any other closes.
void ApplyPlacement(DialogWindow* window, int32_t slot) {
  // Without a record the window is treated like one stored as closed. The valid flag is what
  // decides: nonzero opens the window, and for a ManagerWindow that leads on through Open to
  // PlaceOpened.
  WindowPlacement* placement = PlacementOf(slot);
  if (placement && placement->valid) {
    window->Open();
  } else if (window->IsOpen()) {
    window->Close();
  }
}

}  // namespace

// Some layout entries are a bare placement and others a larger record with a placement inside, so
// the cases differ in form. The slots have to agree with those in ManagerWindows::Window, or a
// window would save its position into another's record.
WindowPlacement* ManagerPlacement(WindowLayouts* layouts, int32_t slot) {
  switch (slot) {
    case LAYOUT_TIME_MANAGER: return &layouts->timeManager.placement;
    case LAYOUT_COORDINATES_MANAGER: return &layouts->coordinates.placement;
    case LAYOUT_STRUCTURE_MANAGER: return &layouts->structure.placement;
    case LAYOUT_MATERIAL_MANAGER: return &layouts->materialManager;
    case LAYOUT_OBJECT_MANAGER: return &layouts->objectManager.placement;
    case LAYOUT_TIME_LINE: return &layouts->timeLine.placement;
    case LAYOUT_SPACE_CONTROL: return &layouts->spaceControl.placement;
    case LAYOUT_BROWSER: return &layouts->browser;
    case LAYOUT_TIME_CONTROL: return &layouts->timeControl;
    case LAYOUT_OUTPUT_WINDOW: return &layouts->output.placement;
    case LAYOUT_CONSOLE: return &layouts->console;
    default: return nullptr;
  }
}

// The base class makes the widget first, because a placement can only be applied to a window that
// exists. If that fails, the stored record stays as it was and null goes back to the caller.
QWidget* ManagerWindow::Open() {
  QWidget* widget = DialogWindow::Open();
  if (widget) PlaceOpened(this, slot_);
  return widget;
}

// Agrees to the close in every case, but uses the moment to save the position while the window
// still has one. The flag is cleared after the store, so it ends at 0 whatever the store wrote,
// and the position remains for the next opening.
int32_t ManagerWindow::CanClose() {
  StorePlacement(this, slot_);
  // A window the user closed stays closed at the next start.
  if (WindowPlacement* placement = PlacementOf(slot_)) placement->valid = 0;
  return 1;
}

int32_t ManagerWindow::HasStatus() { return 1; }

// The cast gives null both for a null window and for one that is not an EditorWindow, so a single
// test in the callers covers both cases.
static EditorWindow* AsEditor(DialogWindow* window) { return dynamic_cast<EditorWindow*>(window); }

void StopMainDrawing(DialogWindow* mainWindow) {
  if (EditorWindow* editor = AsEditor(mainWindow)) editor->StopDrawing();
}

// The result is 1 even without a main window, and whatever the main window's own Command returned
// is dropped.
int32_t ManagerWindow::Command(int32_t id) {
  if (!mainWindow_) return 1;
  mainWindow_->Command(id);
  return 1;
}

void ManagerWindow::ApplyLayout() { ApplyPlacement(this, slot_); }

void ManagerWindow::StoreLayout() { StorePlacement(this, slot_); }

// Members are initialised in the header's declaration order, which puts each link ahead of the
// window that takes its address, and the Time Manager ahead of the Time Line's link, which keeps a
// pointer to it. Destruction runs in reverse, so a window goes before its link. Reordering the
// declarations would break this. Without an application the windows receive null records. The
// Output window is allocated without exceptions, so output_ may be null and its users must allow
// for that.
ManagerWindows::ManagerWindows(DialogWindow* mainWindow)
    : objectManagerLink_(mainWindow),
      objectManager_(&objectManagerLink_, GetApplication() ? &GetApplication()->layouts.objectManager : nullptr),
      coordinatesLink_(mainWindow),
      coordinates_(&coordinatesLink_, GetApplication() ? &GetApplication()->layouts.coordinates : nullptr),
      structureLink_(mainWindow, CtrlKeyMapStructureManager),
      structure_(&structureLink_, GetApplication() ? &GetApplication()->layouts.structure : nullptr),
      materialLink_(mainWindow, CtrlKeyMapMaterialManager),
      materialManager_(&materialLink_, GetApplication() ? &GetApplication()->layouts.materialManager : nullptr),
      browserLink_(mainWindow),
      browser_(&browserLink_, GetApplication() ? &GetApplication()->layouts.browser : nullptr),
      timeControlLink_(mainWindow, CtrlKeyMapCurveView),
      timeControl_(&timeControlLink_, PlacementOf(LAYOUT_TIME_CONTROL)),
      spaceControlLink_(mainWindow, CtrlKeyMapSpaceControl),
      spaceControl_(&spaceControlLink_, GetApplication() ? &GetApplication()->layouts.spaceControl : nullptr),
      timeManagerLink_(mainWindow),
      timeManager_(&timeManagerLink_, GetApplication() ? &GetApplication()->layouts.timeManager : nullptr),
      timeLineLink_(mainWindow, &timeManager_),
      timeLine_(&timeLineLink_, GetApplication() ? &GetApplication()->layouts.timeLine : nullptr),
      console_(PlacementOf(LAYOUT_CONSOLE)),
      output_(new (std::nothrow) OutputWindow(LAYOUT_OUTPUT_WINDOW, mainWindow)) {
  // The link is built before its manager and can only learn the address here; until then its
  // Refresh and SetAngleFields do nothing.
  coordinatesLink_.manager = &coordinates_;
  // The hooks that were installed before are kept, so that the destructor can put them back.
  previousFields_ = SetCoordinatesFields(&coordinatesLink_);
  previousCatalog_ = SetCatalogBrowser(browser_.GetCatalog());
  Application* application = GetApplication();
  if (!application) return;
  // Starts after the main window's slot, which is not this class's to fill. The cast crosses from
  // DialogWindow to the separate LayoutWindow base, and a slot without a window gets null.
  for (int32_t slot = LAYOUT_MAIN_WINDOW + 1; slot < kLayoutWindowCount; ++slot) {
    application->layoutWindows[slot] = dynamic_cast<LayoutWindow*>(Window(slot));
  }
}

// What the windows ask of the main window, through their links.

void SetMainDocumentTime(DialogWindow* mainWindow, const Time& time, int32_t quantize) {
  if (EditorWindow* editor = AsEditor(mainWindow)) editor->SetDocumentTime(time, quantize);
}

void RedrawMainViews(DialogWindow* mainWindow, int32_t asynchronous, int32_t timeLimit, int32_t staticIntoFront) {
  if (EditorWindow* editor = AsEditor(mainWindow)) editor->RedrawViews(asynchronous, timeLimit, staticIntoFront);
}

int32_t ForwardToMain(DialogWindow* mainWindow, int32_t id) {
  if (mainWindow) mainWindow->Command(id);
  return 1;
}

int32_t ManagerWindows::ObjectManagerLink::DeleteSelection(Document* document, int32_t toolMode) {
  // The qualifier is needed: the bare name would find this member function and call itself without
  // end.
  return vorlan::DeleteSelection(document, toolMode);
}

void ManagerWindows::BrowserLink::OpenMovie(const char* path) { OpenWithShell(path); }

void ManagerWindows::CoordinatesLink::Refresh() {
  if (manager) manager->Refresh();
}

void ManagerWindows::CoordinatesLink::SetAngleFields(const Vector& angles) {
  if (manager) manager->SetAngleFields(angles);
}

// The body runs before the members are destroyed, so the hooks and the layout slots stop pointing
// at the links and windows while these still exist.
ManagerWindows::~ManagerWindows() {
  SetCoordinatesFields(previousFields_);
  SetCatalogBrowser(previousCatalog_);
  Application* application = GetApplication();
  if (!application) return;
  for (int32_t slot = LAYOUT_MAIN_WINDOW + 1; slot < kLayoutWindowCount; ++slot) {
    application->layoutWindows[slot] = nullptr;
  }
}

DialogWindow* ManagerWindows::Window(int32_t slot) {
  switch (slot) {
    case LAYOUT_TIME_MANAGER: return &timeManager_;
    case LAYOUT_COORDINATES_MANAGER: return &coordinates_;
    case LAYOUT_STRUCTURE_MANAGER: return &structure_;
    case LAYOUT_MATERIAL_MANAGER: return &materialManager_;
    case LAYOUT_OBJECT_MANAGER: return &objectManager_;
    case LAYOUT_TIME_LINE: return &timeLine_;
    case LAYOUT_SPACE_CONTROL: return &spaceControl_;
    case LAYOUT_BROWSER: return &browser_;
    case LAYOUT_TIME_CONTROL: return &timeControl_;
    case LAYOUT_OUTPUT_WINDOW: return output_.get();
    case LAYOUT_CONSOLE: return &console_;
    default: return nullptr;
  }
}

void ManagerWindows::CloseBeforeMainWindow() {
  // The scanner may be reading the preferences and loading files: it ends first.
  browser_.StopThread();
  // The casts give the list one element type, and its order is the closing order.
  for (DialogWindow* w : {static_cast<DialogWindow*>(&objectManager_), static_cast<DialogWindow*>(&materialManager_),
                          static_cast<DialogWindow*>(&timeLine_), static_cast<DialogWindow*>(&spaceControl_),
                          static_cast<DialogWindow*>(&timeManager_), static_cast<DialogWindow*>(&coordinates_),
                          static_cast<DialogWindow*>(&structure_)}) {
    w->Close();
  }
}

void ManagerWindows::CloseAfterMainWindow() {
  for (DialogWindow* w : {static_cast<DialogWindow*>(output_.get()), static_cast<DialogWindow*>(&console_),
                          static_cast<DialogWindow*>(&browser_), static_cast<DialogWindow*>(&timeControl_)}) {
    // Only the Output window can be null here, when its allocation failed; the others are members.
    if (w) w->Close();
  }
}

bool ManagerWindows::IsShownBy(int32_t command) const {
  for (const SlotCommand& s : kSlotCommands) {
    if (s.command == command) return true;
  }
  return false;
}

// The result tells whether the command belongs to the table, not whether a window opened: with no
// Output window, its command still returns 1.
int32_t ManagerWindows::Show(int32_t command) {
  for (const SlotCommand& s : kSlotCommands) {
    if (s.command != command) continue;
    // An open window only comes to the front: the menu never closes one.
    if (DialogWindow* window = Window(s.slot)) {
      if (window->IsOpen()) {
        window->ToFront();
      } else {
        window->Open();
      }
    }
    return 1;
  }
  return 0;
}

}  // namespace vorlan
