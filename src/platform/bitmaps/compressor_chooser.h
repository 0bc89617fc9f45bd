#pragma once
// Choosing the compressor of a movie render. The choice goes through a chooser
// function: by default the layer's prompt function (so tests answer it); the
// window layer installs the Compressor dialog (ChooseCompressorWithWindow). It
// always runs on the GUI thread; a worker thread waits for it.
#include <cstdint>

#include "platform/bitmaps/compressor_settings.h"

namespace vorlan {

class DialogWindow;

// The choices of the dialog's list, in order.
inline constexpr const char* kCompressorChoices = "Full Frames (Uncompressed)|Motion JPEG";

// 1 when the user chose (the record receives stream type, compressor,
// key-frame interval, data rate and quality, version 1000 and the magic), 0
// when cancelled (the record unchanged). A valid record preselects its values.
int32_t ChooseCompressorDialog(DialogWindow* owner, CompressorSettings* settings);

// Edits choice in place: 1 on OK, 0 on cancel.
using CompressorChooser = int32_t (*)(DialogWindow* owner, CompressorSettings* choice);
// Null restores the prompt chooser. Returns the old chooser.
CompressorChooser SetCompressorChooser(CompressorChooser chooser);

}  // namespace vorlan
