#pragma once
// The Relief Map dialog (template 150), a channel page on the picture or
// shader of the Relief Map command, and the message of a texture file error.
#include <cstdint>

#include "managers/sheets/channel_page.h"
#include "materials/material_channel.h"

namespace vorlan {

class Document;
struct ReliefMapDefaults;

// The texture field keeps the whole path: a picture outside the document's
// folder and the search paths could not be found by its name alone.
class ReliefMapDialog : public ChannelPage {
 public:
  ReliefMapDialog();
  ~ReliefMapDialog() override;
  int32_t InitValues() override;
  // OK checks name, picture, width, height and factor.
  int32_t OnCommand(int32_t id) override;
  // Also makes the dialog's channel the record's preview channel.
  int32_t Bind(ReliefMapDefaults* record, const Document* document);
  MaterialChannel* GetChannel() { return &channel_; }

 private:
  ReliefMapDefaults* record_ = nullptr;
  ColorChannel channel_;
};

// Modal over parent on the record (Cancel restores it); 1 for OK. With the
// application's option dialogs off, 1 without showing anything.
int32_t RunReliefMapDialog(Document* document, DialogWindow* parent, ReliefMapDefaults* record);

// -101 "Unable to find file", -102 "Unknown file format!", -103 and -104 for a
// file without a 2D or 3D shader, -105 for a shader name in use, -106 for a
// shader that did not start, -107 and -108 for a file holding a 3D or a 2D
// shader; any other failure "Unable to read file...", and 0 (no failure) nothing.
void ShowShaderFileError(int32_t code, DialogWindow* parent);

// Lets the Relief Map command below the managers run the dialog and report errors.
void InstallReliefMapDialog();

}  // namespace vorlan
