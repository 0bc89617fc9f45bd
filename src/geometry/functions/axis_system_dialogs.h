#pragma once
// The dialogs of Mirror, Transfer and Reset System. Each edits its command's
// run-wide record in place; the openers answer 1 when the command may run.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct MirrorSettings;
struct ResetSystemSettings;
struct TransferSettings;

// Template 418: Axis Normals (1379), Align Orthogonally (1380), Offsets (1381),
// Reset Sub-Objects (1382).
class ResetSystemDialog : public ValueDialog {
 public:
  explicit ResetSystemDialog(ResetSystemSettings* record);
  ~ResetSystemDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  ResetSystemSettings* record_;
};

// Template 111: Position (1077), Scale (1042), Rotation (1044); the name typed
// in 1146 and its best match in 1006, which OK requires to name an object.
class TransferDialog : public ValueDialog {
 public:
  explicit TransferDialog(TransferSettings* record);
  ~TransferDialog() override;
  int32_t InitValues() override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  TransferSettings* record_;
};

// Template 110: plane (1025), axis system (1024).
class MirrorDialog : public ValueDialog {
 public:
  explicit MirrorDialog(MirrorSettings* record);
  ~MirrorDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  MirrorSettings* record_;
};

int32_t RunResetSystemDialog(Document* document, DialogWindow* parent);
// Opens whatever the option-dialog switch says: the name has to be chosen.
int32_t RunTransferDialog(Document* document, DialogWindow* parent);
int32_t RunMirrorDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
