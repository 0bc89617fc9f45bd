/*
 * Runs the modal colour dialog for a window. ChooseColor loads the shared custom colours into Qt,
 * opens the dialog on the caller's colour and runs it through a replaceable answerer, by default
 * the real dialog loop. Afterwards it stores the custom colours back in either case, but changes
 * the caller's colour only on acceptance.
 */
#include "platform/gui/color_chooser.h"

#include <QColorDialog>
#include <algorithm>

#include "platform/bitmaps/compressor_chooser.h"
#include "platform/gui/color_table.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/modal_stack.h"
#include "platform/math/vector.h"
#include "platform/os/hook.h"

namespace vorlan {
namespace {

int32_t RunColorDialog(QColorDialog* dialog, void*) {
  return int32_t(ExecUnlessQuit(dialog) == QDialog::Accepted);
}

constinit UserHook<ColorDialogAnswerer> colorAnswerer(&RunColorDialog);

// Cuts the fraction off and clamps: 0.5 gives 127, 1.5 gives 255 and negative values give 0.
int ByteOf(float component) { return std::clamp(int(component * 255.0f), 0, 255); }

}  // namespace

ColorDialogAnswerer SetColorDialogAnswerer(ColorDialogAnswerer answerer, void* user) {
  return colorAnswerer.Set(answerer, user).function;
}

bool DialogWindow::ChooseColor(Vector* color) {
  if (!color) return false;
  uint32_t* custom = CustomColors();
  for (int i = 0; i < kCustomColorCount; ++i) {
    QColorDialog::setCustomColor(i, QColor::fromRgb(custom[i]));
  }
  QColorDialog dialog(QColor(ByteOf(color->x), ByteOf(color->y), ByteOf(color->z)),
                      handle_ ? GetHwnd() : GetActiveWindowHandle());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  ModalStack& stack = GetModalStack();
  const bool pushed = stack.Push(GetHwnd());
  const int32_t accepted = colorAnswerer.Call(&dialog);
  // Popped only after a successful push, to keep the stack balanced.
  if (pushed) stack.Pop();
  // The custom colours stay for the whole run, chosen or not.
  for (int i = 0; i < kCustomColorCount; ++i) {
    // QColor::rgb() carries alpha in the top byte; the mask leaves 0xRRGGBB.
    custom[i] = QColorDialog::customColor(i).rgb() & 0xFFFFFF;
  }
  if (!accepted) return false;
  const QColor chosen = dialog.currentColor();
  color->x = float(chosen.red()) / 255.0f;
  color->y = float(chosen.green()) / 255.0f;
  color->z = float(chosen.blue()) / 255.0f;
  return true;
}

int32_t DialogWindow::ChooseCompressor(void* options) {
  return options ? ChooseCompressorDialog(this, static_cast<CompressorSettings*>(options)) : 0;
}

}  // namespace vorlan
