#pragma once
// The texture error dialog: the textures that failed to load, with their
// materials; OK renders on, Cancel stops.
#include <cstdint>

#include "platform/gui/dialog_window.h"

namespace vorlan {

struct MissingTextureEntry;

inline constexpr int32_t kRenderInfoTemplate = 425;
inline constexpr int32_t kRenderInfoFirstLine = 1383;
inline constexpr int32_t kRenderInfoLines = 15;

class RenderInfoDialog : public DialogWindow {
 public:
  explicit RenderInfoDialog(MissingTextureEntry* first);
  ~RenderInfoDialog() override;

  int32_t InitValues() override;
  int32_t Command(int32_t id) override;
  // The button that closed it: 1 OK, 2 Cancel, 0 none.
  int32_t GetResult() const { return result_; }

  // The dialog open now on the GUI thread, or null (tests answer through it).
  static RenderInfoDialog* GetOpen();

 private:
  MissingTextureEntry* first_;
  int32_t result_ = 0;
};

// Modal over window, from any thread; 1 when closed with OK.
int32_t RunRenderInfoDialog(DialogWindow* window, MissingTextureEntry* first);

}  // namespace vorlan
