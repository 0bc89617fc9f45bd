#pragma once
// The Compressor dialog (template 9800) over a compressor choice: the list of
// compressors, quality, key-frame interval and data rate.
#include <cstdint>

#include "platform/bitmaps/compressor_settings.h"
#include "platform/gui/dialog_window.h"

namespace vorlan {

inline constexpr int32_t kCompressorTemplate = 9800;

class CompressorDialog : public DialogWindow {
 public:
  explicit CompressorDialog(CompressorSettings* choice)
      : DialogWindow(kCompressorTemplate), choice_(choice) {}
  int32_t InitValues() override;
  int32_t Command(int32_t id) override;
  bool accepted = false;

 private:
  CompressorSettings* choice_;
};

// The chooser over the dialog (see SetCompressorChooser): 1 on OK, 0 on cancel.
int32_t ChooseCompressorWithWindow(DialogWindow* owner, CompressorSettings* choice);

}  // namespace vorlan
