#pragma once
// "Information (Scene)": counts of every object of the document.
#include <cstdint>

#include "managers/dialogs/object_info_dialog.h"

namespace vorlan {

// Template 383; OK and Help only.
class SceneInfoDialog : public ValueDialog {
 public:
  SceneInfoDialog();
  ~SceneInfoDialog() override;
  int32_t Bind(Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  static InfoCounts Count(Document* document);

 private:
  Document* document_ = nullptr;
  int32_t unused_ = 0;
};

// 1 when it was shown.
int32_t RunSceneInfoDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
