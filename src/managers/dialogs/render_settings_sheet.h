#pragma once
// The "Render Preferences" sheet: six pages over the active document's render
// settings, each with its own backup so that Cancel restores the block.
#include <cstdint>

#include "platform/gui/picture_dialog.h"
#include "platform/gui/property_sheet.h"

namespace vorlan {

class Document;
class RenderSettings;

// A page on the document's render settings (the sheet's shared data block).
class RenderSettingsPage : public PictureDialog {
 public:
  explicit RenderSettingsPage(int32_t templateId) : PictureDialog(templateId) {}
  ~RenderSettingsPage() override;
  // 0 when the backup cannot be made.
  int32_t Bind(Document* document, RenderSettings* settings);

  // A combo without a chosen entry (a value outside its list) keeps the field.
  void ReadCombo(int32_t item, int32_t* field);

 protected:
  Document* document_ = nullptr;
  RenderSettings* settings_ = nullptr;
};

// Render mode and raytracing quality, with a picture of what they give.
class RenderGeneralPage : public RenderSettingsPage {
 public:
  RenderGeneralPage();
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  void DrawItem(int32_t item) override;
  int32_t ShownPicture() const { return shownPicture_; }

 private:
  void Refresh();
  int32_t shownPicture_ = 0;
};

// Output size, film and pixel aspect, the frames to render and the frame rate.
class RenderOutputPage : public RenderSettingsPage {
 public:
  RenderOutputPage(int32_t editorWidth, int32_t editorHeight);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  int32_t EditChanged(int32_t id) override;

 private:
  void ReadCombos();
  void ApplyFrameRange();
  void Refresh();
  void Check();
  int32_t editorWidth_;
  int32_t editorHeight_;
};

// The files to write: paths, format, colours, names, channels, compressor.
class RenderSavePage : public RenderSettingsPage {
 public:
  RenderSavePage();
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  int32_t EditChanged(int32_t id) override;

 private:
  void ReadCombos();
  void ChoosePath(int32_t item, char* path, int32_t mode);
  void PickCompressor();
};

// Post filter, lens, glow, volumetric light and motion blur.
class RenderEffectsPage : public RenderSettingsPage {
 public:
  RenderEffectsPage();
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  void ReadControls();
  void Enable();
};

// Raytracer depths, threshold and switches.
class RenderOptionsPage : public RenderSettingsPage {
 public:
  RenderOptionsPage();
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

// Panorama and object movies.
class RenderVrPage : public RenderSettingsPage {
 public:
  RenderVrPage();
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  void Enable();
};

class RenderSettingsSheet {
 public:
  // The editor view's size is what the "As Editor" resolution takes.
  RenderSettingsSheet(Document* document, int32_t editorWidth, int32_t editorHeight);
  // Non-zero for OK; 0 when a page cannot keep its backup.
  int32_t Run(DialogWindow* parent);

  PropertySheet sheet;
  RenderGeneralPage general;
  RenderOutputPage output;
  RenderSavePage save;
  RenderEffectsPage effects;
  RenderOptionsPage options;
  RenderVrPage vr;

 private:
  Document* document_;
};

// Edits the document's render settings; non-zero for OK.
int32_t RunRenderSettingsSheet(Document* document, DialogWindow* parent, int32_t editorWidth,
                               int32_t editorHeight);

}  // namespace vorlan
