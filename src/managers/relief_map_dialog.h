#pragma once
// The Relief Map dialog (template 150) and the message of a texture file error.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct ReliefMapDefaults;

class ReliefMapDialog : public ValueDialog {
 public:
  ReliefMapDialog();
  ~ReliefMapDialog() override;
  int32_t InitValues() override;
  // Image... picks the picture; OK checks name, picture, width, height and factor.
  int32_t OnCommand(int32_t id) override;
  int32_t Bind(ReliefMapDefaults* record, const Document* document);

 private:
  ReliefMapDefaults* record_ = nullptr;
};

// Modal over parent on the record (Cancel restores it); 1 for OK. With the
// application's option dialogs off, 1 without showing anything.
int32_t RunReliefMapDialog(Document* document, DialogWindow* parent, ReliefMapDefaults* record);

// -101 "Unable to find file", -102 "Unknown file format!", -103 and -104 for a
// file without a 2D or 3D shader, -105 for a shader name in use; other codes
// show nothing.
void ShowShaderFileError(int32_t code, DialogWindow* parent);

// Lets the Relief Map command below the managers run the dialog and report errors.
void InstallReliefMapDialog();

}  // namespace vorlan
