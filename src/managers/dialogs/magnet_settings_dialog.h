#pragma once
// The "Magnet Settings" dialog (template 157): the magnet's radius and falloff
// function, with a preview of the falloff curve.
#include <cstdint>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;

struct MagnetSettings {
  float radius = 200.0f;
  int32_t function = 3;  // Bell
};

// Draws the falloff curve of the function over -1..1 into the picture (grey
// ground, black axes, white curve). 0 for a picture too small to hold it.
int32_t DrawMagnetPreview(Bitmap* picture, int32_t function);

// Field 1003 (length), combo 1098, owner-drawn preview 1056.
class MagnetSettingsDialog : public ValueDialog {
 public:
  MagnetSettingsDialog();
  ~MagnetSettingsDialog() override;
  int32_t Bind(MagnetSettings* settings, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  void DrawItem(int32_t item) override;
  Bitmap& Preview() { return preview_; }

 private:
  MagnetSettings* settings_ = nullptr;
  Bitmap preview_;
};

// Edits the magnet settings of the preferences; 1 for OK.
int32_t RunMagnetSettingsDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
