#pragma once
// The Name dialog (template 267): renames an object or a material. Until the
// application object exists it edits with the default unit settings.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;

inline constexpr int32_t kNameLength = 32;

// Field 1006; OK needs a text that is not empty.
class NameDialog : public ValueDialog {
 public:
  NameDialog();
  ~NameDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  int32_t Bind(char* name, const Document* document);

 private:
  char* name_ = nullptr;
};

// Modal over parent on a copy of name (kNameLength bytes); on OK the name is
// copied back and the result is 1, else 0.
int32_t RunNameDialog(Document* document, DialogWindow* parent, char* name);

// Lets object types below the managers rename through the dialog.
void InstallNameDialog();

}  // namespace vorlan
