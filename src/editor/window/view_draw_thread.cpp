/*
 * Draws a document's views into the window's front and back bitmaps as a thread's job. Prepare
 * comes first, on the window thread: it stores the settings, picks the level from how the last
 * limited draw ended, and binds the view state. Main then draws in a single pass or through
 * DrawTwoBuffers, while TestBreak tells it when to stop. The busy flag, guarded by the global
 * lock, turns away a second Main during a draw, and overrun carries the result to the next
 * Prepare.
 */
#include "editor/window/view_draw_thread.h"

#include "editor/draw/view_draw_pane.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/editor_switches.h"
#include "platform/os/memory.h"
#include "scene/documents/application.h"
#include "scene/settings/display_settings.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/material.h"

namespace vorlan {

namespace {

constexpr int32_t kEditorTextureSize = 256;
constexpr int32_t kTagEditorTextures = 90878374;

}  // namespace

// The array has room for every material, but a material may build no texture: with five materials
// and two such, LoadTextures gets three. Only the array is freed here, not the bitmaps.
void CollectEditorTextures(Document* document, Bitmap* surface) {
  if (!document || !surface) return;
  int32_t count = 0;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) ++count;
  if (count == 0) return;
  auto** textures = static_cast<Bitmap**>(MemAllocRaw(int32_t(sizeof(Bitmap*)) * count, kTagEditorTextures));
  if (!textures) return;
  int32_t found = 0;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (Bitmap* texture = m->BuildEditorTexture(kEditorTextureSize, kEditorTextureSize, document->GetDirectory()))
      textures[found++] = texture;
  }
  surface->LoadTextures(textures, found);
  MemFree(textures);
}

const DisplaySettings* GetViewDisplaySettings() {
  // Static, so the pointer handed out without an application stays valid.
  static const DisplaySettings defaults;
  Application* application = GetApplication();
  return application ? &application->preferences.display : &defaults;
}

void ViewDrawThread::Prepare(EditorWindow* w, Document* d, int32_t edited, int32_t limit, int32_t intoFront,
                             int32_t noRestoreFlag) {
  window = w;
  document = d;
  editedOnly = edited;
  timeLimit = limit;
  staticIntoFront = intoFront;
  noRestore = noRestoreFlag;
  // An unlimited draw resets the level to 0. After a limited draw that ran over, 0 or 1 becomes 2,
  // and 2 or 3 becomes 3; after one that kept its time the level stays.
  if (!timeLimit) {
    overrun = -1;
    level = 0;
  } else if (overrun == 1) {
    level = level < 2 ? 2 : 3;
  }
  if (!window || !document) return;
  // Whatever the draw changes in the document or its views happens here, on
  // the window thread, while nothing draws: the job itself only reads them.
  ViewPaneSet::Of(document->GetViewState())->GetPane(0).UpdateBones();
  if (!GetEditorSwitch(SWITCH_TWO_BUFFERS)) document->GetViewState()->SetPaneKinds(1, 1);
  Bitmap* front = nullptr;
  window->GetFront(&front, 0);
  document->GetViewState()->Bind(document, window, front, const_cast<DisplaySettings*>(GetViewDisplaySettings()),
                                 this, level, noRestore);
}

void ViewDrawThread::Bind(int32_t front, int32_t restore) {
  Bitmap* picture = nullptr;
  if (front) window->GetFront(&picture, restore);
  else window->GetBack(&picture);
  ViewPaneSet::Of(document->GetViewState())->SetPort(picture);
}

void ViewDrawThread::BindFront(int32_t restore) { Bind(1, restore); }

void ViewDrawThread::BindBack() { Bind(0, 0); }

int32_t ViewDrawThread::TestBreak() {
  uint32_t now = ViewDrawPane::CurrentTick();
  // The unsigned difference survives a wrap of the tick counter: from 4294967291 to 5 is 10.
  // timeLimit only switches the check on; the limit itself comes from the settings.
  if (timeLimit && static_cast<int32_t>(now - startTick) > GetViewDisplaySettings()->redrawLimit) {
    overrun = 1;
    return 1;
  }
  // An unlimited draw keeps its -1 for the next one.
  if (timeLimit) overrun = 0;
  return Thread::TestBreak();
}

// An edited-only draw leaves incomplete as it was; the other paths clear it only when both passes
// finished without a break.
void ViewDrawThread::DrawTwoBuffers() {
  ViewPaneSet* panes = ViewPaneSet::Of(document->GetViewState());
  panes->MarkEditedObjects();
  auto editedAfterStatic = [&]() {
    if (!TestBreak() && panes->DrawEditedPass() && !TestBreak()) incomplete = 0;
  };
  if (editedOnly) {
    BindFront(!noRestore);
    panes->DrawEditedPass();
  } else if (staticIntoFront) {
    BindFront(0);
    if (panes->DrawStaticPass()) editedAfterStatic();
  } else {
    // The edited pass goes to the front alone, so the back keeps the static picture for a later
    // edited-only draw to restore.
    BindBack();
    int32_t complete = panes->DrawStaticPass();
    // The front starts as a copy of the back either way.
    BindFront(1);
    if (complete) editedAfterStatic();
  }
  window->Invalidate();
  panes->ClearEditedMarks();
}

int32_t ViewDrawThread::Main() {
  EnterGlobalLock();
  // Tested and set under one lock, so two threads cannot both find it clear. The lock is not held
  // while drawing.
  if (busy || !window || !document) {
    LeaveGlobalLock();
    return 0;
  }
  busy = 1;
  LeaveGlobalLock();

  startTick = ViewDrawPane::CurrentTick();
  Bitmap* front = nullptr;
  Bitmap* back = nullptr;
  window->GetFront(&front, 0);
  window->GetBack(&back);
  if (level > 1) {
    if (back) back->FreeZBuffer();
    // Both may be the same bitmap, whose buffer is then freed once.
    if (front && front != back) front->FreeZBuffer();
  }
  if (front) front->BeginFrame();
  ViewPaneSet* panes = ViewPaneSet::Of(document->GetViewState());
  const int32_t displayMode = document->GetDisplayInfo()->display;
  if (GetEditorSwitch(SWITCH_GL_TEXTURES) && (displayMode == 0 || displayMode == 1)) {
    CollectEditorTextures(document, front);
  }

  if (!GetEditorSwitch(SWITCH_TWO_BUFFERS)) {
    if (GetEditorSwitch(SWITCH_OPENGL) && front) {
      const Vector& c = GetViewDisplaySettings()->colors[0];
      // 255.99 maps 1.0 to 255, where 256 would give 256, and 0.5 to 127.
      front->Clear(int32_t(c.x * 255.99f), int32_t(c.y * 255.99f), int32_t(c.z * 255.99f));
    }
    panes->DrawStaticPass();
    if (!TestBreak()) incomplete = 0;
  } else {
    DrawTwoBuffers();
  }
  if (front) front->EndFrame();
  // A break noticed only now still marks the picture incomplete, even if a pass above had cleared
  // the flag.
  incomplete = incomplete == 1 || TestBreak() != 0 ? 1 : 0;
  endTick = ViewDrawPane::CurrentTick();

  EnterGlobalLock();
  busy = 0;
  LeaveGlobalLock();
  return 1;
}

}  // namespace vorlan
