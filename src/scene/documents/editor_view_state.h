#pragma once
// The editor's view state inside every document: the pane splits and layout, and
// the zoom and pan of the parallel panes. The editor binds it to its drawing port;
// until the editor exists, binding only remembers the document.
#include <cstdint>

#include "platform/math/vector.h"
#include "platform/os/hook.h"

namespace vorlan {

class DialogWindow;
class Document;

class EditorViewState {
 public:
  static constexpr float kMinZoom = 0.0001f;
  static constexpr float kMaxZoom = 10000.0f;

  // The editor attaches its panes through these; unset until it installs them.
  struct Hooks {
    Hook<void (*)(EditorViewState* state, DialogWindow* window, void* port, void* displaySettings,
                  void* progress, int32_t displayMode, int32_t flag)>
        bind;
    Hook<void (*)(EditorViewState* state)> update;
    Hook<void (*)(EditorViewState* state)> destroy;
    Hook<void (*)(EditorViewState* state, int32_t what, int32_t allPanes)> fit;
  };
  static Hooks& GetHooks();

  EditorViewState() = default;
  virtual ~EditorViewState();
  EditorViewState(const EditorViewState&) = delete;
  EditorViewState& operator=(const EditorViewState&) = delete;

  // The window, drawing port, display settings and progress object belong to the
  // editor's views, which extend this state; here the document is kept.
  virtual void Bind(Document* document, DialogWindow* window, void* port, void* displaySettings,
                    void* progress, int32_t displayMode, int32_t flag);
  Document* GetDocument() const { return document_; }

  float GetZoom() const { return zoom_; }
  // Clamped to kMinZoom..kMaxZoom; a value that is no number keeps the zoom.
  void SetZoom(float zoom);
  Vector& GetViewOffset(Vector& out) const {
    out = offset_;
    return out;
  }
  void SetViewOffset(float x, float y, float z);

  int32_t split1 = 0;
  int32_t split2 = 0;
  // 0-3 one pane, 4 four panes; a new document shows the camera pane.
  int32_t paneLayout = 3;
  // In the four-pane layout the passes draw these pane kinds only when set.
  int32_t drawParallelPanes = 1;
  int32_t drawCameraPane = 1;
  void SetPaneKinds(int32_t parallel, int32_t central) {
    drawParallelPanes = parallel;
    drawCameraPane = central;
  }

  // Fits the views to the active object (0), the scene without cameras and
  // lights (1) or the whole scene (2); the loaders fit (1, 1) after loading.
  void FitView(int32_t what, int32_t allPanes);

  // The views recompute their projections after zoom, pan or layout changed.
  virtual void UpdateViews();

 private:
  Document* document_ = nullptr;
  float zoom_ = 1.0f;
  Vector offset_;
};

}  // namespace vorlan
