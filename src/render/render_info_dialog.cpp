/*
 * Fills the dialog's fixed lines from a linked list of missing textures and turns the closing
 * button into a yes or no, with all window work done on the GUI thread.
 */
#include "render/render_info_dialog.h"

#include <cstdio>

#include "platform/os/gui_call.h"
#include "scene/missing_texture_list.h"

namespace vorlan {
namespace {

RenderInfoDialog* openDialog = nullptr;

}  // namespace

RenderInfoDialog::RenderInfoDialog(MissingTextureEntry* first)
    : DialogWindow(kRenderInfoTemplate), first_(first) {}

RenderInfoDialog::~RenderInfoDialog() {
  if (openDialog == this) openDialog = nullptr;
}

RenderInfoDialog* RenderInfoDialog::GetOpen() { return openDialog; }

int32_t RenderInfoDialog::InitValues() {
  openDialog = this;
  MissingTextureEntry* entry = first_;
  for (int32_t i = 0; i < kRenderInfoLines; ++i) {
    // sizeof does not evaluate entry, so this holds for a null entry too, which leaves the line
    // empty. The 4 covers the space, both brackets and the terminator.
    char line[sizeof(entry->textureName) + sizeof(entry->materialName) + 4] = {};
    if (entry) {
      std::snprintf(line, sizeof(line), "%s (%s)", entry->textureName, entry->materialName);
      entry = entry->next;
    }
    SetText(kRenderInfoFirstLine + i, line);
  }
  return 1;
}

int32_t RenderInfoDialog::Command(int32_t id) {
  if (id == kIdOk || id == kIdCancel) {
    result_ = id;
    if (openDialog == this) openDialog = nullptr;
    return 0;
  }
  return 1;
}

int32_t RunRenderInfoDialog(DialogWindow* window, MissingTextureEntry* first) {
  int32_t answer = 0;
  // Waits until the dialog has closed, so capturing the locals by reference is sound.
  WaitOnGuiThread([&] {
    RenderInfoDialog dialog(first);
    dialog.OpenModal(window);
    answer = dialog.GetResult() == kIdOk ? 1 : 0;
  });
  return answer;
}

}  // namespace vorlan
