#pragma once
// The about box (template 454): the program picture, the version line and a
// credits line that moves on every 1.5 seconds.
#include <cstdint>

#include "platform/gui/picture_dialog.h"

namespace vorlan {

class Document;

inline constexpr int32_t kCreditCount = 28;
// The document name that shows the hidden picture instead of the box.
inline constexpr const char kAboutPictureDocument[] = "Vorlan Backstage";

class AboutDialog : public PictureDialog {
 public:
  AboutDialog();
  ~AboutDialog() override;
  int32_t Bind(const Document* document);
  int32_t InitValues() override;
  int32_t Timer(int32_t period) override;
  void DrawItem(int32_t item) override;
  int32_t NextCredit() const { return next_; }

 private:
  int32_t placeholder_ = 0;
  int32_t next_ = 0;
};

// "Version 5.15 QM" for 5150: the version in thousandths with two decimals.
void FormatVersionLine(int32_t version, char* out, int32_t size);
// Credit line n (0..27).
const char* GetCreditLine(int32_t n);

// The about box over the parent; for the document named as above the hidden
// picture goes to the picture-output window instead.
void RunAboutDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
