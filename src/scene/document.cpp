/*
 * Sets the object list's owner and clamps the frame rate: 0 becomes 1.
 */
#include "scene/document.h"

namespace vorlan {

Document::Document() {
  objects_.SetOwner(this);
}

void Document::SetFps(int32_t fps) {
  fps_ = fps < kMinFps ? kMinFps : (fps > kMaxFps ? kMaxFps : fps);
}

}  // namespace vorlan
