#pragma once
// The options dialog of the DirectX writer: the factor by which lengths are
// divided, the layout of the text, what is written, and the suffix given to
// texture names when they are adapted.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

struct PreferencesRecord;

inline constexpr float kDirectXFactorMin = 0.001f;
inline constexpr float kDirectXFactorMax = 1000.0f;

class DirectXOptionsDialog : public ValueDialog {
 public:
  explicit DirectXOptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

  // "Adapt Textures" only while textures are exported, the suffix only while
  // both are on.
  void UpdateEnabling();

  // Edits the application's preferences; 1 when closed with OK, 0 for Cancel or
  // without an application.
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

}  // namespace vorlan
