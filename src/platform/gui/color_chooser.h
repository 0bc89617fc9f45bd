#pragma once
// The system colour chooser (QColorDialog) with the run's shared custom colours.
#include <cstdint>

class QColorDialog;

namespace vorlan {

// Stands in for running the chooser (tests): gets it set up and answers 1 for
// OK (with the choice set in it) or 0. Returns the old one.
using ColorDialogAnswerer = int32_t (*)(QColorDialog* dialog, void* user);
ColorDialogAnswerer SetColorDialogAnswerer(ColorDialogAnswerer answerer, void* user);

}  // namespace vorlan
