#pragma once
// One raytraced frame of a document into a picture, in the calling thread.
#include <cstdint>

namespace vorlan {

class Bitmap;
class DialogWindow;
class Document;
class Thread;
class RenderSettings;

// The settings a scene preview renders with: fixed ones, or (debug flag 0x10)
// the document's own made to render its start frame.
void ScenePreviewSettings(Document* document, int32_t width, int32_t height, RenderSettings* out);
// 1 when the frame was rendered into picture; a stop of stopper ends it early.
int32_t RenderScenePreview(Document* document, int32_t width, int32_t height, Bitmap* picture, DialogWindow* window,
                           Thread* stopper = nullptr);

}  // namespace vorlan
