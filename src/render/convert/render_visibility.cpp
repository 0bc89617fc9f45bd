/*
 * Decides whether an object shows in renders from display tags, either by climbing the ancestors
 * until one carries a tag or by passing an inherited record down.
 */
#include "render/convert/render_visibility.h"

#include "scene/display_info.h"
#include "scene/scene_object.h"

namespace vorlan {

int32_t IsRenderVisible(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->GetUp()) {
    if (const DisplayInfo* display = o->GetDisplayInfo()) return display->hide_render ? 0 : 1;
  }
  return 1;
}

DisplayInfo DisplayInForce(const SceneObject* object, const DisplayInfo& inherited) {
  const DisplayInfo* own = object->GetDisplayInfo();
  return own ? *own : inherited;
}

}  // namespace vorlan
