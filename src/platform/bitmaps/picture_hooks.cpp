/*
 * Holds the one hook table, built on the first call.
 */
#include "platform/bitmaps/picture_hooks.h"

namespace vorlan {

PictureHooks& GetPictureHooks() {
  static PictureHooks hooks;
  return hooks;
}

}  // namespace vorlan
