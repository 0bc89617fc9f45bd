#pragma once
// The Light sheet (caption 4023) on a copy of a light's name and LightData that
// OK hands back: General (colour, intensity, falloff, cone, shadow), Visible
// Light, Lens Effects, and the lens element editors Glow and Reflexes.
#include <cstdint>

#include "managers/dialogs/lens_element_pages.h"
#include "managers/sheets/channel_page.h"
#include "platform/gui/property_sheet.h"
#include "platform/gui/value_dialog.h"
#include "scene/light_data.h"

namespace vorlan {

class Document;

// What the pages edit; the selections and the tracking flag live only while
// the sheet runs.
struct LightSheetData {
  char name[32] = {};
  LightData data;
  int32_t glowElement = 0;
  int32_t beamElement = 0;
  int32_t reflexElement = 0;
  // Set while a Reflexes slider is dragged: only the element preview renders.
  int32_t tracking = 0;
};

// Name, colour and brightness, falloff, cone, light switches and shadow
// (template 415).
class LightGeneralPage : public ChannelPage {
 public:
  explicit LightGeneralPage(LightSheetData* data);
  ~LightGeneralPage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  // A parallel light has no soft shadow; fields follow the switches.
  void ApplyRules();
  // The page's own checks on OK; false when one failed.
  bool CheckOwnFields();

  LightSheetData* data_;
};

// Density, radii, brightness, rate, dust and sampling of the visible light
// (template 416).
class VisibleLightPage : public ValueDialog {
 public:
  explicit VisibleLightPage(LightSheetData* data);
  ~VisibleLightPage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  void ApplyRules();
  void CheckFields();

  LightSheetData* data_;
};

// Glow and reflex presets with their strengths and radii, the fade switches
// and the whole lens effect's preview (template 226).
class LensEffectsPage : public LightPreviewPage {
 public:
  explicit LensEffectsPage(LightSheetData* data);
  ~LensEffectsPage() override;
  int32_t InitValues() override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  void FillRadii();
  // A value typed for an inactive lens side turns that side on.
  void ActivatePreset(int32_t* preset, int32_t combo);
};

class LightSheet {
 public:
  LightSheet(const char* name, const LightData& data, const Document* document);
  // 1 on OK (the copy holds the result), else 0.
  int32_t Run(DialogWindow* parent);

  LightSheetData data;
  LightGeneralPage general{&data};
  VisibleLightPage visible{&data};
  LensEffectsPage lens{&data};
  GlowEditorPage glow{&data};
  ReflexEditorPage reflexes{&data};
  PropertySheet sheet;

 private:
  int32_t ready_ = 0;
};

// 1 at once while the option dialogs are off; else the sheet on copies of name
// (32 bytes) and record, handed back on OK (1); 0 on Cancel.
int32_t RunLightSheetDialog(Document* document, DialogWindow* parent, char* name, LightData* data);

// Lets the light object and the light command reach the sheet.
void InstallLightSheet();

}  // namespace vorlan
