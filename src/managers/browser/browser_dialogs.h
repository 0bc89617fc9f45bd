#pragma once
// The Browser's two settings dialogs: Browse Preferences (401) on the
// browse preferences and Search for... (423) on the search record.
#include <cstdint>

#include "managers/browser/browser_search.h"
#include "platform/gui/value_dialog.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

inline constexpr int32_t kMinThumbnailSide = 40;
inline constexpr int32_t kMaxThumbnailSide = 320;

class BrowsePreferencesDialog : public ValueDialog {
 public:
  BrowsePreferencesDialog();
  ~BrowsePreferencesDialog() override;
  int32_t Bind(BrowserPreferences* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  BrowserPreferences* preferences_ = nullptr;
};

class BrowserSearchDialog : public ValueDialog {
 public:
  BrowserSearchDialog();
  ~BrowserSearchDialog() override;
  int32_t Bind(BrowserSearch* search);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  BrowserSearch* search_ = nullptr;
};

// Each runs modally on the record; 1 for OK (the record then holds the
// choice), 0 for Cancel (the record as it was).
int32_t RunBrowsePreferencesDialog(DialogWindow* parent, BrowserPreferences* preferences);
int32_t RunBrowserSearchDialog(DialogWindow* parent, BrowserSearch* search);

}  // namespace vorlan
