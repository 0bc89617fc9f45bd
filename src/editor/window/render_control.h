#pragma once
// The render commands of the main window: a render into a pane of the editor
// view, into a region of it, into the Output window, and the batch render.
#include <cstdint>

namespace vorlan {

class EditorWindow;
class RenderSettings;
class Thread;

class DialogWindow;

// The batch render thread while it runs, else the picture render job.
Thread* GetRenderThread();
// Stops that thread when it runs and the user agrees (string 6301): 1 to go
// on, 0 when it keeps running.
int32_t StopRenderAsking(DialogWindow* window);

// Each answers 1 when the command ran to its end or was cancelled by the user
// (the command levels count both as handled), 0 when a render could not be
// prepared or started.
// The pane of the current layout (picked in four panes), optionally only the
// active object.
int32_t RenderViewToEditor(EditorWindow* window, int32_t activeObjectOnly);
// A rubber band within one pane.
int32_t RenderRegionToEditor(EditorWindow* window);
int32_t RenderToPictureWindow(EditorWindow* window);
// A script's render of the active document with its settings into the Output
// window: background runs it on the picture render thread, else it returns when
// the picture is done. 1 when it started.
int32_t RenderScriptPicture(EditorWindow* window, const RenderSettings* settings, int32_t background);
// The dialog on the five batch paths, then the batch thread.
int32_t StartBatchRender(EditorWindow* window);

// The editor's part of a render into the view (binds the document's views to
// the window's picture and hands over the chosen pane's projection) and of a
// render "As Editor" (draws the frame with the editor's drawing).
void InstallEditorRenderStages();

}  // namespace vorlan
