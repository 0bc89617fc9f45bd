#pragma once
// The Key dialog (template 232): one time between two limits.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "scene/time.h"

namespace vorlan {

class Document;

struct KeyDialogRecord {
  Time time;
  Time lower;
  Time upper;
};

// Field 1135; OK needs a time within the limits, both included.
class KeyDialog : public ValueDialog {
 public:
  KeyDialog();
  ~KeyDialog() override;
  int32_t Bind(KeyDialogRecord* record, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  KeyDialogRecord* record_ = nullptr;
};

// With OK the time is stored and 1 returned; else the time stays.
int32_t RunKeyDialog(Document* document, DialogWindow* parent, Time* time, const Time& lower,
                     const Time& upper);
// Makes it the Time Line's key time dialog.
void InstallKeyDialog();

}  // namespace vorlan
