/*
 * Runs InitTextures over a linked list of materials and turns the outcome into a result code for
 * the render. The loader counts the missing entries before and after its loop and passes the
 * growth on to be weighed, which lets the render continue, asks in a dialog or stops it. Weighing
 * is skipped when memory ran out or no list was given.
 */
#include "render/prepare/texture_loading.h"

#include "materials/texture_file_search.h"
#include "render/render_info_dialog.h"
#include "render/render_params.h"
#include "render/render_progress.h"
#include "scene/material.h"
#include "scene/missing_texture_list.h"

namespace vorlan {

int32_t WeighMissingTextures(int32_t newCount, int32_t earlierCount, const RenderParams& params,
                             DialogWindow* window, MissingTextureEntry* first) {
  if (newCount <= 0) return 0;
  const bool mayAsk = params.askUser && window;
  // With earlierCount 3, askUser set and cancelOnTextureError clear, this answers 0 and no dialog
  // opens.
  if (!params.cancelOnTextureError && !(mayAsk && earlierCount == 0)) return 0;
  if (mayAsk) return RunRenderInfoDialog(window, first) ? 0 : 2;
  return 2;
}

int32_t LoadUsedTextures(RenderMaterial* first, const char* documentPath, FrameTime* time,
                         MissingTextureList* missing, const RenderParams& params, DialogWindow* window,
                         RenderProgress* progress, const std::function<int32_t()>& testBreak) {
  if (progress) progress->Pause();
  const int32_t earlier = missing ? missing->Count() : 0;
  int32_t result = 0;
  // Every material's names are searched in one pass: each folder listed once.
  TextureSearchScope search;
  for (RenderMaterial* m = first; m && !testBreak(); m = static_cast<RenderMaterial*>(m->GetNext())) {
    if (m->usedInRender != 1) continue;
    if (m->InitTextures(documentPath, time, missing) == kTexturesOutOfMemory) {
      result = 1;
      // Leaves the loop, not the function, so that Resume still follows the Pause above.
      break;
    }
  }
  // A render short of memory ends with that; the texture question would only
  // hide the cause.
  if (result == 0 && missing) {
    result = WeighMissingTextures(missing->Count() - earlier, earlier, params, window, missing->GetFirst());
  }
  if (progress) progress->Resume();
  return result;
}

}  // namespace vorlan
