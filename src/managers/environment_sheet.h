#pragma once
// The Environment sheet (caption 6105): the environment colour, fog and sun of an
// environment object or key, on a copy that OK hands back.
#include <cstdint>

#include "managers/sheets/channel_page.h"
#include "platform/gui/property_sheet.h"
#include "platform/gui/value_dialog.h"
#include "scene/enviroment_info.h"

namespace vorlan {

class Document;

struct EnvironmentSheetData {
  EnviromentInfo info;
  char name[32] = {};
};

// Name and environment colour with its brightness (template 154).
class EnvironmentColourPage : public ChannelPage {
 public:
  explicit EnvironmentColourPage(EnvironmentSheetData* data);
  ~EnvironmentColourPage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  EnvironmentSheetData* data_;
};

// Fog switch, distance, colour and brightness (template 200).
class FogPage : public ChannelPage {
 public:
  explicit FogPage(EnvironmentSheetData* data);
  ~FogPage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  EnvironmentSheetData* data_;
};

// Sun switch, shadow, latitude and time of day and year (template 203).
class SunPage : public ValueDialog {
 public:
  explicit SunPage(EnvironmentSheetData* data);
  ~SunPage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  EnvironmentSheetData* data_;
};

// The three pages on one working copy.
class EnvironmentSheet {
 public:
  EnvironmentSheet(const char* name, const EnviromentInfo& info, const Document* document);
  // 1 on OK (the copy holds the result), else 0.
  int32_t Run(DialogWindow* parent);

  EnvironmentSheetData data;
  EnvironmentColourPage colour{&data};
  FogPage fog{&data};
  SunPage sun{&data};
  PropertySheet sheet;

 private:
  int32_t ready_ = 0;
};

// 1 at once while the option dialogs are off; else the sheet on copies of name
// (32 bytes) and record, handed back on OK (1); 0 on Cancel.
int32_t RunEnvironmentSheetDialog(Document* document, DialogWindow* parent, char* name, EnviromentInfo* info);

// Lets the environment object and key reach the sheet.
void InstallEnvironmentSheet();

}  // namespace vorlan
