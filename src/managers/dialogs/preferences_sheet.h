#pragma once
// The Preferences sheet (caption 6106): general switches and units, the grid,
// the editor colours and the texture search paths. The first three pages
// write the live preferences (Cancel restores them); the search paths take
// effect only on OK.
#include <cstdint>
#include <functional>

#include "managers/sheets/channel_page.h"
#include "platform/gui/property_sheet.h"
#include "platform/gui/value_dialog.h"
#include "platform/math/vector.h"
#include "scene/settings/texture_search_paths.h"

namespace vorlan {

class Document;
struct PreferencesRecord;

// Characters of one search path as the page edits it.
inline constexpr int32_t kSearchPathLength = 256;

struct SearchPathCopy {
  char path[kTextureSearchPathCount][kSearchPathLength] = {};
};

// Switches, units, redraw limit and editor pixel aspect (template 420).
class PreferencesGeneralPage : public ValueDialog {
 public:
  explicit PreferencesGeneralPage(PreferencesRecord* preferences);
  ~PreferencesGeneralPage() override;
  int32_t InitValues() override;
  int32_t Command(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  PreferencesRecord* prefs_;
};

// Snapping steps and switches, display spacing and subdivisions (template 302).
class GridPage : public ValueDialog {
 public:
  explicit GridPage(PreferencesRecord* preferences);
  ~GridPage() override;
  int32_t InitValues() override;
  int32_t Command(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  PreferencesRecord* prefs_;
};

// One of the 24 editor colours at a time (template 223). The page edits its
// own copy of the colour and hands each change to the preferences under the
// global lock, so the views' draw threads never see half a colour.
class EditorColoursPage : public ChannelPage {
 public:
  EditorColoursPage(PreferencesRecord* preferences, std::function<void()> redrawViews);
  ~EditorColoursPage() override;
  int32_t InitValues() override;
  int32_t Command(int32_t id) override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;
  int32_t GetElement() const { return element_; }

 private:
  void Bind();
  void Publish();

  PreferencesRecord* prefs_;
  std::function<void()> redrawViews_;
  int32_t element_ = 0;
  Vector colour_;
};

// The ten texture search paths (template 105).
class SearchPathsPage : public ValueDialog {
 public:
  explicit SearchPathsPage(SearchPathCopy* paths);
  ~SearchPathsPage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  SearchPathCopy* paths_;
};

class PreferencesSheet {
 public:
  // The pages edit preferences; redrawViews shows a changed editor colour.
  PreferencesSheet(PreferencesRecord* preferences, const Document* document, std::function<void()> redrawViews);
  // 1 on OK, when the search paths are stored; 0 on Cancel.
  int32_t Run(DialogWindow* parent);

  SearchPathCopy paths;
  PreferencesGeneralPage general;
  GridPage grid;
  EditorColoursPage colours;
  SearchPathsPage searchPaths;
  PropertySheet sheet;

 private:
  int32_t ready_ = 0;
};

// The sheet on the application's preferences; the sheet's result.
int32_t RunPreferencesSheet(Document* document, DialogWindow* parent, std::function<void()> redrawViews);

}  // namespace vorlan
