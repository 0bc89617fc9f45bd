#pragma once
// The eleven windows beside the main window, as far as the main window needs
// them: each opens from its template with its caption and an empty client
// area, keeps its placement in the stored layouts and hands every command to
// the main window. The managers fill them in later.
#include <cstdint>
#include <memory>

#include "animation/timecontrol/time_control.h"
#include "animation/timeline/timeline_window.h"
#include "animation/windows/time_manager.h"
#include "editor/tools/coordinates_fields.h"
#include "editor/window/ctrl_key_maps.h"
#include "editor/window/manager_links.h"
#include "managers/browser/browser_window.h"
#include "managers/console_manager.h"
#include "managers/coordinates/coordinates_manager.h"
#include "managers/lists/object_manager.h"
#include "managers/materials/material_manager.h"
#include "managers/structure/structure_manager.h"
#include "managers/space_control/space_control.h"
#include "platform/gui/dialog_window.h"
#include "scene/documents/application.h"

namespace vorlan {

class OutputWindow;

// The placement record of a window's layout slot; null for the main window's.
WindowPlacement* ManagerPlacement(WindowLayouts* layouts, int32_t slot);

class ManagerWindow : public DialogWindow, public LayoutWindow {
 public:
  ManagerWindow(int32_t templateId, int32_t slot, DialogWindow* mainWindow)
      : DialogWindow(templateId), slot_(slot), mainWindow_(mainWindow) {}
  ~ManagerWindow() override { Close(); }

  // Opens (or comes to the front) at its stored placement.
  QWidget* Open() override;
  int32_t CanClose() override;
  int32_t HasStatus() override;  // 1
  // Every command goes to the main window.
  int32_t Command(int32_t id) override;
  void ApplyLayout() override;
  void StoreLayout() override;

 protected:
  DialogWindow* MainWindowOf() const { return mainWindow_; }

 private:
  int32_t slot_;
  DialogWindow* mainWindow_;
};

// The eleven windows in the order the application main makes them, entered in
// the application's layout slots; all closed.
class ManagerWindows {
 public:
  static constexpr int32_t kCount = 11;

  explicit ManagerWindows(DialogWindow* mainWindow);
  // Leaves the application's slots.
  ~ManagerWindows();
  ManagerWindows(const ManagerWindows&) = delete;
  ManagerWindows& operator=(const ManagerWindows&) = delete;

  // In the teardown's order: Object Manager, Material Manager, Time Line,
  // Space Control, Time Manager, Coordinates Manager, Structure Manager, then
  // (after the main window) Output, Console, Browser, Time Control.
  void CloseBeforeMainWindow();
  void CloseAfterMainWindow();
  // The window of a layout slot, or null.
  DialogWindow* Window(int32_t slot);
  // Opens or brings to the front the window of a Window menu command; 0 when
  // the id names none.
  int32_t Show(int32_t command);
  bool IsShownBy(int32_t command) const;
  TimeManager* GetTimeManager() { return &timeManager_; }
  TimeControl* GetTimeControl() { return &timeControl_; }
  SpaceControl* GetSpaceControl() { return &spaceControl_; }
  ObjectManager* GetObjectManager() { return &objectManager_; }
  MaterialManager* GetMaterialManager() { return &materialManager_; }
  OutputWindow* GetOutputWindow() { return output_.get(); }
  BrowserWindow* GetBrowser() { return &browser_; }

 private:
  // The Time Manager's calls into the main window.
  class TimeManagerLink : public ActiveObjectLink<TimeLink<MainWindowLink<TimeManagerHost>>> {
   public:
    using ActiveObjectLink::ActiveObjectLink;
    // The editor views keep no in-view render yet.
    void ClearRenderedView() override {}
  };

  // The Time Line's calls into the main window.
  class TimeLineLink : public TimeLink<KeyedLink<TimeLineHost>> {
   public:
    TimeLineLink(DialogWindow* mainWindow, TimeManager* timeManager)
        : TimeLink(mainWindow, CtrlKeyMapTimeLine), timeManager_(timeManager) {}
    TimeManager* GetTimeManager() override { return timeManager_; }

   private:
    TimeManager* timeManager_;
  };

  // The Object Manager's calls into the main window.
  class ObjectManagerLink : public ActiveObjectLink<KeyedLink<ObjectManagerHost>> {
   public:
    explicit ObjectManagerLink(DialogWindow* mainWindow) : ActiveObjectLink(mainWindow, CtrlKeyMapObjectManager) {}
    int32_t DeleteSelection(Document* document, int32_t toolMode) override;
  };

  // The Structure and the Material Manager's calls into the main window.
  using ManagerLink = ActiveObjectLink<KeyedLink<ActiveObjectHost>>;

  ObjectManagerLink objectManagerLink_;
  ObjectManager objectManager_;
  // The Coordinates Manager's calls into the main window; the drags' refreshes
  // reach the manager through it.
  class CoordinatesLink : public MainWindowLink<CoordinatesManagerHost>, public CoordinatesFields {
   public:
    using MainWindowLink::MainWindowLink;
    void Refresh() override;
    void SetAngleFields(const Vector& angles) override;
    CoordinatesManager* manager = nullptr;
  };

  CoordinatesLink coordinatesLink_;
  CoordinatesManager coordinates_;
  CoordinatesFields* previousFields_ = nullptr;
  ManagerLink structureLink_;
  StructureManager structure_;
  ManagerLink materialLink_;
  MaterialManager materialManager_;
  // The Browser's calls into the main window.
  class BrowserLink : public KeyedLink<BrowserHost> {
   public:
    explicit BrowserLink(DialogWindow* mainWindow) : KeyedLink(mainWindow, CtrlKeyMapBrowser) {}
    void OpenMovie(const char* path) override;
  };

  BrowserLink browserLink_;
  BrowserWindow browser_;
  // Catalog files load into the Browser's catalog while it exists.
  CatalogBrowser* previousCatalog_ = nullptr;
  // The Time Control's and the Space Control's calls into the main window,
  // each with its own Ctrl-key map.
  using TimeControlLink = TimeLink<KeyedLink<CurveViewHost>>;

  TimeControlLink timeControlLink_;
  TimeControl timeControl_;
  TimeControlLink spaceControlLink_;
  SpaceControl spaceControl_;
  TimeManagerLink timeManagerLink_;
  TimeManager timeManager_;
  TimeLineLink timeLineLink_;
  TimeLineWindow timeLine_;
  ConsoleManager console_;
  // Made in the constructor: its class extends this header's ManagerWindow.
  std::unique_ptr<OutputWindow> output_;
};

}  // namespace vorlan
