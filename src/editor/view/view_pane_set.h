#pragma once
// The four panes the editor attaches to each document's view state: Front, Side,
// Top and the camera pane, laid out from the window, zoom, offset and split, and
// the two drawing passes over the visible ones.
#include <cstdint>

#include "editor/draw/view_draw_pane.h"
#include "scene/settings/display_settings.h"

namespace vorlan {

class Bitmap;
class DrawArea;
class EditorViewState;
class SceneObject;
class Thread;

class ViewPaneSet {
 public:
  static constexpr int32_t kFourPanes = 4;
  static constexpr int32_t kCameraPane = 3;
  // Without a port the panes are laid out for this window.
  static constexpr int32_t kDefaultWidth = 400;
  static constexpr int32_t kDefaultHeight = 300;

  explicit ViewPaneSet(EditorViewState* state) : state_(state) {}
  // The triangulator's debug drawing stops going to a pane of this set.
  ~ViewPaneSet();

  void Bind(DrawArea* window, Bitmap* port, const DisplaySettings* settings, Thread* progress,
            int32_t displayMode, int32_t clearBeforeEditedPass);
  void UpdateViews();
  int32_t GetPaneAt(int32_t x, int32_t y);
  void MagnifyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t zoomOut, int32_t pane);
  void FitView(int32_t what, int32_t allPanes);
  void ResetView();
  void DrawPaneSeparators();
  int32_t DrawStaticPass();
  int32_t DrawEditedPass();
  // Every pane finds the objects of its edited pass, or forgets them.
  void MarkEditedObjects();
  void ClearEditedMarks();
  // The next pass draws into this picture of the bound window's size; nothing
  // else of the binding changes.
  void SetPort(Bitmap* port);
  ViewDrawPane& GetPane(int32_t index) { return panes_[index & 3]; }

  // The pane set of a view state, made on first use.
  static ViewPaneSet* Of(EditorViewState* state);
  // Routes the view state's Bind, UpdateViews and destruction to the pane sets.
  static void InstallHooks();

 private:
  int32_t IsPaneDrawn(int32_t index) const;
  void FitCameraPane(int32_t what, SceneObject* camera);
  void FitParallelPanes(int32_t what, int32_t layout);

  EditorViewState* state_;
  Bitmap* port_ = nullptr;
  DisplaySettings settings_;
  ViewDrawPane panes_[4];
};

}  // namespace vorlan
