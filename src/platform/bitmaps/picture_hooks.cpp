#include "platform/bitmaps/picture_hooks.h"

namespace vorlan {

namespace {
PictureHooks hooks;
}

void SetPictureHooks(const PictureHooks& newHooks) { hooks = newHooks; }

const PictureHooks& GetPictureHooks() { return hooks; }

}  // namespace vorlan
