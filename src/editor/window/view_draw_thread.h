#pragma once
// The job that draws the editor views: the static and edited passes of the
// active document into the main window's pictures, within the redraw limit, and
// at a cheaper display level after the limit was passed.
#include <cstdint>

#include "platform/os/thread.h"

namespace vorlan {

class Bitmap;

class Document;
class EditorWindow;
class DisplaySettings;

class ViewDrawThread : public Thread {
 public:
  int32_t Main() override;
  int32_t TestBreak() override;

  // Stores the request, takes the display level from the last draw's overrun
  // and binds the document's view state to the front picture. On the window
  // thread: the job then switches only the picture it draws into.
  void Prepare(EditorWindow* window, Document* document, int32_t editedOnly, int32_t timeLimit,
               int32_t staticIntoFront, int32_t noRestore);
  int32_t IsOverrun() const { return overrun == 1 && level >= 3; }
  void BindFront(int32_t restore);
  void BindBack();

  Document* document = nullptr;
  EditorWindow* window = nullptr;
  // Read and written under the global lock.
  int32_t busy = 0;
  int32_t editedOnly = 0;
  int32_t staticIntoFront = 0;
  int32_t timeLimit = 1;
  int32_t noRestore = 0;
  // 1 the last draw passed the limit, 0 it did not, -1 it ran without limit.
  int32_t overrun = 0;
  uint32_t startTick = 0;
  // Minimum display mode of the panes: 0, 2 at least Wireframe, 3 at least boxes.
  int32_t level = 0;
  // The last draw was cut short; the window's timer completes it.
  int32_t incomplete = 0;
  // When the last draw ended, for the timer's idle wait.
  uint32_t endTick = 0;

 private:
  void Bind(int32_t front, int32_t restore);
  void DrawTwoBuffers();
};

// The preferences' display settings, or the defaults before there are any.
const DisplaySettings* GetViewDisplaySettings();

// Every material of the document builds its 256 x 256 editor texture; those
// that exist go to the surface (an OpenGL surface loads them, a software
// bitmap ignores them).
void CollectEditorTextures(Document* document, Bitmap* surface);

}  // namespace vorlan
