#pragma once
// The Light sheet (caption 4023) on a copy of a light's name and LightData that
// OK hands back. Its General page edits colour, intensity, falloff, the spot
// cone and the shadow.
#include <cstdint>

#include "platform/gui/property_sheet.h"
#include "platform/gui/value_dialog.h"
#include "scene/light_data.h"

namespace vorlan {

class Document;

struct LightSheetData {
  char name[32];
  LightData data;
};

// Name, colour and brightness, falloff, cone, light switches and shadow
// (template 415).
class LightGeneralPage : public ValueDialog {
 public:
  explicit LightGeneralPage(LightSheetData* data);
  ~LightGeneralPage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  // A parallel light has no soft shadow; fields follow the switches.
  void ApplyRules();

  LightSheetData* data_;
};

class LightSheet {
 public:
  LightSheet(const char* name, const LightData& data, const Document* document);
  // 1 on OK (the copy holds the result), else 0.
  int32_t Run(DialogWindow* parent);

  LightSheetData data;
  LightGeneralPage general{&data};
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
